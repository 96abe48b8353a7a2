/*
 * Turns one filter from a table query or a change-feed subscription into a RowFilter. parse looks
 * up the column in the catalog, removes an optional "not." prefix, picks the operator and converts
 * the value to its stored form. The object then serves two paths: sql builds a SQL condition with
 * bound values for database queries, and matches tests a row in wire form in memory, using
 * compareStored and likePattern to follow the database's comparisons. Parse errors are raised as
 * TableFailure with the hosted service's codes, and parseSubscription turns them into an error
 * string.
 */
#include "localbackend/RowFilter.h"

#include "localbackend/ColumnCodec.h"
#include "localbackend/TableFailure.h"

#include <QRegularExpression>

namespace localbackend {

namespace {
// Links an operator's query-string name to its enum value. Only the plain comparisons carry a SQL
// symbol; the others leave it empty because sql builds their conditions itself.
struct OperatorName {
    const char* name;
    RowFilter::Operator op;
    const char* sql;
};

// parse searches this table by name and sql's default branch searches it by enum, so each
// comparison operator needs exactly one entry here for its condition to be built.
const OperatorName operators[] = {
    {"eq", RowFilter::Operator::Eq, "="},    {"neq", RowFilter::Operator::Neq, "<>"},
    {"gt", RowFilter::Operator::Gt, ">"},    {"gte", RowFilter::Operator::Gte, ">="},
    {"lt", RowFilter::Operator::Lt, "<"},    {"lte", RowFilter::Operator::Lte, "<="},
    {"like", RowFilter::Operator::Like, ""}, {"ilike", RowFilter::Operator::Ilike, ""},
    {"is", RowFilter::Operator::Is, ""},     {"in", RowFilter::Operator::In, ""},
};

// Every syntax failure is a 400 with PGRST100 that quotes the whole expression as given, including
// any "not." prefix.
[[noreturn]] void syntaxError(const QString& expression, const QString& details) {
    throw TableFailure(
        400, QStringLiteral("PGRST100"),
        QStringLiteral("\"failed to parse filter (%1)\" (line 1, column 1)").arg(expression),
        details.toStdString());
}

// Stored values of either kind compared the way SQLite compares them here:
// numbers as numbers, everything else as text.
int compareStored(const QVariant& a, const QVariant& b) {
    // A value counts as text only when its variant holds a QString. For example, stored 12 against
    // filter value 5 gives 1 as numbers, while "12" against "5" as text gives a negative result.
    const bool numeric = a.typeId() != QMetaType::QString && b.typeId() != QMetaType::QString;
    if (numeric) {
        const qint64 x = a.toLongLong();
        const qint64 y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::compare(a.toString(), b.toString());
}

// Turns a LIKE pattern into an anchored regular expression for matches: "%" and "*" become ".*",
// "_" becomes ".", and every other character is escaped. So "a_c%" becomes "^a.c.*$", which
// matches "abcd" but not "xabc".
QRegularExpression likePattern(const QString& pattern, bool caseInsensitive) {
    QString regex = QStringLiteral("^");
    for (const QChar c : pattern) {
        if (c == QLatin1Char('%') || c == QLatin1Char('*'))
            regex += QStringLiteral(".*");
        else if (c == QLatin1Char('_'))
            regex += QLatin1Char('.');
        else
            regex += QRegularExpression::escape(QString(c));
    }
    regex += QLatin1Char('$');
    return QRegularExpression(regex, caseInsensitive ? QRegularExpression::CaseInsensitiveOption
                                                     : QRegularExpression::NoPatternOption);
}
} // namespace

// Refuses text that is not wrapped in parentheses, and "()" gives an empty list rather than one
// empty element. After each element, i rests on a comma or on the end. For example,
// "(a,\"b,c\",d)" gives a, b,c and d.
std::optional<QStringList> RowFilter::parseList(const QString& text) {
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(QLatin1Char('(')) || !trimmed.endsWith(QLatin1Char(')')))
        return std::nullopt;
    const QString inner = trimmed.mid(1, trimmed.size() - 2);
    QStringList elements;
    if (inner.isEmpty())
        return elements;
    qsizetype i = 0;
    while (true) {
        QString element;
        bool quoted = false;
        if (i < inner.size() && inner.at(i) == QLatin1Char('"')) {
            // A quoted element counts only when its closing quote is followed
            // by a comma or the end; otherwise the whole run is taken as is.
            qsizetype j = i + 1;
            QString unescaped;
            bool closed = false;
            while (j < inner.size()) {
                const QChar c = inner.at(j);
                // A backslash takes the next character literally, so \" adds a quote without
                // closing the element. A lone backslash at the very end is kept as a plain
                // character.
                if (c == QLatin1Char('\\') && j + 1 < inner.size()) {
                    unescaped += inner.at(j + 1);
                    j += 2;
                } else if (c == QLatin1Char('"')) {
                    closed = true;
                    ++j;
                    break;
                } else {
                    unescaped += c;
                    ++j;
                }
            }
            // A closing quote not followed by a comma or the end, as in "(\"a\"b)", throws away
            // the unescaped text. The element is then read by the unquoted path, which keeps the
            // quotes as part of it.
            if (closed && (j == inner.size() || inner.at(j) == QLatin1Char(','))) {
                element = unescaped;
                quoted = true;
                i = j;
            }
        }
        if (!quoted) {
            const qsizetype comma = inner.indexOf(QLatin1Char(','), i);
            const qsizetype end = comma < 0 ? inner.size() : comma;
            element = inner.mid(i, end - i);
            // An unquoted element may not hold a parenthesis, so "(a),b)" is not a list.
            if (element.contains(QLatin1Char(')')))
                return std::nullopt;
            i = end;
        }
        elements << element;
        if (i >= inner.size())
            break;
        ++i; // the comma
        // A comma as the last character means an empty last element, so "(a,)" gives a and an
        // empty string.
        if (i == inner.size()) {
            elements << QString();
            break;
        }
    }
    return elements;
}

// The column is looked up first, so an unknown column gives 42703 even when the rest of the
// expression is malformed.
RowFilter RowFilter::parse(const Table& table, const QString& columnName,
                           const QString& expression) {
    RowFilter filter;
    filter._column = table.column(columnName);
    if (!filter._column)
        throw TableFailure(
            400, QStringLiteral("42703"),
            QStringLiteral("column %1.%2 does not exist").arg(table.name, columnName));
    QString rest = expression;
    // Only one leading "not." is removed. "not.not.eq.1" leaves "not" as the operator name, which
    // is not in the table and fails.
    if (rest.startsWith(QLatin1String("not."))) {
        filter._negated = true;
        rest = rest.mid(4);
    }
    // The operator name runs to the first dot and the value is everything after it, so "eq.a.b"
    // compares against "a.b". A known name with no dot, such as "eq", is still a syntax error.
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    const QString name = dot < 0 ? rest : rest.left(dot);
    const OperatorName* found = nullptr;
    for (const OperatorName& candidate : operators) {
        if (name == QLatin1String(candidate.name))
            found = &candidate;
    }
    if (!found || dot < 0)
        syntaxError(expression, QStringLiteral("unexpected \"%1\" expecting \"not\" or operator "
                                               "(eq, gt, ...)")
                                    .arg(rest.left(1)));
    filter._operator = found->op;
    const QString value = rest.mid(dot + 1);
    switch (filter._operator) {
    case Operator::Is: {
        // The word is lower-cased, so "is.NULL" and "is.True" are accepted and kept in lower case
        // for sql and matches.
        const QString word = value.toLower();
        static const QStringList accepted = {"null", "true", "false", "unknown"};
        if (!accepted.contains(word))
            syntaxError(expression, QStringLiteral("unexpected \"%1\" expecting null or trilean "
                                                   "value (unknown, true, false)")
                                        .arg(value.left(1)));
        filter._isValue = word;
        break;
    }
    case Operator::In: {
        const auto elements = parseList(value);
        if (!elements)
            syntaxError(expression,
                        QStringLiteral("unexpected \"%1\" expecting \"(\"").arg(value.left(1)));
        // Each element is converted for the column's type, so a single element the column cannot
        // hold fails the whole filter.
        for (const QString& element : *elements)
            filter._values << ColumnCodec::fromText(*filter._column, element);
        break;
    }
    case Operator::Like:
    case Operator::Ilike:
        // Pattern operators work on text columns only; any other type gets 42883 with the column's
        // type name, e.g. "int4".
        if (filter._column->type != ColumnType::Text)
            throw TableFailure(404, QStringLiteral("42883"),
                               QStringLiteral("operator does not exist: %1 ~~ unknown")
                                   .arg(QString::fromLatin1(filter._column->typeName())));
        // Both "*" and "%" act as wildcards; "*" is rewritten to "%" so sql can bind the value
        // directly as a LIKE pattern.
        filter._values << QString(value).replace(QLatin1Char('*'), QLatin1Char('%'));
        break;
    default:
        filter._values << ColumnCodec::fromText(*filter._column, value);
        break;
    }
    return filter;
}

// `error` must point to a string, because every failure writes to it. A filter with no "=", or
// with "=" at index 0, fails before parse runs, so "eq.1" and "=eq.1" are both refused.
std::optional<RowFilter> RowFilter::parseSubscription(const Table& table, const QString& filter,
                                                      QString* error) {
    const qsizetype equals = filter.indexOf(QLatin1Char('='));
    if (equals <= 0) {
        *error = QStringLiteral("Error parsing `filter` params: %1").arg(filter);
        return std::nullopt;
    }
    try {
        return parse(table, filter.left(equals), filter.mid(equals + 1));
    } catch (const TableFailure& failure) {
        *error = QStringLiteral("Error parsing `filter` params: ") + failure.message;
        return std::nullopt;
    }
}

// Only the catalog column name is written into the text; each value goes into `binds` in the order
// of its "?" marks. Callers must therefore append these binds at the place the condition takes in
// the full statement.
QString RowFilter::sql(QVariantList& binds) const {
    const QString name = _column->name;
    QString condition;
    switch (_operator) {
    case Operator::Is:
        // "unknown" is treated like "null". "true" and "false" compare with 1 and 0.
        if (_isValue == QLatin1String("null") || _isValue == QLatin1String("unknown"))
            condition = name + QStringLiteral(" IS NULL");
        else
            condition = QStringLiteral("%1 IS %2")
                            .arg(name, _isValue == QLatin1String("true") ? QStringLiteral("1")
                                                                         : QStringLiteral("0"));
        break;
    case Operator::In:
        // "in.()" gives no values, and the constant 0 makes the condition false for every row.
        // Negated, it becomes NOT (0), which is true for every row.
        if (_values.isEmpty()) {
            condition = QStringLiteral("0");
        } else {
            QStringList marks;
            for (const QVariant& value : _values) {
                marks << QStringLiteral("?");
                binds << value;
            }
            condition = QStringLiteral("%1 IN (%2)").arg(name, marks.join(QLatin1Char(',')));
        }
        break;
    case Operator::Like:
        condition = name + QStringLiteral(" LIKE ? ESCAPE '\\'");
        binds << _values.first();
        break;
    case Operator::Ilike:
        // Both sides are lower-cased so the SQL match ignores case, just as matches uses a
        // case-insensitive regex.
        condition = QStringLiteral("lower(%1) LIKE lower(?) ESCAPE '\\'").arg(name);
        binds << _values.first();
        break;
    default:
        for (const OperatorName& candidate : operators) {
            if (candidate.op == _operator)
                condition = QStringLiteral("%1 %2 ?").arg(name, QString::fromLatin1(candidate.sql));
        }
        binds << _values.first();
        break;
    }
    // Negation wraps the whole condition. For example, "not.in.(1,2)" on priority gives "NOT
    // (priority IN (?,?))".
    return _negated ? QStringLiteral("NOT (%1)").arg(condition) : condition;
}

// A missing key is treated as a null cell. A cell the column type cannot hold fails the filter
// outright, even when it is negated.
bool RowFilter::matches(const Json& row) const {
    const Json cell = row.contains(_column->name.toStdString()) ? row[_column->name.toStdString()]
                                                                : Json(nullptr);
    QVariant stored;
    try {
        stored = ColumnCodec::fromJson(*_column, cell);
    } catch (const TableFailure&) {
        return false;
    }
    // "is" is the only operator that can match a null. "is.true" needs a non-null value other than
    // 0, and "not.is.null" inverts the null test.
    if (_operator == Operator::Is) {
        bool result;
        if (_isValue == QLatin1String("null") || _isValue == QLatin1String("unknown"))
            result = stored.isNull();
        else
            result = !stored.isNull() && (stored.toLongLong() != 0) == (_isValue == "true");
        return result != _negated;
    }
    // For every other operator a null cell never matches, negated or not, just as a SQL comparison
    // with NULL is neither true nor false.
    if (stored.isNull())
        return false;
    bool result = false;
    switch (_operator) {
    case Operator::Eq:
        result = compareStored(stored, _values.first()) == 0;
        break;
    case Operator::Neq:
        result = compareStored(stored, _values.first()) != 0;
        break;
    case Operator::Gt:
        result = compareStored(stored, _values.first()) > 0;
        break;
    case Operator::Gte:
        result = compareStored(stored, _values.first()) >= 0;
        break;
    case Operator::Lt:
        result = compareStored(stored, _values.first()) < 0;
        break;
    case Operator::Lte:
        result = compareStored(stored, _values.first()) <= 0;
        break;
    case Operator::Like:
    case Operator::Ilike:
        result = likePattern(_values.first().toString(), _operator == Operator::Ilike)
                     .match(stored.toString())
                     .hasMatch();
        break;
    case Operator::In:
        // True when any listed value compares equal; an empty list leaves the result false.
        for (const QVariant& value : _values)
            result = result || compareStored(stored, value) == 0;
        break;
    case Operator::Is:
        break;
    }
    return result != _negated;
}

} // namespace localbackend
