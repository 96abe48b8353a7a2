/*
 * Applies change-feed events to the provider's task list and category name list in place. Each
 * call reports whether listeners must be told or the categories fetched again. Inserts and updates
 * are checked against the owner in the new record. Deletes use only the old record's id or name,
 * with no owner check. Rows that fail to parse or lack a column give Ignored instead of an
 * exception.
 */
#include "app/providers/TaskFeedMerge.h"

#include "platform/supabase/RealtimeChange.h"

#include <algorithm>
#include <exception>
#include <optional>

using nlohmann::ordered_json;

namespace {

// Gives none for a non-object row, an absent column or a non-string value, so a null column reads
// the same as a missing one.
std::optional<QString> textColumn(const ordered_json& row, const char* column) {
    if (!row.is_object())
        return std::nullopt;
    const auto found = row.find(column);
    if (found == row.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

// A row without a text user_id never matches, since an empty optional compares unequal to any
// QString.
bool ownedBy(const ordered_json& row, const QString& userId) {
    return textColumn(row, "user_id") == userId;
}

qsizetype indexOfTask(const QList<Task>& tasks, const QString& id) {
    const auto found = std::find_if(tasks.cbegin(), tasks.cend(),
                                    [&](const Task& task) { return task.id() == id; });
    return found == tasks.cend() ? -1 : found - tasks.cbegin();
}

// Any std::exception from parsing becomes none, so one bad row cannot abort the merge.
std::optional<Task> readRow(const ordered_json& row) {
    try {
        return Task::fromSupabase(row);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

TaskFeedMerge::Outcome TaskFeedMerge::mergeTask(QList<Task>& tasks, const RealtimeChange& change,
                                                const QString& userId,
                                                const QSet<QString>& recentlyInserted) {
    switch (change.type) {
    case ChangeEvent::Insert: {
        if (!ownedBy(change.newRecord, userId))
            return Outcome::Ignored;
        // An insert with no readable id skips the echo check, and parsing then decides whether it
        // is kept.
        if (const auto id = textColumn(change.newRecord, "id");
            id && (recentlyInserted.contains(*id) || indexOfTask(tasks, *id) >= 0))
            return Outcome::Ignored;
        const std::optional<Task> task = readRow(change.newRecord);
        if (!task)
            return Outcome::Ignored;
        tasks.append(*task);
        return Outcome::Changed;
    }
    case ChangeEvent::Update: {
        if (!ownedBy(change.newRecord, userId))
            return Outcome::Ignored;
        const std::optional<Task> task = readRow(change.newRecord);
        if (!task)
            return Outcome::Ignored;
        // An update for a task not in the list, such as one whose insert was missed, is appended
        // rather than dropped.
        if (const qsizetype index = indexOfTask(tasks, task->id()); index >= 0)
            tasks[index] = *task;
        else
            tasks.append(*task);
        return Outcome::Changed;
    }
    case ChangeEvent::Delete: {
        const auto id = textColumn(change.oldRecord, "id");
        if (!id)
            return Outcome::Ignored;
        // Removes every task with that id; a delete already done locally removes nothing and stays
        // silent.
        const qsizetype removed =
            tasks.removeIf([&](const Task& task) { return task.id() == *id; });
        return removed > 0 ? Outcome::Changed : Outcome::Ignored;
    }
    default:
        return Outcome::Ignored;
    }
}

TaskFeedMerge::Outcome TaskFeedMerge::mergeCategory(QStringList& categories,
                                                    const RealtimeChange& change,
                                                    const QString& userId) {
    switch (change.type) {
    case ChangeEvent::Insert: {
        if (!ownedBy(change.newRecord, userId))
            return Outcome::Ignored;
        const auto name = textColumn(change.newRecord, "name");
        // A name already present, such as the echo of this client's own insert, is ignored, so
        // names stay unique.
        if (!name || categories.contains(*name))
            return Outcome::Ignored;
        categories.append(*name);
        return Outcome::Changed;
    }
    case ChangeEvent::Update:
        // A rename or a new position: only the stored order tells where
        // every category now stands.
        return ownedBy(change.newRecord, userId) ? Outcome::CategoriesStale : Outcome::Ignored;
    case ChangeEvent::Delete: {
        const auto name = textColumn(change.oldRecord, "name");
        // The default category stays in the list even when its row is deleted elsewhere.
        if (!name || *name == Task::kDefaultCategory)
            return Outcome::Ignored;
        return categories.removeAll(*name) > 0 ? Outcome::Changed : Outcome::Ignored;
    }
    default:
        return Outcome::Ignored;
    }
}
