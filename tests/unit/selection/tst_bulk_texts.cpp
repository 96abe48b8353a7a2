/*
 * Tests the static text and date helpers of HomeScreenBulkActions. They cover the selection-bar
 * count, the delete confirmation with its singular and plural forms, and the first and last days
 * the bulk deadline picker offers for a given today.
 */
#include "app/screens/HomeScreenBulkActions.h"

#include <QTest>

using namespace Qt::StringLiterals;

/// The texts of the selection bar and of the delete confirmation, and the
/// days that the bulk deadline picker offers.
class TstBulkTexts : public QObject {
    Q_OBJECT

private slots:
    void countedTexts_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("bar");
        QTest::addColumn<QString>("confirmation");
        // Only a count of one takes the singular. Every other count, zero included, is plural.
        QTest::newRow("one") << 1 << u"1 selecionada"_s << u"Excluir 1 tarefa permanentemente?"_s;
        QTest::newRow("two") << 2 << u"2 selecionadas"_s << u"Excluir 2 tarefas permanentemente?"_s;
        QTest::newRow("eleven") << 11 << u"11 selecionadas"_s
                                << u"Excluir 11 tarefas permanentemente?"_s;
        QTest::newRow("zero") << 0 << u"0 selecionadas"_s
                              << u"Excluir 0 tarefas permanentemente?"_s;
    }

    void countedTexts() {
        QFETCH(int, count);
        QFETCH(QString, bar);
        QFETCH(QString, confirmation);
        QCOMPARE(HomeScreenBulkActions::countText(count), bar);
        QCOMPARE(HomeScreenBulkActions::deleteText(count), confirmation);
    }

    void deadlinePickerRange_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        // The range runs from January 1 of last year to January 1 five years ahead. With today in
        // 2026 that gives 2025-01-01 to 2031-01-01.
        QTest::newRow("mid-year") << QDate(2026, 6, 15) << QDate(2025, 1, 1) << QDate(2031, 1, 1);
        // The rows on the first and last day of a year show that only today's year counts, not its
        // month or day.
        QTest::newRow("new year's day")
            << QDate(2027, 1, 1) << QDate(2026, 1, 1) << QDate(2032, 1, 1);
        QTest::newRow("new year's eve")
            << QDate(2026, 12, 31) << QDate(2025, 1, 1) << QDate(2031, 1, 1);
    }

    void deadlinePickerRange() {
        QFETCH(QDate, today);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QCOMPARE(HomeScreenBulkActions::firstDeadlineDay(today), first);
        QCOMPARE(HomeScreenBulkActions::lastDeadlineDay(today), last);
    }
};

QTEST_GUILESS_MAIN(TstBulkTexts)
#include "tst_bulk_texts.moc"
