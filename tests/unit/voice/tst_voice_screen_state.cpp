#include "app/screens/VoiceScreenState.h"

#include <QSignalSpy>
#include <QTest>

// The dictation screen on a machine without any microphone (the test runs
// with no sound server): it says so and closes with no result on any tap.
class TestVoiceScreenState : public QObject {
    Q_OBJECT

private slots:
    void opensIdle() {
        VoiceScreenState state;
        QCOMPARE(state.phase(), VoiceScreenState::Phase::Idle);
        QCOMPARE(state.statusText(), QString("Toque no microfone para começar"));
    }

    void blockedMicrophoneThenTapCloses_data() {
        QTest::addColumn<bool>("useCloseButton");
        QTest::newRow("large button") << false;
        QTest::newRow("close button") << true;
    }

    void blockedMicrophoneThenTapCloses() {
        QFETCH(bool, useCloseButton);
        VoiceScreenState state;
        QSignalSpy closed(&state, &VoiceScreenState::closed);
        state.start();
        QCOMPARE(state.phase(), VoiceScreenState::Phase::Idle);
        QCOMPARE(state.statusText(), QString("Microfone bloqueado nas configurações."));
        QCOMPARE(closed.count(), 0);

        useCloseButton ? state.closeTapped() : state.buttonTapped();
        QCOMPARE(state.phase(), VoiceScreenState::Phase::Closed);
        QCOMPARE(closed.count(), 1);
        QVERIFY(!closed.first().first().isValid());

        // A closed screen answers nothing more.
        state.buttonTapped();
        state.closeTapped();
        state.start();
        QCOMPARE(closed.count(), 1);
        QCOMPARE(state.phase(), VoiceScreenState::Phase::Closed);
    }
};

QTEST_GUILESS_MAIN(TestVoiceScreenState)
#include "tst_voice_screen_state.moc"
