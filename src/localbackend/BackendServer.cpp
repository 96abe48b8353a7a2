/*
 * Runs the local HTTP backend on the loopback interface. start builds its parts in dependency
 * order: data folder, database, listening socket, then the token codec, outbox, redirect policy,
 * accounts and route handlers, which hold references to the earlier parts. handleRequest sends the
 * change-feed path to the realtime hub and everything else through route, which answers CORS
 * preflights, enforces the body size limit and the project key, then dispatches by path prefix.
 * write turns the result into a Qt response with CORS headers. shutdown tears the handlers and
 * database down, after which route answers 503.
 */
#include "localbackend/BackendServer.h"

#include "localbackend/Accounts.h"
#include "localbackend/ApiRequest.h"
#include "localbackend/ApiResponse.h"
#include "localbackend/AuthApi.h"
#include "localbackend/DataFolder.h"
#include "localbackend/Database.h"
#include "localbackend/JwtCodec.h"
#include "localbackend/LocalBackendOptions.h"
#include "localbackend/OAuthApi.h"
#include "localbackend/Outbox.h"
#include "localbackend/RealtimeHub.h"
#include "localbackend/RedirectPolicy.h"
#include "localbackend/RestApi.h"
#include "localbackend/RpcApi.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>

namespace localbackend {

namespace {
const QString authPrefix = QStringLiteral("/auth/v1/");
const QString restPrefix = QStringLiteral("/rest/v1/");
// Lies under restPrefix, so route has to test it before falling back to the table handler.
const QString rpcPrefix = QStringLiteral("/rest/v1/rpc/");
const QString realtimePath = QStringLiteral("/realtime/v1/websocket");

// Browsers may call us from a web page (the official JavaScript client does);
// these are the headers that client sends.
const QByteArray corsAllowedHeaders = "apikey, authorization, content-type, x-client-info, "
                                      "x-supabase-api-version, prefer, accept-profile, "
                                      "content-profile, range, redirect_to";
} // namespace

BackendServer::BackendServer(const LocalBackendOptions& options, QString connectionName,
                             QObject* parent)
    : QAbstractHttpServer(parent)
    , _options(options)
    , _connectionName(std::move(connectionName)) {}

BackendServer::~BackendServer() {
    shutdown();
}

bool BackendServer::start(QString* error) {
    // The folder must be prepared first: the database path, outbox path and secrets below all come
    // from it.
    _folder = std::make_unique<DataFolder>(_options.dataDir);
    if (!_folder->prepare()) {
        *error = _folder->error();
        return false;
    }
    _db = std::make_unique<Database>(_connectionName);
    if (!_db->open(_folder->databasePath(), error))
        return false;
    // The returned port is the one actually bound, so _url stays right even when the options ask
    // for port 0.
    const quint16 port = listen(QHostAddress::LocalHost, _options.port);
    if (port == 0) {
        *error = QStringLiteral("cannot listen on 127.0.0.1:%1").arg(_options.port);
        return false;
    }
    _url = QStringLiteral("http://127.0.0.1:%1").arg(port);

    _jwt = std::make_unique<JwtCodec>(_folder->secrets().jwtSecret.toUtf8());
    _outbox = std::make_unique<Outbox>(_folder->outboxPath());
    // Without a configured site URL, the server's own address is the default redirect target.
    _redirects = std::make_unique<RedirectPolicy>(
        QUrl(_options.siteUrl.isEmpty() ? _url : _options.siteUrl), _options.redirectAllowList);
    _accounts = std::make_unique<Accounts>(*_db, *_jwt, _url + QStringLiteral("/auth/v1"),
                                           _options.accessTokenSeconds);
    _auth =
        std::make_unique<AuthApi>(*_db, *_accounts, *_jwt, *_outbox, *_redirects, _options, _url);
    _oauth = std::make_unique<OAuthApi>(*_db, *_accounts, *_redirects, _options);
    // Parented to the server, so Qt deletes it; the REST handler only captures the raw pointer to
    // publish each change event to the hub.
    _realtime = new RealtimeHub(*_jwt, publishableKey(), this);
    _rest = std::make_unique<RestApi>(
        *_db, *_jwt, [hub = _realtime](const ChangeEvent& event) { hub->publish(event); });
    _rpc = std::make_unique<RpcApi>(*_db, *_accounts, *_jwt);
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this,
            &BackendServer::acceptWebSockets);
    return true;
}

void BackendServer::shutdown() {
    // Sockets close before the handlers and accounts are reset, and those go before the database
    // they reference. Calling this twice, as the destructor may, is harmless because each step
    // checks for or resets null pointers.
    if (_realtime)
        _realtime->closeAll();
    for (QTcpServer* server : servers())
        server->close();
    _rpc.reset();
    _rest.reset();
    _oauth.reset();
    _auth.reset();
    _accounts.reset();
    if (_db)
        _db->close();
    _db.reset();
}

QString BackendServer::publishableKey() const {
    return _folder ? _folder->secrets().publishableKey : QString();
}

QString BackendServer::outboxPath() const {
    return _folder ? _folder->outboxPath() : QString();
}

bool BackendServer::grantAdmin(const QString& email) {
    return _accounts && _accounts->grantAdmin(email);
}

void BackendServer::acceptWebSockets() {
    while (hasPendingWebSocketConnections()) {
        auto socket = nextPendingWebSocketConnection();
        if (socket && _realtime)
            _realtime->accept(std::move(socket));
    }
}

bool BackendServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    const ApiRequest api = ApiRequest::from(request);
    if (api.path == realtimePath) {
        // An upgrade the hub accepts is left unanswered: the server then hands
        // the connection over as a WebSocket.
        auto refused =
            _realtime ? _realtime->refuseUpgrade(api) : std::optional(ApiResponse::empty(503));
        const bool upgrade = api.header("upgrade").toLower() == "websocket";
        if (!refused && !upgrade)
            refused = ApiResponse::json(426, {{"error", "WebSocket upgrade required"}});
        if (refused)
            write(request, socket, *refused);
        // True in every case tells Qt the request was handled, so missingHandler is not reached.
        return true;
    }
    ApiResponse response;
    try {
        response = route(api);
    } catch (const std::exception& error) {
        qWarning("local backend: %s %s failed: %s", qPrintable(api.method), qPrintable(api.path),
                 error.what());
        response = ApiResponse::json(500, {{"message", "Internal server error"}});
    }
    write(request, socket, response);
    return true;
}

void BackendServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    write(request, socket,
          ApiResponse::json(404, {{"message", "no Route matched with those values"}}));
}

ApiResponse BackendServer::route(const ApiRequest& request) {
    // Reached after shutdown has reset the database while connections are still open.
    if (!_db)
        return ApiResponse::json(503, {{"message", "The backend is stopping"}});
    // Preflights are answered for any path, before the key check, because browsers send them
    // without the apikey header.
    if (request.method == QLatin1String("OPTIONS")) {
        ApiResponse preflight = ApiResponse::empty(204);
        preflight.withHeader("Access-Control-Allow-Methods",
                             "GET, HEAD, POST, PATCH, PUT, DELETE, OPTIONS");
        preflight.withHeader("Access-Control-Allow-Headers", corsAllowedHeaders);
        preflight.withHeader("Access-Control-Max-Age", "3600");
        return preflight;
    }
    const bool isAuth = request.path.startsWith(authPrefix);
    const bool isRest = request.path.startsWith(restPrefix);
    if (!isAuth && !isRest)
        return ApiResponse::json(404, {{"message", "no Route matched with those values"}});
    // Checked before the key, and answered in the error shape of the API the path belongs to.
    if (request.body.size() > _options.maxBodyBytes) {
        const QString message =
            QStringLiteral("Request body is larger than %1 bytes").arg(_options.maxBodyBytes);
        return isAuth ? ApiResponse::authError(request, 413,
                                               QStringLiteral("request_entity_too_large"), message)
                      : ApiResponse::tableError(413, QStringLiteral("PGRST413"), message);
    }
    // E.g. "/auth/v1/token" gives "token"; for tables the part after "/rest/v1/" is passed on.
    const QString endpoint = request.path.mid(isAuth ? authPrefix.size() : restPrefix.size());
    if (!(isAuth && AuthApi::isOpenEndpoint(endpoint))) {
        // A non-empty header wins over the "apikey" URL parameter.
        QString key = QString::fromUtf8(request.header("apikey"));
        if (key.isEmpty())
            key = request.queryValue(QStringLiteral("apikey"));
        if (key.isEmpty())
            return ApiResponse::gatewayError(
                QStringLiteral("No API key found in request"),
                QStringLiteral("No `apikey` request header or url param was found."));
        if (key != publishableKey())
            return ApiResponse::gatewayError(
                QStringLiteral("Invalid API key"),
                QStringLiteral("Double check your Supabase `anon` or `service_role` API key."));
    }
    if (isAuth) {
        // Only GET on "authorize" goes to the OAuth handler; every other auth endpoint, including
        // other methods on it, goes to AuthApi.
        if (endpoint == QLatin1String("authorize") && request.method == QLatin1String("GET"))
            return _oauth->authorize(request);
        return _auth->handle(request, endpoint);
    }
    if (request.path.startsWith(rpcPrefix))
        return _rpc->handle(request, request.path.mid(rpcPrefix.size()));
    return _rest->handle(request, endpoint);
}

void BackendServer::write(const QHttpServerRequest& request, QTcpSocket* socket,
                          const ApiResponse& response) {
    const auto status = static_cast<QHttpServerResponder::StatusCode>(response.status);
    // An empty content type means no body is sent, only the status.
    QHttpServerResponse out =
        response.contentType.isEmpty()
            ? QHttpServerResponse(status)
            : QHttpServerResponse(response.contentType, response.body, status);
    for (const auto& [name, value] : response.headers)
        out.addHeader(name, value);
    // Added after the response's own headers on every reply, so web pages on any origin can read
    // the results.
    out.addHeader("Access-Control-Allow-Origin", "*");
    out.addHeader("Access-Control-Expose-Headers",
                  "Content-Range, x-sb-error-code, X-Supabase-Api-Version");
    out.write(makeResponder(request, socket));
}

} // namespace localbackend
