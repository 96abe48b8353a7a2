/*
 * Turns the query string of a table request into a PostgrestQuery. select, order, limit, offset
 * and columns are read specially, logic trees are refused, on_conflict and apikey are skipped, and
 * every other key becomes a RowFilter. Failures are thrown as TableFailure with PostgREST or
 * PostgreSQL error codes. The SQL builders inline only catalog column names and parsed numbers,
 * and filter values go into the caller's binds list.
 */
#include "localbackend/PostgrestQuery.h"

#include "localbackend/ApiRequest.h"
#include "localbackend/TableFailure.h"

#include <QRegularExpression>

namespace localbackend {

namespace {
// The detail names the first character of the rejected text, e.g. "unexpected \"x\"" for "x.y".
[[noreturn]] void syntaxError(const QString& what, const QString& text) {
    throw TableFailure(
        400, QStringLiteral("PGRST100"),
        QStringLiteral("\"failed to parse %1 (%2)\" (line 1, column 1)").arg(what, text),
        QStringLiteral("unexpected \"%1\"").arg(text.left(1)).toStdString());
}

[[noreturn]] void unknownColumn(const Table& table, const QString& name) {
    throw TableFailure(400, QStringLiteral("42703"),
                       QStringLiteral("column %1.%2 does not exist").arg(table.name, name));
}

// Strips one pair of surrounding quotes after trimming. "\"a b\"" becomes a b, and a lone "\"" is
// returned unchanged.
QString unquote(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.size() >= 2 && trimmed.startsWith(QLatin1Char('"')) &&
        trimmed.endsWith(QLatin1Char('"')))
        return trimmed.mid(1, trimmed.size() - 2);
    return trimmed;
}

qint64 readCount(const QString& what, const QString& text) {
    // One to fifteen digits: signs, blanks and "-1" are syntax errors, and the value always fits
    // in qint64.
    static const QRegularExpression digits(QStringLiteral("^\\d{1,15}$"));
    if (!digits.match(text).hasMatch())
        syntaxError(what, text);
    return text.toLongLong();
}

QList<PostgrestQuery::Selected> readSelect(const Table& table, const QString& text) {
    QList<PostgrestQuery::Selected> selected;
    // An empty item, as in "a,,b", fails the pattern below and is a syntax error.
    for (const QString& raw : text.split(QLatin1Char(','))) {
        const QString item = raw.trimmed();
        // "*" adds every catalog column in catalog order. It can be mixed with other items, e.g.
        // "*,n:name".
        if (item == QLatin1String("*")) {
            for (const Column& column : table.columns)
                selected.append({column.name, &column});
            continue;
        }
        // Optional alias and colon, then a column, each a plain identifier or a quoted name. For
        // example, "n:name" gives output key n for column name.
        static const QRegularExpression shape(QStringLiteral(
            "^(?:([A-Za-z_][A-Za-z0-9_]*|\"[^\"]+\"):)?([A-Za-z_][A-Za-z0-9_]*|\"[^\"]+\")$"));
        const auto match = shape.match(item);
        if (!match.hasMatch())
            syntaxError(QStringLiteral("select"), item);
        const QString name = unquote(match.captured(2));
        const Column* column = table.column(name);
        if (!column)
            unknownColumn(table, name);
        const QString alias = unquote(match.captured(1));
        selected.append({alias.isEmpty() ? name : alias, column});
    }
    return selected;
}

QList<PostgrestQuery::OrderTerm> readOrder(const Table& table, const QString& text) {
    QList<PostgrestQuery::OrderTerm> terms;
    for (const QString& raw : text.split(QLatin1Char(','))) {
        // "age.desc.nullslast" splits into the column and up to two modifiers.
        const QStringList parts = raw.trimmed().split(QLatin1Char('.'));
        PostgrestQuery::OrderTerm term;
        const QString name = unquote(parts.first());
        term.column = table.column(name);
        if (!term.column)
            unknownColumn(table, name);
        bool directionSeen = false;
        bool nullsSeen = false;
        // A direction may appear only first and at most once, and a nulls modifier at most once.
        // "a.nullsfirst.desc" and "a.desc.desc" are both syntax errors.
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QString& part = parts.at(i);
            if (!directionSeen && !nullsSeen &&
                (part == QLatin1String("asc") || part == QLatin1String("desc"))) {
                term.descending = part == QLatin1String("desc");
                directionSeen = true;
            } else if (!nullsSeen && (part == QLatin1String("nullsfirst") ||
                                      part == QLatin1String("nullslast"))) {
                term.nulls = part == QLatin1String("nullsfirst") ? PostgrestQuery::Nulls::First
                                                                 : PostgrestQuery::Nulls::Last;
                nullsSeen = true;
            } else {
                syntaxError(QStringLiteral("order"), raw);
            }
        }
        terms.append(term);
    }
    return terms;
}
} // namespace

PostgrestQuery PostgrestQuery::parse(const Table& table, const ApiRequest& request) {
    PostgrestQuery query;
    bool selectSeen = false;
    // Keys are handled in request order. A repeated select, order or limit keeps the last value,
    // while filters accumulate.
    for (const auto& [key, value] : request.query) {
        if (key == QLatin1String("select")) {
            query.select = readSelect(table, value);
            selectSeen = true;
        } else if (key == QLatin1String("order")) {
            query.order = readOrder(table, value);
        } else if (key == QLatin1String("limit")) {
            query.limit = readCount(QStringLiteral("limit"), value);
        } else if (key == QLatin1String("offset")) {
            query.offset = readCount(QStringLiteral("offset"), value);
        } else if (key == QLatin1String("columns")) {
            QStringList names;
            for (const QString& name : value.split(QLatin1Char(','))) {
                const QString column = unquote(name);
                // An unknown name here gets PGRST204 rather than the 42703 used for select and
                // order.
                if (!table.column(column))
                    throw TableFailure(400, QStringLiteral("PGRST204"),
                                       QStringLiteral("Could not find the '%1' column of '%2' in "
                                                      "the schema cache")
                                           .arg(column, table.name));
                names << column;
            }
            query.insertColumns = names;
        } else if (key == QLatin1String("or") || key == QLatin1String("and") ||
                   key == QLatin1String("not.or") || key == QLatin1String("not.and")) {
            // or/and trees are not supported and always fail as a syntax error.
            syntaxError(QStringLiteral("logic tree"), value);
        } else if (key == QLatin1String("on_conflict") || key == QLatin1String("apikey")) {
            continue;
        } else {
            // RowFilter::parse decides the meaning of any other key and may throw as well.
            query.filters.append(RowFilter::parse(table, key, value));
        }
    }
    // Without select, every column is returned under its own name.
    if (!selectSeen)
        query.select = readSelect(table, QStringLiteral("*"));
    return query;
}

QString PostgrestQuery::whereSql(QVariantList& binds) const {
    QStringList conditions;
    for (const RowFilter& filter : filters)
        conditions << filter.sql(binds);
    // "1" keeps the WHERE clause valid when there are no filters.
    return conditions.isEmpty() ? QStringLiteral("1") : conditions.join(QStringLiteral(" AND "));
}

QString PostgrestQuery::orderSql() const {
    // The row's insertion order breaks ties, so answers never shuffle.
    if (order.isEmpty())
        return QStringLiteral(" ORDER BY rowid");
    QStringList terms;
    for (const OrderTerm& term : order) {
        // PostgreSQL puts nulls last when ascending and first when descending.
        const bool nullsFirst =
            term.nulls == Nulls::Default ? term.descending : term.nulls == Nulls::First;
        terms << QStringLiteral("%1 %2 %3")
                     .arg(term.column->name,
                          term.descending ? QStringLiteral("DESC") : QStringLiteral("ASC"),
                          nullsFirst ? QStringLiteral("NULLS FIRST")
                                     : QStringLiteral("NULLS LAST"));
    }
    // rowid is appended after the requested terms as the final tie-breaker.
    return QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", ")) +
           QStringLiteral(", rowid");
}

QString PostgrestQuery::pagingSql() const {
    // offset=5 alone gives " LIMIT -1 OFFSET 5", and limit=10 alone gives " LIMIT 10 OFFSET 0".
    if (!limit && !offset)
        return {};
    // Both are plain numbers checked while parsing.
    return QStringLiteral(" LIMIT %1 OFFSET %2").arg(limit.value_or(-1)).arg(offset.value_or(0));
}

} // namespace localbackend
