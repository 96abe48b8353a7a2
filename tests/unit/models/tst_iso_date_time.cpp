/*
 * Checks IsoDateTime against fixed instants in a zone three hours behind UTC. parse must accept
 * many ISO 8601 forms and return a local-time QDateTime for the right instant, or nothing for bad
 * text. toUtcText and toLocalText must write millisecond text, with Z or with no zone. The two
 * texts must parse back to the moment they came from.
 */
#include "app/models/IsoDateTime.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Expected instants are built in UTC, so comparing them with parsed->toUTC() does not depend on
// the local zone.
QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

} // namespace

// Runs with TZ=America/Sao_Paulo: UTC-3 now, UTC-2 in the summers up to 2019.
class TestIsoDateTime : public QObject {
    Q_OBJECT

private slots:
    // Most rows write the same instant, 18:00Z (15:00 local), in a different form. The rest shift
    // the date or test local time across old offsets.
    void parsesToTheRightMomentInLocalTime_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expectedUtc");

        const QDateTime sixPm = utc(2025, 3, 4, 18, 0);
        QTest::newRow("Z with ms") << u"2025-03-04T18:00:00.000Z"_s << sixPm;
        QTest::newRow("lower-case z") << u"2025-03-04T18:00:00z"_s << sixPm;
        QTest::newRow("negative offset") << u"2025-03-04T15:00:00-03:00"_s << sixPm;
        // An offset without a colon: 21:30 minus 3 h 30 is 18:00Z.
        QTest::newRow("offset without colon") << u"2025-03-04T21:30:00+0330"_s << sixPm;
        QTest::newRow("hours-only offset, space") << u"2025-03-04 18:00:00+00"_s << sixPm;
        QTest::newRow("space before Z") << u"2025-03-04T18:00:00 Z"_s << sixPm;
        // 01:00 at +05:00 is 20:00 UTC on the previous day. In 2025 that day is 28 February.
        QTest::newRow("offset moves the date")
            << u"2025-03-01T01:00:00+05:00"_s << utc(2025, 2, 28, 20, 0);
        QTest::newRow("basic format") << u"20250304T180000Z"_s << sixPm;
        // Text with no offset is read as local time: 15:00 at UTC-3 is 18:00Z.
        QTest::newRow("no offset is local") << u"2025-03-04T15:00:00"_s << sixPm;
        QTest::newRow("no offset, space, no seconds") << u"2025-03-04 15:00"_s << sixPm;
        // A date alone means local midnight, which is 03:00Z at UTC-3.
        QTest::newRow("date alone is local midnight") << u"2025-03-04"_s << utc(2025, 3, 4, 3, 0);
        // In January 2018 the local offset was UTC-2, so 15:00 local is 17:00Z, not 18:00Z.
        QTest::newRow("local in old summer time")
            << u"2018-01-15T15:00:00"_s << utc(2018, 1, 15, 17, 0);
        // 00:30 on this date has no local time. The expected 03:30Z is 01:30 at the UTC-2 summer
        // offset, one hour later than the text.
        QTest::newRow("local time skipped by the clocks moves forward")
            << u"2018-11-04T00:30:00"_s << utc(2018, 11, 4, 3, 30);

        // Fractions give milliseconds. One digit is tenths, so "1" is 100 ms, and two digits "12"
        // are 120 ms. From three digits on, only the first three count, so every longer fraction
        // gives 123 ms.
        const QStringList fractions = {u"1"_s,       u"12"_s,       u"123"_s,
                                       u"1234"_s,    u"12345"_s,    u"123456"_s,
                                       u"1234567"_s, u"12345678"_s, u"123456789"_s};
        const QList<int> millis = {100, 120, 123, 123, 123, 123, 123, 123, 123};
        for (int i = 0; i < fractions.size(); ++i)
            QTest::addRow("fraction of %d digits", i + 1)
                << u"2025-03-04T18:00:00."_s + fractions[i] + u"Z"_s
                << utc(2025, 3, 4, 18, 0, 0, millis[i]);
        // Extra digits are cut, not rounded: 59.99999 s keeps 999 ms instead of carrying into the
        // next minute.
        QTest::newRow("long fraction is cut, not rounded")
            << u"2025-03-04T18:00:59.99999+00:00"_s << utc(2025, 3, 4, 18, 0, 59, 999);
        // A comma works as the decimal separator: ",5" is 500 ms.
        QTest::newRow("comma fraction")
            << u"2025-03-04T18:00:00,5Z"_s << utc(2025, 3, 4, 18, 0, 0, 500);
    }
    // Whatever offset the text carries, the result must be in Qt::LocalTime and equal the expected
    // instant in UTC.
    void parsesToTheRightMomentInLocalTime() {
        QFETCH(QString, text);
        QFETCH(QDateTime, expectedUtc);
        const std::optional<QDateTime> parsed = IsoDateTime::parse(text);
        QVERIFY(parsed);
        QCOMPARE(parsed->toUTC(), expectedUtc);
        QCOMPARE(parsed->timeSpec(), Qt::LocalTime);
    }

    // Each row must give nothing. The cases are out-of-range fields, extra text after the value, a
    // leading space, a T or zone without a time, a two-digit year, and digits outside ASCII.
    void rejectsWhatIsNotADateTime_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("words") << u"amanhã"_s;
        QTest::newRow("month 13") << u"2025-13-01T00:00:00Z"_s;
        QTest::newRow("30 February") << u"2025-02-30"_s;
        QTest::newRow("hour 24") << u"2025-03-04T24:00:00Z"_s;
        QTest::newRow("minute 60") << u"2025-03-04T12:60"_s;
        QTest::newRow("offset of 25 hours") << u"2025-03-04T12:00:00+25:00"_s;
        QTest::newRow("trailing text") << u"2025-03-04T12:00:00Zjunk"_s;
        QTest::newRow("leading space") << u" 2025-03-04"_s;
        QTest::newRow("T without time") << u"2025-03-04T"_s;
        QTest::newRow("zone without time") << u"2025-03-04Z"_s;
        QTest::newRow("two-digit year") << u"25-03-04T12:00:00Z"_s;
        QTest::newRow("non-ASCII digits") << u"٢٠٢٥-03-04T12:00:00Z"_s;
    }
    void rejectsWhatIsNotADateTime() {
        QFETCH(QString, text);
        QVERIFY(!IsoDateTime::parse(text));
    }

    // The UTC text ends in Z and always has three millisecond digits. The local text has the same
    // shape with no zone at all.
    void writesUtcWithZAndLocalWithoutZone_data() {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("utcText");
        QTest::addColumn<QString>("localText");
        const QDateTime threePm(QDate(2025, 3, 4), QTime(15, 0), Qt::LocalTime);
        QTest::newRow("local afternoon")
            << threePm << u"2025-03-04T18:00:00.000Z"_s << u"2025-03-04T15:00:00.000"_s;
        QTest::newRow("milliseconds kept") << threePm.addMSecs(45) << u"2025-03-04T18:00:00.045Z"_s
                                           << u"2025-03-04T15:00:00.045"_s;
        // 22:30 local plus three hours is 01:30 UTC the next day, which here is also the next
        // year.
        QTest::newRow("late evening is the next UTC day")
            << QDateTime(QDate(2025, 12, 31), QTime(22, 30), Qt::LocalTime)
            << u"2026-01-01T01:30:00.000Z"_s << u"2025-12-31T22:30:00.000"_s;
        // A UTC moment gives the same two texts as the equal local moment.
        QTest::newRow("UTC input") << utc(2025, 3, 4, 18, 0) << u"2025-03-04T18:00:00.000Z"_s
                                   << u"2025-03-04T15:00:00.000"_s;
        // An invalid QDateTime writes an empty string in both forms. It skips the round trip
        // below.
        QTest::newRow("invalid") << QDateTime() << QString() << QString();
    }
    void writesUtcWithZAndLocalWithoutZone() {
        QFETCH(QDateTime, moment);
        QFETCH(QString, utcText);
        QFETCH(QString, localText);
        QCOMPARE(IsoDateTime::toUtcText(moment), utcText);
        QCOMPARE(IsoDateTime::toLocalText(moment), localText);
        // Both texts must parse back to the same moment. QDateTime equality compares instants, so
        // the UTC-input row passes even though parse returns local time.
        if (moment.isValid()) {
            QCOMPARE(IsoDateTime::parse(utcText).value_or(QDateTime()), moment);
            QCOMPARE(IsoDateTime::parse(localText).value_or(QDateTime()), moment);
        }
    }
};

QTEST_GUILESS_MAIN(TestIsoDateTime)
#include "tst_iso_date_time.moc"
