#pragma once

#include "app/models/Task.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <qqmlintegration.h>

/// The tasks a list shows, in display order, with what each card draws.
///
/// A new list is merged into the old one row by row (removals, moves,
/// insertions, changed rows), so the card of a task keeps its state, such as
/// a running strike animation or an inline edit, while the list changes
/// around it. A list that changes almost entirely is simply reset.
class TaskListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the screen that shows the list")

    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int openCount READ openCount NOTIFY countChanged)

public:
    enum Role {
        TaskIdRole = Qt::UserRole + 1,
        NameRole,
        DoneRole,
        PriorityRole,
        CategoryRole,
        NotesRole,
        HasDeadlineRole,
        DeadlineTextRole,
        DeadlineColorRole,
        DeadlinePastRole,
        DateAddedTextRole,
        SubtasksRole,
        SubtasksDoneRole,
    };

    explicit TaskListModel(QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    /// Shows `tasks`; deadline colours are those of the moment `now`.
    void setTasks(const QList<Task>& tasks, const QDateTime& now);
    [[nodiscard]] const QList<Task>& tasks() const { return _tasks; }

    /// The task identifiers in the order shown.
    [[nodiscard]] Q_INVOKABLE QStringList ids() const;

    [[nodiscard]] int count() const { return static_cast<int>(_tasks.size()); }
    /// The number of open tasks; they come before the done ones.
    [[nodiscard]] int openCount() const;

signals:
    void countChanged();

private:
    void merge(const QList<Task>& tasks);

    QList<Task> _tasks;
    QDateTime _now;
};
