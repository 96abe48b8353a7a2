/*
 * Collects the parts of a request to one table of the REST service, then turns them into an HTTP
 * request and reads the answer. The chained methods only record state: the method, columns,
 * filters, ordering, limit and expected row count. buildRequest maps that state onto query
 * parameters and headers. execute hands a copy to the static coroutine run, which gets a bearer
 * token, sends the request, and passes the answer to parseResponse, which returns the JSON body or
 * throws.
 */
#include "platform/supabase/PostgrestQuery.h"

#include "platform/supabase/NetworkException.h"
#include "platform/supabase/PostgrestException.h"
#include "platform/supabase/QueryString.h"
#include "platform/supabase/SupabaseClient.h"

#include <stdexcept>

namespace {

// Asks the service for exactly one row as an object instead of an array; run raises the same error
// code itself for maybeSingle.
const QByteArray singleObject = QByteArrayLiteral("application/vnd.pgrst.object+json");

// Empty when the key is missing or not a string, so error bodies of any shape can be read.
QString jsonText(const nlohmann::ordered_json& body, const char* key) {
    const auto it = body.find(key);
    return it != body.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                               : QString();
}

// Spaces outside double quotes mean nothing to the service; drop them as the
// official clients do, so "id, name" asks for two columns.
QString compactColumns(const QString& columns) {
    QString out;
    bool quoted = false;
    // For example id, "first name" becomes id,"first name".
    for (const QChar c : columns) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (!quoted && c.isSpace())
            continue;
        out += c;
    }
    return out;
}

} // namespace

PostgrestQuery::PostgrestQuery(SupabaseClient* client, QString table)
    : _client(client)
    , _table(std::move(table)) {}

PostgrestQuery& PostgrestQuery::select(const QString& columns) {
    // _method is checked at the time of this call, so select after insert, update or deleteRows
    // asks for the changed rows back, while select before them does not set _returnRows.
    _columns = compactColumns(columns);
    if (_method != Method::Select)
        _returnRows = true;
    return *this;
}

PostgrestQuery& PostgrestQuery::insert(nlohmann::ordered_json rows) {
    _method = Method::Insert;
    _body = std::move(rows);
    return *this;
}

PostgrestQuery& PostgrestQuery::update(nlohmann::ordered_json values) {
    _method = Method::Update;
    _body = std::move(values);
    return *this;
}

PostgrestQuery& PostgrestQuery::deleteRows() {
    _method = Method::Delete;
    return *this;
}

PostgrestQuery& PostgrestQuery::eq(const QString& column, const QString& value) {
    // For example eq("id", "7") adds the pair id and eq.7.
    _filters.append({column, QStringLiteral("eq.") + value});
    return *this;
}

PostgrestQuery& PostgrestQuery::eq(const QString& column, qint64 value) {
    return eq(column, QString::number(value));
}

PostgrestQuery& PostgrestQuery::in(const QString& column, const QStringList& values) {
    _filters.append({column, QStringLiteral("in.") + QueryString::inList(values)});
    return *this;
}

PostgrestQuery& PostgrestQuery::order(const QString& column, SortDirection direction,
                                      NullsOrder nulls) {
    // For example a descending order on created_at with nulls last gives
    // created_at.desc.nullslast; several calls are joined with commas, earlier terms sorting
    // first.
    _orderTerms.append(
        column + (direction == Ascending ? QStringLiteral(".asc") : QStringLiteral(".desc")) +
        (nulls == NullsFirst ? QStringLiteral(".nullsfirst") : QStringLiteral(".nullslast")));
    return *this;
}

PostgrestQuery& PostgrestQuery::limit(int count) {
    // A negative count leaves out the limit parameter; limit(0) still sends limit=0.
    _limit = count;
    return *this;
}

PostgrestQuery& PostgrestQuery::single() {
    // For a write this also asks for the changed rows, so there is a row to return.
    _cardinality = Cardinality::Single;
    if (_method != Method::Select)
        _returnRows = true;
    return *this;
}

PostgrestQuery& PostgrestQuery::maybeSingle() {
    // Adds no header: run checks the array afterwards, so zero rows give null instead of an error.
    _cardinality = Cardinality::MaybeSingle;
    return *this;
}

SupabaseHttp::Request PostgrestQuery::buildRequest(const QString& bearer) const {
    if ((_method == Method::Update || _method == Method::Delete) && _filters.isEmpty()) {
        // Without a filter the change would reach every row the user may see.
        throw std::logic_error("an update or delete of table " + _table.toStdString() +
                               " needs a filter");
    }
    if (!_client)
        throw NetworkException(QStringLiteral("The backend client is gone"));

    QueryString query;
    const bool isRead = _method == Method::Select;
    // A write sends select only when rows are asked back, since the columns shape the returned
    // rows.
    if (isRead || _returnRows)
        query.add(QStringLiteral("select"), _columns.isEmpty() ? QStringLiteral("*") : _columns);
    for (const auto& [column, condition] : _filters)
        query.add(column, condition);
    if (!_orderTerms.isEmpty())
        query.add(QStringLiteral("order"), _orderTerms.join(QLatin1Char(',')));
    if (_limit >= 0)
        query.add(QStringLiteral("limit"), QString::number(_limit));

    SupabaseHttp::Request request;
    switch (_method) {
    case Method::Select:
        request.method = "GET";
        break;
    case Method::Insert:
        request.method = "POST";
        break;
    case Method::Update:
        request.method = "PATCH";
        break;
    case Method::Delete:
        request.method = "DELETE";
        break;
    }
    // The table name is percent-encoded on its own so that it stays one path segment.
    request.url = _client->restUrl(QString::fromLatin1(QUrl::toPercentEncoding(_table)), query);
    request.headers = _client->baseHeaders(bearer);
    // Reads name the schema with Accept-Profile and writes with Content-Profile, both fixed to
    // public.
    if (isRead) {
        request.headers.emplaceBack("Accept-Profile", "public");
    } else {
        request.headers.emplaceBack("Content-Profile", "public");
        request.headers.emplaceBack("Content-Type", "application/json");
    }
    if (_returnRows)
        request.headers.emplaceBack("Prefer", "return=representation");
    if (_cardinality == Cardinality::Single)
        request.headers.emplaceBack("Accept", singleObject);
    // Only insert and update carry a body; delete and select send none.
    if (_method == Method::Insert || _method == Method::Update) {
        request.body = QByteArray::fromStdString(_body.dump());
        request.hasBody = true;
    }
    return request;
}

QCoro::Task<nlohmann::ordered_json> PostgrestQuery::execute() const {
    // run takes a copy of the query and a QPointer, which becomes null if the client is destroyed
    // while the coroutine waits.
    return run(_client, *this);
}

QCoro::Task<nlohmann::ordered_json> PostgrestQuery::run(QPointer<SupabaseClient> client,
                                                        PostgrestQuery query) {
    if (!client)
        throw NetworkException(QStringLiteral("The backend client is gone"));
    const QString bearer = co_await client->bearerForRequest();
    // Checked again because the client may be destroyed while the token is awaited.
    if (!client)
        throw NetworkException(QStringLiteral("The backend client is gone"));
    const auto response = co_await client->send(query.buildRequest(bearer));
    nlohmann::ordered_json result = parseResponse(response);
    // For maybeSingle, zero rows give a JSON null, one row gives that object, and more rows give
    // PGRST116 with status 406, as for single.
    if (query._cardinality == Cardinality::MaybeSingle && result.is_array()) {
        if (result.empty())
            co_return nlohmann::ordered_json();
        if (result.size() > 1) {
            throw PostgrestException(
                QStringLiteral("PGRST116"),
                QStringLiteral("Cannot coerce the result to a single JSON object"),
                QStringLiteral("Results contain %1 rows, application/vnd.pgrst.object+json "
                               "requires 1 row")
                    .arg(result.size()),
                QString(), 406);
        }
        co_return result.front();
    }
    co_return result;
}

nlohmann::ordered_json PostgrestQuery::parseResponse(const SupabaseHttp::Response& response) {
    nlohmann::ordered_json body;
    // A body holding only whitespace counts as empty.
    const bool empty = response.body.trimmed().isEmpty();
    if (!empty) {
        // With exceptions turned off, bad JSON gives a discarded value, which is checked below
        // only for successful answers.
        body = nlohmann::ordered_json::parse(response.body.constBegin(), response.body.constEnd(),
                                             nullptr, false);
    }
    if (response.isSuccess()) {
        // A successful answer with no body, such as a write without return=representation, gives a
        // JSON null.
        if (empty)
            return nullptr;
        if (body.is_discarded()) {
            throw NetworkException(
                QStringLiteral("The backend answered %1 with a body that is not JSON")
                    .arg(response.status));
        }
        return body;
    }
    // A JSON object supplies code, message, details and hint; missing fields stay empty, and a
    // missing message becomes "HTTP <status>".
    if (!empty && body.is_object()) {
        QString message = jsonText(body, "message");
        if (message.isEmpty())
            message = QStringLiteral("HTTP %1").arg(response.status);
        throw PostgrestException(jsonText(body, "code"), message, jsonText(body, "details"),
                                 jsonText(body, "hint"), response.status);
    }
    // Any other body, such as an HTML error page, gives its first 500 bytes as the message; an
    // empty body gives "HTTP <status>".
    const QString text = QString::fromUtf8(response.body.left(500)).trimmed();
    throw PostgrestException(QString(),
                             text.isEmpty() ? QStringLiteral("HTTP %1").arg(response.status) : text,
                             QString(), QString(), response.status);
}
