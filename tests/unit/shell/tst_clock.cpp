/*
 * Tests the shared Clock in two modes. When frozen, a wait resumes only when advance moves virtual
 * time past its due time, in due order. When real, a wait takes wall time. cleanup unfreezes the
 * instance after each test, so the next test starts from the real clock.
 */
#include "platform/Clock.h"

#include <QCoroTask>
#include <QTest>

using namespace std::chrono_literals;

class TestClock : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { Clock::instance().unfreeze(); }

    // b is due at 500 ms and a at 800 ms. Advancing 499 ms wakes neither, and the further 400 ms
    // wakes b then a. Each sees now at its own due time, and the clock ends at 899 ms.
    void frozenWaitsResumeInDueOrderOnlyWhenTimeReachesThem() {
        Clock& clock = Clock::instance();
        const QDateTime start(QDate(2025, 3, 10), QTime(9, 0));
        clock.freeze(start);
        QStringList order;
        auto waitAndNote = [&](std::chrono::milliseconds d, QString name) -> QCoro::Task<> {
            co_await clock.wait(d);
            order << name + "@" + clock.now().toString("HH:mm:ss.zzz");
        };
        auto a = waitAndNote(800ms, "a");
        auto b = waitAndNote(500ms, "b");
        QCOMPARE(clock.pendingWaits(), 2);
        clock.advance(499ms);
        QVERIFY(order.isEmpty());
        clock.advance(400ms);
        QCOMPARE(order, QStringList({"b@09:00:00.500", "a@09:00:00.800"}));
        QCOMPARE(clock.now(), start.addMSecs(899));
    }

    // The second wait is made at 100 ms, when the first resumes, so it falls due at 200 ms. That
    // is still inside the same 250 ms advance.
    void waitStartedByAResumedWaitCompletesInTheSameAdvance() {
        Clock& clock = Clock::instance();
        clock.freeze(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
        int steps = 0;
        auto chain = [&]() -> QCoro::Task<> {
            co_await clock.wait(100ms);
            ++steps;
            co_await clock.wait(100ms);
            ++steps;
        };
        auto task = chain();
        clock.advance(250ms);
        QCOMPARE(steps, 2);
    }

    void realClockWaitsForRealTime() {
        QElapsedTimer timer;
        timer.start();
        bool done = false;
        auto waitAndMark = [&]() -> QCoro::Task<> {
            co_await Clock::instance().wait(20ms);
            done = true;
        };
        auto task = waitAndMark();
        QTRY_VERIFY(done);
        // The 19 ms bound is set just under the 20 ms wait.
        QVERIFY(timer.elapsed() >= 19);
    }
};

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
