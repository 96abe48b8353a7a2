/*
 * Checks that FreedesktopNotifier and NotificationService deliver reminders over D-Bus to a
 * NotificationServerStub on a PrivateSessionBus. The bus, server connection and stub last for the
 * whole test case. init gives each test a fresh reminders file, records in _seen how many
 * notifications the stub already holds, and freezes Clock at _now; cleanup unfreezes it. Tests
 * schedule reminders and advance the frozen clock, then use QTRY_COMPARE to wait for the
 * asynchronous delivery before checking what arrived and what is still pending.
 */
#include "NotificationServerStub.h"
#include "PrivateSessionBus.h"
#include "app/services/NotificationService.h"
#include "common/RunTask.h"
#include "platform/Clock.h"
#include "platform/notifications/FreedesktopNotifier.h"

#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Filled by captureWarnings only while that handler is installed in the no-server test. Other
// message types are dropped.
QStringList capturedWarnings;

void captureWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg)
        capturedWarnings << message;
}

} // namespace

// Reminders reach a real desktop notification server over D-Bus: a server
// stub on a bus of the test's own stands in for the desktop's.
class TestDesktopNotifications : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(_bus.start(), qPrintable(_bus.error()));
        _serverConnection = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(_bus.address(), QStringLiteral("server")));
        QVERIFY(_serverConnection->isConnected());
        QVERIFY(_server.registerOn(*_serverConnection));
        QVERIFY(_dir.isValid());
    }

    void init() {
        // A new file per test stops one test's saved reminders from loading in the next. _seen is
        // needed because the stub never clears what it received.
        _path = _dir.filePath(QStringLiteral("reminders-%1.json").arg(++_fileCount));
        _seen = _server.received().size();
        Clock::instance().freeze(_now);
    }
    void cleanup() { Clock::instance().unfreeze(); }

    void reminderAppearsAtItsMoment() {
        FreedesktopNotifier notifier(_path, clientBus(), false);
        runTask(notifier.initialize(QStringLiteral("Velmar")));
        runTask(notifier.schedule(11, QStringLiteral("Lembrete"),
                                  QStringLiteral("\"Relatório\" vence em 5 minutos."),
                                  _now.addSecs(5 * 60)));
        runTask(notifier.schedule(12, QStringLiteral("Lembrete"), QStringLiteral("depois"),
                                  _now.addDays(3)));

        // One second before the first reminder is due, both are still pending; the next second
        // makes it due.
        Clock::instance().advance(5min - 1s);
        QCOMPARE(runTask(notifier.pending()).size(), 2);

        Clock::instance().advance(1s);
        QTRY_COMPARE(_server.received().size(), _seen + 1);
        const NotificationServerStub::Received& shown = _server.received().last();
        QCOMPARE(shown.appName, QStringLiteral("Velmar"));
        QCOMPARE(shown.summary, QStringLiteral("Lembrete"));
        QCOMPARE(shown.body, QStringLiteral("\"Relatório\" vence em 5 minutos."));
        QCOMPARE(shown.icon, QStringLiteral("appointment-soon"));
        const QList<ScheduledNotification> left = runTask(notifier.pending());
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().id, 12);

        // The later one waits through many short steps and still comes on time.
        Clock::instance().advance(3 * 24h - 5min - 1s);
        QCOMPARE(runTask(notifier.pending()).size(), 1);
        Clock::instance().advance(1s);
        QTRY_COMPARE(_server.received().size(), _seen + 2);
        QCOMPARE(_server.received().last().body, QStringLiteral("depois"));
    }

    void reminderDueWhileClosedAppearsOnceAtNextStart() {
        {
            FreedesktopNotifier before(_path, clientBus(), false);
            runTask(before.initialize(QStringLiteral("Velmar")));
            runTask(before.schedule(21, QStringLiteral("Lembrete"), QStringLiteral("perdido"),
                                    _now.addSecs(60)));
            runTask(before.schedule(22, QStringLiteral("Lembrete"), QStringLiteral("futuro"),
                                    _now.addSecs(3600)));
        }
        // The program is closed while the first one falls due.
        Clock::instance().advance(10min);

        // After 10 minutes the reminder due at one minute has passed, but the one due at one hour
        // has not.
        FreedesktopNotifier after(_path, clientBus(), false);
        runTask(after.initialize(QStringLiteral("Velmar")));
        QTRY_COMPARE(_server.received().size(), _seen + 1);
        QCOMPARE(_server.received().last().body, QStringLiteral("perdido"));
        QCOMPARE(runTask(after.pending()).size(), 1);

        // Shown once: another start does not repeat it.
        FreedesktopNotifier again(_path, clientBus(), false);
        runTask(again.initialize(QStringLiteral("Velmar")));
        const QList<ScheduledNotification> left = runTask(again.pending());
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().body, QStringLiteral("futuro"));
    }

    void withoutAServerTheReminderIsDroppedWithALogLine() {
        // With the service name gone, the notifier's call has no receiver. The scope guard gives
        // the name back so later tests find the server again.
        QVERIFY(
            _serverConnection->unregisterService(QStringLiteral("org.freedesktop.Notifications")));
        auto restore = qScopeGuard([this] {
            _serverConnection->registerService(QStringLiteral("org.freedesktop.Notifications"));
        });
        capturedWarnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(captureWarnings);
        auto restoreHandler = qScopeGuard([previous] { qInstallMessageHandler(previous); });

        FreedesktopNotifier notifier(_path, clientBus(), false);
        runTask(notifier.initialize(QStringLiteral("Velmar")));
        runTask(notifier.schedule(31, QStringLiteral("Lembrete"), QStringLiteral("sem servidor"),
                                  _now.addSecs(60)));
        // The reminder falls due with no server. The test expects exactly one warning, the
        // reminder gone from pending, and nothing new at the stub.
        Clock::instance().advance(1min);

        QTRY_COMPARE(capturedWarnings.size(), 1);
        QVERIFY(capturedWarnings.first().startsWith(
            QStringLiteral("Notifications: a reminder could not be shown:")));
        QVERIFY(runTask(notifier.pending()).isEmpty());
        QCOMPARE(_server.received().size(), _seen);
    }

    void taskReminderReachesTheDesktop() {
        NotificationService service(
            std::make_unique<FreedesktopNotifier>(_path, clientBus(), false));
        runTask(service.init());
        // The deadline is 10 minutes ahead, so the 15-minute reminder would fall 5 minutes in the
        // past. Only the 5-minute one, due after 5 minutes, is expected to reach the server.
        const Task task(Task::Fields{.id = QStringLiteral("6f1c2b9e-0d4a-4c1e-9a57-3b2f8e1d7c40"),
                                     .name = QStringLiteral("Relatório"),
                                     .deadline = _now.addSecs(10 * 60),
                                     .reminderMinutesBefore = {15, 5}});
        runTask(service.scheduleReminders(task));

        Clock::instance().advance(5min);
        QTRY_COMPARE(_server.received().size(), _seen + 1);
        QCOMPARE(_server.received().last().summary, QStringLiteral("Lembrete de tarefa"));
        QCOMPARE(_server.received().last().body,
                 QStringLiteral("\"Relatório\" vence em 5 minutos."));

        // Signing out takes back what is still waiting.
        runTask(service.scheduleReminders(task.copyWith({.reminderMinutesBefore = {{0}}})));
        runTask(service.cancelAll());
        Clock::instance().advance(5min);
        FreedesktopNotifier afterSignOut(_path, clientBus(), false);
        QVERIFY(runTask(afterSignOut.pending()).isEmpty());
        QCOMPARE(_server.received().size(), _seen + 1);
    }

private:
    // A connection of its own: the notifier's calls travel through the daemon.
    QDBusConnection clientBus() {
        // connectToBus returns the already open connection when one named "client" exists, so
        // every notifier shares it.
        return QDBusConnection::connectToBus(_bus.address(), QStringLiteral("client"));
    }

    PrivateSessionBus _bus;
    std::unique_ptr<QDBusConnection> _serverConnection;
    NotificationServerStub _server;
    QTemporaryDir _dir;
    QString _path;
    int _fileCount = 0;
    int _seen = 0;
    const QDateTime _now{QDate(2025, 3, 10), QTime(9, 0)};
};

QTEST_GUILESS_MAIN(TestDesktopNotifications)
#include "tst_desktop_notifications.moc"
