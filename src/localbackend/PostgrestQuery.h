#pragma once

#include "localbackend/RowFilter.h"
#include "localbackend/TableCatalog.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace localbackend {

struct ApiRequest;

/// What a table request asks for in its query string: the columns to return,
/// the filters, the order, paging and, for inserts, the column list.
/// Everything is checked against the catalog while parsing.
struct PostgrestQuery {
    struct Selected {
        /// Key in the answer (an alias, or the column's own name).
        QString outputName;
        const Column* column = nullptr;
    };
    enum class Nulls { Default, First, Last };
    struct OrderTerm {
        const Column* column = nullptr;
        bool descending = false;
        Nulls nulls = Nulls::Default;
    };

    QList<Selected> select;
    QList<RowFilter> filters;
    QList<OrderTerm> order;
    std::optional<qint64> limit;
    std::optional<qint64> offset;
    /// From "columns": the keys a bulk insert takes from each object.
    std::optional<QStringList> insertColumns;

    /// Reads the query string of `request` for `table`; throws TableFailure.
    static PostgrestQuery parse(const Table& table, const ApiRequest& request);

    /// The filters joined with AND ("1" without any), values appended to `binds`.
    [[nodiscard]] QString whereSql(QVariantList& binds) const;
    /// " ORDER BY ..." with PostgreSQL's null placement; insertion order last.
    [[nodiscard]] QString orderSql() const;
    /// " LIMIT ... OFFSET ..." or empty.
    [[nodiscard]] QString pagingSql() const;
};

} // namespace localbackend
