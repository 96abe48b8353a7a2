/*
 * Picks the notifier at compile time: Windows builds create the toast notifier, other builds the
 * freedesktop one, with "reminders.json" in the app data folder and systemd hand-over allowed.
 */
#include "platform/notifications/PlatformNotifier.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include "platform/notifications/WindowsToastNotifier.h"
#else
#include "platform/notifications/FreedesktopNotifier.h"

#include <QStandardPaths>
#endif

std::unique_ptr<LocalNotifier> createPlatformNotifier() {
#ifdef Q_OS_WIN
    return std::make_unique<WindowsToastNotifier>();
#else
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return std::make_unique<FreedesktopNotifier>(dataFolder + QStringLiteral("/reminders.json"),
                                                 QDBusConnection::sessionBus(), true);
#endif
}
