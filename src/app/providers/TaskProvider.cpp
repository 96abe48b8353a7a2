/*
 * Holds the signed-in user's tasks and category names and keeps them in step with the backend
 * through the task service, emitting changed() after each change. loadFromSupabase fills both
 * lists, reads the sort mode and opens the change feed, whose events TaskFeedMerge applies; clear
 * undoes this at sign-out. Coroutines that touch the provider after a wait first check a QPointer
 * to it. Some writes change the lists first and store in the background, only logging failures;
 * others wait for the backend before touching the lists.
 */
#include "app/providers/TaskProvider.h"

#include "app/providers/TaskFeedMerge.h"
#include "app/services/GoogleCalendarService.h"
#include "app/services/NotificationService.h"
#include "app/services/SupabaseTaskService.h"
#include "platform/Clock.h"
#include "platform/PreferenceStore.h"
#include "platform/supabase/AuthException.h"
#include "platform/supabase/NetworkException.h"
#include "platform/supabase/RealtimeChange.h"
#include "platform/supabase/SupabaseClient.h"

#include <QDebug>
#include <QQmlEngine>

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

const QString kSortModeKey = u"velmar_sort_mode"_s;

TaskProvider* gInstance = nullptr;

// Rethrows the captured failure to read its message; anything not derived from std::exception is
// logged as unknown error.
void logError(const QString& prefix, const std::exception_ptr& failure) {
    QString text = u"unknown error"_s;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        text = QString::fromUtf8(error.what());
    } catch (...) {
    }
    qDebug().noquote() << prefix + text;
}

// Runs `work` to its end without anyone waiting for it; a failure is logged.
QCoro::Task<> logIfFails(QCoro::Task<> work, QString prefix) {
    // Catching everything keeps a failure in `work` from escaping a coroutine that nobody awaits.
    try {
        co_await std::move(work);
    } catch (...) {
        logError(prefix, std::current_exception());
    }
}

// Backend category lists always hold the default category, in front when the
// backend lacks it (the next load recreates it there).
QStringList withDefaultCategory(QStringList names) {
    if (!names.contains(Task::kDefaultCategory))
        names.prepend(Task::kDefaultCategory);
    return names;
}

// Any non-negative hash serves; this one is stable across runs.
quint32 titleHash(const QString& title) {
    // The arithmetic is unsigned, so the multiply wraps instead of overflowing; an empty title
    // hashes to the starting value.
    quint32 hash = 2166136261u;
    for (const QChar unit : title) {
        hash ^= unit.unicode();
        hash *= 16777619u;
    }
    return hash;
}

} // namespace

// The first provider made becomes instance(); a null client means every request uses the shared
// backend client.
TaskProvider::TaskProvider(SupabaseClient* client, NotificationService* notifications,
                           QObject* parent)
    : QObject(parent)
    , _client(client)
    , _clientGiven(client != nullptr)
    , _notifications(notifications) {
    if (!gInstance)
        gInstance = this;
}

TaskProvider::~TaskProvider() {
    if (gInstance == this)
        gInstance = nullptr;
}

TaskProvider* TaskProvider::instance() {
    return gInstance;
}

// Makes no provider, so QML gets null when none exists yet; C++ ownership keeps the engine from
// deleting it.
TaskProvider* TaskProvider::create(QQmlEngine*, QJSEngine*) {
    QQmlEngine::setObjectOwnership(gInstance, QQmlEngine::CppOwnership);
    return gInstance;
}

// A provider that was given a client throws once that client is destroyed, rather than quietly
// switching to the shared one.
SupabaseClient* TaskProvider::backend() const {
    if (!_clientGiven)
        return &SupabaseClient::instance();
    if (!_client)
        throw NetworkException(u"The backend client is gone"_s);
    return _client.data();
}

NotificationService& TaskProvider::notifications() const {
    return _notifications ? *_notifications : NotificationService::instance();
}

qsizetype TaskProvider::indexOf(const QString& id) const {
    const auto found = std::find_if(_tasks.cbegin(), _tasks.cend(),
                                    [&](const Task& task) { return task.id() == id; });
    return found == _tasks.cend() ? -1 : found - _tasks.cbegin();
}

// Returns false when the id is absent, so callers can tell a task deleted meanwhile from one they
// replaced.
bool TaskProvider::replaceTask(const Task& task) {
    const qsizetype index = indexOf(task.id());
    if (index < 0)
        return false;
    _tasks[index] = task;
    return true;
}

// _tasks keeps arrival order; display order is computed on each call, so changing the sort mode
// never reshuffles the list.
QList<Task> TaskProvider::tasks() const {
    return sortedForDisplay(_tasks, _sortMode);
}

QList<Task> TaskProvider::tasksForCategory(const QString& category) const {
    QList<Task> inCategory;
    std::copy_if(_tasks.cbegin(), _tasks.cend(), std::back_inserter(inCategory),
                 [&](const Task& task) { return task.category() == category; });
    return sortedForDisplay(inCategory, _sortMode);
}

std::optional<Task> TaskProvider::taskById(const QString& id) const {
    const qsizetype index = indexOf(id);
    return index < 0 ? std::nullopt : std::optional(_tasks[index]);
}

// ---- Loading -------------------------------------------------------------

QCoro::Task<> TaskProvider::loadFromSupabase() {
    // Any failure, including not being signed in, is logged and still ends in changed(), so
    // listeners redraw whatever state the lists are in.
    QPointer<TaskProvider> self(this);
    try {
        SupabaseClient* client = backend();
        const std::optional<QString> userId = client->currentUserId();
        if (!userId)
            throw AuthException(u"Not signed in"_s);

        // Both requests are in flight at once.
        QCoro::Task<QList<Task>> fetchingTasks = SupabaseTaskService::fetchTasks(client);
        QCoro::Task<QStringList> fetchingCategories = SupabaseTaskService::fetchCategories(client);
        QList<Task> tasks = co_await std::move(fetchingTasks);
        const QStringList categories = co_await std::move(fetchingCategories);
        // The lists are replaced only after both fetches succeed; a failure in either leaves the
        // previous lists intact.
        if (!self)
            co_return;

        _tasks = std::move(tasks);
        _categories = withDefaultCategory(categories);

        // Runs after the local list already holds the default category; if it fails, the sort
        // mode, feed and reminders are skipped.
        co_await SupabaseTaskService::ensureDefaultCategory(backend());
        if (!self)
            co_return;

        _sortMode = sortModeFromIndex(PreferenceStore::instance().getInt(kSortModeKey).value_or(0));

        // The handlers capture the QPointer rather than this, so an event after destruction does
        // nothing. subscribe leaves any earlier channels, so a reload never doubles the feed.
        _changeFeed.subscribe(
            *backend(), *userId,
            [self](const RealtimeChange& change) {
                if (self)
                    self->onTaskChange(change);
            },
            [self](const RealtimeChange& change) {
                if (self)
                    self->onCategoryChange(change);
            });
        co_await notifications().rescheduleAll(_tasks);
        if (!self)
            co_return;
    } catch (...) {
        logError(u"loadFromSupabase error: "_s, std::current_exception());
    }
    if (self)
        emit changed();
}

// ---- Tasks ---------------------------------------------------------------

QCoro::Task<Task> TaskProvider::addTask(QString name, QString category,
                                        std::optional<QDateTime> deadline, QString notes,
                                        int priority, NewTaskOptions options) {
    QPointer<TaskProvider> self(this);
    // New tasks go after the highest manual order, not after the count: with orders 0, 4 and 2 the
    // new task gets 5. An empty list starts at 0.
    int manualOrder = 0;
    if (!_tasks.isEmpty()) {
        manualOrder =
            1 + std::max_element(_tasks.cbegin(), _tasks.cend(), [](const Task& a, const Task& b) {
                    return a.manualOrder() < b.manualOrder();
                })->manualOrder();
    }
    const QDateTime now = Clock::instance().now();
    const Task built(Task::Fields{
        .name = name,
        .deadline = deadline,
        .priority = priority,
        .notes = notes,
        .category = category,
        .manualOrder = manualOrder,
        .dateAdded = now,
        .lastModified = now,
        .subtasks = options.subtasks,
        .reminderMinutesBefore = options.reminderMinutesBefore,
        .syncToGoogleCalendar = options.syncToGoogleCalendar,
    });

    // `built` still has the unsaved id; only the task the service returns is added. An insert
    // failure propagates to the caller with nothing added.
    Task stored = co_await SupabaseTaskService::insertTask(built, backend());
    if (!self)
        co_return stored;

    GoogleCalendarService& calendar = GoogleCalendarService::instance();
    if (stored.syncToGoogleCalendar() && calendar.isConnected()) {
        const std::optional<QString> eventId = co_await calendar.createEvent(stored);
        if (!self)
            co_return stored;
        if (eventId) {
            // Attaching the event id leaves lastModified alone, and it is written back at once so
            // the stored row keeps the link.
            stored = stored.copyWith({.googleCalendarEventId = eventId, .touchModified = false});
            co_await SupabaseTaskService::updateTask(stored, backend());
            if (!self)
                co_return stored;
        }
    }

    // The id stays in this set for kRecentInsertWindow, so a late echo of the insert is ignored
    // even if the task was removed locally meanwhile.
    _recentlyInserted.insert(stored.id());
    // The feed's echo of the insert may have come in before the answer did.
    if (!replaceTask(stored))
        _tasks.append(stored);

    if (!_categories.contains(stored.category())) {
        co_await _ensureCategory(stored.category());
        if (!self)
            co_return stored;
    }
    emit changed();
    // Not awaited: the caller gets the task at once, and the id leaves the echo set after the
    // window.
    forgetRecentInsertLater(stored.id());
    co_return stored;
}

QCoro::Task<> TaskProvider::forgetRecentInsertLater(QString id) {
    QPointer<TaskProvider> self(this);
    co_await Clock::instance().wait(kRecentInsertWindow);
    if (self)
        _recentlyInserted.remove(id);
}

QCoro::Task<> TaskProvider::updateTask(Task task) {
    if (indexOf(task.id()) < 0)
        co_return;
    QPointer<TaskProvider> self(this);

    // A backend failure propagates before any local change, so the list keeps the old task.
    co_await SupabaseTaskService::updateTask(task, backend());
    // A task deleted meanwhile (by another device) stays deleted: writing it
    // back here would resurrect it, or overwrite whatever took its place.
    if (!self || !replaceTask(task))
        co_return;

    if (!_categories.contains(task.category())) {
        co_await _ensureCategory(task.category());
        if (!self)
            co_return;
    }

    // Rescheduling is not awaited; a failure is only logged and does not stop the calendar sync.
    logIfFails(notifications().scheduleReminders(task), u"scheduleReminders error: "_s);

    GoogleCalendarService& calendar = GoogleCalendarService::instance();
    // Sync on and connected creates a missing event or updates an existing one. Sync off with an
    // event deletes it and clears the link, whether or not the calendar is connected. Every other
    // case does nothing.
    if (task.syncToGoogleCalendar() && calendar.isConnected()) {
        if (!task.googleCalendarEventId()) {
            const std::optional<QString> eventId = co_await calendar.createEvent(task);
            if (!self)
                co_return;
            // Rereads the task after the wait so a change made meanwhile is kept, with only the
            // event id added on top.
            const std::optional<Task> current = taskById(task.id());
            if (eventId && current) {
                const Task withEvent =
                    current->copyWith({.googleCalendarEventId = eventId, .touchModified = false});
                replaceTask(withEvent);
                co_await SupabaseTaskService::updateTask(withEvent, backend());
                if (!self)
                    co_return;
            }
        } else {
            co_await calendar.updateEvent(task);
            if (!self)
                co_return;
        }
    } else if (!task.syncToGoogleCalendar() && task.googleCalendarEventId()) {
        co_await calendar.deleteEvent(task.googleCalendarEventId());
        if (!self)
            co_return;
        if (const std::optional<Task> current = taskById(task.id())) {
            const Task withoutEvent =
                current->copyWith({.clearGoogleCalendarEventId = true, .touchModified = false});
            replaceTask(withoutEvent);
            co_await SupabaseTaskService::updateTask(withoutEvent, backend());
            if (!self)
                co_return;
        }
    }
    emit changed();
}

QCoro::Task<> TaskProvider::completeTask(QString id) {
    // Named rather than a temporary: temporaries kept across a wait were
    // corrupted by this compiler.
    if (const std::optional<Task> task = taskById(id)) {
        // Goes through updateTask, so the backend write, reminders and calendar handling all
        // apply; lastModified moves to now.
        const Task updated = task->copyWith({.status = TaskStatus::Done});
        co_await updateTask(updated);
    }
}

QCoro::Task<> TaskProvider::uncompleteTask(QString id) {
    // Named rather than a temporary: temporaries kept across a wait were
    // corrupted by this compiler.
    if (const std::optional<Task> task = taskById(id)) {
        const Task updated = task->copyWith({.status = TaskStatus::Pending});
        co_await updateTask(updated);
    }
}

QCoro::Task<> TaskProvider::deleteTask(QString id) {
    QPointer<TaskProvider> self(this);
    try {
        if (const std::optional<Task> task = taskById(id)) {
            // Reminders go whatever happens to the delete: a failing
            // notification service must not keep the task alive.
            logIfFails(notifications().cancelReminders(id, task->reminderMinutesBefore()),
                       u"deleteTask error: "_s);
            if (task->googleCalendarEventId()) {
                co_await GoogleCalendarService::instance().deleteEvent(
                    task->googleCalendarEventId());
                if (!self)
                    co_return;
            }
        }
        // The task leaves the local list only after the backend delete succeeds; on failure it
        // stays and the error is logged.
        co_await SupabaseTaskService::deleteTask(id, backend());
        if (!self)
            co_return;
        _tasks.removeIf([&](const Task& task) { return task.id() == id; });
        emit changed();
    } catch (...) {
        logError(u"deleteTask error: "_s, std::current_exception());
    }
}

// ---- Subtasks ------------------------------------------------------------

QCoro::Task<> TaskProvider::toggleSubtask(QString taskId, QString subtaskId) {
    const std::optional<Task> task = taskById(taskId);
    if (!task)
        co_return;
    // Toggles each subtask with that id. An unknown subtask id changes nothing, yet the task is
    // still written back and its lastModified moves.
    QList<Subtask> subtasks = task->subtasks();
    for (Subtask& subtask : subtasks) {
        if (subtask.id() == subtaskId)
            subtask = subtask.copyWith(!subtask.done());
    }
    const Task toggled = task->copyWith({.subtasks = subtasks});
    // Changes the list and tells listeners first, then stores; a failed store is only logged, so
    // the list can differ from the backend until the next load.
    replaceTask(toggled);
    emit changed();
    storeInBackground(toggled, u"toggleSubtask error: "_s);
}

QCoro::Task<> TaskProvider::addSubtasks(QString taskId, QStringList titles) {
    const std::optional<Task> task = taskById(taskId);
    if (!task)
        co_return;
    // Ids are milliseconds times 1000 plus the title's position, then its hash. At 1000 ms, titles
    // 0 and 1 get 1000000_ and 1000001_ prefixes, distinct even for equal titles.
    const qint64 base = Clock::instance().now().toMSecsSinceEpoch() * 1000;
    QList<Subtask> subtasks = task->subtasks();
    for (qsizetype i = 0; i < titles.size(); ++i) {
        const QString id = QString::number(base + i) + u'_' + QString::number(titleHash(titles[i]));
        subtasks.append(Subtask(id, titles[i].trimmed(), false));
    }
    const Task extended = task->copyWith({.subtasks = subtasks});
    replaceTask(extended);
    emit changed();
    // Unlike toggleSubtask, a failed store propagates to the caller, though the list already holds
    // the new subtasks.
    co_await SupabaseTaskService::updateTask(extended, backend());
}

// ---- Categories ----------------------------------------------------------

QCoro::Task<> TaskProvider::_ensureCategory(QString name) {
    // The local check spares a backend call; the new category's position is the current list
    // length, so it lands last.
    if (_categories.contains(name))
        co_return;
    QPointer<TaskProvider> self(this);
    try {
        co_await SupabaseTaskService::insertCategory(name, static_cast<int>(_categories.size()),
                                                     backend());
        // The feed's echo of the insert may have added it already.
        if (self && !_categories.contains(name)) {
            _categories.append(name);
            emit changed();
        }
    } catch (...) {
        // Failures are logged, not thrown, so callers such as addTask carry on without the
        // category in the list.
        logError(u"_ensureCategory error: "_s, std::current_exception());
    }
}

QCoro::Task<> TaskProvider::addCategory(QString name) {
    co_await _ensureCategory(name);
}

QCoro::Task<> TaskProvider::renameCategory(QString oldName, QString newName) {
    // Rejects a blank name, a no-op rename, a name already taken and an unknown old name before
    // any backend call.
    const QString trimmed = newName.trimmed();
    if (trimmed.isEmpty() || trimmed == oldName || _categories.contains(trimmed) ||
        !_categories.contains(oldName))
        co_return;
    QPointer<TaskProvider> self(this);
    try {
        co_await SupabaseTaskService::renameCategory(oldName, trimmed, backend());
        if (!self)
            co_return;
        // A refetch caused by the feed may have brought the new name already.
        const qsizetype position = _categories.indexOf(oldName);
        // When the new name is already present, the old entry is dropped instead, so names stay
        // unique.
        if (position >= 0 && !_categories.contains(trimmed))
            _categories[position] = trimmed;
        else if (position >= 0)
            _categories.removeAt(position);
        // Tasks follow the rename locally, with no per-task backend write and no new lastModified.
        for (Task& task : _tasks) {
            if (task.category() == oldName)
                task = task.copyWith({.category = trimmed, .touchModified = false});
        }
        emit changed();
    } catch (...) {
        logError(u"renameCategory error: "_s, std::current_exception());
    }
}

QCoro::Task<> TaskProvider::removeCategory(QString name) {
    if (name == Task::kDefaultCategory)
        co_return;
    QPointer<TaskProvider> self(this);
    try {
        co_await SupabaseTaskService::deleteCategory(name, backend());
        if (!self)
            co_return;
        _categories.removeAll(name);
        // Tasks of the removed category move to the default one locally and get a new
        // lastModified, with no backend write here.
        for (Task& task : _tasks) {
            if (task.category() == name)
                task = task.copyWith({.category = Task::kDefaultCategory});
        }
        emit changed();
    } catch (...) {
        logError(u"removeCategory error: "_s, std::current_exception());
    }
}

QCoro::Task<> TaskProvider::reorderCategoryByList(QStringList names) {
    // The list is taken as given and shown at once; the backend reorder is not awaited and its
    // failures are only logged.
    _categories = names;
    emit changed();
    reorderCategoriesInBackground(names);
    co_return;
}

QCoro::Task<> TaskProvider::reorderCategoriesInBackground(QStringList names) {
    try {
        co_await SupabaseTaskService::reorderCategories(names, backend());
    } catch (...) {
        logError(u"reorderCategoryByList error: "_s, std::current_exception());
    }
}

// ---- Manual order --------------------------------------------------------

QCoro::Task<> TaskProvider::reorderTasks(QList<Task> shown, int oldIndex, int newIndex) {
    // Indices count positions among the open tasks of `shown`, as displayed, with done tasks after
    // open ones.
    QList<Task> open;
    QList<Task> done;
    for (const Task& task : shown)
        (task.isDone() ? done : open).append(task);
    // newIndex may equal open.size(), meaning after the last open task; anything outside these
    // bounds does nothing.
    if (oldIndex < 0 || newIndex < 0 || oldIndex >= open.size() || newIndex > open.size())
        co_return;

    const Task moved = open.takeAt(oldIndex);
    // newIndex counts positions before removal, so moving down shifts it by one: open A B C D,
    // oldIndex 0, newIndex 3 gives B C A D.
    open.insert(oldIndex < newIndex ? newIndex - 1 : newIndex, moved);

    // Every shown task, done ones included, is renumbered in this order, so done tasks get manual
    // orders after all the open ones.
    const QList<Task> order = open + done;
    QList<Task> renumbered;
    for (qsizetype position = 0; position < order.size(); ++position) {
        // Reads the current copy so only manualOrder changes; tasks of `shown` no longer in the
        // list are skipped, leaving a gap in the numbers.
        const std::optional<Task> current = taskById(order[position].id());
        if (!current)
            continue;
        const Task updated = current->copyWith({.manualOrder = static_cast<int>(position)});
        replaceTask(updated);
        renumbered.append(updated);
    }
    emit changed();
    for (const Task& task : std::as_const(renumbered))
        storeInBackground(task, u"reorder error: "_s);
}

QCoro::Task<> TaskProvider::storeInBackground(Task task, QString logPrefix) {
    try {
        co_await SupabaseTaskService::updateTask(task, backend());
    } catch (...) {
        logError(logPrefix, std::current_exception());
    }
}

// ---- Bulk operations -----------------------------------------------------

void TaskProvider::changeListed(const QStringList& ids, const Task::Changes& changes,
                                const QString& logPrefix) {
    // A set makes each id check constant time; ids not in the list are ignored, and a repeated id
    // changes its task once.
    const QSet<QString> listed(ids.cbegin(), ids.cend());
    QList<Task> changedTasks;
    for (Task& task : _tasks) {
        if (listed.contains(task.id())) {
            task = task.copyWith(changes);
            changedTasks.append(task);
        }
    }
    emit changed();
    for (const Task& task : std::as_const(changedTasks))
        storeInBackground(task, logPrefix);
}

QCoro::Task<> TaskProvider::bulkComplete(QStringList ids) {
    changeListed(ids, {.status = TaskStatus::Done}, u"bulkComplete error: "_s);
    co_return;
}

QCoro::Task<> TaskProvider::bulkSetDeadline(QStringList ids, QDateTime deadline) {
    changeListed(ids, {.deadline = deadline}, u"bulkSetDeadline error: "_s);
    co_return;
}

QCoro::Task<> TaskProvider::bulkMoveCategory(QStringList ids, QString category) {
    QPointer<TaskProvider> self(this);
    // The category is created first; since _ensureCategory logs instead of throwing, the tasks
    // move even when that fails.
    co_await _ensureCategory(category);
    if (self)
        changeListed(ids, {.category = category}, u"bulkMove error: "_s);
}

QCoro::Task<> TaskProvider::bulkDelete(QStringList ids) {
    QPointer<TaskProvider> self(this);
    try {
        // The list loses the ids only after the backend call succeeds.
        co_await SupabaseTaskService::deleteTasks(ids, backend());
        if (!self)
            co_return;
        const QSet<QString> deleted(ids.cbegin(), ids.cend());
        _tasks.removeIf([&](const Task& task) { return deleted.contains(task.id()); });
        emit changed();
    } catch (...) {
        logError(u"bulkDelete error: "_s, std::current_exception());
    }
}

// ---- Sort mode and calendar ---------------------------------------------

void TaskProvider::setSortMode(SortMode mode) {
    _sortMode = mode;
    PreferenceStore::instance().setInt(kSortModeKey, ::sortModeIndex(mode));
    emit changed();
}

QCoro::Task<> TaskProvider::syncAllWithGoogleCalendar() {
    GoogleCalendarService& calendar = GoogleCalendarService::instance();
    if (!calendar.isConnected())
        co_return;
    QPointer<TaskProvider> self(this);
    // The result maps task id to event id; tasks removed during the wait are skipped.
    const QHash<QString, QString> eventIds = co_await calendar.syncAllTasks(_tasks);
    if (!self)
        co_return;
    for (auto entry = eventIds.cbegin(); entry != eventIds.cend(); ++entry) {
        const std::optional<Task> current = taskById(entry.key());
        if (!current)
            continue;
        const Task synced = current->copyWith({.googleCalendarEventId = entry.value(),
                                               .syncToGoogleCalendar = true,
                                               .touchModified = false});
        replaceTask(synced);
        storeInBackground(synced, u"syncAllWithGoogleCalendar save error: "_s);
    }
    emit changed();
}

// ---- Change feed ---------------------------------------------------------

void TaskProvider::onTaskChange(const RealtimeChange& change) {
    if (TaskFeedMerge::mergeTask(_tasks, change, _changeFeed.userId(), _recentlyInserted) ==
        TaskFeedMerge::Outcome::Changed)
        emit changed();
}

void TaskProvider::onCategoryChange(const RealtimeChange& change) {
    switch (TaskFeedMerge::mergeCategory(_categories, change, _changeFeed.userId())) {
    case TaskFeedMerge::Outcome::Changed:
        emit changed();
        break;
    case TaskFeedMerge::Outcome::CategoriesStale:
        // Not awaited: the refetch runs on its own, and later events may start newer ones.
        refetchCategories();
        break;
    case TaskFeedMerge::Outcome::Ignored:
        break;
    }
}

QCoro::Task<> TaskProvider::refetchCategories() {
    QPointer<TaskProvider> self(this);
    // One reorder sends an update per category, and the answers to the
    // fetches they cause may come back in any order: only the latest counts.
    const quint64 fetch = ++_categoryFetches;
    try {
        const QStringList names = co_await SupabaseTaskService::fetchCategories(backend());
        if (!self || fetch != _categoryFetches)
            co_return;
        _categories = withDefaultCategory(names);
        emit changed();
    } catch (...) {
        // A failed fetch leaves the list as it was; the next event or load
        // brings it in line.
    }
}

// ---- Sign-out ------------------------------------------------------------

void TaskProvider::clear() {
    // The feed is left first, so no event for the old user lands in the lists after they are
    // emptied.
    _changeFeed.leave();
    logIfFails(notifications().cancelAll(), u"clear error: "_s);
    _tasks.clear();
    _categories = QStringList{Task::kDefaultCategory};
    _recentlyInserted.clear();
    emit changed();
}
