#pragma once

#include "app/models/Task.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QTimeZone>

#include <memory>

class LocalNotifier;

/// Reminders before task deadlines, as desktop notifications that the
/// operating system shows at their moment, whether or not the program is in
/// front or still running.
///
/// One notification per task and reminder offset; its id depends only on the
/// two, so a later run of the program can replace or cancel what an earlier
/// run scheduled. Every operation does nothing until `init` has completed.
class NotificationService : public QObject {
    Q_OBJECT

public:
    /// The offsets the reminder selector offers, in minutes before the deadline.
    static const QList<int> standardOffsets;

    /// The process-wide service over the platform's notifier, created on first use.
    static NotificationService& instance();

    /// A service over `plugin` (tests pass a recording notifier).
    explicit NotificationService(std::unique_ptr<LocalNotifier> plugin, QObject* parent = nullptr);
    ~NotificationService() override;

    /// Chooses the local time zone and prepares the platform's notifier;
    /// does nothing when already done.
    QCoro::Task<> init();
    /// Replaces the task's reminders with those of its offsets still ahead;
    /// a task without deadline or offsets, or done, keeps none.
    QCoro::Task<> scheduleReminders(Task task);
    /// Cancels the task's reminders for `offsets` and for every standard offset.
    QCoro::Task<> cancelReminders(QString taskId, QList<int> offsets);
    /// Cancels every reminder of the program.
    QCoro::Task<> cancelAll();
    /// Cancels everything, then schedules the reminders of every task that
    /// has a deadline, offsets and is not done.
    QCoro::Task<> rescheduleAll(QList<Task> tasks);

    [[nodiscard]] bool isInitialized() const { return _initialized; }
    /// The zone reminders are expressed in; chosen by `init`.
    [[nodiscard]] const QTimeZone& localZone() const { return _localZone; }

    /// The first zone of the time-zone database whose offset from UTC at
    /// `now` equals the offset `now` carries; "UTC" when none does.
    [[nodiscard]] static QString _localTimeZoneName(const QDateTime& now);
    /// The text of a reminder: the quoted task name and when it is due.
    [[nodiscard]] static QString _buildBody(const QString& taskName, int minutesBefore);
    /// The id of a task's reminder at an offset: non-negative, the same in
    /// every run and on every platform, distinct for the offsets of one task.
    [[nodiscard]] static int _notificationId(const QString& taskId, int minutesBefore);

private:
    [[nodiscard]] static bool hasReminders(const Task& task);

    std::unique_ptr<LocalNotifier> _plugin;
    bool _initialized = false;
    QTimeZone _localZone = QTimeZone::utc();
};
