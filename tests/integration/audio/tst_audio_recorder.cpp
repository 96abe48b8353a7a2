/*
 * Records synthetic Brazilian Portuguese speech through a private PulseAudioServer and checks the
 * WAV files AudioRecorder writes. initTestCase starts the server and synthesizes one phrase, and
 * skips the whole case if either step fails. Each test starts a recorder on a path in the shared
 * temporary folder, plays the phrase, then stops, cancels or destroys the recorder. readWav reads
 * back the fields of the 44-byte header and the loudest sample. verifyWavFormat checks the 16 kHz
 * mono 16-bit layout and that the sizes written in the header match the file length.
 */
#include "common/PulseAudioServer.h"
#include "platform/audio/AudioRecorder.h"
#include "platform/audio/AudioRecorderError.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cstdlib>

namespace {

// What a WAV file says about itself, read back field by field.
struct WavFacts {
    // Four-byte chunk tags; they stay empty when the file is shorter than 44 bytes.
    QByteArray riff, wave, fmt, data;
    quint32 riffSize = 0, fmtSize = 0, sampleRate = 0, byteRate = 0, dataSize = 0;
    quint16 formatTag = 0, channels = 0, blockAlign = 0, bits = 0;
    qint64 fileSize = 0;
    int peak = 0; // largest absolute sample value
};

// Returns default facts when the file cannot be opened; a file under 44 bytes reports only its
// size, so verifyWavFormat then fails on the RIFF tag.
WavFacts readWav(const QString& path) {
    QFile file(path);
    WavFacts facts;
    if (!file.open(QIODevice::ReadOnly))
        return facts;
    const QByteArray bytes = file.readAll();
    facts.fileSize = bytes.size();
    if (bytes.size() < 44)
        return facts;
    const char* h = bytes.constData();
    // Offsets follow the plain 44-byte header: RIFF size at 4, fmt fields from 20 to 34, data size
    // at 40, all little-endian.
    facts.riff = bytes.mid(0, 4);
    facts.riffSize = qFromLittleEndian<quint32>(h + 4);
    facts.wave = bytes.mid(8, 4);
    facts.fmt = bytes.mid(12, 4);
    facts.fmtSize = qFromLittleEndian<quint32>(h + 16);
    facts.formatTag = qFromLittleEndian<quint16>(h + 20);
    facts.channels = qFromLittleEndian<quint16>(h + 22);
    facts.sampleRate = qFromLittleEndian<quint32>(h + 24);
    facts.byteRate = qFromLittleEndian<quint32>(h + 28);
    facts.blockAlign = qFromLittleEndian<quint16>(h + 32);
    facts.bits = qFromLittleEndian<quint16>(h + 34);
    facts.data = bytes.mid(36, 4);
    facts.dataSize = qFromLittleEndian<quint32>(h + 40);
    // Samples are read as signed 16-bit values from byte 44 on; the condition i + 1 < size skips a
    // trailing odd byte.
    for (qsizetype i = 44; i + 1 < bytes.size(); i += 2)
        facts.peak = std::max(facts.peak, std::abs(int(qFromLittleEndian<qint16>(h + i))));
    return facts;
}

// Checks that the file is a complete 16 kHz mono 16-bit PCM WAV.
void verifyWavFormat(const WavFacts& wav) {
    QCOMPARE(wav.riff, QByteArray("RIFF"));
    QCOMPARE(wav.wave, QByteArray("WAVE"));
    QCOMPARE(wav.fmt, QByteArray("fmt "));
    // 16 is the fmt chunk length for plain PCM, and format tag 1 means PCM.
    QCOMPARE(wav.fmtSize, 16u);
    QCOMPARE(wav.formatTag, quint16(1));
    QCOMPARE(wav.channels, quint16(1));
    QCOMPARE(wav.sampleRate, 16000u);
    // The byte rate is 16000 samples × 2 bytes = 32000, and block align 2 is one 16-bit mono
    // frame.
    QCOMPARE(wav.byteRate, 32000u);
    QCOMPARE(wav.blockAlign, quint16(2));
    QCOMPARE(wav.bits, quint16(16));
    QCOMPARE(wav.data, QByteArray("data"));
    // Matching sizes show the header was finalized: a 10044-byte file must say 10000 for data and
    // 10036 for RIFF.
    QCOMPARE(qint64(wav.dataSize), wav.fileSize - 44);
    QCOMPARE(qint64(wav.riffSize), wav.fileSize - 8);
}

} // namespace

// Records synthetic Portuguese speech through a real sound server.
class TestAudioRecorder : public QObject {
    Q_OBJECT

    PulseAudioServer _server;
    // Holds what synthesizeSpeech returned; each test plays it into the server.
    QTemporaryDir _dir;
    QString _speech;

private slots:
    void initTestCase() {
        // An empty string means the server started; any other text is the reason it did not.
        const QString problem = _server.start();
        if (!problem.isEmpty())
            QSKIP(qPrintable("no sound server for recording: " + problem));
        _speech = _server.synthesizeSpeech("Amanhã tenho que entregar o relatório do projeto.");
        if (_speech.isEmpty())
            QSKIP("espeak-ng is not installed or cannot speak Brazilian Portuguese");
        QVERIFY(_dir.isValid());
    }

    void microphoneIsAvailable() {
        QVERIFY(AudioRecorder::hasMicrophoneAccess());
        QVERIFY(AudioRecorder::defaultFilePath().endsWith("/voice_input.wav"));
    }

    void recordsSpeechIntoWav() {
        AudioRecorder recorder;
        const QString path = _dir.filePath("voice_input.wav");
        recorder.start(path);
        QVERIFY(recorder.isRecording());
        QVERIFY(_server.play(_speech));
        const auto stopped = recorder.stop();
        QVERIFY(!recorder.isRecording());
        QCOMPARE(stopped, std::optional<QString>(path));

        const WavFacts wav = readWav(path);
        verifyWavFormat(wav);
        // More than 5000 bytes means samples followed the 44-byte header.
        QVERIFY2(wav.fileSize > 5000, qPrintable(QString::number(wav.fileSize)));
        // Speech, not silence: the voice reaches well above the noise floor.
        QVERIFY2(wav.peak > 2000, qPrintable(QString::number(wav.peak)));
        // Neither group nor others may read the recording.
        QVERIFY(!(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::ReadGroup)));
    }

    void secondRecordingReplacesFirst() {
        const QString path = _dir.filePath("again.wav");
        AudioRecorder recorder;
        recorder.start(path);
        QVERIFY(_server.play(_speech));
        recorder.stop();
        const qint64 firstSize = QFile(path).size();

        // Stopped before any sample arrived: only the header remains.
        recorder.start(path);
        recorder.stop();
        const WavFacts second = readWav(path);
        verifyWavFormat(second);
        // A smaller second file shows that start truncates an existing file instead of appending
        // to it.
        QVERIFY(second.fileSize < firstSize);
    }

    void plantedLinkIsReplacedNotFollowed() {
        const QString target = _dir.filePath("precious.txt");
        QFile precious(target);
        QVERIFY(precious.open(QIODevice::WriteOnly));
        precious.write("keep me");
        precious.close();
        const QString path = _dir.filePath("linked.wav");
        // path is a symbolic link to a file whose contents must survive the recording.
        QVERIFY(QFile::link(target, path));

        AudioRecorder recorder;
        recorder.start(path);
        recorder.stop();
        // The link itself is replaced by a real WAV file, and the target keeps its text.
        QVERIFY(!QFileInfo(path).isSymLink());
        verifyWavFormat(readWav(path));
        QVERIFY(precious.open(QIODevice::ReadOnly));
        QCOMPARE(precious.readAll(), QByteArray("keep me"));
    }

    void cancelDeletesTheFile() {
        const QString path = _dir.filePath("cancelled.wav");
        AudioRecorder recorder;
        recorder.start(path);
        // The file exists from start on, before stop is called.
        QVERIFY(QFile::exists(path));
        recorder.cancel();
        QVERIFY(!recorder.isRecording());
        QVERIFY(!QFile::exists(path));
        // After cancel there is nothing to stop, so stop returns nullopt.
        QCOMPARE(recorder.stop(), std::nullopt);
    }

    void unwritableFileFailsToStart() {
        AudioRecorder recorder;
        // A missing parent folder makes start throw AudioRecorderError and leaves the recorder
        // idle.
        QVERIFY_THROWS_EXCEPTION(AudioRecorderError,
                                 recorder.start(_dir.filePath("missing-folder/voice.wav")));
        QVERIFY(!recorder.isRecording());
    }

    void destroyingTheRecorderCompletesTheFile() {
        const QString path = _dir.filePath("released.wav");
        {
            AudioRecorder recorder;
            recorder.start(path);
            QVERIFY(_server.play(_speech));
        }
        // The recorder was destroyed while still recording, and the file must still carry a
        // finalized header and the recorded speech.
        const WavFacts wav = readWav(path);
        verifyWavFormat(wav);
        QVERIFY(wav.fileSize > 5000);
    }
};

QTEST_GUILESS_MAIN(TestAudioRecorder)
#include "tst_audio_recorder.moc"
