#pragma once

#include <QProcess>
#include <QString>

/// A D-Bus session bus of the test's own (dbus-daemon), so tests never touch
/// the desktop's real notifications.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();

    /// Starts the daemon; false (with the reason in `error`) when it cannot.
    bool start();
    [[nodiscard]] const QString& address() const { return _address; }
    [[nodiscard]] const QString& error() const { return _error; }

private:
    QProcess _daemon;
    QString _address;
    QString _error;
};
