#pragma once

#include "localbackend/Json.h"
#include "localbackend/TableCatalog.h"

#include <QString>
#include <QVariant>

namespace localbackend {

/// Converts values between the wire (JSON bodies, query-string text) and the
/// stored form of a column, with the database's own refusals for values of
/// the wrong kind (thrown as TableFailure).
namespace ColumnCodec {

/// The stored form of a JSON value sent for `column`.
QVariant fromJson(const Column& column, const Json& value);

/// The stored form of text from a query string (a filter value) for `column`.
QVariant fromText(const Column& column, const QString& text);

/// The wire form of a stored value.
Json toJson(const Column& column, const QVariant& stored);

} // namespace ColumnCodec
} // namespace localbackend
