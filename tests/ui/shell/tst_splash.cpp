#include "app/main/AppEntry.h"
#include "app/main/Navigator.h"
#include "platform/Clock.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

// The splash screen's timing: the intro animation, then a pause measured on
// the injected clock, then navigation only if the splash is still shown.
class TestSplash : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QQmlApplicationEngine> load() {
        auto engine = std::make_unique<QQmlApplicationEngine>();
        AppEntry::configureEngine(*engine);
        engine->load(QUrl("qrc:/Velmar/main/VelmarApp.qml"));
        auto* window = qobject_cast<QQuickWindow*>(engine->rootObjects().value(0));
        if (window)
            window->show();
        return engine;
    }

private slots:
    void initTestCase() { AppEntry::prepareProcess(); }
    void init() { Clock::instance().freeze(QDateTime(QDate(2025, 3, 10), QTime(9, 0))); }
    void cleanup() { Clock::instance().unfreeze(); }

    void pauseStartsOnlyAfterTheIntroAnimation() {
        auto engine = load();
        QVERIFY(!engine->rootObjects().isEmpty());
        QCOMPARE(Clock::instance().pendingWaits(), 0);
        // The intro runs on real time; once it ends the 800 ms pause begins.
        QTRY_COMPARE_WITH_TIMEOUT(Clock::instance().pendingWaits(), 1, 5000);
    }

    void closingTheWindowDuringTheSplashNavigatesNowhere_data() {
        QTest::addColumn<bool>("duringAnimation");
        QTest::newRow("during the animation") << true;
        QTest::newRow("during the pause") << false;
    }

    void closingTheWindowDuringTheSplashNavigatesNowhere() {
        QFETCH(bool, duringAnimation);
        QSignalSpy navigated(Navigator::instance(), &Navigator::navigated);
        auto engine = load();
        if (!duringAnimation)
            QTRY_COMPARE_WITH_TIMEOUT(Clock::instance().pendingWaits(), 1, 5000);
        engine.reset();
        // Long enough for an animation that kept running to have finished.
        QTest::qWait(duringAnimation ? 1500 : 0);
        Clock::instance().advance(800ms);
        QCOMPARE(navigated.count(), 0);
        if (duringAnimation)
            QCOMPARE(Clock::instance().pendingWaits(), 0);
    }
};

QTEST_MAIN(TestSplash)
#include "tst_splash.moc"
