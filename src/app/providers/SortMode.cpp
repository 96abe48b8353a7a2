#include "app/providers/SortMode.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// Each task's place in the order, computed once: comparing local date-times
// converts them every time, which dominates sorting thousands of tasks.
struct SortKey {
    bool done;
    qint64 value;
    qsizetype index;
};

qint64 keyValue(const Task& task, SortMode mode) {
    switch (mode) {
    case SortMode::Manual:
        return task.manualOrder();
    case SortMode::Deadline:
        // No deadline sorts after every real moment; two tasks without one tie.
        return task.deadline() ? task.deadline()->toMSecsSinceEpoch()
                               : std::numeric_limits<qint64>::max();
    case SortMode::DateAdded:
        return task.dateAdded().toMSecsSinceEpoch();
    case SortMode::Priority:
        return -static_cast<qint64>(task.priority());
    }
    return 0;
}

} // namespace

SortMode sortModeFromIndex(int index) {
    switch (index) {
    case 1:
        return SortMode::Deadline;
    case 2:
        return SortMode::DateAdded;
    case 3:
        return SortMode::Priority;
    default:
        return SortMode::Manual;
    }
}

QList<Task> sortedForDisplay(const QList<Task>& tasks, SortMode mode) {
    std::vector<SortKey> keys;
    keys.reserve(static_cast<size_t>(tasks.size()));
    for (qsizetype i = 0; i < tasks.size(); ++i)
        keys.push_back({tasks[i].isDone(), keyValue(tasks[i], mode), i});
    std::stable_sort(keys.begin(), keys.end(), [](const SortKey& a, const SortKey& b) {
        if (a.done != b.done)
            return !a.done;
        return a.value < b.value;
    });
    QList<Task> sorted;
    sorted.reserve(tasks.size());
    for (const SortKey& key : keys)
        sorted.append(tasks[key.index]);
    return sorted;
}
