#pragma once

#include "app/models/Task.h"
#include "app/services/GroqResponse.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

/// One list of changes the assistant proposed, waiting for the user to
/// confirm or cancel it, with everything its dialog shows.
///
/// Proposals about existing tasks hold the task they were matched to by
/// identifier when the reply came in; proposals naming no known task are
/// dropped before a confirmation is made.
struct AiChatConfirmation {
    enum class Kind { Create, Delete, Move, Edit, Subtasks };

    int id = 0;
    Kind kind = Kind::Create;
    /// Create: the tasks to create, in order.
    QList<TaskAction> creations;
    /// Delete, move, edit and subtasks: the matched tasks, one per entry.
    QList<Task> tasks;
    /// Move: the target category of each entry.
    QStringList newCategories;
    /// Edit: the proposal of each entry.
    QList<EditAction> edits;
    /// Subtasks: the titles to add to each entry's task.
    QList<QStringList> subtaskTitles;

    /// The confirmations a reply asks for, in the order their dialogs open:
    /// create, delete, move, edit, subtasks. Lists left empty after matching
    /// against `tasks` give none. Identifiers are left at 0.
    [[nodiscard]] static QList<AiChatConfirmation> fromResponse(const GroqResponse& response,
                                                                const QList<Task>& tasks);

    /// What an edit changes in `task`, as one line ("sem alterações
    /// detectadas" when nothing differs).
    [[nodiscard]] static QString changeSummary(const Task& task, const EditAction& edit);

    [[nodiscard]] qsizetype count() const;
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString introduction() const;
    [[nodiscard]] QString confirmText() const;
    /// Each entry as {"title", "suffix", "lines", "subtasks"} for the dialog.
    [[nodiscard]] QVariantList entries() const;
    /// Everything the dialog shows, with "id", "kind" (create, delete, move,
    /// edit, subtasks), "title", "introduction", "confirmText", "entries"
    /// and "maxListHeight".
    [[nodiscard]] QVariantMap toVariant() const;
};
