#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

/// A private PulseAudio server for tests: a silent output ("virt") and a
/// microphone ("mic") that hears whatever is played on that output. It runs
/// as the current user (root included) with its own runtime, state and home
/// folders, and this process connects to it through PULSE_SERVER.
///
/// Start it before anything in the process touches audio: Qt connects to the
/// sound server once, on first use.
class PulseAudioServer {
public:
    PulseAudioServer();
    ~PulseAudioServer();
    PulseAudioServer(const PulseAudioServer&) = delete;
    PulseAudioServer& operator=(const PulseAudioServer&) = delete;

    /// Starts the server and makes "mic" the default input. Returns an empty
    /// text on success, otherwise why it could not run.
    QString start();

    /// Speaks `text` in Brazilian Portuguese into a WAV file in the server's
    /// folder and returns its path, or an empty text when espeak-ng failed.
    QString synthesizeSpeech(const QString& text);

    /// Plays a WAV file on the output the microphone hears; completes when
    /// it has been played. Returns false when it could not be played.
    bool play(const QString& wavPath);

private:
    bool runClient(const QString& program, const QStringList& arguments, QString* output = nullptr);

    QTemporaryDir _dir;
    QProcess _daemon;
};
