// Search and deadline ranges of the home screen over fixed days: a Sunday,
// a Monday, 10 March, month ends.
#include "app/screens/HomeTaskFilter.h"

#include <QTest>

using namespace Qt::StringLiterals;
using Deadline = HomeTaskFilter::Deadline;

// Registers Deadline as a metatype so that QTest::addColumn<Deadline> and QFETCH can carry it
// through the data table of deadlineRanges.
Q_DECLARE_METATYPE(HomeTaskFilter::Deadline)

namespace {

// Parses only the exact "yyyy-MM-dd HH:mm" shape, so every date string in the data rows must
// follow it. Any other text gives an invalid QDateTime, not an error.
QDateTime at(const QString& text) {
    return QDateTime::fromString(text, u"yyyy-MM-dd HH:mm"_s);
}

// The id is set to the name so that names() output identifies each task. By default a task is
// Pending, in category "Geral", with no notes and no deadline, so it has no deadline for a range
// to match.
Task task(const QString& name, const QString& category = u"Geral"_s, const QString& notes = {},
          std::optional<QDateTime> deadline = std::nullopt,
          TaskStatus status = TaskStatus::Pending) {
    return Task({.id = name,
                 .name = name,
                 .status = status,
                 .deadline = deadline,
                 .notes = notes,
                 .category = category});
}

// Keeps the order of the result, so each QCOMPARE checks both which tasks apply() keeps and that
// it keeps them in input order.
QStringList names(const QList<Task>& tasks) {
    QStringList list;
    for (const Task& t : tasks)
        list.append(t.name());
    return list;
}

} // namespace

class TstHomeTaskFilter : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a range, the current moment, a deadline, and whether matches() keeps that
    // deadline. The rows sit on day, week, month and year boundaries.
    void deadlineRanges_data() {
        QTest::addColumn<Deadline>("range");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("deadline");
        QTest::addColumn<bool>("kept");

        // 2025-03-10 is a Monday, 2025-03-16 a Sunday.
        QTest::newRow("overdue: earlier today is not overdue")
            << Deadline::Overdue << "2025-03-10 10:00"
            << "2025-03-10 08:00" << false;
        // Overdue is measured by calendar day, not by the clock: 23:59 on the 9th is kept, while
        // 08:00 on the 10th is not, although it is already two hours past at 10:00.
        QTest::newRow("overdue: yesterday 23:59") << Deadline::Overdue << "2025-03-10 10:00"
                                                  << "2025-03-09 23:59" << true;
        // Yesterday starts at 00:00 of the previous date, so the first minute of that day is
        // inside the range.
        QTest::newRow("yesterday: yesterday morning") << Deadline::Yesterday << "2025-03-10 10:00"
                                                      << "2025-03-09 00:00" << true;
        QTest::newRow("yesterday: two days ago") << Deadline::Yesterday << "2025-03-10 10:00"
                                                 << "2025-03-08 12:00" << false;
        // 2025 is not a leap year, so the day before 1 March is 28 February. The range must step
        // back by calendar date, not by day number.
        QTest::newRow("yesterday across a month end") << Deadline::Yesterday << "2025-03-01 09:00"
                                                      << "2025-02-28 18:00" << true;
        // Last7Days runs from 00:00 on 3 March through 23:59 on 9 March: the seven whole days
        // before today's date. The next rows show that 2 March and today itself both fall outside
        // it.
        QTest::newRow("last 7 days: 3 March") << Deadline::Last7Days << "2025-03-10 10:00"
                                              << "2025-03-03 00:00" << true;
        QTest::newRow("last 7 days: 9 March late") << Deadline::Last7Days << "2025-03-10 10:00"
                                                   << "2025-03-09 23:59" << true;
        QTest::newRow("last 7 days: 2 March is out") << Deadline::Last7Days << "2025-03-10 10:00"
                                                     << "2025-03-02 23:59" << false;
        QTest::newRow("last 7 days: today is out") << Deadline::Last7Days << "2025-03-10 10:00"
                                                   << "2025-03-10 00:00" << false;
        // Today covers the whole date of now, including hours already gone, up to but not
        // including 00:00 of the next day.
        QTest::newRow("today: earlier today") << Deadline::Today << "2025-03-10 10:00"
                                              << "2025-03-10 08:00" << true;
        QTest::newRow("today: tonight") << Deadline::Today << "2025-03-10 10:00"
                                        << "2025-03-10 23:59" << true;
        QTest::newRow("today: tomorrow midnight") << Deadline::Today << "2025-03-10 10:00"
                                                  << "2025-03-11 00:00" << false;
        // From 31 December, tomorrow is 1 January of the next year, so the date arithmetic must
        // carry over the year.
        QTest::newRow("tomorrow: across a year end") << Deadline::Tomorrow << "2025-12-31 22:00"
                                                     << "2026-01-01 07:00" << true;
        QTest::newRow("tomorrow: today is not") << Deadline::Tomorrow << "2025-03-10 10:00"
                                                << "2025-03-10 23:00" << false;
        // Weeks run Monday to Sunday. On Sunday 16 March the week ends that night, so Monday 17
        // March at 00:00 is already outside it.
        QTest::newRow("this week on Sunday: that Sunday")
            << Deadline::ThisWeek << "2025-03-16 10:00"
            << "2025-03-16 21:00" << true;
        QTest::newRow("this week on Sunday: next Monday is out")
            << Deadline::ThisWeek << "2025-03-16 10:00"
            << "2025-03-17 00:00" << false;
        QTest::newRow("this week on Monday: Sunday") << Deadline::ThisWeek << "2025-03-10 10:00"
                                                     << "2025-03-16 23:59" << true;
        QTest::newRow("this week on Monday: next Monday is out")
            << Deadline::ThisWeek << "2025-03-10 10:00"
            << "2025-03-17 08:00" << false;
        // On Wednesday 12 March, a deadline on Tuesday 11 March is not kept, although it lies in
        // the same Monday-to-Sunday week.
        QTest::newRow("this week: yesterday is out") << Deadline::ThisWeek << "2025-03-12 10:00"
                                                     << "2025-03-11 10:00" << false;
        // ThisMonth keeps every day of the current month, even days already past: 1 March at 00:00
        // is kept at 23:00 on 31 March. The month must also match the year, so March of the next
        // year is out.
        QTest::newRow("this month: first day") << Deadline::ThisMonth << "2025-03-31 23:00"
                                               << "2025-03-01 00:00" << true;
        QTest::newRow("this month: same month a year later")
            << Deadline::ThisMonth << "2025-03-10 10:00"
            << "2026-03-10 10:00" << false;
        QTest::newRow("this month: next month") << Deadline::ThisMonth << "2025-03-31 23:00"
                                                << "2025-04-01 00:00" << false;
    }
    // The deadline comes before now in the matches() call. Both are built with at(), so a
    // malformed string in the data would compare against an invalid date.
    void deadlineRanges() {
        QFETCH(Deadline, range);
        QFETCH(QString, now);
        QFETCH(QString, deadline);
        QFETCH(bool, kept);
        QCOMPARE(HomeTaskFilter::matches(range, at(deadline), at(now)), kept);
    }

    // With an empty query and the Today range, the task without a deadline is dropped. The Done
    // task due today stays, because status is not filtered. The task due tomorrow is outside the
    // range.
    void rangeDropsTasksWithoutDeadlineAndKeepsDoneOnes() {
        const QDateTime now = at(u"2025-03-10 10:00"_s);
        const QList<Task> tasks{
            task(u"sem prazo"_s),
            task(u"feita hoje"_s, u"Geral"_s, {}, at(u"2025-03-10 08:00"_s), TaskStatus::Done),
            task(u"aberta hoje"_s, u"Geral"_s, {}, at(u"2025-03-10 18:00"_s)),
            task(u"amanhã"_s, u"Geral"_s, {}, at(u"2025-03-11 08:00"_s)),
        };
        QCOMPARE(names(HomeTaskFilter::apply(tasks, {}, Deadline::Today, now)),
                 (QStringList{u"feita hoje"_s, u"aberta hoje"_s}));
    }

    // Each row gives a query and the names expected back, in the order the tasks appear in
    // search().
    void search_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        // "CASA" finds three different tasks: "casa nova" by its name, "pintar" by its category,
        // and "ligar" by its notes. Matching ignores case in every one of those fields.
        QTest::newRow("name, category and notes, any case")
            << u"CASA"_s << QStringList{u"casa nova"_s, u"pintar"_s, u"ligar"_s};
        // A query of only spaces works like an empty one after trimming, so every task is
        // returned.
        QTest::newRow("only spaces shows everything")
            << u"   "_s
            << QStringList{u"casa nova"_s, u"pintar"_s, u"ligar"_s, u"Reunião"_s, u"ÉPICO"_s};
        QTest::newRow("surrounding spaces are dropped")
            << u"  nova "_s << QStringList{u"casa nova"_s};
        // Accents are not removed before comparing, so "reuniao" does not find "Reunião".
        QTest::newRow("accents are not folded") << u"reuniao"_s << QStringList{};
        QTest::newRow("accented text matches itself") << u"REUNIÃO"_s << QStringList{u"Reunião"_s};
        // Case folding also applies to accented capitals, so "épico" finds "ÉPICO".
        QTest::newRow("accented capitals lower-case") << u"épico"_s << QStringList{u"ÉPICO"_s};
        // Only the ends of the query are trimmed. The doubled inner space must appear literally,
        // and no name has it.
        QTest::newRow("inner spaces are part of the text") << u"casa  nova"_s << QStringList{};
    }
    // The deadline range is std::nullopt here, so only the query decides which tasks stay.
    void search() {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        const QList<Task> tasks{
            task(u"casa nova"_s),
            task(u"pintar"_s, u"Casa"_s),
            task(u"ligar"_s, u"Geral"_s, u"Perguntar sobre a Casa"_s),
            task(u"Reunião"_s, u"Trabalho"_s),
            task(u"ÉPICO"_s, u"Trabalho"_s),
        };
        QCOMPARE(
            names(HomeTaskFilter::apply(tasks, query, std::nullopt, at(u"2025-03-10 10:00"_s))),
            found);
    }

    // Both filters must hold. "pagar água" matches the query but is due in two days. "ligar" is
    // overdue but does not match. Only "pagar luz" passes both.
    void searchAndRangeCombine() {
        const QDateTime now = at(u"2025-03-10 10:00"_s);
        const QList<Task> tasks{
            task(u"pagar luz"_s, u"Casa"_s, {}, at(u"2025-03-09 10:00"_s)),
            task(u"pagar água"_s, u"Casa"_s, {}, at(u"2025-03-12 10:00"_s)),
            task(u"ligar"_s, u"Geral"_s, {}, at(u"2025-03-09 10:00"_s)),
        };
        QCOMPARE(names(HomeTaskFilter::apply(tasks, u"pagar"_s, Deadline::Overdue, now)),
                 QStringList{u"pagar luz"_s});
    }

    // The label order matches the Deadline indexes: index 3 is Today, the fourth label "Hoje".
    // There are seven labels, so indexes -1 and 7 give an empty result.
    void labelsInChipOrder() {
        QCOMPARE(HomeTaskFilter::deadlineLabels(),
                 (QStringList{u"Atrasadas"_s, u"Ontem"_s, u"Últimos 7 dias"_s, u"Hoje"_s,
                              u"Amanhã"_s, u"Esta semana"_s, u"Este mês"_s}));
        QCOMPARE(HomeTaskFilter::deadlineFromIndex(3), Deadline::Today);
        QVERIFY(!HomeTaskFilter::deadlineFromIndex(-1));
        QVERIFY(!HomeTaskFilter::deadlineFromIndex(7));
    }
};

// Builds a main() that runs every private slot without a GUI application. The .moc include is
// needed because a Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TstHomeTaskFilter)
#include "tst_home_task_filter.moc"
