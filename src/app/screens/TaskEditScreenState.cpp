/*
 * Keeps the editor's form separate from the stored task: show or takeIn fill it, the setters and
 * choose methods change it and mark it dirty, and _save hands a changed copy, or a new task, to
 * the provider and schedules its reminders. In the side panel each edit of a stored task restarts
 * an 800 ms pause through _scheduleSave and saveAfterPause, and _saveGeneration lets a newer edit
 * or a cancel void an older pause. While that pause is pending, takeIn records a newer provider
 * version but leaves the form alone. saveNow waits for any running save, so the home screen can
 * await it before switching tasks.
 */
#include "app/screens/TaskEditScreenState.h"

#include "app/main/Messenger.h"
#include "app/providers/TaskProvider.h"
#include "app/screens/TaskEditSubtasks.h"
#include "app/services/GoogleCalendarService.h"
#include "app/services/NotificationService.h"
#include "app/widgets/Pickers.h"
#include "app/widgets/TaskCardFormat.h"
#include "platform/Clock.h"

#include <QCoroSignal>
#include <QScopeGuard>

#include <cmath>

namespace {

// The range the deadline picker offers.
const QDate kFirstDeadlineDay{2020, 1, 1};
const QDate kLastDeadlineDay{2100, 1, 1};
// Shared by createdText and deadlineText, both shown in local time.
const QString kDateTimePattern = QStringLiteral("dd/MM/yyyy HH:mm");

// The calendar flag a task opens with: a connected calendar mirrors it.
bool initialCalendarFlag(const std::optional<Task>& task) {
    // A connected calendar turns the flag on even for a task stored with it off.
    if (GoogleCalendarService::instance().isConnected())
        return true;
    return task ? task->syncToGoogleCalendar() : false;
}

} // namespace

// A null provider falls back to TaskProvider::instance() here. A null notification service is kept
// and resolved only when notifications() is called.
TaskEditScreenState::TaskEditScreenState(TaskProvider* provider, NotificationService* notifications,
                                         QObject* parent)
    : QObject(parent)
    , _provider(provider ? provider : TaskProvider::instance())
    , _notifications(notifications) {
    // Every provider change refreshes the category list and the drop-down, and lets followProvider
    // take in the shown task's newest version.
    if (_provider) {
        connect(_provider, &TaskProvider::changed, this, &TaskEditScreenState::categoriesChanged);
        // What the drop-down shows depends on the list as well.
        connect(_provider, &TaskProvider::changed, this, &TaskEditScreenState::formChanged);
        connect(_provider, &TaskProvider::changed, this, &TaskEditScreenState::followProvider);
    }
}

TaskEditScreenState::~TaskEditScreenState() {
    // A pending auto-save dies with the editor; the home screen saves first.
    cancelSaveTimer();
}

TaskProvider* TaskEditScreenState::provider() const {
    // Null once the provider object is destroyed, so every caller checks it.
    return _provider.data();
}

NotificationService& TaskEditScreenState::notifications() const {
    return _notifications ? *_notifications : NotificationService::instance();
}

void TaskEditScreenState::show(const QString& taskId, const QString& initialCategory) {
    // Set before takeIn, because initFromTask reads it when it fills a new task.
    _initialCategory = initialCategory;
    _taskId = taskId;
    if (taskId.isEmpty()) {
        takeIn(std::nullopt);
        return;
    }
    // Without a provider this is empty too, and the form stays as it is.
    const std::optional<Task> task = provider() ? provider()->taskById(taskId) : std::nullopt;
    // A task gone meanwhile: the side panel closes itself; keep the form.
    if (task)
        takeIn(task);
}

void TaskEditScreenState::followProvider() {
    // Only a stored task that is already shown in the side panel follows the provider. A full-page
    // editor keeps its first copy.
    if (!_shown || !_embedded || _taskId.isEmpty() || !provider())
        return;
    if (const std::optional<Task> task = provider()->taskById(_taskId))
        takeIn(task);
}

// The first call always fills the form. After that a value is taken in as a new task, another
// task, or a newer version of the same task.
void TaskEditScreenState::takeIn(const std::optional<Task>& task) {
    if (!_shown) {
        _shown = true;
        initFromTask(task);
        return;
    }
    // Copied before _task is replaced, so the comparisons below see the previous version.
    const std::optional<Task> old = _task;
    if (!task) {
        // From a task to a new one: start empty. A new task shown again
        // keeps what was typed.
        if (old) {
            cancelSaveTimer();
            initFromTask(std::nullopt);
        }
        return;
    }
    if (!old || old->id() != task->id()) {
        // Another task in the same panel: its own values, nothing saved.
        cancelSaveTimer();
        initFromTask(task);
        return;
    }
    // The list redraws for many reasons; only a changed task is news.
    if (*task == *old)
        return;
    _task = task;
    _taskId = task->id();
    // The user edited within the pause: their input wins until it is saved.
    if (_saveTimerPending)
        return;
    // A selected range in the name field keeps the typed name, even when the stored name changed.
    if (task->name() != _name && !_nameHasSelection) {
        _name = task->name();
        emit nameChanged();
    }
    if (task->notes() != _notes) {
        _notes = task->notes();
        emit notesChanged();
    }
    // Only priority, status, deadline and category are compared. A version that differs only in
    // subtasks or reminder offsets leaves the form's copies of them as they are.
    if (differsFromForm(*task)) {
        setFieldsFrom(*task);
        emit formChanged();
    }
    // Always emitted, so title, saveLabel and createdText follow the newer version.
    emit taskChanged();
}

// Clears _dirty but leaves the auto-save alone, which is why takeIn cancels it before calling
// here.
void TaskEditScreenState::initFromTask(const std::optional<Task>& task) {
    _task = task;
    _taskId = task ? task->id() : QString();
    _name = task ? task->name() : QString();
    _notes = task ? task->notes() : QString();
    if (task) {
        setFieldsFrom(*task);
    } else {
        _priority = kNewTaskPriority;
        _status = TaskStatus::Pending;
        _deadline.reset();
        // A new task opens in the caller's category, or in the default when none was given.
        _category = _initialCategory.isEmpty() ? Task::kDefaultCategory : _initialCategory;
        _subtasks.clear();
        _reminderMinutesBefore.clear();
    }
    _syncToGoogleCalendar = initialCalendarFlag(task);
    _dirty = false;
    emit taskChanged();
    emit nameChanged();
    emit notesChanged();
    emit formChanged();
}

void TaskEditScreenState::setFieldsFrom(const Task& task) {
    // The stored priority goes through shownPriority, so the form always holds a value the slider
    // can show.
    _priority = TaskCardFormat::shownPriority(task.priority());
    _status = task.status();
    _deadline = task.deadline();
    _category = task.category();
    _subtasks = task.subtasks();
    _reminderMinutesBefore = task.reminderMinutesBefore();
}

bool TaskEditScreenState::differsFromForm(const Task& task) const {
    return TaskCardFormat::shownPriority(task.priority()) != _priority ||
           task.status() != _status || task.deadline() != _deadline || task.category() != _category;
}

void TaskEditScreenState::setEmbedded(bool embedded) {
    if (_embedded == embedded)
        return;
    _embedded = embedded;
    emit embeddedChanged();
}

QString TaskEditScreenState::title() const {
    return _task ? tr("Editar tarefa") : tr("Nova tarefa");
}

QString TaskEditScreenState::saveLabel() const {
    return _task ? tr("Salvar alterações") : tr("Adicionar tarefa");
}

QString TaskEditScreenState::createdText() const {
    if (!_task)
        return {};
    // The creation moment is converted to local time before it is formatted.
    return tr("Criada em ") + _task->dateAdded().toLocalTime().toString(kDateTimePattern);
}

// Name and notes emit their own signal rather than calling edited(), so typing does not redraw the
// rest of the form.
void TaskEditScreenState::setName(const QString& name) {
    if (_name == name)
        return;
    _name = name;
    emit nameChanged();
    _dirty = true;
    _scheduleSave();
}

// Only a view hint for takeIn; it does not dirty the form.
void TaskEditScreenState::setNameHasSelection(bool selected) {
    if (_nameHasSelection == selected)
        return;
    _nameHasSelection = selected;
    emit nameHasSelectionChanged();
}

void TaskEditScreenState::setNotes(const QString& notes) {
    if (_notes == notes)
        return;
    _notes = notes;
    emit notesChanged();
    _dirty = true;
    _scheduleSave();
}

// The draft subtask text is not part of the task and starts no save.
void TaskEditScreenState::setSubtaskInput(const QString& text) {
    if (_subtaskInput == text)
        return;
    _subtaskInput = text;
    emit subtaskInputChanged();
}

void TaskEditScreenState::chooseStatus(int index) {
    const std::optional<TaskStatus> status = taskStatusFromIndex(index);
    // An index that taskStatusFromIndex rejects does nothing, and neither does the current status.
    if (!status || *status == _status)
        return;
    _status = *status;
    edited();
}

void TaskEditScreenState::choosePriority(double value) {
    // NaN or infinity from the slider is dropped before lround. For example, 3.5 rounds to 4 and
    // 3.49 to 3, and shownPriority then bounds the result.
    if (!std::isfinite(value))
        return;
    const int priority = TaskCardFormat::shownPriority(static_cast<int>(std::lround(value)));
    if (priority == _priority)
        return;
    _priority = priority;
    edited();
}

QString TaskEditScreenState::priorityLabel() const {
    return TaskCardFormat::priorityLabel(_priority);
}

QColor TaskEditScreenState::priorityColor() const {
    return TaskCardFormat::priorityColor(_priority);
}

QString TaskEditScreenState::deadlineText() const {
    if (!_deadline)
        return tr("Selecionar data e hora");
    return _deadline->toLocalTime().toString(kDateTimePattern);
}

void TaskEditScreenState::pickDeadline() {
    _pickDeadline();
}

QCoro::Task<> TaskEditScreenState::_pickDeadline() {
    QPointer<TaskEditScreenState> self(this);
    // Both pickers start from the current deadline, or from now when there is none.
    const QDateTime current = _deadline ? _deadline->toLocalTime() : Clock::instance().now();
    const std::optional<QDate> day =
        co_await Pickers::pickDate(current.date(), kFirstDeadlineDay, kLastDeadlineDay, QString());
    // Cancelling the day picker, or losing the editor meanwhile, leaves the deadline unchanged.
    if (!self || !day)
        co_return;
    const std::optional<QTime> time = co_await Pickers::pickTime(
        QTime(current.time().hour(), current.time().minute()), QString(), QString());
    if (!self)
        co_return;
    // Seconds are dropped. A cancelled time picker still sets the day, at 00:00.
    const QTime chosen = time ? QTime(time->hour(), time->minute()) : QTime(0, 0);
    _deadline = QDateTime(*day, chosen, Qt::LocalTime);
    edited();
}

void TaskEditScreenState::clearDeadline() {
    if (!_deadline)
        return;
    _deadline.reset();
    edited();
}

QStringList TaskEditScreenState::categories() const {
    // Without a provider the drop-down lists only the default category.
    return provider() ? provider()->categories() : QStringList{Task::kDefaultCategory};
}

QString TaskEditScreenState::categoryChoice() const {
    // A category missing from the list still stays in _category and is stored as it is. Only the
    // shown choice falls back to the default.
    return categories().contains(_category) ? _category : Task::kDefaultCategory;
}

int TaskEditScreenState::categoryIndex() const {
    // -1 only when even the default is missing from the list.
    return static_cast<int>(categories().indexOf(categoryChoice()));
}

void TaskEditScreenState::chooseCategory(const QString& name) {
    const QString category = name.isEmpty() ? Task::kDefaultCategory : name;
    if (category == _category)
        return;
    _category = category;
    edited();
}

void TaskEditScreenState::createCategory(const QString& name) {
    const QString category = name.trimmed();
    // A blank name neither adds nor selects a category.
    if (category.isEmpty())
        return;
    if (TaskProvider* tasks = provider())
        tasks->addCategory(category);
    _category = category;
    // Dirty without edited(), so no pause starts and only the next save carries the category.
    _dirty = true;
    emit formChanged();
}

QVariantList TaskEditScreenState::subtasksForView() const {
    return TaskEditSubtasks::forView(_subtasks);
}

QString TaskEditScreenState::subtaskHeading() const {
    return tr("Subtarefas (%1/%2)")
        .arg(TaskEditSubtasks::doneCount(_subtasks))
        .arg(_subtasks.size());
}

void TaskEditScreenState::addSubtask() {
    const QString title = _subtaskInput.trimmed();
    if (title.isEmpty())
        return;
    // The current time is passed in as the subtask's creation moment.
    _subtasks = TaskEditSubtasks::added(_subtasks, title, Clock::instance().now());
    setSubtaskInput(QString());
    edited();
}

void TaskEditScreenState::toggleSubtask(int index) {
    // Out-of-range rows are ignored before TaskEditSubtasks sees them.
    if (index < 0 || index >= _subtasks.size())
        return;
    _subtasks = TaskEditSubtasks::toggled(_subtasks, index);
    edited();
}

void TaskEditScreenState::removeSubtask(int index) {
    if (index < 0 || index >= _subtasks.size())
        return;
    _subtasks = TaskEditSubtasks::removed(_subtasks, index);
    edited();
}

void TaskEditScreenState::moveSubtask(int from, int to) {
    const QList<Subtask> moved = TaskEditSubtasks::moved(_subtasks, from, to);
    // A move that changes nothing, such as dropping a row onto its own place, is not an edit.
    if (moved == _subtasks)
        return;
    _subtasks = moved;
    edited();
}

// The common path for every control except the name and notes fields.
void TaskEditScreenState::edited() {
    _dirty = true;
    emit formChanged();
    _scheduleSave();
}

void TaskEditScreenState::_scheduleSave() {
    // Only a stored task in the side panel saves by itself.
    if (!_task || !_embedded)
        return;
    // Restarting rather than stacking pauses: with the generation at 5, the cancel makes it 6 and
    // this pause waits with 6. A further edit makes it 7, so when the first pause wakes, 6 does
    // not match 7 and it returns.
    cancelSaveTimer();
    _saveTimerPending = true;
    saveAfterPause(_saveGeneration);
}

QCoro::Task<> TaskEditScreenState::saveAfterPause(quint64 generation) {
    QPointer<TaskEditScreenState> self(this);
    co_await Clock::instance().wait(kAutoSaveDelay);
    // A destroyed editor, a newer edit or a cancel ends the pause without saving.
    if (!self || generation != self->_saveGeneration)
        co_return;
    co_await saveNow();
}

void TaskEditScreenState::cancelSaveTimer() {
    // Voids every pause already waiting, since none of them holds the new number.
    ++_saveGeneration;
    _saveTimerPending = false;
}

void TaskEditScreenState::setSaving(bool saving) {
    if (_saving == saving)
        return;
    _saving = saving;
    emit savingChanged();
}

void TaskEditScreenState::setNameError(const QString& error) {
    if (_nameError == error)
        return;
    _nameError = error;
    emit nameErrorChanged();
}

void TaskEditScreenState::save() {
    // Not awaited; on completion _save either closes the editor or shows a message.
    _save(false);
}

void TaskEditScreenState::submitName() {
    // Only a stored task in the side panel saves from the done key. Otherwise the page only drops
    // the focus.
    if (_task && _embedded)
        saveNow();
}

QCoro::Task<> TaskEditScreenState::saveNow() {
    if (!_task)
        co_return;
    // This save replaces the pause's own; until it starts, the edits count
    // as pending, so a newer version of the task does not overwrite them.
    ++_saveGeneration;
    QPointer<TaskEditScreenState> self(this);
    // Whoever waits (the home screen before switching the panel) must see
    // the running save finished, not dropped.
    while (_saving) {
        // Woken by every change of _saving. The loop checks again, because another save may have
        // started meanwhile.
        co_await qCoro(this, &TaskEditScreenState::savingChanged);
        if (!self)
            co_return;
    }
    _saveTimerPending = false;
    // Edits already stored by the save it waited for leave nothing to do.
    if (!_dirty || !_task)
        co_return;
    co_await _save(true);
}

QCoro::Task<> TaskEditScreenState::_save(bool silent) {
    const bool nameValid = !_name.trimmed().isEmpty();
    // The error is set or cleared on every attempt, including one that is refused below.
    setNameError(nameValid ? QString() : tr("Informe o nome"));
    // A second save while one runs is dropped, not queued; saveNow is the path that waits.
    if (!nameValid || _saving)
        co_return;
    TaskProvider* tasks = provider();
    if (!tasks)
        co_return;
    QPointer<TaskEditScreenState> self(this);
    setSaving(true);
    // Clears the saving state on every exit after this point, whether the store succeeds, throws
    // or the editor is destroyed.
    const auto done = qScopeGuard([self] {
        if (self)
            self->setSaving(false);
    });

    const QString name = _name.trimmed();
    const QString notes = _notes.trimmed();
    // A copy, so a takeIn during the wait does not change what this save bases its update on.
    const std::optional<Task> current = _task;
    // Taken now: the editor may be gone when the store answers, and the
    // reminders are scheduled all the same.
    NotificationService& reminders = notifications();
    // Cleared before the wait, so edits made while the store works mark the form dirty again for
    // the next save.
    _dirty = false;
    try {
        if (!current) {
            // A new task starts pending whatever the status control shows.
            // (Built before the wait: temporaries inside a co_await
            // expression are destroyed twice by this compiler.)
            NewTaskOptions options;
            options.subtasks = _subtasks;
            options.reminderMinutesBefore = _reminderMinutesBefore;
            options.syncToGoogleCalendar = _syncToGoogleCalendar;
            auto adding =
                tasks->addTask(name, _category, _deadline, notes, _priority, std::move(options));
            const Task stored = co_await std::move(adding);
            reminders.scheduleReminders(stored);
        } else {
            // Named fields copied onto the stored task. With no deadline in the form,
            // clearDeadline asks the copy to drop the stored one.
            const Task changed = current->copyWith({
                .name = name,
                .status = _status,
                .deadline = _deadline,
                .priority = _priority,
                .notes = notes,
                .category = _category,
                .subtasks = _subtasks,
                .reminderMinutesBefore = _reminderMinutesBefore,
                .syncToGoogleCalendar = _syncToGoogleCalendar,
                .clearDeadline = !_deadline.has_value(),
            });
            co_await tasks->updateTask(changed);
            // Scheduled from the copy that was sent, not from what the provider stores.
            reminders.scheduleReminders(changed);
        }
        // A silent save must not close a panel the home screen is switching.
        if (!self)
            co_return;
        if (!silent)
            emit closeRequested();
    } catch (const std::exception& error) {
        // A failure that arrives after the editor is gone changes and shows nothing.
        if (!self)
            co_return;
        // The edits stay in the form, so the next save sends them again.
        _dirty = true;
        if (!silent)
            Messenger::instance()->show(tr("Erro ao salvar tarefa: ") +
                                            QString::fromUtf8(error.what()),
                                        Messenger::defaultDurationMs, true);
    }
}

void TaskEditScreenState::deleteTask() {
    if (!_task)
        return;
    // A pending pause must not store the task again after the delete.
    cancelSaveTimer();
    // Nothing is left to save when the panel closes.
    _dirty = false;
    if (TaskProvider* tasks = provider())
        tasks->deleteTask(_task->id());
    emit closeRequested();
}
