#pragma once

#include "app/models/Task.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

/// Mirrors tasks as events in the user's Google Calendar once the user has
/// connected a Google account. The task provider asks `isConnected` at each
/// change and calls the event operations; while not connected they do
/// nothing and give nothing back.
///
/// A process-wide singleton reached through `instance()`. Failures are
/// logged and swallowed; callers never see them.
class GoogleCalendarService : public QObject {
    Q_OBJECT

public:
    static GoogleCalendarService& instance();

    /// True once a Google account is signed in and the calendar is reachable.
    [[nodiscard]] bool isConnected() const { return _connected; }

    /// Creates the event mirroring `task`; gives its identifier, or none when
    /// not connected or when creating it failed.
    QCoro::Task<std::optional<QString>> createEvent(Task task);
    /// Replaces the content of the task's event; nothing when not connected
    /// or when the task has no event.
    QCoro::Task<> updateEvent(Task task);
    /// Deletes the event; nothing when not connected or without an identifier.
    QCoro::Task<> deleteEvent(std::optional<QString> eventId);
    /// Creates or updates the event of every task, one after another; gives,
    /// for each task whose event was created, its event identifier. Empty
    /// when not connected.
    QCoro::Task<QHash<QString, QString>> syncAllTasks(QList<Task> tasks);

private:
    GoogleCalendarService() = default;

    // Connecting needs the Google sign-in, which is not part of the program
    // yet; until it is, the service stays disconnected.
    bool _connected = false;
};
