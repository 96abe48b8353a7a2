/*
 * Runs the dictation screen as a small state machine held in three flags. start begins recording.
 * buttonTapped stops it and runs a coroutine that waits for the transcription. closeTapped drops
 * the recording. Every path ends in _close, which marks the screen closed, signals the view, emits
 * closed and pops the page through the Navigator. Once closed, every entry point returns at once,
 * so a late transcription or a second tap cannot close the screen twice.
 */
#include "app/screens/VoiceScreenState.h"

#include "app/main/Navigator.h"
#include "app/services/WhisperService.h"
#include "platform/audio/AudioRecorder.h"
#include "platform/audio/AudioRecorderError.h"

#include <QDebug>
#include <QFileInfo>
#include <QPointer>

#include <exception>

VoiceScreenState::VoiceScreenState(QObject* parent)
    : QObject(parent)
    , _recorder(new AudioRecorder(this))
    , _statusText(tr("Toque no microfone para começar")) {
    // The error is only logged. The recording flag stays set, so the large button still takes the
    // stop-and-transcribe path.
    connect(_recorder, &AudioRecorder::failed, this, [](const QString& message) {
        // What was recorded until then stays in the file and is still sent.
        qWarning().noquote() << "VoiceScreen recording error: " + message;
    });
}

// The recorder is a child: destroying the screen ends a running recording.
VoiceScreenState::~VoiceScreenState() = default;

// The checks run from the last stage backwards, so Closed wins over Transcribing when a close tap
// arrives during transcription.
VoiceScreenState::Phase VoiceScreenState::phase() const {
    if (_isClosed)
        return Phase::Closed;
    if (_isTranscribing)
        return Phase::Transcribing;
    if (_isRecording)
        return Phase::Recording;
    return Phase::Idle;
}

void VoiceScreenState::start() {
    // Repeated calls from the page never start a second recording.
    if (_isClosed || _isRecording || _isTranscribing)
        return;
    if (!AudioRecorder::hasMicrophoneAccess()) {
        _setStatus(tr("Microfone bloqueado nas configurações."));
        return;
    }
    const QString path = AudioRecorder::defaultFilePath();
    // The path is stored before starting so that _stopAndClose reads the same file the recorder
    // writes.
    _filePath = path;
    try {
        _recorder->start(path);
    } catch (const AudioRecorderError& error) {
        qWarning().noquote() << "VoiceScreen recording error: " + QString::fromUtf8(error.what());
        _setStatus(tr("Erro ao iniciar gravação."));
        return;
    }
    // The flag is set only after start returned without throwing, so after a failed start the
    // large button just closes the screen.
    _isRecording = true;
    _setStatus(tr("Gravando... Toque para parar"));
}

void VoiceScreenState::buttonTapped() {
    if (_isClosed || _isTranscribing)
        return;
    // The returned coroutine task is not awaited; the coroutine resumes by itself once the
    // transcription completes.
    _stopAndClose();
}

void VoiceScreenState::closeTapped() {
    if (_isClosed)
        return;
    if (_isRecording) {
        _recorder->stop();
        _isRecording = false;
    }
    _close({});
}

QCoro::Task<> VoiceScreenState::_stopAndClose() {
    if (!_isRecording) {
        _close({});
        co_return;
    }
    const std::optional<QString> returned = _recorder->stop();
    _isRecording = false;
    _isTranscribing = true;
    _setStatus(tr("Transcrevendo..."));

    // The path stored by start is preferred; the one stop returns is used only when none was
    // stored.
    const QString path = _filePath.value_or(returned.value_or(QString()));
    // A missing file reports size 0, so it also falls below the minimum; a 3000-byte recording
    // closes with no result and nothing is sent.
    if (path.isEmpty() || QFileInfo(path).size() < minimumRecordingBytes) {
        _close({});
        co_return;
    }

    // The screen may be destroyed while the transcription is awaited, so after resuming only the
    // guarded pointer is used.
    QPointer<VoiceScreenState> self(this);
    QString text;
    try {
        text = co_await WhisperService::transcribe(path);
    } catch (const std::exception& error) {
        // Nothing is shown: the caller treats it as nothing dictated.
        qWarning().noquote() << "VoiceScreen transcription error: " +
                                    QString::fromUtf8(error.what());
    } catch (...) {
        qWarning().noquote() << "VoiceScreen transcription error: unknown failure";
    }
    // A close tap during transcription has already closed the screen; returning here keeps it from
    // being popped twice.
    if (!self || self->_isClosed)
        co_return;
    // An empty transcript, including one left empty by a failure, closes with an empty variant.
    self->_close(text.isEmpty() ? QVariant() : QVariant(text));
}

void VoiceScreenState::_close(const QVariant& result) {
    _isClosed = true;
    // changed goes out first so that phase already reads Closed when listeners of closed run.
    emit changed();
    emit closed(result);
    Navigator::instance()->pop(result);
}

void VoiceScreenState::_setStatus(const QString& text) {
    _statusText = text;
    emit changed();
}
