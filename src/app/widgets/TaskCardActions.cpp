/*
 * Turns gestures on task cards into TaskProvider calls for QML. Each action looks up the current
 * task by id through provider() and returns early when the task is missing or the change would do
 * nothing. Otherwise it starts the provider's coroutine through quietly(), which logs a failure
 * instead of raising it. Deadline editing chains the date and time pickers and reads the task
 * again after they close. The label and colour helpers delegate to TaskCardFormat.
 */
#include "app/widgets/TaskCardActions.h"

#include "app/providers/TaskProvider.h"
#include "app/widgets/Pickers.h"
#include "app/widgets/TaskCardFormat.h"

#include <QDebug>
#include <QPointer>
#include <QQmlEngine>

namespace {

// The range the deadline picker offers.
const QDate kFirstDeadlineDay{2020, 1, 1};
// Both ends are inclusive, so the last day offered is 2100-01-01.
const QDate kLastDeadlineDay{2100, 1, 1};

} // namespace

// A null provider makes provider() look up TaskProvider::instance() on each call.
TaskCardActions::TaskCardActions(TaskProvider* provider, QObject* parent)
    : QObject(parent)
    , _provider(provider) {}

TaskCardActions* TaskCardActions::create(QQmlEngine*, QJSEngine*) {
    // One object, made on the first call and shared by every engine. C++ ownership keeps the QML
    // engine from deleting it.
    static TaskCardActions* actions = new TaskCardActions();
    QQmlEngine::setObjectOwnership(actions, QQmlEngine::CppOwnership);
    return actions;
}

TaskProvider* TaskCardActions::provider() const {
    return _provider ? _provider : TaskProvider::instance();
}

// Only std::exception is caught, and the log line reads "<what> error: <message>". Callers that
// drop the returned task leave it running on its own.
QCoro::Task<> TaskCardActions::quietly(QCoro::Task<> work, QString what) {
    try {
        co_await std::move(work);
    } catch (const std::exception& error) {
        // The card keeps showing the old value; the log says why.
        qDebug().noquote() << what + QStringLiteral(" error: ") + QString::fromUtf8(error.what());
    }
}

void TaskCardActions::toggleDone(const QString& taskId) {
    TaskProvider* tasks = provider();
    // A missing provider counts the same as a missing task.
    const std::optional<Task> task = tasks ? tasks->taskById(taskId) : std::nullopt;
    if (!task)
        return;
    // A done task is reopened, any other task is completed.
    quietly(task->isDone() ? tasks->uncompleteTask(taskId) : tasks->completeTask(taskId),
            QStringLiteral("toggleDone"));
}

void TaskCardActions::cyclePriority(const QString& taskId) {
    TaskProvider* tasks = provider();
    const std::optional<Task> task = tasks ? tasks->taskById(taskId) : std::nullopt;
    if (!task)
        return;
    quietly(tasks->updateTask(
                task->copyWith({.priority = TaskCardFormat::nextPriority(task->priority())})),
            QStringLiteral("cyclePriority"));
}

void TaskCardActions::moveToCategory(const QString& taskId, const QString& category) {
    TaskProvider* tasks = provider();
    const std::optional<Task> task = tasks ? tasks->taskById(taskId) : std::nullopt;
    // An empty category, or the one the task already has, sends nothing.
    if (!task || category.isEmpty() || task->category() == category)
        return;
    quietly(tasks->updateTask(task->copyWith({.category = category})),
            QStringLiteral("moveToCategory"));
}

bool TaskCardActions::rename(const QString& taskId, const QString& name) {
    TaskProvider* tasks = provider();
    const std::optional<Task> task = tasks ? tasks->taskById(taskId) : std::nullopt;
    const QString trimmed = name.trimmed();
    // Returns false for a missing task, a blank name or an unchanged trimmed name. True only means
    // an update was started, e.g. "  Pão " is stored as "Pão".
    if (!task || trimmed.isEmpty() || trimmed == task->name())
        return false;
    quietly(tasks->updateTask(task->copyWith({.name = trimmed})), QStringLiteral("rename"));
    return true;
}

void TaskCardActions::toggleSubtask(const QString& taskId, const QString& subtaskId) {
    TaskProvider* tasks = provider();
    const std::optional<Task> task = tasks ? tasks->taskById(taskId) : std::nullopt;
    // A done task's checklist is shown, not edited.
    if (!task || task->isDone())
        return;
    // Called directly rather than through quietly().
    tasks->toggleSubtask(taskId, subtaskId);
}

void TaskCardActions::editDeadline(const QString& taskId) {
    // The coroutine is started and not awaited, so the call returns while the pickers are still
    // open.
    _editDeadline(taskId);
}

QCoro::Task<> TaskCardActions::_editDeadline(QString taskId) {
    // Watched, so a provider destroyed while a dialog is open stops the later steps.
    QPointer<TaskProvider> tasks = provider();
    const std::optional<Task> task = tasks ? tasks->taskById(taskId) : std::nullopt;
    if (!task)
        co_return;
    const std::optional<QDateTime> current = task->deadline();
    const std::optional<QDate> day = co_await Pickers::pickDate(
        current ? current->date() : QDate(), kFirstDeadlineDay, kLastDeadlineDay, QString());
    // Cancelling the date picker ends the edit, and so does a task that vanished meanwhile.
    if (!day || !tasks || !tasks->taskById(taskId))
        co_return;
    const std::optional<QTime> time =
        co_await Pickers::pickTime(current ? current->time() : QTime(0, 0), QString(), QString());
    // The task may have changed or gone while the pickers were open.
    const std::optional<Task> latest = tasks ? tasks->taskById(taskId) : std::nullopt;
    if (!latest)
        co_return;
    // A cancelled time picker does not cancel the edit: the deadline falls at midnight, e.g.
    // 2025-03-14 00:00.
    const QDateTime deadline(*day, time.value_or(QTime(0, 0)));
    // Built from the latest copy, so only the deadline replaces what was changed meanwhile.
    const Task updated = latest->copyWith({.deadline = deadline});
    co_await quietly(tasks->updateTask(updated), QStringLiteral("editDeadline"));
}

void TaskCardActions::reorder(const QStringList& shownIds, int oldIndex, int newIndex) {
    TaskProvider* tasks = provider();
    if (!tasks)
        return;
    QList<Task> shown;
    int openCount = 0;
    // Every shown id must still resolve, or the reorder is dropped. Open tasks are counted for
    // acceptsDrop's check.
    for (const QString& id : shownIds) {
        const std::optional<Task> task = tasks->taskById(id);
        if (!task)
            return;
        openCount += task->isDone() ? 0 : 1;
        shown.append(*task);
    }
    if (!TaskCardFormat::acceptsDrop(openCount, oldIndex, newIndex))
        return;
    // The provider gets the whole shown list with both indexes.
    tasks->reorderTasks(shown, oldIndex, newIndex);
}

// Exposed for QML bindings; the text comes from TaskCardFormat.
QString TaskCardActions::priorityLabel(int priority) {
    return TaskCardFormat::priorityLabel(priority);
}

QColor TaskCardActions::priorityColor(int priority) {
    return TaskCardFormat::priorityColor(priority);
}
