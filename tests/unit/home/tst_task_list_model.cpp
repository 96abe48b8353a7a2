// The visible task list merges each new list into the old one, so cards of
// tasks that stay keep their state: rows move instead of being rebuilt.
#include "app/widgets/TaskListModel.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The fixed clock passed to every setTasks call. The model derives card fields such as deadline
// colour and past state from it.
const QDateTime kNow{QDate(2025, 3, 10), QTime(10, 0)};

// Splits a comma list into Pending tasks whose ids are the parts and whose names are "tarefa
// <id>". SkipEmptyParts makes an empty string give an empty list, which the "emptied" row relies
// on.
QList<Task> tasksNamed(const QString& ids, TaskStatus status = TaskStatus::Pending) {
    QList<Task> tasks;
    for (const QString& id : ids.split(u',', Qt::SkipEmptyParts))
        tasks.append(Task({.id = id, .name = u"tarefa "_s + id, .status = status}));
    return tasks;
}

// Reads each row's id through TaskIdRole and joins them with commas, so the result compares
// directly with the test's input strings.
QString idsOf(const TaskListModel& model) {
    QStringList ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids.append(model.data(model.index(row), TaskListModel::TaskIdRole).toString());
    return ids.join(u',');
}

} // namespace

class TstTaskListModel : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the ids before and after one setTasks call. The rows cover removal,
    // insertion, moves, reversal, replacement, emptying and a repeated id.
    void mergeKeepsRowsOfTasksThatStay_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("one removed") << "a,b,c"
                                     << "a,c";
        QTest::newRow("one added in the middle") << "a,c"
                                                 << "a,b,c";
        QTest::newRow("completed task moves to the end") << "a,b,c,d"
                                                         << "a,c,d,b";
        QTest::newRow("reversed") << "a,b,c,d"
                                  << "d,c,b,a";
        QTest::newRow("replaced and moved") << "a,b,c"
                                            << "x,c,a";
        QTest::newRow("emptied") << "a,b"
                                 << "";
        // The after list holds "a" twice. The test expects three rows, "a,b,a", so the merge must
        // not collapse duplicate ids.
        QTest::newRow("same id twice") << "a,b"
                                       << "a,b,a";
    }
    // The tester checks every signal the merge emits for consistency. No modelReset is allowed.
    // Persistent indexes from before must, if still valid, show a task that is in the after list.
    // Indexes of removed rows are invalid and are skipped.
    void mergeKeepsRowsOfTasksThatStay() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        TaskListModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setTasks(tasksNamed(before), kNow);

        QList<QPersistentModelIndex> kept;
        for (int row = 0; row < model.rowCount(); ++row)
            kept.append(QPersistentModelIndex(model.index(row)));
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

        const QList<Task> next = tasksNamed(after);
        model.setTasks(next, kNow);
        QCOMPARE(resets.count(), 0);
        QStringList expected;
        for (const Task& task : next)
            expected.append(task.id());
        QCOMPARE(idsOf(model), expected.join(u','));
        for (const QPersistentModelIndex& index : kept) {
            if (!index.isValid())
                continue;
            // A row that survived still shows the same task.
            QVERIFY(after.split(u',').contains(index.data(TaskListModel::TaskIdRole).toString()));
        }
    }

    // Only the middle task changes, getting priority 5. The merge must emit exactly one
    // dataChanged, starting at row 1, and the row must then read the new priority.
    void changedTaskUpdatesItsRowOnly() {
        TaskListModel model;
        model.setTasks(tasksNamed(u"a,b,c"_s), kNow);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        QList<Task> next = tasksNamed(u"a,b,c"_s);
        next[1] = next[1].copyWith({.priority = 5});
        model.setTasks(next, kNow);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.first().at(0).value<QModelIndex>().row(), 1);
        QCOMPARE(model.data(model.index(1), TaskListModel::PriorityRole).toInt(), 5);
    }

    // The deadline is one minute after kNow, so it is not yet past. dateAdded is shown as
    // dd/MM/yy. SubtasksDoneRole counts only the done subtasks: 1 of 2.
    void cardFieldsFollowTheClock() {
        TaskListModel model;
        const Task due =
            Task({.id = u"a"_s,
                  .name = u"relatório"_s,
                  .deadline = kNow.addSecs(60),
                  .dateAdded = QDateTime(QDate(2025, 1, 2), QTime(9, 0)),
                  .subtasks = {Subtask(u"1"_s, u"um"_s, true), Subtask(u"2"_s, u"dois"_s)}});
        model.setTasks({due}, kNow);
        const QModelIndex row = model.index(0);
        QCOMPARE(row.data(TaskListModel::DeadlinePastRole).toBool(), false);
        QCOMPARE(row.data(TaskListModel::DateAddedTextRole).toString(), u"02/01/25"_s);
        QCOMPARE(row.data(TaskListModel::SubtasksDoneRole).toInt(), 1);
        QCOMPARE(row.data(TaskListModel::SubtasksRole).toList().size(), 2);

        // The same task two minutes later is overdue and red.
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        // The task is unchanged, but now is two minutes later, so its deadline is one minute past.
        // Because past state and colour follow the clock, the row still gets one dataChanged and
        // reads red.
        model.setTasks({due}, kNow.addSecs(120));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(row.data(TaskListModel::DeadlinePastRole).toBool(), true);
        QCOMPARE(row.data(TaskListModel::DeadlineColorRole).value<QColor>().rgba(), 0xFFEF5350);
    }

    // count() counts all rows, while openCount() counts only those not Done. Here the done task is
    // placed after the two open ones.
    void openCountSeparatesDoneTasks() {
        TaskListModel model;
        model.setTasks(tasksNamed(u"a,b"_s) + tasksNamed(u"c"_s, TaskStatus::Done), kNow);
        QCOMPARE(model.count(), 3);
        QCOMPARE(model.openCount(), 2);
    }
};

// Builds a main() for a non-GUI run. The .moc include is needed for the Q_OBJECT class in this
// file.
QTEST_GUILESS_MAIN(TstTaskListModel)
#include "tst_task_list_model.moc"
