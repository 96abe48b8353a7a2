/*
 * Acts as the freedesktop notification server on a given connection. registerOn exports the slots
 * as D-Bus methods at the standard path, then claims the service name; the && skips claiming the
 * name when the export fails. Notify records each request and returns the new record count as its
 * id, so the first call gets 1.
 */
#include "NotificationServerStub.h"

bool NotificationServerStub::registerOn(QDBusConnection connection) {
    return connection.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                     QDBusConnection::ExportAllSlots) &&
           connection.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

uint NotificationServerStub::Notify(const QString& appName, uint replacesId, const QString& appIcon,
                                    const QString& summary, const QString& body,
                                    const QStringList& actions, const QVariantMap& hints,
                                    int expireTimeout) {
    Q_UNUSED(replacesId);
    Q_UNUSED(actions);
    Q_UNUSED(hints);
    Q_UNUSED(expireTimeout);
    _received << Received{appName, appIcon, summary, body};
    return static_cast<uint>(_received.size());
}

QStringList NotificationServerStub::GetCapabilities() {
    return {QStringLiteral("body")};
}
