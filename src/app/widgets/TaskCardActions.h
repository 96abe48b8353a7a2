#pragma once

#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <qqmlintegration.h>

class QJSEngine;
class QQmlEngine;
class TaskProvider;

/// The quick edits of a task card, each through the task provider: ticking
/// the task and its subtasks, cycling the priority, moving it to another
/// category, renaming it, choosing a new deadline and dragging it.
///
/// Cards do not wait for the backend: the provider shows a change once the
/// backend has taken it, and a refused quick edit simply does not appear.
class TaskCardActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    /// Acts on `provider`; null stands for the provider of the running program.
    explicit TaskCardActions(TaskProvider* provider = nullptr, QObject* parent = nullptr);

    static TaskCardActions* create(QQmlEngine*, QJSEngine*);

    /// Completes an open task or reopens a done one.
    Q_INVOKABLE void toggleDone(const QString& taskId);
    /// Moves the priority one step on, from 5 back to 1.
    Q_INVOKABLE void cyclePriority(const QString& taskId);
    /// Moves the task to `category` unless it is there already.
    Q_INVOKABLE void moveToCategory(const QString& taskId, const QString& category);
    /// Renames the task to the trimmed `name`; false (and nothing sent) when
    /// that is empty or the current name.
    Q_INVOKABLE bool rename(const QString& taskId, const QString& name);
    Q_INVOKABLE void toggleSubtask(const QString& taskId, const QString& subtaskId);
    /// Asks for a day, then a time (midnight when that is skipped), and
    /// gives the task that deadline. Cancelling the day changes nothing.
    Q_INVOKABLE void editDeadline(const QString& taskId);
    /// Drops the card at `oldIndex` of the shown list (`shownIds`, in display
    /// order) at `newIndex`; ignored unless both lie among the open tasks.
    Q_INVOKABLE void reorder(const QStringList& shownIds, int oldIndex, int newIndex);

    /// The badge's text and colour for a stored priority.
    Q_INVOKABLE static QString priorityLabel(int priority);
    Q_INVOKABLE static QColor priorityColor(int priority);

    /// The deadline chosen through the pickers and sent; for tests.
    QCoro::Task<> _editDeadline(QString taskId);

private:
    [[nodiscard]] TaskProvider* provider() const;
    /// Sends `work` without waiting; a refusal only leaves the old value.
    static QCoro::Task<> quietly(QCoro::Task<> work, QString what);

    TaskProvider* _provider = nullptr;
};
