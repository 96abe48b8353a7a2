#pragma once

#include "app/models/Task.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

struct RealtimeChange;

/// How one change-feed event of the user's tasks or categories is merged into
/// the task provider's lists. Events for other users and rows that cannot be
/// read are dropped without a word: the next load brings the lists back in
/// line with the backend.
class TaskFeedMerge {
public:
    enum class Outcome {
        /// The lists are unchanged.
        Ignored,
        /// The lists changed; listeners are to be told.
        Changed,
        /// The category order changed elsewhere; the list is to be fetched again.
        CategoriesStale,
    };

    TaskFeedMerge() = delete;

    /// Merges an event of table "tasks" for user `userId`. An insert whose
    /// identifier is in `recentlyInserted`, or already in the list, is this
    /// client's own echo and is ignored.
    static Outcome mergeTask(QList<Task>& tasks, const RealtimeChange& change,
                             const QString& userId, const QSet<QString>& recentlyInserted);

    /// Merges an event of table "categories" for user `userId`. Categories
    /// are known by name; the default category is never removed.
    static Outcome mergeCategory(QStringList& categories, const RealtimeChange& change,
                                 const QString& userId);
};
