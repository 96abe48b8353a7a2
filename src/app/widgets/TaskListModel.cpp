/*
 * Holds the list a screen shows as a Qt list model. setTasks records the moment used for deadline
 * colours and hands the new list to merge. merge turns the difference into row removals, moves,
 * insertions and dataChanged signals, so views keep their existing delegates, or it resets the
 * model when the difference is large. data computes each card's display values on request through
 * TaskCardFormat and reads the stored moment, so colours change only when setTasks brings a new
 * moment.
 */
#include "app/widgets/TaskListModel.h"

#include "app/widgets/TaskCardFormat.h"

#include <QSet>
#include <QVariantMap>

#include <algorithm>

namespace {

// Past this many row operations a reset is cheaper than the merge, and no
// card state is worth keeping (a new search or filter, a sign-in).
constexpr qsizetype kMaxMergeSteps = 64;

// Gives QML one map per subtask with subtaskId, title and done keys, in the task's own order; a
// task without subtasks yields an empty list.
QVariantList subtaskMaps(const Task& task) {
    QVariantList list;
    for (const Subtask& subtask : task.subtasks()) {
        list.append(QVariantMap{{QStringLiteral("subtaskId"), subtask.id()},
                                {QStringLiteral("title"), subtask.title()},
                                {QStringLiteral("done"), subtask.done()}});
    }
    return list;
}

} // namespace

TaskListModel::TaskListModel(QObject* parent)
    : QAbstractListModel(parent) {}

// The model is flat: any valid parent has no children.
int TaskListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QStringList TaskListModel::ids() const {
    QStringList list;
    list.reserve(_tasks.size());
    for (const Task& task : _tasks)
        list.append(task.id());
    return list;
}

int TaskListModel::openCount() const {
    return static_cast<int>(
        std::count_if(_tasks.cbegin(), _tasks.cend(), [](const Task& t) { return !t.isDone(); }));
}

// A row outside the list or a non-root parent gives an empty QVariant, and so does a role without
// a case.
QVariant TaskListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Task& task = _tasks.at(index.row());
    const std::optional<QDateTime>& deadline = task.deadline();
    switch (role) {
    case TaskIdRole:
        return task.id();
    case NameRole:
        return task.name();
    case DoneRole:
        return task.isDone();
    case PriorityRole:
        return task.priority();
    case CategoryRole:
        return task.category();
    case NotesRole:
        return task.notes();
    case HasDeadlineRole:
        return deadline.has_value();
    case DeadlineTextRole:
        return deadline ? TaskCardFormat::deadlineText(*deadline) : QString();
    case DeadlineColorRole:
        return deadline ? TaskCardFormat::deadlineColor(*deadline, _now) : QColor();
    case DeadlinePastRole:
        // Without a deadline the mark is false rather than empty.
        return deadline && TaskCardFormat::isPast(*deadline, _now);
    case DateAddedTextRole:
        return TaskCardFormat::dateAddedText(task.dateAdded());
    case SubtasksRole:
        return subtaskMaps(task);
    case SubtasksDoneRole:
        return static_cast<int>(std::count_if(task.subtasks().cbegin(), task.subtasks().cend(),
                                              [](const Subtask& s) { return s.done(); }));
    default:
        return {};
    }
}

QHash<int, QByteArray> TaskListModel::roleNames() const {
    return {
        {TaskIdRole, "taskId"},
        {NameRole, "name"},
        {DoneRole, "done"},
        {PriorityRole, "priority"},
        {CategoryRole, "category"},
        {NotesRole, "notes"},
        {HasDeadlineRole, "hasDeadline"},
        {DeadlineTextRole, "deadlineText"},
        {DeadlineColorRole, "deadlineColor"},
        {DeadlinePastRole, "deadlinePast"},
        {DateAddedTextRole, "dateAddedText"},
        {SubtasksRole, "subtasks"},
        {SubtasksDoneRole, "subtasksDone"},
    };
}

void TaskListModel::setTasks(const QList<Task>& tasks, const QDateTime& now) {
    // False on the first call, while _now is still invalid, so the first list does not send a
    // colour refresh on top of its inserts or reset.
    const bool timeMoved = _now.isValid() && _now.msecsTo(now) != 0;
    _now = now;
    const int oldCount = count();
    merge(tasks);
    // Colours and the overdue mark depend on the moment, not only the task.
    if (timeMoved && !_tasks.isEmpty())
        emit dataChanged(index(0), index(count() - 1), {DeadlineColorRole, DeadlinePastRole});
    if (count() != oldCount)
        emit countChanged();
}

void TaskListModel::merge(const QList<Task>& tasks) {
    QSet<QString> wanted;
    for (const Task& task : tasks)
        wanted.insert(task.id());
    qsizetype removals = 0;
    for (const Task& task : std::as_const(_tasks))
        removals += wanted.contains(task.id()) ? 0 : 1;
    // The steps are the removals plus the size gap left after them. For example, 100 old rows,
    // none of them wanted, and 10 new ones give 100 + 10 = 110, which is over 64, so the model
    // resets.
    if (removals + std::abs(tasks.size() - (_tasks.size() - removals)) > kMaxMergeSteps) {
        beginResetModel();
        _tasks = tasks;
        endResetModel();
        emit countChanged();
        return;
    }

    // Removing from the end keeps the indices of the rows not yet visited valid.
    for (qsizetype row = _tasks.size() - 1; row >= 0; --row) {
        if (wanted.contains(_tasks[row].id()))
            continue;
        beginRemoveRows({}, static_cast<int>(row), static_cast<int>(row));
        _tasks.removeAt(row);
        endRemoveRows();
    }

    // After each pass, rows 0..row match tasks in order. Each position either already holds its
    // task, takes it by moving it up from later in the list, or gets it inserted.
    for (qsizetype row = 0; row < tasks.size(); ++row) {
        const Task& task = tasks[row];
        if (row < _tasks.size() && _tasks[row].id() == task.id()) {
            if (!(_tasks[row] == task)) {
                _tasks[row] = task;
                emit dataChanged(index(static_cast<int>(row)), index(static_cast<int>(row)));
            }
            continue;
        }
        // Only rows after row are searched, since the earlier ones are already settled.
        qsizetype from = -1;
        for (qsizetype i = row + 1; i < _tasks.size(); ++i) {
            if (_tasks[i].id() == task.id()) {
                from = i;
                break;
            }
        }
        if (from >= 0) {
            // from is greater than row here, so the row moves up and row is a valid destination
            // for beginMoveRows.
            beginMoveRows({}, static_cast<int>(from), static_cast<int>(from), {},
                          static_cast<int>(row));
            _tasks.move(from, row);
            endMoveRows();
            if (!(_tasks[row] == task)) {
                _tasks[row] = task;
                emit dataChanged(index(static_cast<int>(row)), index(static_cast<int>(row)));
            }
        } else {
            beginInsertRows({}, static_cast<int>(row), static_cast<int>(row));
            _tasks.insert(row, task);
            endInsertRows();
        }
    }
    // Only a list that named one task twice leaves rows behind.
    if (_tasks.size() > tasks.size()) {
        beginRemoveRows({}, static_cast<int>(tasks.size()), count() - 1);
        _tasks.resize(tasks.size());
        endRemoveRows();
    }
}
