/*
 * Records the default audio input into a WAV file by pulling samples from a QAudioSource and
 * passing them to the WavFileWriter. start checks the device and the format, opens the file, then
 * starts the source and reads whenever it signals readyRead. stop, cancel and fail all go through
 * release, which detaches and stops the source. stop and fail complete the file, while cancel
 * deletes it. A source that stops with an error becomes the failed signal.
 */
#include "platform/audio/AudioRecorder.h"

#include "platform/audio/AudioRecorderError.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QDir>
#include <QMediaDevices>

namespace {

// Turns a Qt audio error into the text used in exceptions and in the failed signal; a value
// outside the switch gets the generic text.
QString describe(QAudio::Error error) {
    switch (error) {
    case QAudio::NoError:
        return QStringLiteral("no error");
    case QAudio::OpenError:
        return QStringLiteral("the microphone could not be opened");
    case QAudio::IOError:
        return QStringLiteral("reading from the microphone failed");
    case QAudio::UnderrunError:
        return QStringLiteral("the microphone stopped delivering samples");
    case QAudio::FatalError:
        return QStringLiteral("the audio system failed");
    }
    return QStringLiteral("unknown audio error");
}

} // namespace

AudioRecorder::AudioRecorder(QObject* parent)
    : QObject(parent) {}

AudioRecorder::~AudioRecorder() {
    stop();
}

QString AudioRecorder::defaultFilePath() {
    return QDir(QDir::tempPath()).filePath(QStringLiteral("voice_input.wav"));
}

bool AudioRecorder::hasMicrophoneAccess() {
    return !QMediaDevices::audioInputs().isEmpty();
}

QAudioFormat AudioRecorder::format() {
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(channelCount);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

void AudioRecorder::start(const QString& filePath) {
    // Ends any earlier recording first, keeping its file.
    stop();
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        throw AudioRecorderError(QStringLiteral("no microphone is available"));
    if (!device.isFormatSupported(format()))
        throw AudioRecorderError(
            QStringLiteral("the microphone \"%1\" cannot record 16 kHz mono 16-bit audio")
                .arg(device.description()));
    // The file is opened before the source is created, so a failure here leaves no device open.
    if (!_writer.open(filePath))
        throw AudioRecorderError(QStringLiteral("cannot write the recording to %1: %2")
                                     .arg(filePath, _writer.errorString()));

    _filePath = filePath;
    _source = std::make_unique<QAudioSource>(device, format());
    connect(_source.get(), &QAudioSource::stateChanged, this, &AudioRecorder::onStateChanged);
    _input = _source->start();
    // On a failed start the reason is read before release drops the source, and the half-created
    // file is deleted.
    if (!_input || _source->error() != QAudio::NoError) {
        const QString reason = describe(_source->error());
        release();
        _writer.discard();
        throw AudioRecorderError(QStringLiteral("cannot start recording: %1").arg(reason));
    }
    connect(_input, &QIODevice::readyRead, this, &AudioRecorder::readAvailable);
}

std::optional<QString> AudioRecorder::stop() {
    if (!_source)
        return std::nullopt;
    // Samples still buffered belong to the recording.
    readAvailable();
    release();
    _writer.finish();
    return _filePath;
}

void AudioRecorder::cancel() {
    if (!_source)
        return;
    release();
    _writer.discard();
}

void AudioRecorder::readAvailable() {
    if (!_input)
        return;
    const QByteArray samples = _input->readAll();
    if (samples.isEmpty())
        return;
    // A failed write ends the recording through fail, which keeps what was already written.
    if (!_writer.write(samples))
        fail(QStringLiteral("cannot write the recording to %1: %2")
                 .arg(_filePath, _writer.errorString()));
}

void AudioRecorder::onStateChanged() {
    // Only a stop with an error counts; the stop that release causes never reaches here, because
    // release takes the source out and disconnects it first.
    if (!_source || _source->state() != QAudio::StoppedState)
        return;
    if (_source->error() != QAudio::NoError)
        fail(describe(_source->error()));
}

void AudioRecorder::fail(const QString& message) {
    // Does nothing once released, so a second error after the first cannot emit failed twice.
    if (!_source)
        return;
    release();
    _writer.finish();
    emit failed(message);
}

void AudioRecorder::release() {
    if (_input)
        _input->disconnect(this);
    _input = nullptr;
    if (!_source)
        return;
    // Take the source out first: stopping it reports a state change.
    std::unique_ptr<QAudioSource> source = std::move(_source);
    source->disconnect(this);
    source->stop();
}
