#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

/// A desktop notification server on a test bus: it answers the freedesktop.org
/// notification calls and keeps what it was asked to show.
class NotificationServerStub : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Received {
        QString appName;
        QString icon;
        QString summary;
        QString body;
    };

    /// Registers as "org.freedesktop.Notifications" on `connection`.
    bool registerOn(QDBusConnection connection);
    [[nodiscard]] const QList<Received>& received() const { return _received; }

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int expireTimeout);
    QStringList GetCapabilities();

private:
    QList<Received> _received;
};
