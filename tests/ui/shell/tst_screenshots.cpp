#include "app/main/AppEntry.h"
#include "app/main/Theme.h"
#include "common/Screenshots.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

// Renders screens in the real window and saves them as PNG files, in both
// themes, so they can be looked at.
class TestScreenshots : public QObject {
    Q_OBJECT

private:
    void save(QQuickWindow* window, const QString& name) {
        QVERIFY(Screenshots::save(window, name));
    }

private slots:
    void initTestCase() { AppEntry::prepareProcess(); }

    void splash_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void splash() {
        QFETCH(bool, dark);
        Theme::instance()->setMode(dark ? Theme::Mode::Dark : Theme::Mode::Light);
        QQmlApplicationEngine engine;
        AppEntry::configureEngine(engine);
        engine.load(QUrl("qrc:/Velmar/main/VelmarApp.qml"));
        QCOMPARE(engine.rootObjects().size(), 1);
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->title(), QString("Velmar"));
        QCOMPARE(window->size(), QSize(1280, 720));
        // Past the 1100 ms intro, before anything could replace the splash.
        QTest::qWait(1400);
        save(window, QString("splash-%1").arg(dark ? "dark" : "light"));
    }
};

QTEST_MAIN(TestScreenshots)
#include "tst_screenshots.moc"
