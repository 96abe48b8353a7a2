/*
 * Runs dbus-daemon as a child process and reads the address it prints. The destructor terminates
 * the daemon and kills it if it has not exited within the same 10-second limit used for starting.
 */
#include "PrivateSessionBus.h"

namespace {
constexpr int startTimeoutMs = 10000;
}

PrivateSessionBus::PrivateSessionBus() = default;

PrivateSessionBus::~PrivateSessionBus() {
    if (_daemon.state() != QProcess::NotRunning) {
        _daemon.terminate();
        if (!_daemon.waitForFinished(startTimeoutMs))
            _daemon.kill();
    }
}

bool PrivateSessionBus::start() {
    // --nofork keeps the daemon as this QProcess itself, so the destructor's terminate reaches it.
    _daemon.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--print-address")});
    if (!_daemon.waitForStarted(startTimeoutMs)) {
        _error = QStringLiteral("dbus-daemon did not start: ") + _daemon.errorString();
        return false;
    }
    // The daemon prints its address once it accepts connections.
    while (!_daemon.canReadLine()) {
        if (!_daemon.waitForReadyRead(startTimeoutMs)) {
            _error = QStringLiteral("dbus-daemon printed no address: ") +
                     QString::fromLocal8Bit(_daemon.readAllStandardError());
            return false;
        }
    }
    _address = QString::fromUtf8(_daemon.readLine()).trimmed();
    return !_address.isEmpty();
}
