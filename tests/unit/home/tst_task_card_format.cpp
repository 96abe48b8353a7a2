// What a task card shows: deadline texts and colours by whole days left,
// the priority badge, priority cycling and which drops a list accepts.
#include "app/widgets/TaskCardFormat.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TstTaskCardFormat : public QObject {
    Q_OBJECT

private:
    // A fixed Monday, 10 March 2025 at 10:00. The colour rows are offsets in minutes from it, so
    // the results never depend on the real clock.
    const QDateTime _now{QDate(2025, 3, 10), QTime(10, 0)};

private slots:
    // The date is written as dd/MM/yyyy. The time HH:mm is added only when the hour or minute is
    // not zero, so a deadline at 00:00:30 shows the date alone.
    void deadlineText_data() {
        QTest::addColumn<QDateTime>("deadline");
        QTest::addColumn<QString>("text");
        QTest::newRow("midnight has no time")
            << QDateTime(QDate(2025, 3, 9), QTime(0, 0)) << u"09/03/2025"_s;
        QTest::newRow("one minute past midnight")
            << QDateTime(QDate(2025, 3, 9), QTime(0, 1)) << u"09/03/2025 00:01"_s;
        QTest::newRow("afternoon")
            << QDateTime(QDate(2025, 12, 31), QTime(17, 45)) << u"31/12/2025 17:45"_s;
        QTest::newRow("seconds alone do not show a time")
            << QDateTime(QDate(2025, 3, 9), QTime(0, 0, 30)) << u"09/03/2025"_s;
    }
    void deadlineText() {
        QFETCH(QDateTime, deadline);
        QFETCH(QString, text);
        QCOMPARE(TaskCardFormat::deadlineText(deadline), text);
    }

    // Minutes left pick the colour band. Below zero is overdue, and only there isPast is true.
    // From 0 up to 2879 minutes (47 h 59) is soon. 2880 to 5759 is near. 5760 (96 h) and beyond is
    // later. Each boundary is tested on both sides.
    void deadlineColor_data() {
        QTest::addColumn<qint64>("minutesLeft");
        QTest::addColumn<QRgb>("color");
        QTest::addColumn<bool>("past");
        QTest::newRow("one minute ago") << -1LL << TaskCardFormat::kOverdueColor << true;
        QTest::newRow("now exactly") << 0LL << TaskCardFormat::kSoonColor << false;
        QTest::newRow("47 hours") << 47LL * 60 << TaskCardFormat::kSoonColor << false;
        QTest::newRow("47 h 59 min") << 48LL * 60 - 1 << TaskCardFormat::kSoonColor << false;
        QTest::newRow("48 hours") << 48LL * 60 << TaskCardFormat::kNearColor << false;
        QTest::newRow("95 h 59 min") << 96LL * 60 - 1 << TaskCardFormat::kNearColor << false;
        QTest::newRow("96 hours") << 96LL * 60 << TaskCardFormat::kLaterColor << false;
        QTest::newRow("a year") << 365LL * 24 * 60 << TaskCardFormat::kLaterColor << false;
    }
    void deadlineColor() {
        QFETCH(qint64, minutesLeft);
        QFETCH(QRgb, color);
        QFETCH(bool, past);
        // The offset is converted to seconds for addSecs. A negative minutesLeft puts the deadline
        // before _now.
        const QDateTime deadline = _now.addSecs(minutesLeft * 60);
        QCOMPARE(TaskCardFormat::deadlineColor(deadline, _now).rgba(), color);
        QCOMPARE(TaskCardFormat::isPast(deadline, _now), past);
    }

    // The label repeats "!" once per level, with the value shown as 1 to 5: 0 shows as 1 and 9 as
    // 5. next comes from nextPriority on the raw value. It wraps 5 back to 1, while 9 and -1 both
    // give 5.
    void priorityBadge_data() {
        QTest::addColumn<int>("priority");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QRgb>("color");
        QTest::addColumn<int>("next");
        QTest::newRow("0 shows as 1") << 0 << u"!"_s << QRgb(0xFFBDBDBD) << 1;
        QTest::newRow("1") << 1 << u"!"_s << QRgb(0xFFBDBDBD) << 2;
        QTest::newRow("2") << 2 << u"!!"_s << QRgb(0xFF42A5F5) << 3;
        QTest::newRow("3") << 3 << u"!!!"_s << QRgb(0xFFFF9800) << 4;
        QTest::newRow("4") << 4 << u"!!!!"_s << QRgb(0xFFF4511E) << 5;
        QTest::newRow("5 wraps to 1") << 5 << u"!!!!!"_s << QRgb(0xFFD32F2F) << 1;
        QTest::newRow("9 shows as 5") << 9 << u"!!!!!"_s << QRgb(0xFFD32F2F) << 5;
        QTest::newRow("-1 still lands in range") << -1 << u"!"_s << QRgb(0xFFBDBDBD) << 5;
    }
    void priorityBadge() {
        QFETCH(int, priority);
        QFETCH(QString, label);
        QFETCH(QRgb, color);
        QFETCH(int, next);
        QCOMPARE(TaskCardFormat::priorityLabel(priority), label);
        QCOMPARE(TaskCardFormat::priorityColor(priority).rgba(), color);
        QCOMPARE(TaskCardFormat::nextPriority(priority), next);
    }

    // Open tasks come first, then done ones. A move is accepted only when oldIndex is an open row
    // (0 to openCount-1) and newIndex is between 0 and openCount inclusive. For example, 3 open
    // tasks accept 1→3 but reject 0→4 and 3→0.
    void dropRule_data() {
        QTest::addColumn<int>("openCount");
        QTest::addColumn<int>("oldIndex");
        QTest::addColumn<int>("newIndex");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("second of three open to the end") << 3 << 1 << 3 << true;
        QTest::newRow("to the top") << 3 << 2 << 0 << true;
        QTest::newRow("below the first done task") << 3 << 0 << 4 << false;
        QTest::newRow("a done task") << 3 << 3 << 0 << false;
        QTest::newRow("no open tasks") << 0 << 0 << 0 << false;
        QTest::newRow("negative index") << 3 << -1 << 1 << false;
    }
    void dropRule() {
        QFETCH(int, openCount);
        QFETCH(int, oldIndex);
        QFETCH(int, newIndex);
        QFETCH(bool, accepted);
        QCOMPARE(TaskCardFormat::acceptsDrop(openCount, oldIndex, newIndex), accepted);
    }
};

// Builds a main() for a non-GUI test run. The .moc include supplies the Q_OBJECT code for this
// class.
QTEST_GUILESS_MAIN(TstTaskCardFormat)
#include "tst_task_card_format.moc"
