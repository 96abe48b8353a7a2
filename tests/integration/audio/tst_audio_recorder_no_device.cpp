#include "platform/audio/AudioRecorder.h"
#include "platform/audio/AudioRecorderError.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// A machine without any audio input: access is refused and starting fails
// with a reason, leaving no file behind.
class TestAudioRecorderNoDevice : public QObject {
    Q_OBJECT

private slots:
    void noMicrophone() {
        QVERIFY(!AudioRecorder::hasMicrophoneAccess());
        QTemporaryDir dir;
        const QString path = dir.filePath("voice_input.wav");
        AudioRecorder recorder;
        try {
            recorder.start(path);
            QFAIL("recording started without a microphone");
        } catch (const AudioRecorderError& error) {
            QCOMPARE(QString(error.what()), QString("no microphone is available"));
        }
        QVERIFY(!recorder.isRecording());
        QVERIFY(!QFile::exists(path));
        QCOMPARE(recorder.stop(), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestAudioRecorderNoDevice)
#include "tst_audio_recorder_no_device.moc"
