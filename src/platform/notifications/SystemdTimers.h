#pragma once

#include "platform/notifications/ScheduledNotification.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

/// Hands waiting notifications to the user's systemd as transient timers, so
/// they still appear while the program is not running.
///
/// Each timer runs the desktop's notification command at its moment and then
/// deletes a marker file: a marker that is gone tells the next start of the
/// program that the notification was shown.
class SystemdTimers {
public:
    /// The programs a timer needs. `notifySend` or `gdbus` shows the
    /// notification (the first one found is used).
    struct Tools {
        QString systemdRun;
        QString systemctl;
        QString notifySend;
        QString gdbus;
        QString rm;
    };

    /// Timers of this program, on this schedule (`scope` tells two schedules
    /// of one user apart), are named with this prefix.
    [[nodiscard]] static QString unitPrefix(const QString& scope);

    /// Usable timers when the programs are installed, a user systemd runs and
    /// its notifications would reach the same session bus as ours; else none.
    static QCoro::Task<std::optional<SystemdTimers>> detect(QString unitPrefix);

    /// Stops every timer whose name starts with `unitPrefix`; waits for
    /// systemd to confirm. Does nothing where there is no systemd.
    static QCoro::Task<> stopAll(QString unitPrefix);

    /// The arguments of `systemd-run` that show `notification` at its moment
    /// as `appName` and then remove `markerPath`. Texts reach the commands
    /// unchanged whatever characters they hold.
    [[nodiscard]] static QStringList runArguments(const Tools& tools, const QString& unit,
                                                  const ScheduledNotification& notification,
                                                  const QString& appName,
                                                  const QString& markerPath);

    [[nodiscard]] QString unitName(int notificationId) const;
    /// Starts the timer without waiting for systemd (used while the program
    /// quits); false when `systemd-run` could not be started.
    bool start(const QString& unit, const ScheduledNotification& notification,
               const QString& appName, const QString& markerPath) const;

private:
    SystemdTimers(Tools tools, QString unitPrefix);

    Tools _tools;
    QString _unitPrefix;
};
