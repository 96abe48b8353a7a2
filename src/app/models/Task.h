#pragma once

#include "app/models/Subtask.h"
#include "app/models/TaskStatus.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>
#include <optional>

/// The unit of work: an immutable value. A change makes a new task through
/// `copyWith`; the backend row (`toSupabase`/`fromSupabase`) is the only form
/// that is stored. Dates are held in local time.
class Task {
public:
    /// The identifier of a task that has not been stored yet.
    static inline const QString kUnsavedId = QStringLiteral("temp");
    /// The default category; it always exists.
    static inline const QString kDefaultCategory = QStringLiteral("Geral");
    /// Priority of a row that has none.
    static constexpr int kDefaultPriority = 2;

    /// Every field, for building a task with designated initializers.
    struct Fields {
        QString id = kUnsavedId;
        QString name;
        TaskStatus status = TaskStatus::Pending;
        std::optional<QDateTime> deadline;
        /// 1 (lowest) to 5 (highest); not clamped here, displays clamp it.
        int priority = kDefaultPriority;
        /// Empty when there are none.
        QString notes;
        QString category = kDefaultCategory;
        /// 0-based position in the manual sort mode.
        int manualOrder = 0;
        QDateTime dateAdded;
        QDateTime lastModified;
        QList<Subtask> subtasks;
        std::optional<QString> linkedConversationId;
        /// Offsets in minutes before the deadline at which reminders fire.
        QList<int> reminderMinutesBefore;
        std::optional<QString> googleCalendarEventId;
        bool syncToGoogleCalendar = true;

        bool operator==(const Fields&) const = default;
    };

    /// What `copyWith` changes; unset fields keep their value. Designated
    /// initializers must follow this order:
    /// `task.copyWith({.name = u"x"_s, .clearDeadline = true})`.
    struct Changes {
        std::optional<QString> name;
        std::optional<TaskStatus> status;
        std::optional<QDateTime> deadline;
        std::optional<int> priority;
        std::optional<QString> notes;
        std::optional<QString> category;
        std::optional<int> manualOrder;
        std::optional<QList<Subtask>> subtasks;
        std::optional<QList<int>> reminderMinutesBefore;
        std::optional<QString> linkedConversationId;
        std::optional<QString> googleCalendarEventId;
        std::optional<bool> syncToGoogleCalendar;
        /// No deadline afterwards, whatever `deadline` says.
        bool clearDeadline = false;
        /// No linked conversation afterwards, whatever `linkedConversationId` says.
        bool clearLinkedConversation = false;
        /// No calendar event afterwards, whatever `googleCalendarEventId` says.
        bool clearGoogleCalendarEventId = false;
        /// Set `lastModified` to the clock's current time; false keeps it.
        bool touchModified = true;
    };

    Task() = default;
    explicit Task(Fields fields);

    [[nodiscard]] const QString& id() const { return _f.id; }
    [[nodiscard]] const QString& name() const { return _f.name; }
    [[nodiscard]] TaskStatus status() const { return _f.status; }
    [[nodiscard]] bool isDone() const { return _f.status == TaskStatus::Done; }
    [[nodiscard]] const std::optional<QDateTime>& deadline() const { return _f.deadline; }
    [[nodiscard]] int priority() const { return _f.priority; }
    [[nodiscard]] const QString& notes() const { return _f.notes; }
    [[nodiscard]] const QString& category() const { return _f.category; }
    [[nodiscard]] int manualOrder() const { return _f.manualOrder; }
    [[nodiscard]] const QDateTime& dateAdded() const { return _f.dateAdded; }
    [[nodiscard]] const QDateTime& lastModified() const { return _f.lastModified; }
    [[nodiscard]] const QList<Subtask>& subtasks() const { return _f.subtasks; }
    [[nodiscard]] const std::optional<QString>& linkedConversationId() const {
        return _f.linkedConversationId;
    }
    [[nodiscard]] const QList<int>& reminderMinutesBefore() const {
        return _f.reminderMinutesBefore;
    }
    [[nodiscard]] const std::optional<QString>& googleCalendarEventId() const {
        return _f.googleCalendarEventId;
    }
    [[nodiscard]] bool syncToGoogleCalendar() const { return _f.syncToGoogleCalendar; }
    [[nodiscard]] const Fields& fields() const { return _f; }

    /// A new task with `changes` applied; `id` and `dateAdded` always carry over.
    [[nodiscard]] Task copyWith(const Changes& changes) const;
    /// A copy with only `lastModified` moved to now.
    [[nodiscard]] Task copyWith() const;

    /// The row of table "tasks" for insert and update, owned by `userId`.
    /// A "temp" task has no "id", so the backend assigns one; "created_at"
    /// is left to the backend.
    [[nodiscard]] nlohmann::ordered_json toSupabase(const QString& userId) const;
    /// Reads a row as the backend returns it (a query result, or the new or
    /// old record of a change event). Throws RowFormatError naming the column.
    [[nodiscard]] static Task fromSupabase(const nlohmann::ordered_json& row);

    /// The local map form, with the keys in a fixed order and dates as local
    /// ISO-8601 text without zone.
    [[nodiscard]] nlohmann::ordered_json toMap() const;
    /// The local map form as compact JSON text.
    [[nodiscard]] QString toJson() const;

    bool operator==(const Task&) const = default;

private:
    Fields _f;
};
