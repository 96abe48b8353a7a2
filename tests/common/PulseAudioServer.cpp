/*
 * Runs a private PulseAudio daemon out of a temporary folder and points this process at it. The
 * server has a null sink named "virt" and a source named "mic" that remaps that sink's monitor.
 * `start` checks the tools, builds the folders and environment, and launches the daemon. It then
 * exports PULSE_SERVER and a client config, and polls with `pactl` until the server answers.
 * `synthesizeSpeech` and `play` run their command-line tools through `runClient`, which waits
 * inside the event loop, so both need a successful `start` first. The destructor stops the daemon.
 */
#include "common/PulseAudioServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>

PulseAudioServer::PulseAudioServer() = default;

// Skips a daemon that never started or already exited; otherwise asks it to terminate, and kills
// it only if it has not finished within 5 s.
PulseAudioServer::~PulseAudioServer() {
    if (_daemon.state() == QProcess::NotRunning)
        return;
    _daemon.terminate();
    if (!_daemon.waitForFinished(5000))
        _daemon.kill();
    _daemon.waitForFinished(5000);
}

QString PulseAudioServer::start() {
    // Every tool is checked before anything is created, so the returned text names the missing
    // program.
    const QString daemon = QStandardPaths::findExecutable("pulseaudio");
    if (daemon.isEmpty())
        return "pulseaudio is not installed (scripts/install-deps --test installs it)";
    if (QStandardPaths::findExecutable("pactl").isEmpty() ||
        QStandardPaths::findExecutable("paplay").isEmpty())
        return "pactl and paplay are not installed (package pulseaudio-utils)";
    if (!_dir.isValid())
        return "cannot create a temporary folder: " + _dir.errorString();

    const QString root = _dir.path();
    // The paths are relative to `root`, so all three folders live inside the temporary folder and
    // go away with it.
    for (const char* sub : {"run", "state", "home"})
        QDir(root).mkpath(sub);
    // The server refuses a runtime folder that others could read.
    QFile::setPermissions(root + "/run",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString socket = root + "/run/native";

    // The daemon gets the caller's environment with its own home, runtime and state folders.
    // PULSE_SERVER and DBUS_SESSION_BUS_ADDRESS are removed so it cannot reach another sound
    // server or the caller's session bus through them.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", root + "/home");
    env.insert("XDG_RUNTIME_DIR", root + "/run");
    env.insert("PULSE_RUNTIME_PATH", root + "/run/pulse");
    env.insert("PULSE_STATE_PATH", root + "/state");
    env.remove("PULSE_SERVER");
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    _daemon.setProcessEnvironment(env);
    // Merging the channels lets the error texts below show the daemon's stderr log through
    // `readAll`.
    _daemon.setProcessChannelMode(QProcess::MergedChannels);
    // "-n" skips the default configuration, so only the three modules given with "-L" are loaded.
    // "--exit-idle-time=-1" keeps the daemon alive while no client is connected.
    _daemon.start(daemon, {
                              "-n",
                              "--daemonize=no",
                              "--system=false",
                              "--use-pid-file=false",
                              "--exit-idle-time=-1",
                              "--disallow-exit",
                              "--log-target=stderr",
                              "-L",
                              "module-null-sink sink_name=virt",
                              "-L",
                              "module-remap-source master=virt.monitor source_name=mic",
                              "-L",
                              "module-native-protocol-unix auth-anonymous=1 socket=" + socket,
                          });
    // Being started only means the process launched, not that the socket accepts clients; the loop
    // below waits for that.
    if (!_daemon.waitForStarted(10000))
        return "pulseaudio did not start: " + _daemon.errorString();

    // Every client of this process, Qt included, talks to this server only.
    qputenv("PULSE_SERVER", QByteArray("unix:") + socket.toUtf8());
    // With autospawn off, a client that cannot reach this server fails instead of spawning a
    // daemon of its own.
    qputenv("PULSE_CLIENTCONFIG", QFile::encodeName(root + "/client.conf"));
    QFile clientConfig(root + "/client.conf");
    if (clientConfig.open(QIODevice::WriteOnly))
        clientConfig.write("autospawn = no\n");
    clientConfig.close();

    bool ready = false;
    // Up to 100 tries 100 ms apart, about 10 s plus the time of each `pactl` run. A daemon that
    // dies early returns its log at once.
    for (int attempt = 0; attempt < 100 && !ready; ++attempt) {
        if (_daemon.state() == QProcess::NotRunning)
            return "pulseaudio exited at start: " + QString::fromLocal8Bit(_daemon.readAll());
        // The socket check comes first, so `pactl` is only spawned once the socket file exists.
        ready = QFile::exists(socket) && runClient("pactl", {"info"});
        if (!ready)
            QTest::qWait(100);
    }
    if (!ready)
        return "pulseaudio did not answer: " + QString::fromLocal8Bit(_daemon.readAll());
    if (!runClient("pactl", {"set-default-source", "mic"}))
        return "cannot make the virtual microphone the default input";
    return {};
}

// Returns empty when espeak-ng is missing or fails. Every call writes to the same file, so a new
// call replaces the previous speech.
QString PulseAudioServer::synthesizeSpeech(const QString& text) {
    if (QStandardPaths::findExecutable("espeak-ng").isEmpty())
        return {};
    const QString path = _dir.filePath("speech.wav");
    if (!runClient("espeak-ng", {"-v", "pt-br", "-w", path, text}))
        return {};
    return path;
}

bool PulseAudioServer::play(const QString& wavPath) {
    // Playing on "virt" feeds its monitor and so the "mic" source. `runClient` returns only after
    // `paplay` exits, which is when playback has finished.
    return runClient("paplay", {"--device=virt", wavPath});
}

// Polls every 20 ms for up to 60 s with `QTest::qWait`, so events keep being processed meanwhile.
// A client still running at the deadline is killed and counts as failed.
bool PulseAudioServer::runClient(const QString& program, const QStringList& arguments,
                                 QString* output) {
    QProcess client;
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(program, arguments);
    // Wait in the event loop, so a recorder in this process keeps reading.
    QDeadlineTimer deadline(60000);
    while (client.state() != QProcess::NotRunning && !deadline.hasExpired())
        QTest::qWait(20);
    if (client.state() != QProcess::NotRunning) {
        client.kill();
        client.waitForFinished();
        return false;
    }
    if (output)
        *output = QString::fromLocal8Bit(client.readAll());
    // Success needs a normal exit with code 0; a crash or any non-zero code gives false.
    return client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0;
}
