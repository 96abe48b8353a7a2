#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QString>

/// Shows a notification at once through the desktop's notification server
/// (the freedesktop.org "org.freedesktop.Notifications" service on D-Bus).
class DesktopNotificationBus {
public:
    static constexpr const char* service = "org.freedesktop.Notifications";
    static constexpr const char* path = "/org/freedesktop/Notifications";

    explicit DesktopNotificationBus(QDBusConnection connection);

    /// Asks the server to show the notification; returns the server's id for
    /// it. Throws `NotifierException` when no server answers or it refuses.
    QCoro::Task<quint32> notify(QString appName, QString title, QString body);

private:
    QDBusConnection _connection;
};
