#pragma once

#include "localbackend/Json.h"
#include "localbackend/TableCatalog.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace localbackend {

/// One condition of a query string or a change-feed subscription:
/// "<column>=[not.]<operator>.<value>".
class RowFilter {
public:
    enum class Operator { Eq, Neq, Gt, Gte, Lt, Lte, Like, Ilike, Is, In };

    /// Reads `expression` (the part after "=") for `column` of `table`.
    /// Throws TableFailure: PGRST100 for bad syntax, the column type's own
    /// error for a value it cannot hold.
    static RowFilter parse(const Table& table, const QString& column, const QString& expression);

    /// Reads a change-feed filter "col=op.value"; nothing with `error` set when
    /// it cannot be read.
    static std::optional<RowFilter> parseSubscription(const Table& table, const QString& filter,
                                                      QString* error);

    /// The SQL condition, with its values appended to `binds`. Column names
    /// come from the catalog only.
    [[nodiscard]] QString sql(QVariantList& binds) const;

    /// Whether a row in wire form meets the condition.
    [[nodiscard]] bool matches(const Json& row) const;

    [[nodiscard]] const Column& column() const { return *_column; }

    /// Splits the list of an "in" filter: "(a,\"b,c\",d)". Quoted elements
    /// may hold commas, parentheses and, escaped with a backslash, quotes and
    /// backslashes. Nothing when the text is not a list.
    static std::optional<QStringList> parseList(const QString& text);

private:
    const Column* _column = nullptr;
    Operator _operator = Operator::Eq;
    bool _negated = false;
    /// Stored-form values: one, or the list of "in".
    QVariantList _values;
    /// For "is": "null", "true", "false" or "unknown".
    QString _isValue;
};

} // namespace localbackend
