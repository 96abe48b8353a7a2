#pragma once

#include "platform/audio/WavFileWriter.h"

#include <QAudioFormat>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QAudioSource;
class QIODevice;

/// Records the default microphone into a WAV file: 16 kHz, mono, 16-bit PCM,
/// the format the speech-to-text service reads best.
///
/// One recording at a time. Destroying the recorder ends a running
/// recording and keeps what was recorded.
class AudioRecorder : public QObject {
    Q_OBJECT

public:
    static constexpr int sampleRate = 16000;
    static constexpr int channelCount = 1;

    explicit AudioRecorder(QObject* parent = nullptr);
    ~AudioRecorder() override;

    /// "voice_input.wav" in the system's temporary folder; every dictation
    /// overwrites it.
    [[nodiscard]] static QString defaultFilePath();

    /// Whether the program may record. The system offers no permission
    /// question here, so access means that at least one audio input exists.
    [[nodiscard]] static bool hasMicrophoneAccess();

    /// Starts recording into `filePath`, replacing any file there. Throws
    /// `AudioRecorderError` with a readable reason when no microphone
    /// exists, it cannot deliver the format, it refuses to open, or the file
    /// cannot be written. A recording already running is stopped first.
    void start(const QString& filePath);

    /// Ends the recording and completes the file. Returns its path, or
    /// nothing when no recording was running.
    std::optional<QString> stop();

    /// Ends the recording and deletes the file.
    void cancel();

    [[nodiscard]] bool isRecording() const { return _source != nullptr; }
    /// Bytes of samples recorded so far (the file holds a header more).
    [[nodiscard]] qint64 recordedBytes() const { return _writer.dataBytes(); }

signals:
    /// The device or the file failed while recording. The recording has
    /// ended; what was recorded until then stays in the file.
    void failed(const QString& message);

private:
    [[nodiscard]] static QAudioFormat format();
    void readAvailable();
    void onStateChanged();
    void release();
    void fail(const QString& message);

    WavFileWriter _writer{sampleRate, channelCount};
    QString _filePath;
    std::unique_ptr<QAudioSource> _source;
    QIODevice* _input = nullptr;
};
