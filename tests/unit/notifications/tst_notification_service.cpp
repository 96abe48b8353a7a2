/*
 * Tests for NotificationService, run against a RecordingNotifier that logs each request as a line
 * of text ("cancel <id>", "schedule <id> <ISO moment>", "cancelAll", an initialize line) and keeps
 * a map of what is scheduled. Each test runs with the Clock frozen, so whether a reminder offset
 * is still ahead is judged against one fixed moment. init() builds a fresh service, runs its init
 * coroutine and clears the log, so each test sees only its own requests. The tests cover the body
 * wording, the pinned notification ids, the order of cancels and schedules, the sweep done by
 * rescheduleAll, the silence before init, and the choice of local zone.
 */
#include "app/services/NotificationService.h"
#include "common/RunTask.h"
#include "platform/Clock.h"
#include "platform/notifications/RecordingNotifier.h"

#include <QSet>
#include <QTest>

namespace {

// Built without a time spec, so it is in the machine's local time.
const QDateTime now(QDate(2025, 3, 10), QTime(9, 0));

// Every task gets the same name; status defaults to Pending. The offsets are minutes before the
// deadline.
Task task(const QString& id, std::optional<QDateTime> deadline, QList<int> offsets,
          TaskStatus status = TaskStatus::Pending) {
    return Task(Task::Fields{.id = id,
                             .name = QStringLiteral("Relatório"),
                             .status = status,
                             .deadline = std::move(deadline),
                             .reminderMinutesBefore = std::move(offsets)});
}

// Keeps only the lines that start with kind followed by a space, so kind "cancel" keeps "cancel
// 17" but drops "cancelAll".
QStringList only(const QStringList& requests, const QString& kind) {
    return requests.filter(QRegularExpression(QLatin1Char('^') + kind + QLatin1Char(' ')));
}

} // namespace

class TestNotificationService : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // The service takes its local zone from the clock during init, as
        // sharedOffsetZoneKeepsTheInstants shows, so the freeze must come before init.
        Clock::instance().freeze(now);
        // The raw pointer is kept for inspection, while ownership passes to the service. It stays
        // valid only until cleanup resets _service.
        _recorder = new RecordingNotifier;
        _service = std::make_unique<NotificationService>(std::unique_ptr<LocalNotifier>(_recorder));
        runTask(_service->init());
        // Drops the initialize request, so the tests compare only the requests they make
        // themselves.
        _recorder->clearRequests();
    }
    void cleanup() {
        // Destroying the service also destroys the recorder. _recorder dangles until the next init
        // assigns it again.
        _service.reset();
        Clock::instance().unfreeze();
    }

    // Under 60 minutes the body gives minutes, and 0 says "agora". Whole hours below a day give "1
    // hora" or "Nh", and other values give "XhYmin". From 1440 up the body counts whole days,
    // rounded down: 2000 is 1 day and 560 minutes, which gives "1 dias". Only exactly 1440 gives
    // "1 dia".
    void bodyTellsWhenTheTaskIsDue_data() {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("body");
        QTest::newRow("0") << 0 << "\"Relatório\" vence agora!";
        QTest::newRow("1") << 1 << "\"Relatório\" vence em 1 minutos.";
        QTest::newRow("45") << 45 << "\"Relatório\" vence em 45 minutos.";
        QTest::newRow("59") << 59 << "\"Relatório\" vence em 59 minutos.";
        QTest::newRow("60") << 60 << "\"Relatório\" vence em 1 hora.";
        QTest::newRow("61") << 61 << "\"Relatório\" vence em 1h1min.";
        QTest::newRow("90") << 90 << "\"Relatório\" vence em 1h30min.";
        QTest::newRow("120") << 120 << "\"Relatório\" vence em 2h.";
        QTest::newRow("1439") << 1439 << "\"Relatório\" vence em 23h59min.";
        QTest::newRow("1440") << 1440 << "\"Relatório\" vence em 1 dia.";
        QTest::newRow("2000") << 2000 << "\"Relatório\" vence em 1 dias.";
        QTest::newRow("2880") << 2880 << "\"Relatório\" vence em 2 dias.";
        QTest::newRow("4320") << 4320 << "\"Relatório\" vence em 3 dias.";
        QTest::newRow("10080") << 10080 << "\"Relatório\" vence em 7 dias.";
    }
    void bodyTellsWhenTheTaskIsDue() {
        QFETCH(int, minutes);
        QFETCH(QString, body);
        QCOMPARE(NotificationService::_buildBody(QStringLiteral("Relatório"), minutes), body);
    }

    // An id depends only on the task id and the offset, so fixed values here keep ids stable
    // across runs and builds.
    void notificationIdsAreFixedAndDistinct() {
        // Pinned: a later run, on any platform, must find what this one scheduled.
        QCOMPARE(NotificationService::_notificationId(QStringLiteral("temp"), 0), 1075560391);
        QCOMPARE(NotificationService::_notificationId(
                     QStringLiteral("6f1c2b9e-0d4a-4c1e-9a57-3b2f8e1d7c40"), 1440),
                 39908355);

        QSet<int> ids;
        const QStringList taskIds{QStringLiteral("a"), QStringLiteral("b"),
                                  QStringLiteral("6f1c2b9e-0d4a-4c1e-9a57-3b2f8e1d7c40"),
                                  QStringLiteral("6f1c2b9e-0d4a-4c1e-9a57-3b2f8e1d7c41")};
        // Each id-offset pair must give a nonnegative id, and no two pairs may share an id.
        const QList<int> offsets = NotificationService::standardOffsets + QList<int>{1, 45, 90};
        for (const QString& id : taskIds) {
            for (const int minutes : offsets) {
                const int notificationId = NotificationService::_notificationId(id, minutes);
                QVERIFY(notificationId >= 0);
                ids.insert(notificationId);
            }
        }
        QCOMPARE(ids.size(), taskIds.size() * offsets.size());
    }

    // An offset m is scheduled when the deadline minus m minutes is not before now. Due in 10
    // minutes, offset 15 falls 5 minutes in the past and is dropped, while offset 5 is 5 minutes
    // ahead and kept. A reminder at exactly now still counts. Done, undated and offset-less tasks
    // schedule nothing.
    void schedulesOnlyOffsetsStillAhead_data() {
        QTest::addColumn<Task>("task");
        QTest::addColumn<QList<int>>("scheduled");

        QTest::newRow("due in 10 min, offsets 15 and 5")
            << task("t", now.addSecs(10 * 60), {15, 5}) << QList<int>{5};
        QTest::newRow("offset reaching exactly now")
            << task("t", now.addSecs(15 * 60), {15}) << QList<int>{15};
        QTest::newRow("all ahead, in list order")
            << task("t", now.addDays(2), {60, 0, 1440}) << QList<int>{60, 0, 1440};
        QTest::newRow("deadline passed") << task("t", now.addSecs(-60), {0}) << QList<int>{};
        QTest::newRow("done") << task("t", now.addDays(1), {5}, TaskStatus::Done) << QList<int>{};
        QTest::newRow("no deadline") << task("t", std::nullopt, {5}) << QList<int>{};
        QTest::newRow("no offsets") << task("t", now.addDays(1), {}) << QList<int>{};
    }
    void schedulesOnlyOffsetsStillAhead() {
        QFETCH(Task, task);
        QFETCH(QList<int>, scheduled);

        runTask(_service->scheduleReminders(task));

        // First the old ones go: the task's offsets, then every standard one.
        QStringList cancels;
        for (const int minutes :
             task.reminderMinutesBefore() + NotificationService::standardOffsets)
            cancels << QStringLiteral("cancel %1")
                           .arg(NotificationService::_notificationId(task.id(), minutes));
        // Cancels come first even when nothing is scheduled afterwards.
        QCOMPARE(_recorder->requests().first(cancels.size()), cancels);

        QStringList expected;
        for (const int minutes : scheduled) {
            // The reminder moment is the deadline minus the offset, written in the service's local
            // zone so it matches the recorder's text.
            const QDateTime moment = task.deadline()->addSecs(-60 * minutes);
            expected << QStringLiteral("schedule %1 %2")
                            .arg(NotificationService::_notificationId(task.id(), minutes))
                            .arg(moment.toTimeZone(_service->localZone()).toString(Qt::ISODate));
        }
        // After the cancels there must be exactly these schedules, in offset list order, and no
        // other request.
        QCOMPARE(_recorder->requests().sliced(cancels.size()), expected);
        for (const int minutes : scheduled) {
            const ScheduledNotification n = _recorder->scheduled().value(
                NotificationService::_notificationId(task.id(), minutes));
            QCOMPARE(n.body, NotificationService::_buildBody(task.name(), minutes));
            QCOMPARE(n.title, QStringLiteral("Lembrete de tarefa"));
        }
    }

    void rescheduleReplacesEverything() {
        runTask(_service->scheduleReminders(task("old", now.addDays(1), {5})));
        runTask(_service->scheduleReminders(task("custom", now.addDays(1), {45, 5})));
        // Saved again without the custom 45: only standard offsets are swept,
        // so the custom one stays until everything is rescheduled.
        runTask(_service->scheduleReminders(task("custom", now.addDays(1), {5})));
        // The second save cancels only offset 5 and the standard offsets, so the 45 left over from
        // the first save survives.
        QVERIFY(
            _recorder->scheduled().contains(NotificationService::_notificationId("custom", 45)));

        _recorder->clearRequests();
        // rescheduleAll starts with cancelAll and then schedules only pending, dated tasks. For
        // "b", due in 30 minutes, offset 60 is already past and only 15 remains.
        runTask(_service->rescheduleAll({task("a", now.addDays(1), {0, 60}),
                                         task("done", now.addDays(1), {0}, TaskStatus::Done),
                                         task("undated", std::nullopt, {0}),
                                         task("b", now.addSecs(30 * 60), {60, 15})}));

        QCOMPARE(_recorder->requests().first(), QStringLiteral("cancelAll"));
        const QList<int> ids = _recorder->scheduled().keys();
        QCOMPARE(QSet<int>(ids.begin(), ids.end()),
                 QSet<int>({NotificationService::_notificationId("a", 0),
                            NotificationService::_notificationId("a", 60),
                            NotificationService::_notificationId("b", 15)}));
        // Tasks without reminders are not even looked at.
        QVERIFY(only(_recorder->requests(), QStringLiteral("cancel"))
                    .filter(QString::number(NotificationService::_notificationId("done", 0)))
                    .isEmpty());

        // An empty offset list still removes both of a's reminders, because cancelling also sweeps
        // the standard offsets.
        runTask(_service->cancelReminders(QStringLiteral("a"), {}));
        QCOMPARE(_recorder->scheduled().keys(),
                 QList<int>{NotificationService::_notificationId("b", 15)});
        runTask(_service->cancelAll());
        QVERIFY(_recorder->scheduled().isEmpty());
    }

    // Until init has run, all four operations send no request at all. A second init adds nothing.
    void nothingHappensBeforeInit() {
        auto* recorder = new RecordingNotifier;
        // This service owns the recorder, which is freed when the function returns.
        NotificationService fresh{std::unique_ptr<LocalNotifier>(recorder)};
        runTask(fresh.scheduleReminders(task("t", now.addDays(1), {5})));
        runTask(fresh.cancelReminders(QStringLiteral("t"), {5}));
        runTask(fresh.rescheduleAll({task("t", now.addDays(1), {5})}));
        runTask(fresh.cancelAll());
        QVERIFY(recorder->requests().isEmpty());

        runTask(fresh.init());
        runTask(fresh.init());
        QCOMPARE(recorder->requests(), QStringList{QStringLiteral("initialize Velmar")});
    }

    // The expected zone is the first one whose offset at deviceNow equals the device's offset.
    // Zero offset gives Africa/Abidjan rather than "UTC". An offset matched by no zone (420
    // seconds), or an invalid moment, falls back to "UTC". The first row passes now, in machine
    // local time, so its result depends on where the test runs.
    void localZoneIsTheFirstWithTheDevicesOffset_data() {
        QTest::addColumn<QDateTime>("deviceNow");
        QTest::addColumn<QString>("zone");
        const QDate day(2025, 3, 10);
        QTest::newRow("São Paulo") << now << "America/Araguaina";
        QTest::newRow("shared +05:30")
            << QDateTime(day, QTime(9, 0), Qt::OffsetFromUTC, 19800) << "Asia/Colombo";
        QTest::newRow("UTC") << QDateTime(day, QTime(9, 0), Qt::UTC) << "Africa/Abidjan";
        QTest::newRow("+05:45") << QDateTime(day, QTime(9, 0), Qt::OffsetFromUTC, 20700)
                                << "Asia/Kathmandu";
        QTest::newRow("no zone has it")
            << QDateTime(day, QTime(9, 0), Qt::OffsetFromUTC, 420) << "UTC";
        QTest::newRow("unreadable") << QDateTime() << "UTC";
    }
    void localZoneIsTheFirstWithTheDevicesOffset() {
        QFETCH(QDateTime, deviceNow);
        QFETCH(QString, zone);
        QCOMPARE(NotificationService::_localTimeZoneName(deviceNow), zone);
    }

    void sharedOffsetZoneKeepsTheInstants() {
        // A +05:30 clock makes init choose Asia/Colombo among the zones that share that offset.
        Clock::instance().freeze(
            QDateTime(QDate(2025, 3, 10), QTime(17, 30), Qt::OffsetFromUTC, 19800));
        auto* recorder = new RecordingNotifier;
        NotificationService service{std::unique_ptr<LocalNotifier>(recorder)};
        runTask(service.init());
        QCOMPARE(service.localZone().id(), QByteArray("Asia/Colombo"));

        const QDateTime deadline = now.addDays(1);
        runTask(service.scheduleReminders(task("t", deadline, {90})));
        const QDateTime moment =
            recorder->scheduled().value(NotificationService::_notificationId("t", 90)).when;
        // QDateTime equality compares instants, so this checks that the moment is unchanged. The
        // next line checks the zone it is expressed in.
        QCOMPARE(moment, deadline.addSecs(-90 * 60));
        QCOMPARE(moment.timeZone().id(), QByteArray("Asia/Colombo"));
    }

private:
    // Not owning; the service owns it.
    RecordingNotifier* _recorder = nullptr;
    std::unique_ptr<NotificationService> _service;
};

QTEST_GUILESS_MAIN(TestNotificationService)
#include "tst_notification_service.moc"
