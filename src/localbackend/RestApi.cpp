/*
 * Serves PostgREST-style table requests from a SQLite database. handle finds the table, rejects
 * any profile other than public, resolves the caller and refuses bad tokens. It then requires a
 * signed-in user, reads the Prefer header and dispatches by method to select, insert, update or
 * remove; a TableFailure thrown anywhere becomes the error response. Every read and write is
 * scoped to the caller's own rows through ownerSql. Writes run inside a Transaction, re-read the
 * affected rows by rowid, and hand ChangeEvents to the publish callback after committing.
 */
#include "localbackend/RestApi.h"

#include "localbackend/ApiRequest.h"
#include "localbackend/Caller.h"
#include "localbackend/ColumnCodec.h"
#include "localbackend/Database.h"
#include "localbackend/PostgrestQuery.h"
#include "localbackend/RandomToken.h"
#include "localbackend/TableCatalog.h"
#include "localbackend/TableFailure.h"
#include "localbackend/Timestamp.h"

#include <QSet>

namespace localbackend {

namespace {
// The Accept type that asks for one object instead of an array; it is also sent back as the
// content type of such responses.
const QByteArray singleObjectType = "application/vnd.pgrst.object+json";
// Rows re-read per statement; far below SQLite's limit on bound values.
constexpr qsizetype rowsPerRead = 500;

// Column names in table order; readRows depends on this order to map result positions back to
// columns.
QString columnList(const Table& table) {
    QStringList names;
    for (const Column& column : table.columns)
        names << column.name;
    return names.join(QStringLiteral(", "));
}

[[noreturn]] void invalidBody(const QString& message = QStringLiteral("Empty or invalid json")) {
    throw TableFailure(400, QStringLiteral("PGRST102"), message);
}

[[noreturn]] void unknownBodyColumn(const Table& table, const QString& name) {
    throw TableFailure(400, QStringLiteral("PGRST204"),
                       QStringLiteral("Could not find the '%1' column of '%2' in the schema cache")
                           .arg(name, table.name));
}

[[noreturn]] void notSingle(qsizetype rows) {
    throw TableFailure(406, QStringLiteral("PGRST116"),
                       QStringLiteral("Cannot coerce the result to a single JSON object"),
                       QStringLiteral("The result contains %1 rows").arg(rows).toStdString());
}

// A body of only whitespace counts as empty, and any JSON parse exception turns into the same 400
// PGRST102.
Json parseBody(const QByteArray& body) {
    if (body.trimmed().isEmpty())
        invalidBody();
    try {
        return parseJsonLimited(body.toStdString());
    } catch (const Json::exception&) {
        invalidBody();
    }
}

// Turns a constraint the database refused into the hosted database's error.
[[noreturn]] void constraintFailure(const Table& table, const SqlFailure& failure,
                                    const QVariantMap& row) {
    if (failure.isUniqueViolation()) {
        // SQLite names the columns: "UNIQUE constraint failed: t.a, t.b".
        QStringList columns;
        // section keeps all text after the first colon; the split and second section then strip
        // the table prefix, so " t.a, t.b" yields the columns a and b.
        const QString failed = failure.error().databaseText().section(QLatin1Char(':'), 1);
        for (const QString& qualified : failed.split(QLatin1Char(',')))
            columns << qualified.trimmed().section(QLatin1Char('.'), 1);
        QStringList values;
        for (const QString& column : columns)
            values << row.value(column).toString();
        // A violation on exactly the primary-key columns, in the same order, is named
        // "<table>_pkey"; any other is named like "t_a_b_key" for columns a and b of t.
        const QString constraint =
            columns == table.primaryKey
                ? table.name + QStringLiteral("_pkey")
                : QStringLiteral("%1_%2_key").arg(table.name, columns.join(QLatin1Char('_')));
        throw TableFailure(
            409, QStringLiteral("23505"),
            QStringLiteral("duplicate key value violates unique constraint \"%1\"").arg(constraint),
            QStringLiteral("Key (%1)=(%2) already exists.")
                .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")))
                .toStdString());
    }
    if (failure.isForeignKeyViolation())
        throw TableFailure(409, QStringLiteral("23503"),
                           QStringLiteral("insert or update on table \"%1\" violates foreign key "
                                          "constraint")
                               .arg(table.name));
    // Any other SQL failure is rethrown unchanged, which works only because every caller invokes
    // this from inside a catch handler.
    throw;
}

// NULL passes every CHECK here; NOT NULL is enforced separately in checkValue.
bool meetsCheck(const Column& column, const QVariant& value) {
    if (value.isNull())
        return true;
    switch (column.check) {
    case ColumnCheck::None:
        return true;
    case ColumnCheck::JsonArray:
        try {
            // The stored text must parse as a JSON array: "[]" passes, while "{}" or unparsable
            // text fails.
            return Json::parse(value.toString().toStdString()).is_array();
        } catch (const Json::exception&) {
            return false;
        }
    case ColumnCheck::NotBlank:
        return !value.toString().trimmed().isEmpty();
    case ColumnCheck::MessageRole: {
        // The role must match one of the three names exactly, including letter case.
        static const QStringList roles = {"user", "assistant", "system"};
        return roles.contains(value.toString());
    }
    }
    // Reached only when column.check holds a value outside the listed enumerators.
    return true;
}

// The checks every stored value must pass: NOT NULL, then the column's CHECK.
void checkValue(const Table& table, const Column& column, const QVariant& value) {
    // NOT NULL is tested before the CHECK, so a null in a required column reports 23502 rather
    // than 23514.
    if (column.notNull && value.isNull())
        throw TableFailure(400, QStringLiteral("23502"),
                           QStringLiteral("null value in column \"%1\" of relation \"%2\" violates "
                                          "not-null constraint")
                               .arg(column.name, table.name));
    if (!meetsCheck(column, value))
        throw TableFailure(400, QStringLiteral("23514"),
                           QStringLiteral("new row for relation \"%1\" violates check constraint "
                                          "\"%1_%2_check\"")
                               .arg(table.name, column.name));
}

// Produces the value for a column the insert does not supply. CallingUser gives null to anyone who
// is not a user; Null gives null too.
QVariant defaultValue(const Column& column, const Caller& caller) {
    switch (column.defaultKind) {
    case ColumnDefault::CallingUser:
        return caller.isUser() ? QVariant(caller.userId()) : QVariant();
    case ColumnDefault::NewUuid:
        return RandomToken::uuid();
    case ColumnDefault::Now:
        return Timestamp::now();
    case ColumnDefault::Fixed:
        return column.fixedDefault;
    case ColumnDefault::Null:
        break;
    }
    return QVariant();
}
} // namespace

RestApi::RestApi(Database& db, const JwtCodec& jwt, Publish publish)
    : _db(db)
    , _jwt(jwt)
    , _publish(std::move(publish)) {}

// Maps token failures to PostgREST errors; every other caller kind returns nothing, so the request
// goes on. For an Invalid token, "a.b" has one dot and gives "Expected 3 parts in JWT; got 2",
// while a three-part token gives the cryptographic message.
std::optional<ApiResponse> RestApi::refuseToken(const Caller& caller) {
    switch (caller.kind) {
    case Caller::Kind::Expired:
        return ApiResponse::tableError(401, QStringLiteral("PGRST303"),
                                       QStringLiteral("JWT expired"));
    case Caller::Kind::Invalid:
        return ApiResponse::tableError(401, QStringLiteral("PGRST301"),
                                       caller.token.count(QLatin1Char('.')) == 2
                                           ? QStringLiteral("JWT cryptographic operation failed")
                                           : QStringLiteral("Expected 3 parts in JWT; got %1")
                                                 .arg(caller.token.count(QLatin1Char('.')) + 1));
    case Caller::Kind::Garbled:
        return ApiResponse::tableError(401, QStringLiteral("PGRST301"),
                                       QStringLiteral("JWT cryptographic operation failed"));
    default:
        return std::nullopt;
    }
}

ApiResponse RestApi::handle(const ApiRequest& request, const QString& tableName) {
    try {
        const Table* table = TableCatalog::find(tableName);
        if (!table)
            throw TableFailure(404, QStringLiteral("PGRST205"),
                               QStringLiteral("Could not find the table 'public.%1' in the schema "
                                              "cache")
                                   .arg(tableName));
        // Either profile header, when present, must name "public".
        for (const char* header : {"accept-profile", "content-profile"}) {
            const QByteArray profile = request.header(header).trimmed();
            if (!profile.isEmpty() && profile != "public")
                throw TableFailure(
                    406, QStringLiteral("PGRST106"),
                    QStringLiteral("Invalid schema: %1").arg(QString::fromUtf8(profile)), nullptr,
                    "Only the following schemas are exposed: public");
        }
        const Caller caller = Caller::resolve(request, _jwt);
        // Token refusal runs before the permission check, so an expired token reports 401 PGRST303
        // rather than 42501.
        if (auto refused = refuseToken(caller))
            return *refused;
        const PostgrestQuery query = PostgrestQuery::parse(*table, request);
        // Only signed-in users hold privileges on the tables, and nobody may
        // edit a stored message.
        const bool editsMessage = !table->updatable && request.method == QLatin1String("PATCH");
        // Anonymous callers get 401, while signed-in users patching a table that is not updatable
        // get 403.
        if (!caller.isUser() || editsMessage)
            throw TableFailure(caller.isUser() ? 403 : 401, QStringLiteral("42501"),
                               QStringLiteral("permission denied for table %1").arg(table->name));
        Prefer prefer;
        // Unknown Prefer tokens are ignored, and repeating a known one has no further effect.
        for (const QByteArray& token : request.header("prefer").split(',')) {
            const QByteArray t = token.trimmed();
            if (t == "return=representation")
                prefer.representation = true;
            else if (t == "count=exact")
                prefer.countExact = true;
            else if (t == "missing=default")
                prefer.missingDefault = true;
        }
        // A substring test, so the type is found even when the Accept header lists it among
        // others.
        const bool single = request.header("accept").contains(singleObjectType);
        if (request.method == QLatin1String("GET") || request.method == QLatin1String("HEAD")) {
            ApiResponse response = select(request, *table, query, caller, prefer, single);
            // HEAD runs the same query and keeps the status and Content-Range, but drops the body.
            if (request.method == QLatin1String("HEAD"))
                response.body.clear();
            return response;
        }
        if (request.method == QLatin1String("POST"))
            return insert(request, *table, query, caller, prefer, single);
        if (request.method == QLatin1String("PATCH"))
            return update(request, *table, query, caller, prefer, single);
        if (request.method == QLatin1String("DELETE"))
            return remove(*table, query, caller, prefer, single);
        throw TableFailure(405, QStringLiteral("PGRST117"),
                           QStringLiteral("Unsupported HTTP method: %1").arg(request.method));
    } catch (const TableFailure& failure) {
        return ApiResponse::tableError(failure.status, failure.code, failure.message,
                                       failure.details, failure.hint);
    }
}

// Non-users get the literal condition "0", which matches no row. The user id is appended to binds
// here, so this must run before any filter binds are added.
QString RestApi::ownerSql(const Table& table, const Caller& caller, QVariantList& binds) const {
    if (!caller.isUser())
        return QStringLiteral("0");
    binds << caller.userId();
    if (table.ownership == Ownership::OwnConversation)
        return QStringLiteral(
            "conversation_id IN (SELECT id FROM conversations WHERE user_id = ?)");
    return QStringLiteral("user_id = ?");
}

QString RestApi::scopedWhere(const Table& table, const PostgrestQuery& query, const Caller& caller,
                             QVariantList& binds) const {
    // Two statements, so the owner's value is bound before the filters' values.
    const QString owner = ownerSql(table, caller, binds);
    const QString filters = query.whereSql(binds);
    // Each part is wrapped in parentheses, so an OR inside the filters stays within the owner
    // condition.
    return QStringLiteral("(%1) AND (%2)").arg(owner, filters);
}

// For UserColumn tables the row's user_id must equal the caller's id. Otherwise its
// conversation_id must name a conversation owned by the caller; a missing or non-string
// conversation_id is looked up as an empty string.
void RestApi::checkOwnership(const Table& table, const Caller& caller, const Json& row) {
    bool allowed = caller.isUser();
    if (allowed && table.ownership == Ownership::UserColumn) {
        allowed = row.contains("user_id") && row["user_id"].is_string() &&
                  QString::fromStdString(row["user_id"].get<std::string>()) == caller.userId();
    } else if (allowed) {
        const QString conversation =
            row.contains("conversation_id") && row["conversation_id"].is_string()
                ? QString::fromStdString(row["conversation_id"].get<std::string>())
                : QString();
        QSqlQuery owned =
            _db.run(QStringLiteral("SELECT 1 FROM conversations WHERE id = ? AND user_id = ?"),
                    {conversation, caller.userId()});
        allowed = owned.next();
    }
    if (!allowed)
        throw TableFailure(caller.isUser() ? 403 : 401, QStringLiteral("42501"),
                           QStringLiteral("new row violates row-level security policy for table "
                                          "\"%1\"")
                               .arg(table.name));
}

QList<RestApi::StoredRow> RestApi::readRows(const Table& table, const QString& where,
                                            const QVariantList& binds, const QString& tail) {
    // rowid is selected first, so the table's columns start at result index 1, hence the i + 1
    // below.
    QSqlQuery query = _db.run(QStringLiteral("SELECT rowid, %1 FROM %2 WHERE %3%4")
                                  .arg(columnList(table), table.name, where, tail),
                              binds);
    QList<StoredRow> rows;
    while (query.next()) {
        StoredRow row;
        row.rowid = query.value(0).toLongLong();
        row.wire = Json::object();
        for (int i = 0; i < table.columns.size(); ++i) {
            const Column& column = table.columns.at(i);
            row.wire[column.name.toStdString()] = ColumnCodec::toJson(column, query.value(i + 1));
        }
        rows.append(row);
    }
    return rows;
}

QList<RestApi::StoredRow> RestApi::readRowsById(const Table& table, const QList<qint64>& rowids) {
    QList<StoredRow> rows;
    // Reads in chunks of rowsPerRead; for 1,200 ids that is three statements of 500, 500 and 200
    // ids. Results are concatenated in chunk order, each chunk sorted by rowid.
    for (qsizetype start = 0; start < rowids.size(); start += rowsPerRead) {
        QVariantList binds;
        QStringList marks;
        for (qsizetype i = start; i < std::min(rowids.size(), start + rowsPerRead); ++i) {
            binds << rowids.at(i);
            marks << QStringLiteral("?");
        }
        rows += readRows(table, QStringLiteral("rowid IN (%1)").arg(marks.join(QLatin1Char(','))),
                         binds, QStringLiteral(" ORDER BY rowid"));
    }
    return rows;
}

// Projects each row onto the select list under its output names. Every caller that passes single
// has already checked for exactly one row, so front() has an element.
ApiResponse RestApi::rowsResponse(int status, const PostgrestQuery& query, const QList<Json>& rows,
                                  bool single) const {
    Json out = Json::array();
    for (const Json& row : rows) {
        Json projected = Json::object();
        for (const auto& selected : query.select)
            projected[selected.outputName.toStdString()] = row[selected.column->name.toStdString()];
        out.push_back(projected);
    }
    if (single)
        return ApiResponse::json(status, out.front(), singleObjectType + "; charset=utf-8");
    return ApiResponse::json(status, out);
}

void RestApi::publish(const Table& table, const QString& type, const Caller& caller,
                      const QList<Json>& records, const QList<Json>& oldRecords) {
    if (!_publish || !table.published)
        return;
    // One timestamp, the first 23 characters of the wire form plus "Z", is shared by every event
    // from this statement.
    const QString committed = Timestamp::toWire(Timestamp::now()).left(23) + QLatin1Char('Z');
    // An INSERT passes only records and a DELETE only oldRecords, while an UPDATE passes
    // equal-length lists of both, so count covers each case.
    const qsizetype count = std::max(records.size(), oldRecords.size());
    for (qsizetype i = 0; i < count; ++i) {
        ChangeEvent event;
        event.table = table.name;
        event.type = type;
        event.record = i < records.size() ? records.at(i) : Json();
        event.oldRecord = i < oldRecords.size() ? oldRecords.at(i) : Json();
        const Json& row = i < records.size() ? records.at(i) : oldRecords.at(i);
        // The owner comes from the row's user_id on UserColumn tables; on other tables it is the
        // caller, whose own conversations bound every write.
        event.ownerId = table.ownership == Ownership::UserColumn
                            ? QString::fromStdString(row.value("user_id", std::string()))
                            : caller.userId();
        event.commitTimestamp = committed;
        _publish(event);
    }
}

ApiResponse RestApi::select(const ApiRequest& request, const Table& table,
                            const PostgrestQuery& query, const Caller& caller, const Prefer& prefer,
                            bool single) {
    Q_UNUSED(request);
    QVariantList binds;
    const QString where = scopedWhere(table, query, caller, binds);
    const QList<StoredRow> stored =
        readRows(table, where, binds, query.orderSql() + query.pagingSql());
    QList<Json> rows;
    for (const StoredRow& row : stored)
        rows << row.wire;
    // Checked before counting, so a single-object request matching zero or two rows fails with
    // 406.
    if (single && rows.size() != 1)
        notSingle(rows.size());
    const qint64 first = query.offset.value_or(0);
    QString total = QStringLiteral("*");
    if (prefer.countExact) {
        QSqlQuery count = _db.run(
            QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(table.name, where), binds);
        total = QString::number(count.next() ? count.value(0).toLongLong() : 0);
    }
    const QString range = rows.isEmpty()
                              ? QStringLiteral("*")
                              : QStringLiteral("%1-%2").arg(first).arg(first + rows.size() - 1);
    const bool partial = prefer.countExact && total.toLongLong() > rows.size();
    ApiResponse response = rowsResponse(partial ? 206 : 200, query, rows, single);
    response.withHeader("Content-Range", (range + QLatin1Char('/') + total).toLatin1());
    return response;
}

ApiResponse RestApi::insert(const ApiRequest& request, const Table& table,
                            const PostgrestQuery& query, const Caller& caller, const Prefer& prefer,
                            bool single) {
    const Json body = parseBody(request.body);
    QList<Json> objects;
    if (body.is_object()) {
        objects << body;
    } else if (body.is_array()) {
        for (const Json& element : body) {
            if (!element.is_object())
                invalidBody();
            objects << element;
        }
    } else {
        invalidBody();
    }
    // The columns an insert writes: the "columns" list, or the keys of the
    // (first) object, which every other object must repeat exactly.
    QStringList keys;
    // With a columns list, body keys outside that list are neither checked nor written.
    if (query.insertColumns) {
        keys = *query.insertColumns;
    } else if (!objects.isEmpty()) {
        for (const auto& item : objects.first().items())
            keys << QString::fromStdString(item.key());
        // Every object must carry exactly the first object's key set, so [{"a":1},{"a":2,"b":3}]
        // fails.
        const QSet<QString> expected(keys.begin(), keys.end());
        for (const Json& object : objects) {
            QSet<QString> found;
            for (const auto& item : object.items())
                found.insert(QString::fromStdString(item.key()));
            if (found != expected)
                invalidBody(QStringLiteral("All object keys must match"));
        }
    }
    // Unknown column names are rejected before anything is written.
    for (const QString& key : keys) {
        if (!table.column(key))
            unknownBodyColumn(table, key);
    }

    Transaction transaction(_db);
    QList<qint64> inserted;
    for (const Json& object : objects) {
        QVariantMap values;
        Json check = Json::object();
        for (const Column& column : table.columns) {
            const std::string name = column.name.toStdString();
            // A listed key missing from an object is written as null, unless missing=default is
            // set, in which case the column default applies.
            const bool given =
                keys.contains(column.name) && (object.contains(name) || !prefer.missingDefault);
            const QVariant value = given ? ColumnCodec::fromJson(column, object.value(name, Json()))
                                         : defaultValue(column, caller);
            values.insert(column.name, value);
            // check holds the row in wire form, so ownership is judged on the same representation
            // the API returns.
            check[name] = ColumnCodec::toJson(column, value);
        }
        // Ownership is checked before NOT NULL and CHECK, so a row owned by someone else reports
        // 42501 first.
        checkOwnership(table, caller, check);
        QVariantList binds;
        QStringList marks;
        for (const Column& column : table.columns) {
            checkValue(table, column, values.value(column.name));
            binds << values.value(column.name);
            marks << QStringLiteral("?");
        }
        try {
            QSqlQuery statement =
                _db.run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(table.name, columnList(table), marks.join(QStringLiteral(", "))),
                        binds);
            // The SQLite rowid of each new row is kept so the stored rows can be re-read after all
            // inserts.
            inserted << statement.lastInsertId().toLongLong();
        } catch (const SqlFailure& failure) {
            constraintFailure(table, failure, values);
        }
    }
    QList<Json> rows;
    // Re-reading returns the stored form, including defaults and codec conversions.
    for (const StoredRow& row : readRowsById(table, inserted))
        rows << row.wire;
    // The single-object check runs before commit, so the transaction is not committed when it
    // fails.
    if (single && rows.size() != 1)
        notSingle(rows.size());
    transaction.commit();
    // Events go out only after a successful commit.
    publish(table, QStringLiteral("INSERT"), caller, rows, {});
    if (!prefer.representation)
        return ApiResponse::empty(201);
    return rowsResponse(201, query, rows, single);
}

ApiResponse RestApi::update(const ApiRequest& request, const Table& table,
                            const PostgrestQuery& query, const Caller& caller, const Prefer& prefer,
                            bool single) {
    const Json body = parseBody(request.body);
    if (!body.is_object())
        invalidBody();
    // An UPDATE without filters is refused with 400 21000 before the body is applied.
    if (query.filters.isEmpty())
        throw TableFailure(400, QStringLiteral("21000"),
                           QStringLiteral("UPDATE requires a WHERE clause"));
    QStringList assignments;
    QVariantList setBinds;
    QVariantMap changed;
    // Each body key is validated, converted and checked; an empty object leaves assignments empty.
    for (const auto& item : body.items()) {
        const QString name = QString::fromStdString(item.key());
        const Column* column = table.column(name);
        if (!column)
            unknownBodyColumn(table, name);
        const QVariant value = ColumnCodec::fromJson(*column, item.value());
        checkValue(table, *column, value);
        assignments << name + QStringLiteral(" = ?");
        setBinds << value;
        changed.insert(name, value);
    }

    Transaction transaction(_db);
    QVariantList whereBinds;
    // The rows are read inside the transaction, so the snapshot and the UPDATE see the same rows.
    const QString where = scopedWhere(table, query, caller, whereBinds);
    const QList<StoredRow> before =
        readRows(table, where, whereBinds, QStringLiteral(" ORDER BY rowid"));
    QList<qint64> rowids;
    QList<Json> oldRows;
    for (const StoredRow& row : before) {
        rowids << row.rowid;
        oldRows << row.wire;
        // The changed row must still belong to the caller.
        Json after = row.wire;
        // Applies the new values in wire form, so a PATCH that moves user_id to another user fails
        // 42501.
        for (auto it = changed.cbegin(); it != changed.cend(); ++it)
            after[it.key().toStdString()] =
                ColumnCodec::toJson(*table.column(it.key()), it.value());
        checkOwnership(table, caller, after);
    }
    // The UPDATE is skipped when nothing is set or nothing matched; the matched rows are still
    // read back and returned.
    if (!assignments.isEmpty() && !rowids.isEmpty()) {
        try {
            // SET placeholders come before the WHERE placeholders in the statement text, so
            // setBinds must precede whereBinds.
            _db.run(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                        .arg(table.name, assignments.join(QStringLiteral(", ")), where),
                    setBinds + whereBinds);
        } catch (const SqlFailure& failure) {
            QVariantMap failing = changed;
            // Adds the first matched row's user_id to the values shown in a duplicate-key message
            // when the body did not set it.
            if (!before.isEmpty() && !failing.contains(QStringLiteral("user_id")))
                failing.insert(
                    QStringLiteral("user_id"),
                    QString::fromStdString(before.first().wire.value("user_id", std::string())));
            constraintFailure(table, failure, failing);
        }
    }
    QList<Json> rows;
    // Re-reading by rowid rather than by filter returns rows even when their new values no longer
    // match the filters.
    for (const StoredRow& row : readRowsById(table, rowids))
        rows << row.wire;
    if (single && rows.size() != 1)
        notSingle(rows.size());
    transaction.commit();
    // A body that sets nothing produces no UPDATE event.
    if (!assignments.isEmpty())
        publish(table, QStringLiteral("UPDATE"), caller, rows, oldRows);
    if (!prefer.representation)
        return ApiResponse::empty(204);
    return rowsResponse(200, query, rows, single);
}

ApiResponse RestApi::remove(const Table& table, const PostgrestQuery& query, const Caller& caller,
                            const Prefer& prefer, bool single) {
    if (query.filters.isEmpty())
        throw TableFailure(400, QStringLiteral("21000"),
                           QStringLiteral("DELETE requires a WHERE clause"));
    Transaction transaction(_db);
    QVariantList binds;
    const QString where = scopedWhere(table, query, caller, binds);
    const QList<StoredRow> before =
        readRows(table, where, binds, QStringLiteral(" ORDER BY rowid"));
    // The single-object check runs before deleting, so a mismatch leaves the rows in place.
    if (single && before.size() != 1)
        notSingle(before.size());
    QList<Json> oldRows;
    for (const StoredRow& row : before)
        oldRows << row.wire;
    // The DELETE is skipped when nothing matched; publish then gets empty lists and sends no
    // event.
    if (!before.isEmpty())
        _db.run(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table.name, where), binds);
    transaction.commit();
    publish(table, QStringLiteral("DELETE"), caller, {}, oldRows);
    if (!prefer.representation)
        return ApiResponse::empty(204);
    // The response shows the deleted rows as they were before removal.
    return rowsResponse(200, query, oldRows, single);
}

} // namespace localbackend
