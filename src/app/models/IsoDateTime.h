#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

/// ISO-8601 date-time text as rows and local maps carry it.
///
/// Written text always has milliseconds. Microseconds would follow when not
/// zero, but QDateTime holds milliseconds only, so they never appear.
class IsoDateTime {
public:
    /// `moment` in UTC, e.g. "2025-03-04T18:00:00.000Z". Empty for an invalid moment.
    [[nodiscard]] static QString toUtcText(const QDateTime& moment);

    /// `moment` in local time without a zone, e.g. "2025-03-04T15:00:00.000".
    /// Empty for an invalid moment.
    [[nodiscard]] static QString toLocalText(const QDateTime& moment);

    /// Reads extended or basic ISO-8601 text: a date alone or a date and a time
    /// joined by "T" or a space, an optional fraction of any length (cut to
    /// milliseconds), and an optional "Z" or offset ("+03:00", "+0300", "+03").
    /// Text without a zone is local time. The result is in local time; none
    /// when the text is not such a date-time.
    [[nodiscard]] static std::optional<QDateTime> parse(QStringView text);
};
