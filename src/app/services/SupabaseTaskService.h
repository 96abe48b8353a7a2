#pragma once

#include "app/models/Task.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

class SupabaseClient;

/// The only code that reads and writes the backend tables "tasks" and
/// "categories", always for the signed-in user. Stateless: each operation
/// sends its one or two requests and returns when the backend has answered;
/// nothing is retried, cached or batched.
///
/// Every operation works over `client`, or over the process-wide backend
/// client when it is null. Failures reach the caller unchanged:
/// AuthException when nobody is signed in (raised before anything is sent),
/// PostgrestException or NetworkException from the backend, RowFormatError
/// for a row that cannot be read. `ensureDefaultCategory` alone never fails.
class SupabaseTaskService {
public:
    SupabaseTaskService() = delete;

    /// Every task of the user, by "sort_order" ascending, nulls last. Fails as
    /// a whole when one row cannot be read.
    static QCoro::Task<QList<Task>> fetchTasks(SupabaseClient* client = nullptr);
    /// The user's category names by "sort_order" ascending, nulls last.
    static QCoro::Task<QStringList> fetchCategories(SupabaseClient* client = nullptr);
    /// Inserts `task` (a "temp" task gets the backend's identifier) and gives
    /// the stored task back, with its identifier and creation time.
    static QCoro::Task<Task> insertTask(Task task, SupabaseClient* client = nullptr);
    /// Writes the whole row of `task` over the row with its identifier.
    static QCoro::Task<> updateTask(Task task, SupabaseClient* client = nullptr);
    /// Deletes the task with `id`.
    static QCoro::Task<> deleteTask(QString id, SupabaseClient* client = nullptr);
    /// Deletes every listed task with one request.
    static QCoro::Task<> deleteTasks(QStringList ids, SupabaseClient* client = nullptr);
    /// Adds the category `name` at `position`.
    static QCoro::Task<> insertCategory(QString name, int position,
                                        SupabaseClient* client = nullptr);
    /// Creates the default category when the user has none. Any failure (no
    /// session, network, a refused insert) is swallowed.
    static QCoro::Task<> ensureDefaultCategory(SupabaseClient* client = nullptr);
    /// Renames the category, then moves its tasks to the new name. A failure
    /// of the second request leaves the first one's effect in place.
    static QCoro::Task<> renameCategory(QString oldName, QString newName,
                                        SupabaseClient* client = nullptr);
    /// Deletes the category, then moves its tasks to the default category.
    static QCoro::Task<> deleteCategory(QString name, SupabaseClient* client = nullptr);
    /// Writes each category's position in `names`, one request after another.
    static QCoro::Task<> reorderCategories(QStringList names, SupabaseClient* client = nullptr);
};
