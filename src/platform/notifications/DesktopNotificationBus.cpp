/*
 * Sends one Notify call to the freedesktop notification service over the given D-Bus connection
 * without blocking, and turns a missing bus or an error reply into NotifierException.
 */
#include "platform/notifications/DesktopNotificationBus.h"

#include "platform/notifications/LocalNotifier.h"

#include <QCoroSignal>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {
// An icon name of the freedesktop.org icon theme every desktop ships.
const QString reminderIcon = QStringLiteral("appointment-soon");
// Let the server decide how long the notification stays.
constexpr int serverDefaultTimeout = -1;
} // namespace

DesktopNotificationBus::DesktopNotificationBus(QDBusConnection connection)
    : _connection(std::move(connection)) {}

QCoro::Task<quint32> DesktopNotificationBus::notify(QString appName, QString title, QString body) {
    if (!_connection.isConnected())
        throw NotifierException("no D-Bus session bus: " +
                                _connection.lastError().message().toStdString());
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                       QString::fromLatin1(service), QStringLiteral("Notify"));
    // The arguments follow the Notify signature: app name, id to replace (0 asks for a new one),
    // icon, summary, body, no actions, no hints, expiry.
    call << appName << quint32(0) << reminderIcon << title << body << QStringList() << QVariantMap()
         << serverDefaultTimeout;

    QDBusPendingCallWatcher watcher(_connection.asyncCall(call));
    // A reply that has already arrived would never emit finished again, so the wait happens only
    // while the call is pending.
    if (!watcher.isFinished())
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    const QDBusPendingReply<quint32> reply = watcher;
    if (reply.isError())
        throw NotifierException("the desktop notification server refused: " +
                                reply.error().message().toStdString());
    co_return reply.value();
}
