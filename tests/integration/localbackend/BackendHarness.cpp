/*
 * Runs a LocalBackend in a temporary directory and talks to it over real sockets for the
 * integration tests. Every request helper funnels into exchange(), which builds the request, sends
 * it through the one shared QNetworkAccessManager via exchangeAsync and blocks with QCoro::waitFor
 * until the reply has been read into an HttpResult. send() adds the project key and an optional
 * bearer token, while sendWithoutKey() adds neither. signUp, insert and select wrap send() and end
 * the whole test process with qFatal on an unexpected status. outbox() reads the backend's outbox
 * file as one JSON document per line.
 */
#include "BackendHarness.h"

#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>

namespace {
// The reply is held by a unique_ptr, so it is deleted once it has been read. Header names are
// lower-cased to match header(), and a repeated header name keeps only the last value, because
// QHash::insert replaces.
QCoro::Task<HttpResult> exchangeAsync(QNetworkAccessManager& network, QNetworkRequest request,
                                      QByteArray method, QByteArray body) {
    std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, method, body));
    co_await reply.get();
    HttpResult result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    for (const auto& [name, value] : reply->rawHeaderPairs())
        result.headers.insert(name.toLower(), value);
    co_return result;
}
} // namespace

// Any parse failure, including on an empty body, yields null, so tests can index the result
// without a try block.
Json HttpResult::json() const {
    try {
        return Json::parse(body.toStdString());
    } catch (const Json::exception&) {
        return nullptr;
    }
}

// Overrides any dataDir the caller set, so each harness stores its data under its own temporary
// directory. If the backend fails to start, the whole process stops.
BackendHarness::BackendHarness(LocalBackend::Options options) {
    options.dataDir = _dir.filePath(QStringLiteral("data"));
    _backend = std::make_unique<LocalBackend>(options);
    if (!_backend->start())
        qFatal("local backend did not start: %s", qPrintable(_backend->errorString()));
}

BackendHarness::~BackendHarness() {
    _backend->stop();
}

HttpResult BackendHarness::exchange(const QByteArray& method, const QString& pathAndQuery,
                                    const QByteArray& body, const Headers& headers) {
    // StrictMode means pathAndQuery has to be percent-encoded already.
    QNetworkRequest request(QUrl(url() + pathAndQuery, QUrl::StrictMode));
    // Redirects are handled manually so that tests can read the 302 status and its location header
    // themselves.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // Content-Type is set on every non-GET request and on any request with a body. The caller's
    // headers are applied after it, so they can replace it.
    if (!body.isEmpty() || method != "GET")
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    return QCoro::waitFor(exchangeAsync(_network, request, method, body));
}

HttpResult BackendHarness::send(const QByteArray& method, const QString& pathAndQuery,
                                const QByteArray& body, const QString& token,
                                const Headers& headers) {
    Headers all = headers;
    // The key is appended after the caller's headers. setRawHeader replaces a header of the same
    // name, so the project key overrides any "apikey" the caller passed.
    all.append({"apikey", key().toLatin1()});
    if (!token.isEmpty())
        all.append({"Authorization", "Bearer " + token.toLatin1()});
    return exchange(method, pathAndQuery, body, all);
}

HttpResult BackendHarness::sendWithoutKey(const QByteArray& method, const QString& pathAndQuery,
                                          const QByteArray& body, const Headers& headers) {
    return exchange(method, pathAndQuery, body, headers);
}

Json BackendHarness::signUp(const QString& email, const QString& password) {
    const HttpResult result =
        send("POST", QStringLiteral("/auth/v1/signup"),
             body({{"email", email.toStdString()}, {"password", password.toStdString()}}));
    // Requires both status 200 and an access token, so this helper only works on backends where
    // email confirmation is off.
    if (result.status != 200 || !result.json().contains("access_token"))
        qFatal("sign-up of %s failed: %d %s", qPrintable(email), result.status,
               result.body.constData());
    return result.json();
}

Json BackendHarness::insert(const QString& table, const Json& row, const QString& token) {
    // Asks for the stored row back as one object rather than an array, and expects status 201.
    const HttpResult result = send(
        "POST", QStringLiteral("/rest/v1/%1?select=*").arg(table), body(row), token,
        {{"Prefer", "return=representation"}, {"Accept", "application/vnd.pgrst.object+json"}});
    if (result.status != 201)
        qFatal("insert into %s failed: %d %s", qPrintable(table), result.status,
               result.body.constData());
    return result.json();
}

Json BackendHarness::select(const QString& table, const QString& token, const QString& query) {
    // `query` is appended directly after select=*, so it has to begin with "&".
    const HttpResult result =
        send("GET", QStringLiteral("/rest/v1/%1?select=*%2").arg(table, query), {}, token);
    if (result.status != 200)
        qFatal("select from %s failed: %d %s", qPrintable(table), result.status,
               result.body.constData());
    return result.json();
}

QList<Json> BackendHarness::outbox() const {
    QFile file(_backend->outboxPath());
    QList<Json> messages;
    // A missing outbox file gives an empty list. Blank lines are skipped, and a malformed line
    // makes Json::parse throw.
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            messages << Json::parse(line.toStdString());
    }
    return messages;
}

QString BackendHarness::accessToken(const Json& session) {
    return QString::fromStdString(session.at("access_token").get<std::string>());
}

QString BackendHarness::userId(const Json& session) {
    return QString::fromStdString(session.at("user").at("id").get<std::string>());
}
