#pragma once

#include "localbackend/ApiResponse.h"
#include "localbackend/ChangeEvent.h"
#include "localbackend/Json.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>

namespace localbackend {

class Database;
class JwtCodec;
struct ApiRequest;
struct Caller;
struct PostgrestQuery;
struct Table;

/// The table routes (/rest/v1/<table>): select, insert, update and delete
/// with the query language of the hosted tables service. Each caller reaches
/// only their own rows, whatever the filters say; every statement binds its
/// values and names only catalog columns.
class RestApi {
public:
    using Publish = std::function<void(const ChangeEvent&)>;

    RestApi(Database& db, const JwtCodec& jwt, Publish publish);

    /// Answers `request` for the table named `tableName`.
    ApiResponse handle(const ApiRequest& request, const QString& tableName);

    /// The refusal for a request whose token is not usable, or nothing when
    /// the caller may go on (as a user or as the anonymous role). Shared with
    /// the procedures route.
    static std::optional<ApiResponse> refuseToken(const Caller& caller);

private:
    struct Prefer {
        bool representation = false;
        bool countExact = false;
        bool missingDefault = false;
    };
    struct StoredRow {
        qint64 rowid = 0;
        Json wire;
    };

    ApiResponse select(const ApiRequest& request, const Table& table, const PostgrestQuery& query,
                       const Caller& caller, const Prefer& prefer, bool single);
    ApiResponse insert(const ApiRequest& request, const Table& table, const PostgrestQuery& query,
                       const Caller& caller, const Prefer& prefer, bool single);
    ApiResponse update(const ApiRequest& request, const Table& table, const PostgrestQuery& query,
                       const Caller& caller, const Prefer& prefer, bool single);
    ApiResponse remove(const Table& table, const PostgrestQuery& query, const Caller& caller,
                       const Prefer& prefer, bool single);

    /// The row-level rule: which rows the caller may see, as SQL.
    QString ownerSql(const Table& table, const Caller& caller, QVariantList& binds) const;
    /// The owner rule and the request's filters together.
    QString scopedWhere(const Table& table, const PostgrestQuery& query, const Caller& caller,
                        QVariantList& binds) const;
    /// Refuses a new or changed row that would not belong to the caller.
    void checkOwnership(const Table& table, const Caller& caller, const Json& row);
    QList<StoredRow> readRows(const Table& table, const QString& where, const QVariantList& binds,
                              const QString& tail = {});
    QList<StoredRow> readRowsById(const Table& table, const QList<qint64>& rowids);
    void publish(const Table& table, const QString& type, const Caller& caller,
                 const QList<Json>& records, const QList<Json>& oldRecords);
    /// The rows (or the one row) of an answer, keeping the selected columns.
    ApiResponse rowsResponse(int status, const PostgrestQuery& query, const QList<Json>& rows,
                             bool single) const;

    Database& _db;
    const JwtCodec& _jwt;
    Publish _publish;
};

} // namespace localbackend
