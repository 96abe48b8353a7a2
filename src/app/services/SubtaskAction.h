#pragma once

#include <QString>
#include <QStringList>

/// Subtasks the assistant proposes to add to an existing task.
struct SubtaskAction {
    QString id;
    /// Titles in order; never empty.
    QStringList subtasks;

    bool operator==(const SubtaskAction&) const = default;
};
