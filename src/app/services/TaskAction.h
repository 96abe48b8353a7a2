#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

/// A task the assistant proposes to create.
struct TaskAction {
    /// "Nova tarefa" when the proposal names none.
    QString name;
    /// None means the default category.
    std::optional<QString> category;
    std::optional<QString> notes;
    std::optional<QDateTime> deadline;
    /// 1 (low) to 5 (critical) as the assistant is told; not clamped.
    int priority = 3;

    bool operator==(const TaskAction&) const = default;
};
