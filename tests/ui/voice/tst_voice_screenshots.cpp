#include "app/main/AppEntry.h"
#include "app/main/Navigator.h"
#include "app/main/Theme.h"
#include "app/screens/VoiceScreenState.h"
#include "common/PulseAudioServer.h"
#include "common/Screenshots.h"
#include "platform/Clock.h"

#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The screen's state object lives beside the page's items.
VoiceScreenState* findState(QQuickItem* item) {
    if (auto* state = item->findChild<VoiceScreenState*>(QString(), Qt::FindDirectChildrenOnly))
        return state;
    for (QQuickItem* child : item->childItems())
        if (auto* state = findState(child))
            return state;
    return nullptr;
}

QQuickItem* findStackView(QQuickItem* item) {
    if (item->inherits("QQuickStackView"))
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findStackView(child))
            return found;
    return nullptr;
}

} // namespace

// The dictation screen while it records, in both themes, saved as PNG files
// so it can be looked at.
class TestVoiceScreenshots : public QObject {
    Q_OBJECT

    PulseAudioServer _sound;
    QTemporaryDir _temp;

private slots:
    void initTestCase() {
        const QString problem = _sound.start();
        if (!problem.isEmpty())
            QSKIP(qPrintable("no sound server for recording: " + problem));
        QVERIFY(_temp.isValid());
        qputenv("TMPDIR", QFile::encodeName(_temp.path()));
        AppEntry::prepareProcess();
        // The splash waits on the clock before it leaves: frozen, it stays
        // below the pushed screen instead of replacing it.
        Clock::instance().freeze(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    }

    void recording_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void recording() {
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

        Navigator::instance()->push("screens/VoiceScreen.qml");
        VoiceScreenState* state = nullptr;
        QTRY_VERIFY((state = findState(window->contentItem())) != nullptr);
        QTRY_COMPARE(state->phase(), VoiceScreenState::Phase::Recording);
        // Past the push transition, then the status fade and the rings get going.
        QQuickItem* stack = findStackView(window->contentItem());
        QVERIFY(stack);
        QTRY_VERIFY_WITH_TIMEOUT(!stack->property("busy").toBool(), 20000);
        QTest::qWait(900);
        QVERIFY(Screenshots::save(
            window, QStringLiteral("voice-recording-%1").arg(dark ? "dark" : "light")));

        state->closeTapped();
        QTRY_COMPARE(Navigator::instance()->depth(), 1);
    }
};

QTEST_MAIN(TestVoiceScreenshots)
#include "tst_voice_screenshots.moc"
