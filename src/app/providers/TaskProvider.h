#pragma once

#include "app/models/Task.h"
#include "app/providers/SortMode.h"
#include "app/providers/TaskChangeFeed.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <qqmlintegration.h>

#include <chrono>
#include <optional>

class NotificationService;
class QJSEngine;
class QQmlEngine;
class SupabaseClient;
struct RealtimeChange;

/// The optional fields of a task added through `TaskProvider::addTask`.
struct NewTaskOptions {
    QList<Subtask> subtasks;
    QList<int> reminderMinutesBefore;
    bool syncToGoogleCalendar = true;
};

/// The one holder of the signed-in user's tasks, categories and sort mode,
/// and the one way screens change them. It loads them from the task store,
/// keeps them current through the backend's change feed, writes each change
/// to the backend and to its lists, drives the reminders and the calendar
/// where a change concerns them, and emits `changed()` after every change.
///
/// Lists are looked up by identifier again after every wait: change-feed
/// events may arrive at any of them.
///
/// Operations that the user starts and that report (`addTask`, `updateTask`,
/// `completeTask`, `uncompleteTask`, `addSubtasks`) pass backend failures on.
/// Every other operation writes its failures to the debug log, prefixed with
/// the operation's name.
class TaskProvider : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QStringList categories READ categories NOTIFY changed)
    Q_PROPERTY(int sortMode READ sortModeIndex NOTIFY changed)

public:
    /// A provider over `client` and `notifications`; null stands for the
    /// process-wide backend client and reminder service. The first provider
    /// created becomes `instance()` until it is destroyed.
    explicit TaskProvider(SupabaseClient* client = nullptr,
                          NotificationService* notifications = nullptr, QObject* parent = nullptr);
    /// Leaves the change feed (its channels go with it).
    ~TaskProvider() override;

    /// The provider created by the entry point; null before it exists.
    static TaskProvider* instance();
    /// Hands QML the live instance.
    static TaskProvider* create(QQmlEngine*, QJSEngine*);

    /// How long the identifier of a task added here is remembered, so that
    /// the change feed's echo of the insert adds no second copy.
    static constexpr std::chrono::milliseconds kRecentInsertWindow{500};

    /// Every task, open ones first, each group in the order of the sort mode.
    [[nodiscard]] QList<Task> tasks() const;
    /// The tasks whose category is exactly `category`, in the same order.
    [[nodiscard]] QList<Task> tasksForCategory(const QString& category) const;
    /// Category names in display order; always holds the default category.
    [[nodiscard]] QStringList categories() const { return _categories; }
    [[nodiscard]] SortMode sortMode() const { return _sortMode; }
    [[nodiscard]] int sortModeIndex() const { return ::sortModeIndex(_sortMode); }
    /// The task with `id` as it is now, or none.
    [[nodiscard]] std::optional<Task> taskById(const QString& id) const;

    /// Loads tasks, categories and the stored sort mode, subscribes to the
    /// change feed and reschedules every reminder. Never fails: a failure is
    /// logged and ends the load; listeners are told in every case.
    QCoro::Task<> loadFromSupabase();

    /// Stores a new pending task at the end of the manual order and gives it
    /// back with its backend identifier. Reminders are left to the caller.
    QCoro::Task<Task> addTask(QString name, QString category, std::optional<QDateTime> deadline,
                              QString notes, int priority, NewTaskOptions options = {});
    /// Writes `task` over the stored task with its identifier, then replaces
    /// it here, reschedules its reminders and updates its calendar event.
    /// Nothing happens when no task has that identifier, before or after the
    /// backend call.
    QCoro::Task<> updateTask(Task task);
    QCoro::Task<> completeTask(QString id);
    QCoro::Task<> uncompleteTask(QString id);
    /// Cancels the task's reminders and calendar event, then deletes it.
    QCoro::Task<> deleteTask(QString id);

    /// Flips one subtask at once here; the backend follows in the background.
    QCoro::Task<> toggleSubtask(QString taskId, QString subtaskId);
    /// Appends new subtasks with the trimmed `titles`, then stores the task.
    QCoro::Task<> addSubtasks(QString taskId, QStringList titles);

    /// Adds the category `name` as given (callers trim it) at the end.
    QCoro::Task<> addCategory(QString name);
    /// Renames a category everywhere; nothing when the trimmed new name is
    /// empty, unchanged or taken, or when `oldName` is unknown.
    QCoro::Task<> renameCategory(QString oldName, QString newName);
    /// Deletes a category and moves its tasks to the default one, which
    /// itself cannot be removed.
    QCoro::Task<> removeCategory(QString name);
    /// Takes `names` as the new category order; the backend follows in the
    /// background.
    QCoro::Task<> reorderCategoryByList(QStringList names);

    /// Moves one open task of `shown` (one category's tasks as displayed)
    /// from `oldIndex` to the drop position `newIndex`, counted before the
    /// task is taken out, and renumbers the shown tasks' manual order. Done
    /// tasks cannot be dragged, nor anything dropped among them.
    QCoro::Task<> reorderTasks(QList<Task> shown, int oldIndex, int newIndex);

    QCoro::Task<> bulkComplete(QStringList ids);
    QCoro::Task<> bulkSetDeadline(QStringList ids, QDateTime deadline);
    /// Ensures the category first, then moves the tasks into it.
    QCoro::Task<> bulkMoveCategory(QStringList ids, QString category);
    /// Deletes the tasks with one request; they stay here if it fails.
    QCoro::Task<> bulkDelete(QStringList ids);

    /// Sets the sort mode and remembers it in the preference store.
    void setSortMode(SortMode mode);

    /// After connecting the calendar: mirrors every task and records the
    /// event identifiers. Nothing when the calendar is not connected.
    QCoro::Task<> syncAllWithGoogleCalendar();

    /// Forgets the user's data on sign-out: leaves the change feed, cancels
    /// every reminder, empties the lists. The sort mode stays.
    void clear();

signals:
    void changed();

private:
    [[nodiscard]] SupabaseClient* backend() const;
    [[nodiscard]] NotificationService& notifications() const;
    [[nodiscard]] qsizetype indexOf(const QString& id) const;
    /// Replaces the task with `task`'s identifier, if it is still here.
    bool replaceTask(const Task& task);

    QCoro::Task<> _ensureCategory(QString name);
    void onTaskChange(const RealtimeChange& change);
    void onCategoryChange(const RealtimeChange& change);
    QCoro::Task<> refetchCategories();
    QCoro::Task<> forgetRecentInsertLater(QString id);
    /// Writes `task` to the store without anyone waiting; a failure is
    /// logged after `logPrefix`.
    QCoro::Task<> storeInBackground(Task task, QString logPrefix);
    QCoro::Task<> reorderCategoriesInBackground(QStringList names);
    /// Applies `changes` to every listed task here, tells the listeners, then
    /// stores each changed task in the background.
    void changeListed(const QStringList& ids, const Task::Changes& changes,
                      const QString& logPrefix);

    QPointer<SupabaseClient> _client;
    bool _clientGiven = false;
    NotificationService* _notifications = nullptr;

    QList<Task> _tasks;
    QStringList _categories{Task::kDefaultCategory};
    SortMode _sortMode = SortMode::Manual;
    QSet<QString> _recentlyInserted;
    quint64 _categoryFetches = 0;

    TaskChangeFeed _changeFeed;
};
