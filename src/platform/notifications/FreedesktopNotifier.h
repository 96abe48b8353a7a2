#pragma once

#include "platform/notifications/DesktopNotificationBus.h"
#include "platform/notifications/LocalNotifier.h"
#include "platform/notifications/ScheduleFile.h"
#include "platform/notifications/SystemdTimers.h"

#include <QMap>

#include <chrono>
#include <optional>

/// Scheduled notifications on Linux desktops.
///
/// The desktop's notification server only shows notifications at once, so
/// the waiting ones are kept here and in a file beside the user's data: while
/// the program runs it shows each at its moment; one that fell due while the
/// program was closed appears once at the next start. Where a user systemd
/// runs, the waiting ones are handed to it as timers when the program quits
/// and taken back at the next start, so they appear on time in between.
class FreedesktopNotifier : public LocalNotifier {
    Q_OBJECT

public:
    /// `scheduleFile` keeps the waiting notifications; `bus` reaches the
    /// notification server; `useSystemdTimers` allows the hand-over to systemd.
    FreedesktopNotifier(QString scheduleFile, QDBusConnection bus, bool useSystemdTimers,
                        QObject* parent = nullptr);
    ~FreedesktopNotifier() override;

    QCoro::Task<> initialize(QString appName) override;
    QCoro::Task<> schedule(int id, QString title, QString body, QDateTime when) override;
    QCoro::Task<> cancel(int id) override;
    QCoro::Task<> cancelAll() override;
    QCoro::Task<QList<ScheduledNotification>> pending() override;

    /// Whether waiting notifications go to systemd timers when the program
    /// quits; known shortly after `initialize`.
    [[nodiscard]] bool handsOverToSystemd() const { return _systemd.has_value(); }

private:
    QCoro::Task<> takeBackFromSystemd();
    QCoro::Task<> detectSystemd();
    void handOverToSystemd();
    QCoro::Task<> showDue();
    void armWakeUp();
    QCoro::Task<> wakeUpAfter(quint64 generation, std::chrono::milliseconds delay);
    void save();
    [[nodiscard]] QString markerPath(const QString& unit) const;

    ScheduleFile _file;
    DesktopNotificationBus _bus;
    bool _useSystemdTimers;
    QString _appName;
    bool _initialized = false;
    QMap<int, ScheduleFile::Entry> _entries;
    std::optional<SystemdTimers> _systemd;
    bool _handedOver = false;
    // Only the latest wake-up acts; older ones find another generation and end.
    quint64 _wakeGeneration = 0;
    QDateTime _wakeAt;
};
