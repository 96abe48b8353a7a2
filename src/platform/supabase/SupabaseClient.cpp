/*
 * Builds the backend client around one normalised project address and key, owning the auth and
 * change-feed parts, plus a network access manager unless one is supplied. The constructor
 * validates the address, creates auth before realtime, and forwards each new access token from the
 * auth state stream to the change feed; the destructor tears them down in reverse. A process-wide
 * instance sits in a guarded pointer that initialize fills only after start has restored the
 * session. Table and procedure requests take their bearer from bearerForRequest, which may renew
 * the session first, and go out through send with the configured time-out.
 */
#include "platform/supabase/SupabaseClient.h"

#include "platform/Clock.h"
#include "platform/supabase/NetworkException.h"
#include "platform/supabase/QueryString.h"
#include "platform/supabase/RealtimeChannel.h"
#include "platform/supabase/RealtimeClient.h"
#include "platform/supabase/SupabaseAuth.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

#include <stdexcept>

namespace {

// A request this close to the token's expiry renews it first.
constexpr qint64 requestMarginSecs = 10;

// Owned by the application object, so it goes before the event loop does.
QPointer<SupabaseClient>& processInstance() {
    // QPointer nulls itself when the client is destroyed, so instance() and isInitialized() see
    // null rather than a dangling pointer once the application object has deleted it.
    static QPointer<SupabaseClient> client;
    return client;
}

} // namespace

SupabaseClient::SupabaseClient(const QUrl& url, const QString& key, SupabaseOptions options,
                               QObject* parent)
    : QObject(parent)
    , _url(url.adjusted(QUrl::StripTrailingSlash | QUrl::RemoveQuery | QUrl::RemoveFragment))
    , _key(key)
    , _options(std::move(options))
    , _storage(_options.storageService, _options.storageDir) {
    // A bare root path is cleared so that serviceUrl's appended prefix yields B/rest/v1/ rather
    // than B//rest/v1/.
    if (_url.path() == QStringLiteral("/"))
        _url.setPath(QString());
    const QString scheme = _url.scheme();
    // Checked after normalisation, but the message quotes the address as the caller gave it.
    if (!_url.isValid() || _url.host().isEmpty() ||
        (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))) {
        throw std::invalid_argument("the backend address must be an http or https address, not \"" +
                                    url.toString().toStdString() + "\"");
    }
    // A key of only spaces counts as empty too.
    if (_key.trimmed().isEmpty())
        throw std::invalid_argument("the backend client key is empty");
    // A supplied manager is used without being owned; otherwise _ownNetwork owns one for the
    // client's lifetime.
    _network = _options.network;
    if (!_network) {
        _ownNetwork = std::make_unique<QNetworkAccessManager>();
        _network = _ownNetwork.get();
    }
    _auth = std::make_unique<SupabaseAuth>(*this);
    _realtime = std::make_unique<RealtimeClient>(*this);
    // Joined channels must carry the current token, or the server closes
    // them when the old one expires.
    connect(_auth.get(), &SupabaseAuth::authStateChanged, this, [this](const AuthState& state) {
        // Only events that carry a new token update the channels; SignedOut and UserUpdated leave
        // the token they hold untouched.
        const bool newToken = state.event == AuthChangeEvent::SignedIn ||
                              state.event == AuthChangeEvent::TokenRefreshed ||
                              state.event == AuthChangeEvent::PasswordRecovery;
        if (newToken && state.session)
            _realtime->setAuth(state.session->accessToken);
    });
}

SupabaseClient::~SupabaseClient() {
    // Channels and the socket go before the auth they read their token from.
    _realtime.reset();
    _auth.reset();
}

QCoro::Task<> SupabaseClient::initialize(QUrl url, QString key, SupabaseOptions options) {
    // The new client is fully started before the old one is touched, so if start throws, the
    // unique_ptr deletes the new client and the earlier instance stays in place.
    auto client = std::make_unique<SupabaseClient>(url, key, std::move(options));
    co_await client->start();
    // Deleting a null pointer does nothing, so the first call needs no special case.
    delete processInstance().data();
    // Parenting to the application object destroys the client along with the application.
    client->setParent(QCoreApplication::instance());
    processInstance() = client.release();
}

SupabaseClient& SupabaseClient::instance() {
    if (!processInstance())
        throw std::logic_error("the backend client is used before SupabaseClient::initialize");
    return *processInstance();
}

bool SupabaseClient::isInitialized() {
    return processInstance() != nullptr;
}

QCoro::Task<> SupabaseClient::start() {
    // Restore may suspend for a long time; the guard stops watchLinks from running on a client
    // that was deleted meanwhile.
    QPointer<SupabaseClient> self(this);
    co_await _auth->restore();
    if (self && _options.linkReceiver)
        _auth->watchLinks(*_options.linkReceiver);
}

PostgrestQuery SupabaseClient::from(const QString& table) {
    return PostgrestQuery(this, table);
}

QCoro::Task<nlohmann::ordered_json> SupabaseClient::rpc(QString function,
                                                        nlohmann::ordered_json params) {
    QPointer<SupabaseClient> self(this);
    const QString bearer = co_await bearerForRequest();
    // bearerForRequest returns an empty string when the client vanished during a refresh, so this
    // check stops the request from being built on a dead object.
    if (!self)
        throw NetworkException(QStringLiteral("The backend client is gone"));
    SupabaseHttp::Request request;
    request.method = "POST";
    // The name is percent-encoded, so a name such as "a/b" becomes "a%2Fb" and stays a single
    // segment under rpc/.
    request.url =
        restUrl(QStringLiteral("rpc/") + QString::fromUtf8(QUrl::toPercentEncoding(function)),
                QueryString());
    request.headers = baseHeaders(bearer);
    // Content-Profile selects the database schema the procedure is looked up in.
    request.headers.emplaceBack("Content-Profile", "public");
    request.headers.emplaceBack("Content-Type", "application/json");
    // A null argument is sent as {}, so the body is always a JSON object.
    request.body = QByteArray::fromStdString(
        (params.is_null() ? nlohmann::ordered_json::object() : params).dump());
    request.hasBody = true;
    const auto response = co_await send(std::move(request));
    co_return PostgrestQuery::parseResponse(response);
}

SupabaseAuth& SupabaseClient::auth() {
    return *_auth;
}

std::optional<QString> SupabaseClient::currentUserId() const {
    if (const auto session = _auth->currentSession())
        return session->user.id;
    return std::nullopt;
}

RealtimeChannel& SupabaseClient::channel(const QString& topic) {
    return _realtime->channel(topic);
}

QCoro::Task<> SupabaseClient::removeChannel(RealtimeChannel* channel) {
    _realtime->removeChannel(channel);
    co_return;
}

RealtimeClient& SupabaseClient::realtime() {
    return *_realtime;
}

QUrl SupabaseClient::serviceUrl(const QString& prefix, const QString& path,
                                const QueryString& query) const {
    // The parts are joined as encoded bytes rather than through setPath, so already-encoded paths
    // and queries reach the wire unchanged.
    QByteArray encoded = _url.toEncoded() + prefix.toUtf8() + path.toUtf8();
    if (!query.isEmpty())
        encoded += '?' + query.encoded();
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

QUrl SupabaseClient::restUrl(const QString& path, const QueryString& query) const {
    return serviceUrl(QStringLiteral("/rest/v1/"), path, query);
}

QUrl SupabaseClient::authUrl(const QString& endpoint, const QueryString& query) const {
    return serviceUrl(QStringLiteral("/auth/v1/"), endpoint, query);
}

SupabaseHttp::Headers SupabaseClient::baseHeaders(const QString& bearer) const {
    return {{"apikey", _key.toUtf8()},
            {"Authorization", "Bearer " + bearer.toUtf8()},
            {"X-Client-Info", _options.clientInfo.toUtf8()}};
}

QCoro::Task<QString> SupabaseClient::bearerForRequest() {
    auto session = _auth->currentSession();
    // With nobody signed in, the publishable key itself serves as the bearer.
    if (!session)
        co_return _key;
    const qint64 now = Clock::instance().now().toSecsSinceEpoch();
    // Renews when expiresWithin reports expiry within requestMarginSecs of now, so a token with a
    // few seconds left is not sent only to lapse in transit.
    if (_options.autoRefreshToken && session->expiresWithin(now, requestMarginSecs)) {
        QPointer<SupabaseClient> self(this);
        try {
            session = co_await _auth->refreshSession();
        } catch (const std::exception&) {
            // Sent with the old token; the service's refusal tells the caller.
        }
        // The client may have been deleted while the refresh ran; the empty string is caught by
        // the caller's own guard.
        if (!self)
            co_return QString();
        // Reads the session again because a refused refresh may have ended it (then the key is
        // used), or a concurrent refresh may have replaced it.
        if (const auto current = _auth->currentSession())
            session = current;
        else
            co_return _key;
    }
    co_return session->accessToken;
}

QCoro::Task<SupabaseHttp::Response> SupabaseClient::send(SupabaseHttp::Request request) {
    return SupabaseHttp::send(_network, std::move(request), _options.requestTimeout);
}
