/*
 * Tests FreedesktopNotifier's schedule file. Notifications scheduled through one instance are
 * stored at the path given to its constructor, and a later instance on the same path reads them
 * back through pending(). Each test uses its own file inside one temporary directory, with the
 * clock frozen. The tests cover reloading, replacing by id, cancelling, owner-only permissions,
 * damaged files that are replaced on the next schedule, and refusal of an invalid moment.
 */
#include "common/RunTask.h"
#include "platform/Clock.h"
#include "platform/notifications/FreedesktopNotifier.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

namespace {

// No bus at all: these tests never reach the moment of a notification.
QDBusConnection noBus() {
    // Names a connection that is never opened, so the object is not connected.
    return QDBusConnection(QStringLiteral("no-bus"));
}

} // namespace

class TestReminderScheduleFile : public QObject {
    Q_OBJECT

private slots:
    void init() {
        QVERIFY(_dir.isValid());
        // The directory lives as long as the test object, so a counter gives each test and data
        // row a new file: reminders-1.json, reminders-2.json and so on.
        _path = _dir.filePath(QStringLiteral("reminders-%1.json").arg(++_fileCount));
        Clock::instance().freeze(_now);
    }
    void cleanup() { Clock::instance().unfreeze(); }

    void waitingNotificationsSurviveANewInstance() {
        const QTimeZone kathmandu("Asia/Kathmandu");
        const ScheduledNotification kept{7, QStringLiteral("Lembrete"),
                                         QStringLiteral("\"Relatório\" vence em 5 minutos."),
                                         _now.addDays(2).toTimeZone(kathmandu)};
        {
            // Scoped so that the first instance is destroyed before the second one reads the same
            // file.
            FreedesktopNotifier first(_path, noBus(), false);
            runTask(first.schedule(kept.id, kept.title, kept.body, kept.when));
            runTask(first.schedule(8, QStringLiteral("Lembrete"), QStringLiteral("outra"),
                                   _now.addDays(1)));
            runTask(first.schedule(9, QStringLiteral("Lembrete"), QStringLiteral("terceira"),
                                   _now.addDays(3)));
            // Cancelling 8 leaves 7 and 9.
            runTask(first.cancel(8));
            // The same id again replaces the earlier notification.
            runTask(first.schedule(9, QStringLiteral("Lembrete"), QStringLiteral("nova"),
                                   _now.addDays(4)));
        }
        FreedesktopNotifier second(_path, noBus(), false);
        const QList<ScheduledNotification> pending = runTask(second.pending());
        QCOMPARE(pending.size(), 2);
        // Full equality first. The zone is then checked on its own, since QDateTime equality
        // compares instants only.
        QCOMPARE(pending[0], kept);
        QCOMPARE(pending[0].when.timeZone(), kathmandu);
        QCOMPARE(pending[1].body, QStringLiteral("nova"));
        QCOMPARE(pending[1].when, _now.addDays(4));

        // The texts of the user's reminders are theirs alone.
        QCOMPARE(QFile::permissions(_path), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadUser | QFileDevice::WriteUser);

        // cancelAll must also empty the stored file, since a new instance finds nothing.
        runTask(second.cancelAll());
        FreedesktopNotifier third(_path, noBus(), false);
        QVERIFY(runTask(third.pending()).isEmpty());
    }

    void damagedScheduleStartsEmptyAndIsReplaced_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not json") << QByteArray("{\"notifications\": [");
        QTest::newRow("wrong shape") << QByteArray("[1, 2, 3]");
        QTest::newRow("entry missing its moment")
            << QByteArray(R"({"notifications":[{"id":1,"title":"t","body":"b","zone":""}]})");
    }
    void damagedScheduleStartsEmptyAndIsReplaced() {
        QFETCH(QByteArray, content);
        QFile file(_path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();

        // Loading must log a warning with this prefix. QTest fails the test if the ignored message
        // never arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Notifications: ")));
        FreedesktopNotifier damaged(_path, noBus(), false);
        QVERIFY(runTask(damaged.pending()).isEmpty());
        // Scheduling writes a new file over the damaged content, so the reread finds exactly this
        // one entry.
        runTask(
            damaged.schedule(3, QStringLiteral("Lembrete"), QStringLiteral("b"), _now.addSecs(60)));

        FreedesktopNotifier reread(_path, noBus(), false);
        QCOMPARE(runTask(reread.pending()).size(), 1);
    }

    void invalidMomentIsRefused() {
        FreedesktopNotifier notifier(_path, noBus(), false);
        // An invalid QDateTime must throw NotifierException, and nothing may be stored.
        QVERIFY_THROWS_EXCEPTION(
            NotifierException,
            runTask(notifier.schedule(1, QStringLiteral("t"), QStringLiteral("b"), QDateTime())));
        QVERIFY(runTask(notifier.pending()).isEmpty());
    }

private:
    QTemporaryDir _dir;
    QString _path;
    int _fileCount = 0;
    const QDateTime _now{QDate(2025, 3, 10), QTime(9, 0)};
};

QTEST_GUILESS_MAIN(TestReminderScheduleFile)
#include "tst_reminder_schedule_file.moc"
