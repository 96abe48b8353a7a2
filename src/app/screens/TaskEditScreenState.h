#pragma once

#include "app/models/Task.h"

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <qqmlintegration.h>

#include <chrono>
#include <optional>

class NotificationService;
class TaskProvider;

/// The task editor's working copy of one task and every rule of the form:
/// what it starts with, how each control changes it, saving (explicit, or
/// automatic 800 ms after the last edit in the side panel), how a newer
/// version of the task is taken in without overwriting what the user types,
/// the deadline pickers, subtasks, a new category and deletion.
///
/// The task itself is never changed here: edits stay in this object until a
/// save hands a changed copy to the task provider. The object lives exactly
/// as long as its page; work that completes after it is gone touches nothing.
class TaskEditScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool embedded READ embedded WRITE setEmbedded NOTIFY embeddedChanged)
    Q_PROPERTY(bool isEditing READ isEditing NOTIFY taskChanged)
    Q_PROPERTY(QString title READ title NOTIFY taskChanged)
    Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY taskChanged)
    Q_PROPERTY(QString createdText READ createdText NOTIFY taskChanged)

    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool nameHasSelection READ nameHasSelection WRITE setNameHasSelection NOTIFY
                   nameHasSelectionChanged)
    Q_PROPERTY(QString nameError READ nameError NOTIFY nameErrorChanged)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY notesChanged)
    Q_PROPERTY(
        QString subtaskInput READ subtaskInput WRITE setSubtaskInput NOTIFY subtaskInputChanged)

    Q_PROPERTY(int status READ statusIndex NOTIFY formChanged)
    Q_PROPERTY(int priority READ priority NOTIFY formChanged)
    Q_PROPERTY(QString priorityLabel READ priorityLabel NOTIFY formChanged)
    Q_PROPERTY(QColor priorityColor READ priorityColor NOTIFY formChanged)
    Q_PROPERTY(bool hasDeadline READ hasDeadline NOTIFY formChanged)
    Q_PROPERTY(QString deadlineText READ deadlineText NOTIFY formChanged)
    Q_PROPERTY(QString category READ category NOTIFY formChanged)
    Q_PROPERTY(QStringList categories READ categories NOTIFY categoriesChanged)
    Q_PROPERTY(QString categoryChoice READ categoryChoice NOTIFY formChanged)
    Q_PROPERTY(int categoryIndex READ categoryIndex NOTIFY formChanged)
    Q_PROPERTY(QVariantList subtasks READ subtasksForView NOTIFY formChanged)
    Q_PROPERTY(QString subtaskHeading READ subtaskHeading NOTIFY formChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

public:
    /// The pause after the last edit before the side panel saves by itself.
    static constexpr std::chrono::milliseconds kAutoSaveDelay{800};
    static constexpr int kNewTaskPriority = 2;

    /// Works on `provider` and `notifications`; null stands for those of the
    /// running program.
    explicit TaskEditScreenState(TaskProvider* provider = nullptr,
                                 NotificationService* notifications = nullptr,
                                 QObject* parent = nullptr);
    ~TaskEditScreenState() override;

    /// Shows the task with `taskId` (empty for a new task preselecting
    /// `initialCategory`, or "Geral" when that is empty). The first call
    /// fills the form; later calls take the new values in by the update rule.
    /// An identifier the provider does not know leaves the form as it is.
    Q_INVOKABLE void show(const QString& taskId, const QString& initialCategory = {});
    /// The same for a task value: the first call fills the form, later ones
    /// take `task` in as a newer version (none: a new task).
    void takeIn(const std::optional<Task>& task);

    [[nodiscard]] bool embedded() const { return _embedded; }
    void setEmbedded(bool embedded);
    [[nodiscard]] bool isEditing() const { return _task.has_value(); }
    [[nodiscard]] const std::optional<Task>& task() const { return _task; }
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString saveLabel() const;
    /// "Criada em " and the creation moment; empty for a new task.
    [[nodiscard]] QString createdText() const;

    [[nodiscard]] QString name() const { return _name; }
    /// Typing in the name field: starts the auto-save.
    void setName(const QString& name);
    [[nodiscard]] bool nameHasSelection() const { return _nameHasSelection; }
    /// Whether the user has a range of the name field selected, which a
    /// newer version of the task must not replace.
    void setNameHasSelection(bool selected);
    /// "Informe o nome" after a save found the name blank; else empty.
    [[nodiscard]] QString nameError() const { return _nameError; }
    [[nodiscard]] QString notes() const { return _notes; }
    void setNotes(const QString& notes);
    [[nodiscard]] QString subtaskInput() const { return _subtaskInput; }
    void setSubtaskInput(const QString& text);

    [[nodiscard]] TaskStatus status() const { return _status; }
    [[nodiscard]] int statusIndex() const { return static_cast<int>(_status); }
    /// The status control: 0 "Pendente", 1 "Em andamento", 2 "Concluída".
    Q_INVOKABLE void chooseStatus(int index);
    [[nodiscard]] int priority() const { return _priority; }
    /// The slider: rounds `value` to the nearest whole priority in 1..5.
    Q_INVOKABLE void choosePriority(double value);
    [[nodiscard]] QString priorityLabel() const;
    [[nodiscard]] QColor priorityColor() const;

    [[nodiscard]] const std::optional<QDateTime>& deadline() const { return _deadline; }
    [[nodiscard]] bool hasDeadline() const { return _deadline.has_value(); }
    /// "dd/MM/yyyy HH:mm", or "Selecionar data e hora" without a deadline.
    [[nodiscard]] QString deadlineText() const;
    /// Asks for a day, then a time; a skipped time gives midnight.
    Q_INVOKABLE void pickDeadline();
    QCoro::Task<> _pickDeadline();
    /// "Remover prazo".
    Q_INVOKABLE void clearDeadline();

    [[nodiscard]] QString category() const { return _category; }
    [[nodiscard]] QStringList categories() const;
    /// What the drop-down shows: the category when it is listed, else "Geral".
    [[nodiscard]] QString categoryChoice() const;
    /// The position of `categoryChoice` among `categories`.
    [[nodiscard]] int categoryIndex() const;
    /// The drop-down: an empty choice is "Geral".
    Q_INVOKABLE void chooseCategory(const QString& name);
    /// The new-category dialog's "Criar": adds the trimmed `name` (without
    /// waiting) and selects it; nothing when it is blank. No auto-save: the
    /// category goes with the next save.
    Q_INVOKABLE void createCategory(const QString& name);

    [[nodiscard]] const QList<Subtask>& subtaskList() const { return _subtasks; }
    [[nodiscard]] QVariantList subtasksForView() const;
    /// "Subtarefas (done/all)".
    [[nodiscard]] QString subtaskHeading() const;
    /// Adds the trimmed input as an open subtask and empties the input;
    /// nothing when it is blank.
    Q_INVOKABLE void addSubtask();
    Q_INVOKABLE void toggleSubtask(int index);
    Q_INVOKABLE void removeSubtask(int index);
    /// Moves a row to the drop position `to`, counted before it is taken out.
    Q_INVOKABLE void moveSubtask(int from, int to);

    [[nodiscard]] const QList<int>& reminderMinutesBefore() const { return _reminderMinutesBefore; }
    [[nodiscard]] bool syncToGoogleCalendar() const { return _syncToGoogleCalendar; }

    [[nodiscard]] bool saving() const { return _saving; }
    [[nodiscard]] bool saveTimerPending() const { return _saveTimerPending; }
    /// The save buttons: saves, reports a failure, and closes on success.
    Q_INVOKABLE void save();
    /// The name field's done key: drops the focus (the page does that) and,
    /// for a task being edited in the side panel, saves at once.
    Q_INVOKABLE void submitName();
    /// Saves an existing task at once and silently, after any save already
    /// running; nothing for a new task or when nothing changed since the last
    /// save. The home screen waits for it before it switches or closes the
    /// side panel.
    QCoro::Task<> saveNow();
    /// Stores the form (see the class comment); `silent` shows no failure and
    /// does not close the editor.
    QCoro::Task<> _save(bool silent);
    /// The confirmed "Excluir": deletes the task without waiting and closes.
    Q_INVOKABLE void deleteTask();

signals:
    void embeddedChanged();
    void taskChanged();
    void nameChanged();
    void nameHasSelectionChanged();
    void nameErrorChanged();
    void notesChanged();
    void subtaskInputChanged();
    void formChanged();
    void categoriesChanged();
    void savingChanged();
    /// The editor is done: the side panel closes, the page pops.
    void closeRequested();

private:
    [[nodiscard]] TaskProvider* provider() const;
    [[nodiscard]] NotificationService& notifications() const;
    /// Fills the form from `task`, or with a new task's values.
    void initFromTask(const std::optional<Task>& task);
    /// Priority, status, deadline, category, subtasks and reminder offsets.
    void setFieldsFrom(const Task& task);
    [[nodiscard]] bool differsFromForm(const Task& task) const;
    /// A control changed the form: redraw and start the auto-save.
    void edited();
    void _scheduleSave();
    QCoro::Task<> saveAfterPause(quint64 generation);
    void cancelSaveTimer();
    void setSaving(bool saving);
    void setNameError(const QString& error);
    /// Takes the provider's current version of the shown task (side panel).
    void followProvider();

    QPointer<TaskProvider> _provider;
    NotificationService* _notifications = nullptr;
    bool _embedded = false;
    bool _shown = false;
    QString _taskId;
    QString _initialCategory;
    std::optional<Task> _task;

    QString _name;
    bool _nameHasSelection = false;
    QString _nameError;
    QString _notes;
    QString _subtaskInput;
    int _priority = kNewTaskPriority;
    TaskStatus _status = TaskStatus::Pending;
    std::optional<QDateTime> _deadline;
    QString _category = Task::kDefaultCategory;
    QList<Subtask> _subtasks;
    QList<int> _reminderMinutesBefore;
    bool _syncToGoogleCalendar = false;

    bool _saving = false;
    /// Edits made since the values of the last save were taken.
    bool _dirty = false;
    bool _saveTimerPending = false;
    /// Grows with every start or cancel of the auto-save, so a pause that
    /// ends after a newer edit or a cancel does nothing.
    quint64 _saveGeneration = 0;
};
