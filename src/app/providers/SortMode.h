#pragma once

#include "app/models/Task.h"

#include <QList>

/// How the task list is ordered. The values are the indices kept in the
/// preference store under "velmar_sort_mode".
enum class SortMode {
    /// `manualOrder` ascending: the order the user dragged the tasks into.
    Manual = 0,
    /// `deadline` ascending; tasks without a deadline after every task with one.
    Deadline = 1,
    /// `dateAdded` ascending, oldest first.
    DateAdded = 2,
    /// `priority` descending, 5 first.
    Priority = 3,
};

/// The mode stored as `index`. This program never stores anything outside
/// 0..3, so such a value (a hand-edited or foreign file) reads as `Manual`,
/// the order the user has full control over.
[[nodiscard]] SortMode sortModeFromIndex(int index);

/// The index under which `mode` is stored.
[[nodiscard]] constexpr int sortModeIndex(SortMode mode) {
    return static_cast<int>(mode);
}

/// `tasks` as the lists show them: open tasks (pending or in progress) first,
/// then done ones, each group ordered by `mode`. Tasks that tie keep the
/// order in which they were given.
[[nodiscard]] QList<Task> sortedForDisplay(const QList<Task>& tasks, SortMode mode);
