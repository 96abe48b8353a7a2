#pragma once

#include "app/models/RowFormatError.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

/// Typed reading of one backend row (or of a map inside one). Every reader
/// throws RowFormatError naming the column when the value has the wrong kind;
/// a missing column and a null value count alike as "no value".
///
/// The kinds are strict: integers must be JSON integers (2.0 is not one) within
/// the range of `int`, booleans must be JSON booleans, text must be JSON text.
/// The reader keeps a reference: the row must outlive it.
class RowReader {
public:
    /// Throws RowFormatError when `row` is not an object.
    explicit RowReader(const nlohmann::ordered_json& row);

    [[nodiscard]] QString requiredText(std::string_view column) const;
    [[nodiscard]] std::optional<QString> optionalText(std::string_view column) const;
    [[nodiscard]] std::optional<int> optionalInt(std::string_view column) const;
    [[nodiscard]] std::optional<bool> optionalBool(std::string_view column) const;
    /// ISO-8601 text, converted to local time.
    [[nodiscard]] QDateTime requiredDateTime(std::string_view column) const;
    [[nodiscard]] std::optional<QDateTime> optionalDateTime(std::string_view column) const;

    /// A list column that may hold a JSON array or text holding one. An array
    /// element that `convert` rejects (by throwing RowFormatError) fails the
    /// row; inside text, any fault (bad JSON, no array, a rejected element)
    /// gives an empty list instead. Anything else gives an empty list.
    template <typename T, typename Convert>
    [[nodiscard]] QList<T> lenientList(std::string_view column, Convert convert) const;

    /// The integer in `value`, or RowFormatError naming `column`.
    [[nodiscard]] static int toInt(const nlohmann::ordered_json& value, const QString& column);

private:
    /// The value of `column`; null when the column is missing.
    [[nodiscard]] const nlohmann::ordered_json* find(std::string_view column) const;
    [[noreturn]] static void fail(std::string_view column, const QString& expected,
                                  const nlohmann::ordered_json& got);

    const nlohmann::ordered_json& _row;
};

template <typename T, typename Convert>
QList<T> RowReader::lenientList(std::string_view column, Convert convert) const {
    const nlohmann::ordered_json* value = find(column);
    if (value == nullptr)
        return {};
    if (value->is_array()) {
        QList<T> list;
        list.reserve(static_cast<qsizetype>(value->size()));
        for (std::size_t i = 0; i < value->size(); ++i) {
            try {
                list.append(convert(value->at(i)));
            } catch (const RowFormatError& error) {
                throw RowFormatError(
                    QString::fromUtf8(column.data(), static_cast<qsizetype>(column.size())),
                    QStringLiteral("element %1: %2").arg(i).arg(QString::fromUtf8(error.what())));
            }
        }
        return list;
    }
    if (!value->is_string() || value->get_ref<const std::string&>().empty())
        return {};
    const auto decoded =
        nlohmann::ordered_json::parse(value->get_ref<const std::string&>(), nullptr, false);
    if (!decoded.is_array())
        return {};
    QList<T> list;
    try {
        for (const auto& element : decoded)
            list.append(convert(element));
    } catch (const RowFormatError&) {
        return {};
    }
    return list;
}
