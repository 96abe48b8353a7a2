/*
 * Checks the argument list SystemdTimers::runArguments builds for systemd-run, for both the
 * notify-send path and the gdbus fallback. Also checks the unit-name prefix that unitPrefix
 * derives from a schedule path.
 */
#include "platform/notifications/SystemdTimers.h"

#include <QTest>
#include <QTimeZone>

// What systemd-run is asked to do when the program hands a notification over
// before quitting. Texts come from the user's tasks, so none of them may turn
// into an option, a variable or a second argument on the way.
class TestSystemdTimerCommand : public QObject {
    Q_OBJECT

private slots:
    void runArgumentsKeepTextsIntact_data() {
        QTest::addColumn<QString>("notifySend");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("command");

        // Double quotes, "$", single quotes, a backslash and "--help" each test one way the text
        // could leak out of its argument.
        const QString body = QStringLiteral("\"$HOME 'x' \\ --help\" vence em 5 minutos.");
        QTest::newRow("notify-send")
            << QStringLiteral("/usr/bin/notify-send") << body
            << QStringList{QStringLiteral("/usr/bin/notify-send"),
                           QStringLiteral("--app-name=Velmar"),
                           QStringLiteral("--icon=appointment-soon"),
                           QStringLiteral("--"),
                           QStringLiteral("Lembrete $$1"),
                           QStringLiteral("\"$$HOME 'x' \\ --help\" vence em 5 minutos.")};
        QTest::newRow("gdbus when notify-send is missing")
            << QString() << QStringLiteral("-a 'b'\nc\\")
            << QStringList{QStringLiteral("/usr/bin/gdbus"),
                           QStringLiteral("call"),
                           QStringLiteral("--session"),
                           QStringLiteral("--dest=org.freedesktop.Notifications"),
                           QStringLiteral("--object-path=/org/freedesktop/Notifications"),
                           QStringLiteral("--method=org.freedesktop.Notifications.Notify"),
                           QStringLiteral("'Velmar'"),
                           QStringLiteral("0"),
                           QStringLiteral("'appointment-soon'"),
                           QStringLiteral("'Lembrete $$1'"),
                           QStringLiteral("'-a \\'b\\'\\u000ac\\\\'"),
                           QStringLiteral("[]"),
                           QStringLiteral("{}"),
                           QStringLiteral("-1")};
    }
    void runArgumentsKeepTextsIntact() {
        QFETCH(QString, notifySend);
        QFETCH(QString, body);
        QFETCH(QStringList, command);

        // Fields in order: systemd-run, systemctl, notify-send (empty when missing), gdbus, rm.
        const SystemdTimers::Tools tools{
            QStringLiteral("/usr/bin/systemd-run"), QStringLiteral("/usr/bin/systemctl"),
            notifySend, QStringLiteral("/usr/bin/gdbus"), QStringLiteral("/usr/bin/rm")};
        // 15:00 in São Paulo is 18:00 UTC; systemd gets the instant in UTC.
        const QDateTime when(QDate(2025, 3, 4), QTime(15, 0), QTimeZone("America/Sao_Paulo"));
        const ScheduledNotification notification{42, QStringLiteral("Lembrete $1"), body, when};
        // The space, the double quotes and the "$" in the marker path test quoting in the
        // ExecStartPost line.
        const QString marker = QStringLiteral("/home/a \"b\"/$x/velmar-reminder-1a2b3c4d-42");

        const QStringList arguments =
            SystemdTimers::runArguments(tools, QStringLiteral("velmar-reminder-1a2b3c4d-42"),
                                        notification, QStringLiteral("Velmar"), marker);

        // indexOf finds the first "--", which is systemd-run's own separator. The notify-send "--"
        // comes after it, inside the command.
        const qsizetype separator = arguments.indexOf(QStringLiteral("--"));
        QVERIFY(separator > 0);
        const QStringList options = arguments.first(separator);
        QVERIFY(options.contains(QStringLiteral("--user")));
        QVERIFY(options.contains(QStringLiteral("--unit=velmar-reminder-1a2b3c4d-42")));
        QVERIFY(options.contains(QStringLiteral("--on-calendar=2025-03-04 18:00:00 UTC")));
        // After the notification, rm removes the marker. Both paths are double-quoted, inner
        // quotes are backslash-escaped, and "$" is doubled.
        QVERIFY(options.contains(
            QStringLiteral("--property=ExecStartPost=\"/usr/bin/rm\" -f -- "
                           "\"/home/a \\\"b\\\"/$$x/velmar-reminder-1a2b3c4d-42\"")));
        // Everything after the separator must match the expected command exactly, with no extra
        // argument.
        QCOMPARE(arguments.sliced(separator + 1), command);
    }

    // The prefix depends only on the path: the same path gives the same prefix, and the form is
    // fixed at 8 lowercase hex digits between two dashes.
    void unitNamesDifferPerSchedule() {
        const QString a = SystemdTimers::unitPrefix(QStringLiteral("/home/a/reminders.json"));
        const QString b = SystemdTimers::unitPrefix(QStringLiteral("/home/b/reminders.json"));
        QVERIFY(a != b);
        QCOMPARE(a, SystemdTimers::unitPrefix(QStringLiteral("/home/a/reminders.json")));
        QVERIFY(QRegularExpression(QStringLiteral("^velmar-reminder-[0-9a-f]{8}-$"))
                    .match(a)
                    .hasMatch());
    }
};

QTEST_GUILESS_MAIN(TestSystemdTimerCommand)
#include "tst_systemd_timer_command.moc"
