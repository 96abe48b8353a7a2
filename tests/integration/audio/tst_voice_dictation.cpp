/*
 * Runs VoiceScreenState end to end, with a private PulseAudioServer as the microphone and a
 * FakeAiServer answering transcription. initTestCase synthesizes the phrase and points TMPDIR at
 * this test's own temporary folder, where the screen saves its recording; cleanupTestCase puts the
 * old value back. dictate walks one full flow: start records, the first tap moves to transcribing,
 * a second tap is ignored, and the closed signal carries either the transcript or an invalid
 * QVariant. The other tests close the screen early, stop before any speech is recorded, configure
 * a service that no longer listens, or make the recording impossible to create.
 */
#include "app/screens/VoiceScreenState.h"
#include "common/PulseAudioServer.h"
#include "fakes/ai/FakeAiServer.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Endpoint = FakeAiServer::Endpoint;
using Phase = VoiceScreenState::Phase;

// The dictation screen with a real microphone (a private sound server that
// hears synthetic speech) and the AI service stand-in for transcription.
class TestVoiceDictation : public QObject {
    Q_OBJECT

    PulseAudioServer _sound;
    QString _speech;
    QTemporaryDir _temp;
    // Value of TMPDIR before this test changed it.
    QByteArray _savedTemp;

    // Records the speech, taps the large button and gives what the screen closed with.
    void dictate(QVariant* result) {
        VoiceScreenState state;
        QSignalSpy closed(&state, &VoiceScreenState::closed);
        state.start();
        QCOMPARE(state.phase(), Phase::Recording);
        QCOMPARE(state.statusText(), QString("Gravando... Toque para parar"));
        QVERIFY(_sound.play(_speech));
        state.buttonTapped();
        QCOMPARE(state.phase(), Phase::Transcribing);
        QCOMPARE(state.statusText(), QString("Transcrevendo..."));
        // Taps are ignored while the transcription runs.
        state.buttonTapped();
        // Waits up to 60 s for the transcription to close the screen; a count of 1 shows the
        // ignored tap did not close it a second time.
        QVERIFY(closed.wait(60000));
        QCOMPARE(closed.count(), 1);
        QCOMPARE(state.phase(), Phase::Closed);
        *result = closed.first().first();
    }

private slots:
    void initTestCase() {
        const QString problem = _sound.start();
        if (!problem.isEmpty())
            QSKIP(qPrintable("no sound server for recording: " + problem));
        _speech = _sound.synthesizeSpeech("Preciso entregar o relatório amanhã às dez horas.");
        if (_speech.isEmpty())
            QSKIP("espeak-ng is not installed or cannot speak Brazilian Portuguese");
        // The recording goes to the temporary folder: make it this test's own.
        QVERIFY(_temp.isValid());
        // Saved before the change so cleanupTestCase can restore it.
        _savedTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(_temp.path()));
    }

    void cleanupTestCase() { qputenv("TMPDIR", _savedTemp); }

    void transcriptClosesTheScreen_data() {
        QTest::addColumn<FakeAiServer::Reply>("reply");
        QTest::addColumn<QVariant>("result");
        QTest::newRow("text, trimmed")
            << FakeAiServer::transcript("  Preciso entregar o relatório amanhã.\n")
            << QVariant(QString("Preciso entregar o relatório amanhã."));
        // Only text, trimmed, closes the screen with a value; whitespace-only transcripts and HTTP
        // errors all close it with an invalid QVariant.
        QTest::newRow("only spaces") << FakeAiServer::transcript("   \n ") << QVariant();
        QTest::newRow("401") << FakeAiServer::status(401, R"({"error":"invalid key"})")
                             << QVariant();
        QTest::newRow("503") << FakeAiServer::status(503) << QVariant();
    }

    void transcriptClosesTheScreen() {
        QFETCH(FakeAiServer::Reply, reply);
        QFETCH(QVariant, result);
        FakeAiServer ai;
        ai.useAsAiService("voice-key");
        ai.enqueue(Endpoint::Transcription, reply);

        // Starts with a marker, so a screen that never closed cannot be mistaken for an invalid
        // result.
        QVariant closedWith(QStringLiteral("<not closed>"));
        dictate(&closedWith);
        // A failed QCOMPARE inside dictate returns only from dictate, so the failure is checked
        // here before going on.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(closedWith, result);

        QCOMPARE(ai.requests(Endpoint::Transcription).size(), 1);
        const auto& request = ai.requests(Endpoint::Transcription).first();
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer voice-key"));
        // The upload carries the recorded WAV under the file name voice_input.wav.
        QVERIFY(request.body.contains("filename=\"voice_input.wav\""));
        QVERIFY(request.body.contains("RIFF"));
    }

    void unreachableServiceClosesWithNothing() {
        {
            // The server is destroyed right after it is set up, so the settings point at an
            // address where nothing listens.
            FakeAiServer ai;
            ai.useAsAiService("voice-key");
        } // the service is gone: nothing listens at its address any more
        VoiceScreenState state;
        QSignalSpy closed(&state, &VoiceScreenState::closed);
        state.start();
        QVERIFY(_sound.play(_speech));
        state.buttonTapped();
        // The signal may already have fired before wait is entered, hence the count check first.
        QVERIFY(closed.count() == 1 || closed.wait(60000));
        QVERIFY(!closed.first().first().isValid());
    }

    void tooShortRecordingIsNotSent() {
        FakeAiServer ai;
        ai.useAsAiService("voice-key");
        VoiceScreenState state;
        QSignalSpy closed(&state, &VoiceScreenState::closed);
        state.start();
        QCOMPARE(state.phase(), Phase::Recording);
        // Stopped at once: far less than the 5000 bytes that hold speech.
        state.buttonTapped();
        // The screen closes at once with nothing and sends no request.
        QCOMPARE(closed.count(), 1);
        QVERIFY(!closed.first().first().isValid());
        QVERIFY(ai.requests(Endpoint::Transcription).isEmpty());
    }

    void closeButtonWhileRecordingSendsNothing() {
        FakeAiServer ai;
        ai.useAsAiService("voice-key");
        VoiceScreenState state;
        QSignalSpy closed(&state, &VoiceScreenState::closed);
        state.start();
        QVERIFY(_sound.play(_speech));
        // Closing ends the recording without sending it.
        state.closeTapped();
        QCOMPARE(closed.count(), 1);
        QVERIFY(!closed.first().first().isValid());
        QCOMPARE(state.phase(), Phase::Closed);
        QVERIFY(ai.requests(Endpoint::Transcription).isEmpty());
        // Tapping the large button after closing does not send it either.
        state.buttonTapped();
        QCOMPARE(closed.count(), 1);
    }

    void unwritableRecordingFailsToStart() {
        // A file where the temporary folder should be: nothing can be created below it.
        const QString notAFolder = _temp.filePath("not-a-folder");
        QFile blocker(notAFolder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QByteArray temp = qgetenv("TMPDIR");
        // TMPDIR names a plain file only while start runs, and is restored at once so later tests
        // record normally.
        qputenv("TMPDIR", QFile::encodeName(notAFolder));
        VoiceScreenState state;
        QSignalSpy closed(&state, &VoiceScreenState::closed);
        state.start();
        qputenv("TMPDIR", temp);
        // A failed start leaves the screen Idle with an error status, and the next tap closes it
        // with nothing.
        QCOMPARE(state.phase(), Phase::Idle);
        QCOMPARE(state.statusText(), QString("Erro ao iniciar gravação."));
        state.buttonTapped();
        QCOMPARE(closed.count(), 1);
        QVERIFY(!closed.first().first().isValid());
    }
};

QTEST_GUILESS_MAIN(TestVoiceDictation)
#include "tst_voice_dictation.moc"
