#pragma once

#include "platform/supabase/SupabaseHttp.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

class SupabaseClient;

/// One request to a table, built step by step and then awaited:
///
///     co_await client.from("tasks").select().eq("user_id", uid)
///                    .order("sort_order", PostgrestQuery::Ascending, PostgrestQuery::NullsLast);
///     co_await client.from("tasks").insert(row).single();
///     co_await client.from("tasks").update(row).eq("id", id);
///     co_await client.from("tasks").deleteRows().in("id", ids);
///
/// Awaiting it gives the JSON answer: an array of rows, one object for
/// `single()`, null when the service answered without a body. Failures arrive
/// as PostgrestException (the service refused) or NetworkException.
/// Every value is sent as data: filter values and names are encoded so that
/// no character in them can change what the request asks for.
class PostgrestQuery {
public:
    enum SortDirection { Ascending, Descending };
    enum NullsOrder { NullsFirst, NullsLast };

    PostgrestQuery(SupabaseClient* client, QString table);

    /// Reads `columns` (a comma list; "*" for all). After insert, update or
    /// delete: asks for the affected rows back with those columns.
    PostgrestQuery& select(const QString& columns = QStringLiteral("*"));
    /// Inserts one row (an object) or several (an array of objects with the same keys).
    PostgrestQuery& insert(nlohmann::ordered_json rows);
    /// Sets the given columns on every row the filters match.
    PostgrestQuery& update(nlohmann::ordered_json values);
    /// Deletes every row the filters match.
    PostgrestQuery& deleteRows();

    /// Rows whose `column` equals `value`, compared as text by the database.
    PostgrestQuery& eq(const QString& column, const QString& value);
    PostgrestQuery& eq(const QString& column, qint64 value);
    /// Rows whose `column` is one of `values`; an empty list matches nothing.
    PostgrestQuery& in(const QString& column, const QStringList& values);
    /// Adds an ordering term; several calls sort by each term in turn.
    PostgrestQuery& order(const QString& column, SortDirection direction = Ascending,
                          NullsOrder nulls = NullsLast);
    /// At most `count` rows.
    PostgrestQuery& limit(int count);
    /// Exactly one row, answered as an object; any other count fails with
    /// code "PGRST116" and, for a change, undoes it. Implies `select()` after
    /// insert, update or delete.
    PostgrestQuery& single();
    /// Zero or one row: the object, or null; more rows fail with "PGRST116".
    PostgrestQuery& maybeSingle();

    /// The HTTP request this query sends, with `bearer` as the token.
    [[nodiscard]] SupabaseHttp::Request buildRequest(const QString& bearer) const;

    /// Sends the query and reads the answer.
    [[nodiscard]] QCoro::Task<nlohmann::ordered_json> execute() const;

    /// Turns a table or procedure answer into JSON, or throws the
    /// PostgrestException its error body describes.
    static nlohmann::ordered_json parseResponse(const SupabaseHttp::Response& response);

    class Awaiter {
    public:
        explicit Awaiter(QCoro::Task<nlohmann::ordered_json> task)
            : _task(std::move(task)) {}
        bool await_ready() const { return _task.isReady(); }
        void await_suspend(std::coroutine_handle<> waiting) {
            _task.operator co_await().await_suspend(waiting);
        }
        nlohmann::ordered_json await_resume() { return _task.operator co_await().await_resume(); }

    private:
        QCoro::Task<nlohmann::ordered_json> _task;
    };
    Awaiter operator co_await() const { return Awaiter(execute()); }

private:
    enum class Method { Select, Insert, Update, Delete };
    enum class Cardinality { Many, Single, MaybeSingle };

    static QCoro::Task<nlohmann::ordered_json> run(QPointer<SupabaseClient> client,
                                                   PostgrestQuery query);

    QPointer<SupabaseClient> _client;
    QString _table;
    Method _method = Method::Select;
    QString _columns;
    bool _returnRows = false;
    nlohmann::ordered_json _body;
    QList<std::pair<QString, QString>> _filters;
    QStringList _orderTerms;
    int _limit = -1;
    Cardinality _cardinality = Cardinality::Many;
};
