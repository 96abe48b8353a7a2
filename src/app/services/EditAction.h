#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

/// Changes the assistant proposes to an existing task. A field left empty
/// keeps the task's current value.
struct EditAction {
    QString id;
    std::optional<QString> name;
    std::optional<QString> category;
    std::optional<QString> notes;
    /// Ignored when `clearDeadline` is set.
    std::optional<QDateTime> deadline;
    /// The proposal asks to remove the deadline.
    bool clearDeadline = false;
    std::optional<int> priority;

    bool operator==(const EditAction&) const = default;
};
