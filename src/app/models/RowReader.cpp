/*
 * Implements the typed row readers. find treats a missing column and a null value alike, and each
 * optional reader returns none for both. A value of the wrong kind throws RowFormatError through
 * fail. The required readers build on the optional ones and turn none into a "missing" error.
 * Date-times are read as text and then parsed by IsoDateTime. Error messages name the kind of the
 * value, never its contents.
 */
#include "app/models/RowReader.h"

#include "app/models/IsoDateTime.h"

#include <limits>

using namespace Qt::StringLiterals;
using nlohmann::ordered_json;

namespace {

QString columnName(std::string_view column) {
    return QString::fromUtf8(column.data(), static_cast<qsizetype>(column.size()));
}

// Names the kind of a value for error messages; the value itself may be
// the user's own text, so it stays out of the message.
QString kindOf(const ordered_json& value) {
    // Checked before is_number, since fractional numbers are numbers too; 2.0 is reported as "a
    // fractional number".
    if (value.is_number_float())
        return u"a fractional number"_s;
    if (value.is_number())
        return u"an integer"_s;
    // Other kinds use the JSON library's own type name, such as "string" or "boolean".
    return QString::fromUtf8(value.type_name());
}

} // namespace

RowReader::RowReader(const ordered_json& row)
    : _row(row) {
    if (!row.is_object())
        throw RowFormatError({}, u"row is not an object but "_s + kindOf(row));
}

const ordered_json* RowReader::find(std::string_view column) const {
    const auto it = _row.find(column);
    if (it == _row.end() || it->is_null())
        return nullptr;
    // A pointer into the referenced row; it stays valid only as long as the row does.
    return &*it;
}

void RowReader::fail(std::string_view column, const QString& expected, const ordered_json& got) {
    throw RowFormatError(columnName(column), u"expected %1, got %2"_s.arg(expected, kindOf(got)));
}

QString RowReader::requiredText(std::string_view column) const {
    const std::optional<QString> text = optionalText(column);
    // An empty string is present text and passes; only a missing column or a null value fails
    // here.
    if (!text)
        throw RowFormatError(columnName(column), u"required text is missing"_s);
    return *text;
}

std::optional<QString> RowReader::optionalText(std::string_view column) const {
    const ordered_json* value = find(column);
    if (value == nullptr)
        return std::nullopt;
    // fail never returns, so the string read below runs only on JSON text.
    if (!value->is_string())
        fail(column, u"text"_s, *value);
    return QString::fromStdString(value->get_ref<const std::string&>());
}

std::optional<int> RowReader::optionalInt(std::string_view column) const {
    const ordered_json* value = find(column);
    if (value == nullptr)
        return std::nullopt;
    return toInt(*value, columnName(column));
}

// Rejects non-integers, including 2.0, and integers outside the range of int. For example,
// 3000000000 stored as unsigned fails the first branch, and -5 passes the second.
int RowReader::toInt(const ordered_json& value, const QString& column) {
    if (!value.is_number_integer())
        throw RowFormatError(column, u"expected an integer, got %1"_s.arg(kindOf(value)));
    // An unsigned value above INT64_MAX reads back negative as int64, so
    // check the unsigned form first.
    const bool fits =
        value.is_number_unsigned()
            ? value.get<std::uint64_t>() <= std::uint64_t{std::numeric_limits<int>::max()}
            : value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                  value.get<std::int64_t>() <= std::numeric_limits<int>::max();
    if (!fits)
        throw RowFormatError(column, u"integer out of range"_s);
    // By this point the value lies within int's range, so reading it as int64 is exact for both
    // the signed and the unsigned form.
    return static_cast<int>(value.get<std::int64_t>());
}

std::optional<bool> RowReader::optionalBool(std::string_view column) const {
    const ordered_json* value = find(column);
    if (value == nullptr)
        return std::nullopt;
    if (!value->is_boolean())
        fail(column, u"a boolean"_s, *value);
    return value->get<bool>();
}

QDateTime RowReader::requiredDateTime(std::string_view column) const {
    const std::optional<QDateTime> moment = optionalDateTime(column);
    if (!moment)
        throw RowFormatError(columnName(column), u"required date-time is missing"_s);
    return *moment;
}

std::optional<QDateTime> RowReader::optionalDateTime(std::string_view column) const {
    const std::optional<QString> text = optionalText(column);
    if (!text)
        return std::nullopt;
    std::optional<QDateTime> moment = IsoDateTime::parse(*text);
    // Present but unparseable text is an error, unlike a missing or null column, which gives none.
    if (!moment)
        throw RowFormatError(columnName(column), u"not an ISO-8601 date-time"_s);
    return moment;
}
