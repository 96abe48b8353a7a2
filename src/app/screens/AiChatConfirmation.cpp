/*
 * Turns an assistant reply into confirmation dialogs and builds what each dialog shows.
 * `fromResponse` matches each proposal about an existing task to the current task list by
 * identifier, drops unmatched ones, and groups the rest by kind. Each kind keeps parallel lists
 * whose entries share an index: `tasks` with `newCategories`, `edits` or `subtaskTitles`. The text
 * methods switch on `kind`. `toVariant` gathers the title, introduction, confirm text and entries
 * into one map for QML, and `entries` reads the parallel lists by the same index.
 */
#include "app/screens/AiChatConfirmation.h"

#include <QCoreApplication>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Every string here is looked up under the one translation context "AiChatConfirmation".
QString tr(const char* text) {
    return QCoreApplication::translate("AiChatConfirmation", text);
}

// Linear scan where the first match wins, so a duplicate identifier yields the earliest task; the
// result is a copy of the task as it was when the reply was read.
std::optional<Task> findTask(const QList<Task>& tasks, const QString& id) {
    for (const Task& task : tasks) {
        if (task.id() == id)
            return task;
    }
    return std::nullopt;
}

QString dateTimeText(const QDateTime& when) {
    return when.toString(u"dd/MM/yyyy HH:mm"_s);
}

// A deadline at midnight reads as a day without a time.
QString deadlineText(const QDateTime& when) {
    // Seconds are ignored, so 00:00:30 still shows as a date without a time.
    const QTime time = when.time();
    if (time.hour() == 0 && time.minute() == 0)
        return when.toString(u"dd/MM/yyyy"_s);
    return dateTimeText(when);
}

// All four keys are always present, empty where unused, so the dialog can read them for any kind.
QVariantMap entry(const QString& title, const QStringList& lines = {}, const QString& suffix = {},
                  const QStringList& subtasks = {}) {
    return {
        {u"title"_s, title}, {u"suffix"_s, suffix}, {u"lines"_s, lines}, {u"subtasks"_s, subtasks}};
}

} // namespace

QList<AiChatConfirmation> AiChatConfirmation::fromResponse(const GroqResponse& response,
                                                           const QList<Task>& tasks) {
    QList<AiChatConfirmation> result;
    if (!response.taskActions.isEmpty())
        result.append({.kind = Kind::Create, .creations = response.taskActions});

    AiChatConfirmation deletion{.kind = Kind::Delete};
    for (const QString& id : response.deleteIds) {
        // Identifiers with no task are skipped silently; an identifier listed twice adds the same
        // task twice.
        if (const std::optional<Task> task = findTask(tasks, id))
            deletion.tasks.append(*task);
    }
    if (!deletion.tasks.isEmpty())
        result.append(deletion);

    AiChatConfirmation move{.kind = Kind::Move};
    for (const MoveAction& action : response.moveActions) {
        // The task and its target category are appended together only on a match, so
        // `newCategories.at(i)` belongs to `tasks.at(i)`; appending either one outside this branch
        // would misalign them.
        if (const std::optional<Task> task = findTask(tasks, action.id)) {
            move.tasks.append(*task);
            move.newCategories.append(action.newCategory);
        }
    }
    if (!move.tasks.isEmpty())
        result.append(move);

    AiChatConfirmation edit{.kind = Kind::Edit};
    for (const EditAction& action : response.editActions) {
        // Same pairing as for moves: `edits.at(i)` is the proposal for `tasks.at(i)`.
        if (const std::optional<Task> task = findTask(tasks, action.id)) {
            edit.tasks.append(*task);
            edit.edits.append(action);
        }
    }
    if (!edit.tasks.isEmpty())
        result.append(edit);

    AiChatConfirmation subtasks{.kind = Kind::Subtasks};
    for (const SubtaskAction& action : response.subtaskActions) {
        // Same pairing again: `subtaskTitles.at(i)` holds the titles for `tasks.at(i)`.
        if (const std::optional<Task> task = findTask(tasks, action.id)) {
            subtasks.tasks.append(*task);
            subtasks.subtaskTitles.append(action.subtasks);
        }
    }
    if (!subtasks.tasks.isEmpty())
        result.append(subtasks);
    return result;
}

QString AiChatConfirmation::changeSummary(const Task& task, const EditAction& edit) {
    QStringList changes;
    // Name, priority, category and notes count only when they differ from the task; a given
    // deadline is always listed even if equal, and clearing wins over a new deadline. Example:
    // task at priority 1, edit with the same name and priority 2 gives "prioridade → P2".
    if (edit.name && *edit.name != task.name())
        changes.append(tr("nome → ") + u'"' + *edit.name + u'"');
    if (edit.priority && *edit.priority != task.priority())
        changes.append(tr("prioridade → P") + QString::number(*edit.priority));
    if (edit.category && *edit.category != task.category())
        changes.append(tr("categoria → ") + *edit.category);
    if (edit.clearDeadline)
        changes.append(tr("prazo → removido"));
    else if (edit.deadline)
        changes.append(tr("prazo → ") + deadlineText(*edit.deadline));
    if (edit.notes && *edit.notes != task.notes())
        changes.append(tr("observações atualizadas"));
    if (changes.isEmpty())
        return tr("sem alterações detectadas");
    return changes.join(u", "_s);
}

qsizetype AiChatConfirmation::count() const {
    // Create counts proposed actions, the other kinds count matched tasks, so unmatched
    // identifiers never raise the number shown.
    return kind == Kind::Create ? creations.size() : tasks.size();
}

QString AiChatConfirmation::title() const {
    switch (kind) {
    case Kind::Create:
        return tr("Criar tarefas?");
    case Kind::Delete:
        return tr("Deletar tarefas?");
    case Kind::Move:
        return tr("Mover tarefas?");
    case Kind::Edit:
        return tr("Editar tarefas?");
    case Kind::Subtasks:
        return tr("Adicionar subtarefas?");
    }
    // Reached only for a value outside the enum, giving an empty title.
    return {};
}

QString AiChatConfirmation::introduction() const {
    const QString n = QString::number(count());
    switch (kind) {
    case Kind::Create:
        return tr("A IA sugere criar ") + n + tr(" tarefa(s):");
    case Kind::Delete:
        return tr("A IA quer deletar ") + n + tr(" tarefa(s):");
    case Kind::Move:
        return tr("A IA quer mover ") + n + tr(" tarefa(s):");
    case Kind::Edit:
        return tr("A IA quer editar ") + n + tr(" tarefa(s):");
    case Kind::Subtasks:
        return tr("A IA sugere adicionar subtarefas em ") + n + tr(" tarefa(s):");
    }
    return {};
}

QString AiChatConfirmation::confirmText() const {
    switch (kind) {
    case Kind::Create:
        return tr("Criar todas");
    case Kind::Delete:
        return tr("Deletar");
    case Kind::Move:
        return tr("Mover todas");
    case Kind::Edit:
        return tr("Aplicar edições");
    case Kind::Subtasks:
        return tr("Adicionar todas");
    }
    return {};
}

QVariantList AiChatConfirmation::entries() const {
    QVariantList result;
    if (kind == Kind::Create) {
        for (const TaskAction& action : creations) {
            // Category and deadline lines appear only when the action sets them, the priority line
            // always; the deadline keeps its time even at midnight, unlike `changeSummary`.
            QStringList lines;
            if (action.category)
                lines.append(tr("Categoria: ") + *action.category);
            if (action.deadline)
                lines.append(tr("Prazo: ") + dateTimeText(*action.deadline));
            lines.append(tr("Prioridade: P") + QString::number(action.priority));
            result.append(entry(action.name, lines));
        }
        return result;
    }
    // `i` indexes `tasks` and the kind's parallel list together, relying on the alignment
    // `fromResponse` builds.
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        const Task& task = tasks.at(i);
        switch (kind) {
        case Kind::Delete:
            result.append(entry(task.name(), {tr("Categoria: ") + task.category()}));
            break;
        case Kind::Move:
            result.append(entry(task.name(), {}, u" → "_s + newCategories.at(i)));
            break;
        case Kind::Edit:
            result.append(entry(task.name(), {changeSummary(task, edits.at(i))}));
            break;
        case Kind::Subtasks:
            result.append(entry(task.name(), {}, {}, subtaskTitles.at(i)));
            break;
        case Kind::Create:
            break;
        }
    }
    return result;
}

QVariantMap AiChatConfirmation::toVariant() const {
    // Indexed by the enum's integer value, so its order must follow the declaration order of
    // `Kind`.
    static const char* const kindNames[] = {"create", "delete", "move", "edit", "subtasks"};
    // 300 for create, delete and move; edit gets 320 and subtasks 340.
    int maxListHeight = 300;
    if (kind == Kind::Edit)
        maxListHeight = 320;
    else if (kind == Kind::Subtasks)
        maxListHeight = 340;
    return {{u"id"_s, id},
            {u"kind"_s, QString::fromLatin1(kindNames[static_cast<int>(kind)])},
            {u"title"_s, title()},
            {u"introduction"_s, introduction()},
            {u"confirmText"_s, confirmText()},
            {u"entries"_s, entries()},
            {u"maxListHeight"_s, maxListHeight}};
}
