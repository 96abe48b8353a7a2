/*
 * Converts between QDateTime, free-form ISO-8601 text and the fixed-width canonical UTC text with
 * six fraction digits, and gives the shorter form used on the wire. now and nowSeconds read the
 * process Clock, so a frozen test clock fixes them too. parse turns any accepted zone into UTC
 * before formatting. toWire and toDateTime expect the 27-character text that fromDateTime and
 * parse produce.
 */
#include "localbackend/Timestamp.h"

#include "platform/Clock.h"

#include <QRegularExpression>

namespace localbackend::Timestamp {

QString fromDateTime(const QDateTime& moment) {
    const QDateTime utc = moment.toUTC();
    // QDateTime keeps only milliseconds, so three zero digits pad the fraction to six:
    // 15:00:00.123 becomes "15:00:00.123000Z".
    return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QStringLiteral("000Z");
}

QString now() {
    return fromDateTime(Clock::instance().now());
}

qint64 nowSeconds() {
    return Clock::instance().now().toSecsSinceEpoch();
}

std::optional<QString> parse(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d{4})-(\\d{2})-(\\d{2})"
                       "(?:[Tt ](\\d{2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d{1,9}))?)?)?"
                       "\\s*(?:([Zz])|([+-])(\\d{2})(?::?(\\d{2}))?)?\\s*$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const int hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    int offsetSeconds = 0;
    // Group 9 is the offset sign; a bare Z or no zone at all leaves the offset at zero, which
    // means the text is read as UTC.
    if (!m.captured(9).isEmpty()) {
        const int hours = m.captured(10).toInt();
        const int minutes = m.captured(11).isEmpty() ? 0 : m.captured(11).toInt();
        if (hours > 15 || minutes > 59)
            return std::nullopt;
        // Subtracting the signed offset gives UTC: "15:00+02:00" has offsetSeconds 7200 and
        // becomes 13:00Z.
        offsetSeconds = (hours * 3600 + minutes * 60) * (m.captured(9) == "-" ? -1 : 1);
    }
    const QDateTime utc =
        QDateTime(date, time, Qt::UTC).addSecs(-static_cast<qint64>(offsetSeconds));
    // Fraction digits are padded or cut to six: ".5" gives 500000 and ".1234567" gives 123456, so
    // digits beyond microseconds are dropped, not rounded.
    const QString micros = (m.captured(7) + QStringLiteral("000000")).left(6);
    return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.")) + micros + QLatin1Char('Z');
}

QString toWire(const QString& canonical) {
    // "yyyy-MM-ddTHH:mm:ss.ffffffZ": drop the last three digits when zero.
    if (canonical.size() == 27 && canonical.mid(23, 3) == QLatin1String("000"))
        return canonical.left(23) + QLatin1Char('Z');
    return canonical;
}

QDateTime toDateTime(const QString& canonical) {
    // Only the first 23 characters are read, so microseconds are lost. The wall time is then
    // relabelled as UTC, not converted from local time.
    QDateTime moment =
        QDateTime::fromString(canonical.left(23), QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    moment.setTimeSpec(Qt::UTC);
    return moment;
}

} // namespace localbackend::Timestamp
