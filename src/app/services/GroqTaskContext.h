#pragma once

#include "app/models/Task.h"
#include "app/services/ChatMessage.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

/// What the assistant knows of the user's tasks. The first request of a
/// conversation carries every task as compact JSON at the head of the
/// history; later requests add only what changed since, as one message.
class GroqTaskContext {
public:
    /// One task as compact JSON: {"id","n","s","p","c"} and, when set,
    /// "d" (deadline, local time), "o" (notes) and "sub" (subtasks).
    [[nodiscard]] static QString taskToJson(const Task& task);
    /// The tasks as a compact JSON array, in list order ("[]" for none).
    [[nodiscard]] static QString buildTasksContext(const QList<Task>& tasks);

    /// Brings `history` up to date with `tasks` (all tasks, in the provider's
    /// order): places the full context first when nothing was sent yet,
    /// else appends one update message when tasks were added, changed or
    /// removed, and nothing when none were.
    void syncTasksContext(const QList<Task>& tasks, QList<ChatMessage>& history);

    /// Forgets what was sent, so the next sync sends every task again.
    void clear();
    [[nodiscard]] bool isEmpty() const { return _ids.isEmpty(); }

private:
    // Identifier → compact JSON, keeping the order in which identifiers came.
    QStringList _ids;
    QHash<QString, QString> _json;
};
