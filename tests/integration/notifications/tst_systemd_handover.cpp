/*
 * Checks that a notifier whose last constructor argument is true passes each reminder still ahead
 * to systemd-run when it is destroyed. It also checks that a notifier started later with false
 * stops those units, shows what fell due while it was closed and keeps the rest to show itself. A
 * private session bus carries a notification server stub. Scripts named systemctl, systemd-run and
 * notify-send are put first on PATH and append each call to a log that commands() reads back. The
 * clock is frozen per test, so due times depend only on advance() calls.
 */
#include "NotificationServerStub.h"
#include "PrivateSessionBus.h"
#include "common/RunTask.h"
#include "platform/Clock.h"
#include "platform/notifications/FreedesktopNotifier.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

// The hand-over of waiting reminders to systemd timers when the program quits,
// and their return at the next start. Stand-in systemctl and systemd-run
// scripts take systemd's place: they record what they are asked, and the test
// plays the timer by deleting its marker file, as the real timer does.
class TestSystemdHandover : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Every later connection and the systemctl script use this bus address, so the bus must be
        // up first; its error text is shown on failure.
        QVERIFY2(_bus.start(), qPrintable(_bus.error()));
        // The stub gets a connection named "server", apart from the "client" connection the
        // notifiers use, so the notifications it receives arrive as from another peer.
        _serverConnection = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(_bus.address(), QStringLiteral("server")));
        QVERIFY(_server.registerOn(*_serverConnection));
        QVERIFY(_dir.isValid());
        // The user manager reaches the same bus as the program.
        qputenv("DBUS_SESSION_BUS_ADDRESS", _bus.address().toUtf8());
        const QString bin = _dir.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        const QString log = _dir.filePath(QStringLiteral("commands.log"));
        // The log gets one line per call. When the second argument is show-environment (as in
        // "systemctl --user show-environment"), the script prints the private bus address, so the
        // user manager appears to share the program's bus. Every call exits 0.
        writeScript(bin + "/systemctl", QStringLiteral("echo \"systemctl $*\" >> '%1'\n"
                                                       "[ \"$2\" = show-environment ] && echo "
                                                       "'DBUS_SESSION_BUS_ADDRESS=%2'\nexit 0\n")
                                            .arg(log, _bus.address()));
        // Only the --unit=NAME argument of each call is logged, as "systemd-run --unit=NAME". The
        // script writes nothing else, so any marker files seen later are not its doing.
        writeScript(bin + "/systemd-run",
                    QStringLiteral("for a in \"$@\"; do case \"$a\" in --unit=*) echo "
                                   "\"systemd-run $a\" >> '%1';; esac; done\n")
                        .arg(log));
        writeScript(bin + "/notify-send", QStringLiteral("exit 0\n"));
        // Prepending makes these scripts win over any systemctl or systemd-run already on PATH.
        qputenv("PATH", (bin + ":" + qEnvironmentVariable("PATH")).toUtf8());
        _log = log;
    }

    // Freezing per test and unfreezing in cleanup keeps each test's due times fixed and leaves the
    // clock running afterwards.
    void init() { Clock::instance().freeze(_now); }
    void cleanup() { Clock::instance().unfreeze(); }

    void timersShowWhatFallsDueWhileClosedAndAreTakenBackAtStart() {
        const QString path = _dir.filePath(QStringLiteral("reminders.json"));
        {
            FreedesktopNotifier running(path, clientBus(), true);
            runTask(running.initialize(QStringLiteral("Velmar")));
            // Polled with QTRY because it may only turn true once queued events are processed.
            QTRY_VERIFY(running.handsOverToSystemd());
            // Reminders 1 and 2 fall due one hour ahead, reminder 3 one day ahead, so all three
            // are still ahead when the block ends.
            runTask(running.schedule(1, QStringLiteral("Lembrete"),
                                     QStringLiteral("mostrado pelo timer"), _now.addSecs(3600)));
            runTask(running.schedule(2, QStringLiteral("Lembrete"),
                                     QStringLiteral("perdido no reinício"), _now.addSecs(3600)));
            runTask(running.schedule(3, QStringLiteral("Lembrete"),
                                     QStringLiteral("ainda à frente"), _now.addDays(1)));
        } // the program quits: everything still ahead goes to systemd

        // One unit per reminder gives three log lines; QTRY waits because the scripts run as
        // separate processes.
        QTRY_COMPARE(commands().filter(QStringLiteral("systemd-run --unit=")).size(), 3);
        const QStringList markers =
            QDir(_dir.filePath(QStringLiteral("reminder-timers"))).entryList(QDir::Files);
        QCOMPARE(markers.size(), 3);
        // The first timer fires; the second is lost, as in a restart of the machine.
        const QString firedUnit = markers.filter(QRegularExpression(QStringLiteral("-1$"))).first();
        // Removing the marker plays the firing. Reminder 2's marker stays even though its time
        // passes, which models the lost timer.
        QVERIFY(QFile::remove(_dir.filePath(QStringLiteral("reminder-timers/")) + firedUnit));
        // After 2 hours, reminders 1 and 2 (due at 1 hour) are past, and reminder 3 is still 22
        // hours ahead.
        Clock::instance().advance(2h);

        // Counting first lets the later checks count only what the new notifier shows.
        const int seen = _server.received().size();
        FreedesktopNotifier next(path, clientBus(), false);
        runTask(next.initialize(QStringLiteral("Velmar")));
        // At start the new notifier stops the leftover units, so its last command is a systemctl
        // stop of a reminder unit.
        QVERIFY(
            commands().last().startsWith(QStringLiteral("systemctl --user stop velmar-reminder-")));
        // Exactly one more: reminder 2, whose marker remained, is shown, while reminder 1, whose
        // marker was removed, is not shown again.
        QTRY_COMPARE(_server.received().size(), seen + 1);
        QCOMPARE(_server.received().last().body, QStringLiteral("perdido no reinício"));
        const QList<ScheduledNotification> left = runTask(next.pending());
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().id, 3);
        // Starting up also empties the marker folder, so no unit is taken back twice.
        QVERIFY(QDir(_dir.filePath(QStringLiteral("reminder-timers"))).isEmpty());

        // Taken back: the program shows it itself now.
        Clock::instance().advance(22h);
        QTRY_COMPARE(_server.received().size(), seen + 2);
        QCOMPARE(_server.received().last().body, QStringLiteral("ainda à frente"));
    }

private:
    // Prefixes a shebang and sets owner read, write and execute, so the shell can run the file as
    // a command.
    static void writeScript(const QString& path, const QString& body) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body.toUtf8());
        file.close();
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ExeOwner));
    }

    // Rereads the whole log on each call. It gives an empty list while the log does not exist,
    // before any script has run.
    QStringList commands() const {
        QFile file(_log);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Each call asks for the connection named "client", so repeated calls reuse one connection.
    QDBusConnection clientBus() {
        return QDBusConnection::connectToBus(_bus.address(), QStringLiteral("client"));
    }

    PrivateSessionBus _bus;
    std::unique_ptr<QDBusConnection> _serverConnection;
    NotificationServerStub _server;
    QTemporaryDir _dir;
    QString _log;
    // A fixed instant that every test freezes the clock at.
    const QDateTime _now{QDate(2025, 3, 10), QTime(9, 0)};
};

QTEST_GUILESS_MAIN(TestSystemdHandover)
#include "tst_systemd_handover.moc"
