/*
 * Table-driven tests of sortedForDisplay and of the mapping between SortMode and its stored
 * integer. Each Sample describes a task relative to one fixed instant, and make turns it into a
 * Task. namesOf reduces a sorted result to names, so a row's expectation is just the order. Every
 * row shows three rules. Open tasks, pending or in progress, come before done ones. The chosen key
 * orders each group. Ties keep the order the tasks were given in.
 */
#include "app/models/Task.h"
#include "app/providers/SortMode.h"

#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Fixed reference instant, so deadlines and added dates never depend on when the test runs.
const QDateTime kToday(QDate(2025, 3, 4), QTime(12, 0), Qt::LocalTime);

// The defaults are pending, no deadline, priority 2, position 0 and added today, so a row sets
// only the fields it varies.
struct Sample {
    QString name;
    TaskStatus status = TaskStatus::Pending;
    // Days from today; none for a task without deadline.
    std::optional<int> deadlineInDays;
    int priority = 2;
    int manualOrder = 0;
    int addedDaysAgo = 0;
};

// The id is the name. The deadline is kToday plus the given days, or none. dateAdded counts days
// back from kToday, and lastModified is always kToday.
Task make(const Sample& sample) {
    return Task(Task::Fields{
        .id = sample.name,
        .name = sample.name,
        .status = sample.status,
        .deadline = sample.deadlineInDays ? std::optional(kToday.addDays(*sample.deadlineInDays))
                                          : std::nullopt,
        .priority = sample.priority,
        .manualOrder = sample.manualOrder,
        .dateAdded = kToday.addDays(-sample.addedDaysAgo),
        .lastModified = kToday,
    });
}

QStringList namesOf(const QList<Task>& tasks) {
    QStringList names;
    for (const Task& task : tasks)
        names.append(task.name());
    return names;
}

constexpr auto kDone = TaskStatus::Done;
constexpr auto kInProgress = TaskStatus::InProgress;

} // namespace

class TstSortMode : public QObject {
    Q_OBJECT

private slots:
    void sortedView_data() {
        QTest::addColumn<SortMode>("mode");
        QTest::addColumn<QList<Task>>("tasks");
        QTest::addColumn<QStringList>("expected");

        // Open a (1) and b (2) sort by manualOrder. The done ones, y (-1) then x (0), follow even
        // though x's position is lower than b's. In-progress counts as open.
        QTest::newRow("manual: by manualOrder, done last")
            << SortMode::Manual
            << QList{make({.name = u"x"_s, .status = kDone, .manualOrder = 0}),
                     make({.name = u"b"_s, .manualOrder = 2}),
                     make({.name = u"a"_s, .status = kInProgress, .manualOrder = 1}),
                     make({.name = u"y"_s, .status = kDone, .manualOrder = -1})}
            << QStringList{u"a"_s, u"b"_s, u"y"_s, u"x"_s};
        // a has the default 0. c and b tie at 1 and stay in input order, c before b.
        QTest::newRow("manual: equal positions keep load order")
            << SortMode::Manual
            << QList{make({.name = u"c"_s, .manualOrder = 1}), make({.name = u"a"_s}),
                     make({.name = u"b"_s, .manualOrder = 1})}
            << QStringList{u"a"_s, u"c"_s, u"b"_s};
        // Among open tasks, today (0) comes before tomorrow (1), and a missing deadline sorts
        // after any date. The done tasks repeat that order after them.
        QTest::newRow("deadline: today, tomorrow, none; done alike after")
            << SortMode::Deadline
            << QList{make({.name = u"none"_s}),
                     make({.name = u"doneTomorrow"_s, .status = kDone, .deadlineInDays = 1}),
                     make({.name = u"tomorrow"_s, .deadlineInDays = 1}),
                     make({.name = u"doneNone"_s, .status = kDone}),
                     make({.name = u"today"_s, .deadlineInDays = 0}),
                     make({.name = u"doneToday"_s, .status = kDone, .deadlineInDays = 0})}
            << QStringList{u"today"_s,     u"tomorrow"_s,     u"none"_s,
                           u"doneToday"_s, u"doneTomorrow"_s, u"doneNone"_s};
        // A deadline 30 days past still beats no deadline. The three without one keep their input
        // order, n2, n1, n3.
        QTest::newRow("deadline: tasks without one keep load order")
            << SortMode::Deadline
            << QList{make({.name = u"n2"_s}), make({.name = u"past"_s, .deadlineInDays = -30}),
                     make({.name = u"n1"_s}), make({.name = u"n3"_s})}
            << QStringList{u"past"_s, u"n2"_s, u"n1"_s, u"n3"_s};
        // Open tasks go oldest first: old (5 days ago), mid (2), new (0). oldDone is the oldest of
        // all but still goes last.
        QTest::newRow("dateAdded: oldest first, done last")
            << SortMode::DateAdded
            << QList{make({.name = u"new"_s, .addedDaysAgo = 0}),
                     make({.name = u"oldDone"_s, .status = kDone, .addedDaysAgo = 9}),
                     make({.name = u"old"_s, .addedDaysAgo = 5}),
                     make({.name = u"mid"_s, .status = kInProgress, .addedDaysAgo = 2})}
            << QStringList{u"old"_s, u"mid"_s, u"new"_s, u"oldDone"_s};
        // Higher priority goes first, 5, 4, 1. done5 lands after p1, so done status outweighs any
        // priority.
        QTest::newRow("priority: 5 first; open priority 1 before done priority 5")
            << SortMode::Priority
            << QList{make({.name = u"done5"_s, .status = kDone, .priority = 5}),
                     make({.name = u"p1"_s, .priority = 1}),
                     make({.name = u"p4"_s, .status = kInProgress, .priority = 4}),
                     make({.name = u"p5"_s, .priority = 5})}
            << QStringList{u"p5"_s, u"p4"_s, u"p1"_s, u"done5"_s};
        // b, a and c all have priority 3, so they keep input order behind top.
        QTest::newRow("priority: ties keep load order")
            << SortMode::Priority
            << QList{make({.name = u"b"_s, .priority = 3}), make({.name = u"top"_s, .priority = 5}),
                     make({.name = u"a"_s, .priority = 3}), make({.name = u"c"_s, .priority = 3})}
            << QStringList{u"top"_s, u"b"_s, u"a"_s, u"c"_s};
        // An empty list sorts to an empty list.
        QTest::newRow("empty") << SortMode::Deadline << QList<Task>{} << QStringList{};
    }

    void sortedView() {
        QFETCH(SortMode, mode);
        QFETCH(QList<Task>, tasks);
        QFETCH(QStringList, expected);
        QCOMPARE(namesOf(sortedForDisplay(tasks, mode)), expected);
    }

    // 0 to 3 name the four modes. Any other stored value reads back as Manual.
    void storedIndex_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<SortMode>("expected");
        QTest::newRow("0") << 0 << SortMode::Manual;
        QTest::newRow("1") << 1 << SortMode::Deadline;
        QTest::newRow("2") << 2 << SortMode::DateAdded;
        QTest::newRow("3") << 3 << SortMode::Priority;
        QTest::newRow("4, never written") << 4 << SortMode::Manual;
        QTest::newRow("-1, never written") << -1 << SortMode::Manual;
    }

    void storedIndex() {
        QFETCH(int, index);
        QFETCH(SortMode, expected);
        QCOMPARE(sortModeFromIndex(index), expected);
        // The round trip holds only for 0 to 3. For 4 or -1 the result is Manual, which row "0"
        // shows maps back to 0, not to the stored value.
        QCOMPARE(sortModeIndex(expected) == index, index >= 0 && index <= 3);
    }
};

QTEST_GUILESS_MAIN(TstSortMode)
#include "tst_sort_mode.moc"
