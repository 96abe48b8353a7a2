#pragma once

#include "app/models/Subtask.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>

/// The editor's working list of subtasks: adding with a fresh identifier,
/// ticking, removing and moving rows. Each operation returns the new list
/// and leaves the one it was given alone.
class TaskEditSubtasks {
public:
    /// An identifier for a new subtask titled `title`, made at `now`: the
    /// microseconds since the epoch, "_" and a non-negative hash of the
    /// title, moved on by a microsecond until no subtask of `list` has it.
    [[nodiscard]] static QString newId(const QList<Subtask>& list, const QString& title,
                                       const QDateTime& now);
    /// `list` with a new open subtask titled `title` at the end.
    [[nodiscard]] static QList<Subtask> added(const QList<Subtask>& list, const QString& title,
                                              const QDateTime& now);
    /// `list` with the row at `index` ticked or unticked; the same list when
    /// there is no such row.
    [[nodiscard]] static QList<Subtask> toggled(const QList<Subtask>& list, int index);
    [[nodiscard]] static QList<Subtask> removed(const QList<Subtask>& list, int index);
    /// Moves the row at `from` to the drop position `to`, counted before the
    /// row is taken out (so dropping below the last row is `size()`).
    [[nodiscard]] static QList<Subtask> moved(const QList<Subtask>& list, int from, int to);

    [[nodiscard]] static int doneCount(const QList<Subtask>& list);
    /// Rows for the view: {"id", "title", "done"}.
    [[nodiscard]] static QVariantList forView(const QList<Subtask>& list);
};
