#include "app/models/IsoDateTime.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

const QString kTextFormat = u"yyyy-MM-ddTHH:mm:ss.zzz"_s;

// Years of four digits keep written text in the same shape that we read.
bool hasFourDigitYear(const QDateTime& moment) {
    const int year = moment.date().year();
    return year >= 0 && year <= 9999;
}

const QRegularExpression& isoPattern() {
    static const QRegularExpression pattern(
        uR"(^([0-9]{4})-?([0-9]{2})-?([0-9]{2}))"_s
        uR"((?:[T ]([0-9]{2})(?::?([0-9]{2})(?::?([0-9]{2})(?:[.,]([0-9]+))?)?)?)"_s
        uR"( ?(?:(Z)|([+-])([0-9]{2})(?::?([0-9]{2}))?)?)?$)"_s,
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

int capturedInt(const QRegularExpressionMatch& match, int group) {
    return match.capturedView(group).isEmpty() ? 0 : match.capturedView(group).toInt();
}

// The first three digits of a fraction of a second as milliseconds: shorter
// fractions are padded ("5" is 500 ms), longer ones cut ("1234567" is 123 ms).
int fractionMilliseconds(QStringView digits) {
    int ms = 0;
    for (int i = 0; i < 3; ++i)
        ms = ms * 10 + (i < digits.size() ? digits[i].digitValue() : 0);
    return ms;
}

} // namespace

QString IsoDateTime::toUtcText(const QDateTime& moment) {
    const QDateTime utc = moment.toUTC();
    if (!moment.isValid() || !hasFourDigitYear(utc))
        return {};
    return utc.toString(kTextFormat) + u'Z';
}

QString IsoDateTime::toLocalText(const QDateTime& moment) {
    const QDateTime local = moment.toLocalTime();
    if (!moment.isValid() || !hasFourDigitYear(local))
        return {};
    return local.toString(kTextFormat);
}

std::optional<QDateTime> IsoDateTime::parse(QStringView text) {
    const QRegularExpressionMatch match = isoPattern().match(text);
    if (!match.hasMatch())
        return std::nullopt;

    const QDate date(capturedInt(match, 1), capturedInt(match, 2), capturedInt(match, 3));
    const QTime time(capturedInt(match, 4), capturedInt(match, 5), capturedInt(match, 6),
                     fractionMilliseconds(match.capturedView(7)));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;

    const bool isUtc = !match.capturedView(8).isEmpty();
    const bool hasOffset = !match.capturedView(9).isEmpty();
    if (!isUtc && !hasOffset) {
        const QDateTime local(date, time, Qt::LocalTime);
        if (local.isValid())
            return local;
        // The clocks skipped this time when they moved forward. Read it with
        // the offset of the day before, which lands as far past the change
        // as the text is past its start, rather than failing a whole row.
        const int offsetBefore = QDateTime(date.addDays(-1), time, Qt::LocalTime).offsetFromUtc();
        return QDateTime(date, time, Qt::OffsetFromUTC, offsetBefore).toLocalTime();
    }

    int offsetSeconds = 0;
    if (hasOffset) {
        const int hours = capturedInt(match, 10);
        const int minutes = capturedInt(match, 11);
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offsetSeconds = (hours * 3600 + minutes * 60) * (match.capturedView(9) == u'-' ? -1 : 1);
    }
    const QDateTime zoned(date, time, Qt::OffsetFromUTC, offsetSeconds);
    if (!zoned.isValid())
        return std::nullopt;
    return zoned.toLocalTime();
}
