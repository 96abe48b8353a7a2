// The editor's subtask list: identifiers that stay distinct, and moving a
// row by its drop position.
#include "app/screens/TaskEditSubtasks.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Each id equals its title, so the rows are told apart by title.
QList<Subtask> rows(const QStringList& titles) {
    QList<Subtask> list;
    for (const QString& title : titles)
        list.append(Subtask(title, title));
    return list;
}

QStringList titles(const QList<Subtask>& list) {
    QStringList result;
    for (const Subtask& subtask : list)
        result.append(subtask.title());
    return result;
}

} // namespace

class TstTaskEditSubtasks : public QObject {
    Q_OBJECT

private slots:
    // The same title is added three times at one instant. Each id is that instant in microseconds,
    // an underscore and a part after it. The first two ids share that part, yet all three ids
    // differ, and new rows start not done.
    void identifiersStayDistinctWithinTheTask() {
        const QDateTime now(QDate(2025, 3, 10), QTime(9, 30), Qt::UTC);
        QList<Subtask> list;
        for (int i = 0; i < 3; ++i)
            list = TaskEditSubtasks::added(list, u"comprar pão"_s, now);
        QCOMPARE(list.size(), 3);
        const QString micros = QString::number(now.toMSecsSinceEpoch() * 1000);
        QVERIFY(list[0].id().startsWith(micros + u'_'));
        const QString hash = list[0].id().section(u'_', 1);
        QVERIFY(!hash.isEmpty() && !hash.startsWith(u'-'));
        QCOMPARE(list[1].id().section(u'_', 1), hash);
        QVERIFY(list[0].id() != list[1].id() && list[1].id() != list[2].id() &&
                list[0].id() != list[2].id());
        QVERIFY(!list[2].done());
    }

    // to is a drop position counted in the list before the row is taken out. Dropping at the row's
    // own index or one below it changes nothing. A position past the end appends the row, and a
    // from with no row leaves the list as it is.
    void moved_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("down past the next row") << 0 << 2 << QStringList{"b", "a", "c", "d"};
        QTest::newRow("to the end") << 0 << 4 << QStringList{"b", "c", "d", "a"};
        QTest::newRow("up to the top") << 3 << 0 << QStringList{"d", "a", "b", "c"};
        QTest::newRow("onto itself") << 1 << 1 << QStringList{"a", "b", "c", "d"};
        QTest::newRow("just below itself") << 1 << 2 << QStringList{"a", "b", "c", "d"};
        QTest::newRow("beyond the end") << 1 << 9 << QStringList{"a", "c", "d", "b"};
        QTest::newRow("no such row") << 7 << 0 << QStringList{"a", "b", "c", "d"};
    }

    void moved() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, expected);
        QCOMPARE(titles(TaskEditSubtasks::moved(rows({"a", "b", "c", "d"}), from, to)), expected);
    }

    // Toggling keeps the row's id and flips only that row, so toggling twice undoes it. Indexes
    // out of range, such as 3 or -1, return the list unchanged.
    void toggledAndRemovedKeepTheOtherRows() {
        const QList<Subtask> list = rows({"a", "b", "c"});
        const QList<Subtask> ticked = TaskEditSubtasks::toggled(list, 1);
        QCOMPARE(titles(ticked), (QStringList{"a", "b", "c"}));
        QVERIFY(!ticked[0].done() && ticked[1].done() && !ticked[2].done());
        QCOMPARE(ticked[1].id(), list[1].id());
        QVERIFY(!TaskEditSubtasks::toggled(ticked, 1)[1].done());
        QCOMPARE(TaskEditSubtasks::doneCount(ticked), 1);
        QCOMPARE(titles(TaskEditSubtasks::removed(list, 0)), (QStringList{"b", "c"}));
        QCOMPARE(TaskEditSubtasks::removed(list, 3), list);
        QCOMPARE(TaskEditSubtasks::toggled(list, -1), list);
    }
};

QTEST_GUILESS_MAIN(TstTaskEditSubtasks)
#include "tst_task_edit_subtasks.moc"
