#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>
#include <qqmlintegration.h>

#include <optional>

class AudioRecorder;

/// The dictation screen's logic: records from the microphone as soon as the
/// screen opens, and on a tap of the large button stops, sends the recording
/// for transcription and closes with the text.
///
/// The screen closes through the Navigator with the transcript as its result,
/// or with an empty result whenever nothing usable was dictated.
class VoiceScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(Phase phase READ phase NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)

public:
    enum class Phase { Idle, Recording, Transcribing, Closed };
    Q_ENUM(Phase)

    /// Shorter recordings hold no speech worth sending.
    static constexpr qint64 minimumRecordingBytes = 5000;

    explicit VoiceScreenState(QObject* parent = nullptr);
    ~VoiceScreenState() override;

    /// Called by the page once it is shown: starts recording when the
    /// microphone can be used, else says why on the status line.
    Q_INVOKABLE void start();
    /// The large button: stops and transcribes, or closes when not recording.
    /// Ignored while transcribing.
    Q_INVOKABLE void buttonTapped();
    /// The close button: ends any recording and closes with no result.
    Q_INVOKABLE void closeTapped();

    [[nodiscard]] Phase phase() const;
    [[nodiscard]] QString statusText() const { return _statusText; }

signals:
    void changed();
    /// The screen is closing with `result`: a non-empty transcript, or an
    /// empty variant when nothing was dictated.
    void closed(const QVariant& result);

private:
    QCoro::Task<> _stopAndClose();
    void _close(const QVariant& result);
    void _setStatus(const QString& text);

    AudioRecorder* _recorder;
    bool _isRecording = false;
    bool _isTranscribing = false;
    bool _isClosed = false;
    QString _statusText;
    std::optional<QString> _filePath;
};
