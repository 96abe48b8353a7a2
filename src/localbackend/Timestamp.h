#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace localbackend {

/// Timestamps as the server keeps them: UTC text with six fraction digits and
/// a "Z" ("2025-03-04T15:00:00.000000Z"). Fixed width, so text order is time
/// order and SQL can sort and compare them directly.
namespace Timestamp {

/// The canonical form of `moment`.
QString fromDateTime(const QDateTime& moment);

/// Now, from the process clock.
QString now();

/// Unix seconds of now, from the process clock.
qint64 nowSeconds();

/// Reads ISO-8601 text ("2025-03-04", "2025-03-04T15:00", "... 15:00:00.123456+02:00"),
/// keeping up to microseconds. Text without a zone is taken as UTC, as the
/// hosted database (running in UTC) does. Nothing when the text is not a time.
std::optional<QString> parse(const QString& text);

/// How a stored timestamp is sent: milliseconds always, microseconds only
/// when they are not zero, and a trailing "Z".
QString toWire(const QString& canonical);

/// The stored form back as a date-time (UTC), for arithmetic.
QDateTime toDateTime(const QString& canonical);

} // namespace Timestamp
} // namespace localbackend
