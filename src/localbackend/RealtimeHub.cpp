/*
 * Checks socket upgrade requests, wraps each accepted socket in a RealtimeConnection owned by the
 * hub, and passes every published change to each connection that still exists. A connection
 * deletes itself later when it emits closed; the list holds QPointers, so deleted entries turn
 * null and are pruned on the next publish. closeAll, also run by the destructor, deletes the
 * remaining connections directly.
 */
#include "localbackend/RealtimeHub.h"

#include "localbackend/ApiRequest.h"
#include "localbackend/JwtCodec.h"
#include "localbackend/RealtimeConnection.h"

#include <QUrl>
#include <QWebSocket>

namespace localbackend {

namespace {
// Builds a JSON body of the form {"error": message} with the given HTTP status.
ApiResponse refusal(int status, const char* message) {
    return ApiResponse::json(status, {{"error", message}});
}

// The apikey query parameter wins; the x-api-key header is read only when that parameter is absent
// or empty.
QString socketKey(const ApiRequest& request) {
    const QString key = request.queryValue(QStringLiteral("apikey"));
    return key.isEmpty() ? QString::fromUtf8(request.header("x-api-key")) : key;
}
} // namespace

RealtimeHub::RealtimeHub(const JwtCodec& jwt, QString publishableKey, QObject* parent)
    : QObject(parent)
    , _jwt(jwt)
    , _publishableKey(std::move(publishableKey)) {}

RealtimeHub::~RealtimeHub() {
    closeAll();
}

// The checks run in this order: serializer version, then whether a key is present, then the
// publishable key, which is accepted without any JWT checks. After that come signature, expiry and
// the role claim. A request with no vsn passes the version check.
std::optional<ApiResponse> RealtimeHub::refuseUpgrade(const ApiRequest& request) const {
    const QString vsn = request.queryValue(QStringLiteral("vsn"));
    if (!vsn.isEmpty() && vsn != QLatin1String("1.0.0") && vsn != QLatin1String("2.0.0"))
        return refusal(400, "Unsupported serializer version");
    const QString key = socketKey(request);
    if (key.isEmpty())
        return refusal(401, "API key is missing");
    if (key == _publishableKey)
        return std::nullopt;
    const auto verified = _jwt.verify(key);
    if (!verified)
        return refusal(401, "The token provided is not a valid JWT");
    if (verified->expired())
        return refusal(401, "Token has expired");
    if (!verified->claims.contains("role"))
        return refusal(401, "Fields `role` and `exp` are required in JWT");
    return std::nullopt;
}

void RealtimeHub::accept(std::unique_ptr<QWebSocket> socket) {
    const ApiRequest request{
        {},
        {},
        ApiRequest::parseQuery(socket->requestUrl().query(QUrl::FullyEncoded).toUtf8()),
        {},
        {}};
    // Any vsn other than exactly "2.0.0", including none, selects V1.
    const auto serializer = request.queryValue(QStringLiteral("vsn")) == QLatin1String("2.0.0")
                                ? PhoenixMessage::Serializer::V2
                                : PhoenixMessage::Serializer::V1;
    // When the key does not verify, the connection starts with an empty claims object.
    Json claims = Json::object();
    if (const auto verified = _jwt.verify(socketKey(request)))
        claims = verified->claims;
    auto* connection = new RealtimeConnection(std::move(socket), serializer, claims, _jwt, this);
    // deleteLater defers destruction to the event loop, so the connection is not destroyed inside
    // its own signal; its QPointer in _connections then becomes null.
    connect(connection, &RealtimeConnection::closed, connection, &QObject::deleteLater);
    _connections.append(connection);
}

void RealtimeHub::publish(const ChangeEvent& event) {
    // Prunes pointers nulled by connections that have already been deleted, before the fan-out.
    _connections.removeAll(nullptr);
    for (const auto& connection : std::as_const(_connections)) {
        if (connection)
            connection->deliver(event);
    }
}

void RealtimeHub::closeAll() {
    // Deletes at once rather than via deleteLater, so sockets go away before the hub does when
    // this runs from the destructor; data() is null for connections already gone, and deleting
    // null does nothing.
    for (const auto& connection : std::as_const(_connections))
        delete connection.data();
    _connections.clear();
}

} // namespace localbackend
