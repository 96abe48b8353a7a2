/*
 * Signs users in and keeps their session current against the auth service. Each sign-in path posts
 * to an endpoint, turns the answer into a Session and hands it to takeSession, which stores it,
 * announces it to listeners and starts a refresh loop. refreshSession runs one refresh at a time
 * and gives its outcome to any callers that arrive meanwhile. refreshLoop wakes shortly before
 * expiry and backs off after transient failures. _refreshGeneration is bumped whenever a session
 * is replaced or dropped, so older loops notice and stop. In the code flow, a verifier saved when
 * the challenge is made is spent once, when the returned code is exchanged.
 */
#include "platform/supabase/SupabaseAuth.h"

#include "platform/Clock.h"
#include "platform/LinkReceiver.h"
#include "platform/UrlLauncher.h"
#include "platform/supabase/AuthCallbackLink.h"
#include "platform/supabase/AuthException.h"
#include "platform/supabase/NetworkException.h"
#include "platform/supabase/Pkce.h"
#include "platform/supabase/QueryString.h"
#include "platform/supabase/SupabaseClient.h"

#include <QCoroSignal>
#include <QDebug>
#include <QPointer>

#include <algorithm>

namespace {

// Renew this long before the access token expires (less for short-lived tokens).
constexpr qint64 refreshMarginSecs = 60;
// A request made this close to expiry renews the token first.
constexpr qint64 requestMarginSecs = 10;

QString jsonText(const nlohmann::ordered_json& json, const char* key) {
    const auto it = json.find(key);
    return it != json.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                               : QString();
}

} // namespace

// The message comes from the first non-empty of "msg", "message", "error_description" and "error".
// The code comes from "code", then "error_code", then the x-sb-error-code header, then "error". A
// body that is not JSON leaves both to the fallbacks, so a 503 with an HTML page gives "HTTP 503"
// and only the header's code.
AuthException SupabaseAuth::errorFromResponse(const SupabaseHttp::Response& response) {
    const auto body = nlohmann::ordered_json::parse(response.body.constBegin(),
                                                    response.body.constEnd(), nullptr, false);
    QString message;
    QString code;
    if (body.is_object()) {
        for (const char* key : {"msg", "message", "error_description", "error"}) {
            message = jsonText(body, key);
            if (!message.isEmpty())
                break;
        }
        code = jsonText(body, "code");
        if (code.isEmpty())
            code = jsonText(body, "error_code");
    }
    if (code.isEmpty())
        code = QString::fromUtf8(response.header("x-sb-error-code"));
    if (code.isEmpty() && body.is_object())
        code = jsonText(body, "error");
    if (message.isEmpty())
        message = QStringLiteral("HTTP %1").arg(response.status);
    return AuthException(message, response.status, code);
}

namespace {

// Status 0 and 5xx count as transient; any other status, such as a 400 for a bad refresh token,
// counts as a final refusal.
bool isRetryable(const AuthException& error) {
    return error.status() == 0 || error.status() >= 500;
}

AuthException clientGone() {
    return AuthException(QStringLiteral("The backend client is gone"));
}

} // namespace

SupabaseAuth::SupabaseAuth(SupabaseClient& client)
    : _client(client)
    , _store(client.storage(), client.options().storageKey, client.options().persistSession) {}

SupabaseAuth::~SupabaseAuth() = default;

qint64 SupabaseAuth::nowSecs() const {
    return Clock::instance().now().toSecsSinceEpoch();
}

std::optional<User> SupabaseAuth::currentUser() const {
    if (!_session)
        return std::nullopt;
    return _session->user;
}

// The listener hears the latest state at once, then every later change until the connection ends
// or context is destroyed.
QMetaObject::Connection SupabaseAuth::onAuthStateChange(QObject* context, Listener listener) {
    listener(_latest);
    return connect(this, &SupabaseAuth::authStateChanged, context, std::move(listener));
}

void SupabaseAuth::announce(AuthChangeEvent event) {
    _latest = AuthState{event, _session};
    emit authStateChanged(_latest);
}

// Sends the key as bearer when none is given. A null body sends no body at all, and an empty
// successful answer becomes an empty object.
QCoro::Task<nlohmann::ordered_json> SupabaseAuth::post(QString endpoint, QueryString query,
                                                       nlohmann::ordered_json body,
                                                       QString bearer) {
    SupabaseHttp::Request request;
    request.method = "POST";
    request.url = _client.authUrl(endpoint, query);
    request.headers = _client.baseHeaders(bearer.isEmpty() ? _client.key() : bearer);
    request.headers.emplaceBack("Content-Type", "application/json;charset=UTF-8");
    request.headers.emplaceBack("X-Supabase-Api-Version", "2024-01-01");
    if (!body.is_null()) {
        request.body = QByteArray::fromStdString(body.dump());
        request.hasBody = true;
    }
    QPointer<SupabaseAuth> self(this);
    const auto response = co_await _client.send(std::move(request));
    // This object may be destroyed while the request is in flight; throwing here keeps freed
    // members from being touched.
    if (!self)
        throw clientGone();
    if (!response.isSuccess())
        throw errorFromResponse(response);
    if (response.body.trimmed().isEmpty())
        co_return nlohmann::ordered_json::object();
    auto json = nlohmann::ordered_json::parse(response.body.constBegin(), response.body.constEnd(),
                                              nullptr, false);
    if (json.is_discarded())
        throw NetworkException(QStringLiteral("The authentication service answered with a body "
                                              "that is not JSON"));
    co_return json;
}

// Used where the answer must carry a session; a malformed one becomes an auth error carrying the
// 200 status it arrived with.
QCoro::Task<Session> SupabaseAuth::sessionFromAnswer(nlohmann::ordered_json answer) {
    auto session = Session::fromJson(answer, nowSecs());
    if (!session) {
        throw AuthException(
            QStringLiteral("The authentication service answered without a valid session"), 200);
    }
    co_return *session;
}

// If this object dies during the save, neither the announcement nor the refresh loop follows.
QCoro::Task<> SupabaseAuth::takeSession(Session session, AuthChangeEvent event) {
    _session = std::move(session);
    // The refresh token works once: keep the new pair before anything uses it.
    QPointer<SupabaseAuth> self(this);
    co_await persistSession();
    if (!self)
        co_return;
    announce(event);
    // scheduleRefresh bumps the generation, which ends any loop still running for the previous
    // session.
    scheduleRefresh();
}

QCoro::Task<AuthResponse> SupabaseAuth::signInWithPassword(QString email, QString password) {
    QueryString query;
    query.add(QStringLiteral("grant_type"), QStringLiteral("password"));
    nlohmann::ordered_json body = {{"email", email.toStdString()},
                                   {"password", password.toStdString()}};
    QPointer<SupabaseAuth> self(this);
    const auto answer = co_await post(QStringLiteral("token"), query, std::move(body));
    Session session = co_await sessionFromAnswer(answer);
    if (!self)
        throw clientGone();
    co_await takeSession(session, AuthChangeEvent::SignedIn);
    co_return AuthResponse{session, session.user};
}

QCoro::Task<AuthResponse> SupabaseAuth::signUp(QString email, QString password,
                                               QString emailRedirectTo,
                                               nlohmann::ordered_json data) {
    QueryString query;
    if (!emailRedirectTo.isEmpty())
        query.add(QStringLiteral("redirect_to"), emailRedirectTo);
    nlohmann::ordered_json body = {
        {"email", email.toStdString()},
        {"password", password.toStdString()},
        {"data", data.is_object() ? data : nlohmann::ordered_json::object()}};
    QPointer<SupabaseAuth> self(this);
    // In the code flow the request carries a challenge derived from a locally kept verifier, which
    // exchangeCodeForSession later sends along with the returned code.
    if (_client.options().flow == AuthFlow::Pkce) {
        const QString challenge = co_await newCodeChallenge(false);
        body["code_challenge"] = challenge.toStdString();
        body["code_challenge_method"] = Pkce::method().toStdString();
        if (!self)
            throw clientGone();
    }
    const auto answer = co_await post(QStringLiteral("signup"), query, std::move(body));
    if (!self)
        throw clientGone();
    // An answer that already parses as a full session signs the user in at once.
    if (auto session = Session::fromJson(answer, nowSecs())) {
        co_await takeCodeVerifier(); // no link will come back for it
        if (!self)
            throw clientGone();
        co_await takeSession(*session, AuthChangeEvent::SignedIn);
        co_return AuthResponse{session, session->user};
    }
    // Confirmation pending: the answer is the bare user.
    co_return AuthResponse{std::nullopt, User::fromJson(answer)};
}

QCoro::Task<> SupabaseAuth::resetPasswordForEmail(QString email, QString redirectTo) {
    QueryString query;
    if (!redirectTo.isEmpty())
        query.add(QStringLiteral("redirect_to"), redirectTo);
    nlohmann::ordered_json body = {{"email", email.toStdString()}};
    if (_client.options().flow == AuthFlow::Pkce) {
        QPointer<SupabaseAuth> self(this);
        // Passing true marks the verifier, so the later exchange announces PasswordRecovery
        // instead of SignedIn.
        const QString challenge = co_await newCodeChallenge(true);
        body["code_challenge"] = challenge.toStdString();
        body["code_challenge_method"] = Pkce::method().toStdString();
        if (!self)
            throw clientGone();
    }
    co_await post(QStringLiteral("recover"), query, std::move(body));
}

QCoro::Task<QUrl> SupabaseAuth::oauthSignInUrl(QString provider, QString redirectTo,
                                               QList<std::pair<QString, QString>> queryParams,
                                               QString scopes) {
    QueryString query;
    query.add(QStringLiteral("provider"), provider);
    if (!redirectTo.isEmpty())
        query.add(QStringLiteral("redirect_to"), redirectTo);
    if (!scopes.isEmpty())
        query.add(QStringLiteral("scopes"), scopes);
    if (_client.options().flow == AuthFlow::Pkce) {
        QPointer<SupabaseAuth> self(this);
        const QString challenge = co_await newCodeChallenge(false);
        if (!self)
            throw clientGone();
        query.add(QStringLiteral("code_challenge"), challenge);
        query.add(QStringLiteral("code_challenge_method"), Pkce::method());
    }
    // Caller parameters are appended last, after provider, redirect, scopes and challenge.
    for (const auto& [key, value] : queryParams)
        query.add(key, value);
    co_return _client.authUrl(QStringLiteral("authorize"), query);
}

QCoro::Task<bool> SupabaseAuth::signInWithOAuth(QString provider, QString redirectTo,
                                                QList<std::pair<QString, QString>> queryParams,
                                                QString scopes) {
    const QUrl url = co_await oauthSignInUrl(provider, redirectTo, queryParams, scopes);
    // Only builds the URL and hands it to the browser launcher, returning what UrlLauncher::open
    // reports; the session arrives later through a link handled by getSessionFromUrl.
    co_return UrlLauncher::open(url);
}

QCoro::Task<AuthResponse> SupabaseAuth::exchangeCodeForSession(QString authCode) {
    QPointer<SupabaseAuth> self(this);
    // The verifier is spent whatever the outcome: codes are single-use.
    const auto spent = co_await takeCodeVerifier();
    // The in-memory verifier wins over the stored one; the stored one serves after a restart.
    const auto& [verifier, forRecovery] = spent;
    if (!self)
        throw clientGone();
    // Empty when no challenge was made, or when an earlier exchange already spent the verifier.
    if (verifier.isEmpty()) {
        throw AuthException(QStringLiteral("No code verifier is stored for this sign-in; "
                                           "start the sign-in again"),
                            0, QStringLiteral("pkce_verifier_missing"));
    }
    QueryString query;
    query.add(QStringLiteral("grant_type"), QStringLiteral("pkce"));
    nlohmann::ordered_json body = {{"auth_code", authCode.toStdString()},
                                   {"code_verifier", verifier.toStdString()}};
    const auto answer = co_await post(QStringLiteral("token"), query, std::move(body));
    Session session = co_await sessionFromAnswer(answer);
    if (!self)
        throw clientGone();
    co_await takeSession(session, forRecovery ? AuthChangeEvent::PasswordRecovery
                                              : AuthChangeEvent::SignedIn);
    co_return AuthResponse{session, session.user};
}

// Returns false for a link without auth data and true once a session is taken; error links and
// links for the other flow throw.
QCoro::Task<bool> SupabaseAuth::getSessionFromUrl(QUrl link) {
    const auto callback = AuthCallbackLink::parse(link);
    const bool pkce = _client.options().flow == AuthFlow::Pkce;
    switch (callback.kind()) {
    case AuthCallbackLink::Kind::None:
        co_return false;
    case AuthCallbackLink::Kind::Error: {
        QString message = callback.value(QStringLiteral("error_description"));
        if (message.isEmpty())
            message = callback.value(QStringLiteral("error"));
        QString code = callback.value(QStringLiteral("error_code"));
        if (code.isEmpty())
            code = callback.value(QStringLiteral("error"));
        throw AuthException(message, 0, code);
    }
    case AuthCallbackLink::Kind::Code:
        // A code link outside the code flow is rejected because there is no verifier to redeem it
        // with.
        if (!pkce)
            throw AuthException(QStringLiteral("Not a valid implicit grant flow url."));
        co_await exchangeCodeForSession(callback.value(QStringLiteral("code")));
        co_return true;
    case AuthCallbackLink::Kind::Tokens:
        break;
    }
    // Tokens in a link could come from anyone who can make us open a link;
    // in the code flow only codes matching our own verifier are accepted.
    if (pkce)
        throw AuthException(QStringLiteral("Not a valid PKCE flow url."));
    // Access token, refresh token, a positive integer lifetime and a token type must all be
    // present; "expires_in=abc" fails the parse and throws.
    bool lifetimeOk = false;
    const qint64 expiresIn = callback.value(QStringLiteral("expires_in")).toLongLong(&lifetimeOk);
    const QString accessToken = callback.value(QStringLiteral("access_token"));
    const QString refreshToken = callback.value(QStringLiteral("refresh_token"));
    if (accessToken.isEmpty() || refreshToken.isEmpty() || !lifetimeOk || expiresIn <= 0 ||
        callback.value(QStringLiteral("token_type")).isEmpty())
        throw AuthException(QStringLiteral("No session defined in URL"));

    QPointer<SupabaseAuth> self(this);
    // Fetching the user with the new access token also confirms that the service accepts it before
    // the session is kept.
    const User user = co_await fetchUser(accessToken);
    if (!self)
        throw clientGone();

    Session session;
    session.accessToken = accessToken;
    session.refreshToken = refreshToken;
    session.tokenType = callback.value(QStringLiteral("token_type"));
    session.expiresIn = expiresIn;
    bool expiresAtOk = false;
    // A missing or non-numeric expires_at falls back to now plus the lifetime, as
    // Session::fromJson does.
    session.expiresAt = callback.value(QStringLiteral("expires_at")).toLongLong(&expiresAtOk);
    if (!expiresAtOk)
        session.expiresAt = nowSecs() + expiresIn;
    session.providerToken = callback.value(QStringLiteral("provider_token"));
    session.providerRefreshToken = callback.value(QStringLiteral("provider_refresh_token"));
    session.user = user;
    const bool recovery = callback.value(QStringLiteral("type")) == QStringLiteral("recovery");
    co_await takeSession(session,
                         recovery ? AuthChangeEvent::PasswordRecovery : AuthChangeEvent::SignedIn);
    co_return true;
}

// takeLink runs without being awaited; its failures reach listeners through linkSignInFailed.
void SupabaseAuth::watchLinks(LinkReceiver& receiver) {
    connect(&receiver, &LinkReceiver::linkReceived, this,
            [this](const QUrl& link) { takeLink(link); });
    // Links from the command line may have arrived before anyone listened;
    // the receiver only ever gets sign-in links.
    for (const QUrl& link : receiver.takePendingLinks())
        takeLink(link);
}

// Nothing awaits this task, so every failure becomes a log line and a signal. A link with no auth
// data returns false without an exception and emits nothing.
QCoro::Task<> SupabaseAuth::takeLink(QUrl link) {
    QPointer<SupabaseAuth> self(this);
    QString failure;
    try {
        co_await getSessionFromUrl(link);
    } catch (const SupabaseException& error) {
        failure = error.message();
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self || failure.isEmpty())
        co_return;
    qDebug().noquote() << "Supabase sign-in link:" << failure;
    emit linkSignInFailed(failure);
}

// Ends only this device's session on the server (scope local), forgets it locally even if that
// request failed, and then announces SignedOut.
QCoro::Task<> SupabaseAuth::signOut() {
    QPointer<SupabaseAuth> self(this);
    if (_session) {
        QueryString query;
        query.add(QStringLiteral("scope"), QStringLiteral("local"));
        try {
            co_await post(QStringLiteral("logout"), query, nullptr, _session->accessToken);
        } catch (const std::exception& error) {
            // The device forgets the session regardless; the server side
            // expires on its own.
            qDebug().noquote() << "Supabase signOut:" << error.what();
        }
        if (!self)
            co_return;
    }
    // Bumping the generation stops any pending refresh loop before the session is cleared.
    ++_refreshGeneration;
    co_await forgetSession();
    if (!self)
        co_return;
    announce(AuthChangeEvent::SignedOut);
}

// Callers that arrive while a refresh runs wait for refreshSettled, then get the same session or
// rethrow the same exception.
QCoro::Task<Session> SupabaseAuth::refreshSession() {
    QPointer<SupabaseAuth> self(this);
    if (_refreshing) {
        // One request at a time: the refresh token works only once.
        co_await qCoro(this, &SupabaseAuth::refreshSettled);
        if (!self)
            throw clientGone();
        if (_refreshError)
            std::rethrow_exception(_refreshError);
        // After a settle without error, _refreshResult is always set.
        co_return *_refreshResult;
    }
    _refreshing = true;
    _refreshError = nullptr;
    _refreshResult.reset();
    try {
        Session session = co_await doRefresh();
        if (!self)
            throw clientGone();
        _refreshResult = session;
    } catch (...) {
        // If this object is gone, the error propagates without touching members.
        if (!self)
            throw;
        _refreshError = std::current_exception();
    }
    // Cleared before the signal, so a waiter that starts another refresh in response sends a new
    // request.
    _refreshing = false;
    emit refreshSettled();
    if (_refreshError)
        std::rethrow_exception(_refreshError);
    co_return *_refreshResult;
}

QCoro::Task<Session> SupabaseAuth::doRefresh() {
    if (!_session)
        throw AuthException(QStringLiteral("Auth session missing!"), 0,
                            QStringLiteral("session_missing"));
    // Captured so that, after the await, the code can tell whether another sign-in has replaced
    // the session meanwhile.
    const QString token = _session->refreshToken;
    QueryString query;
    query.add(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
    nlohmann::ordered_json body = {{"refresh_token", token.toStdString()}};
    QPointer<SupabaseAuth> self(this);
    nlohmann::ordered_json answer;
    std::exception_ptr failure;
    bool refusedForGood = false;
    try {
        answer = co_await post(QStringLiteral("token"), query, std::move(body));
    } catch (const AuthException& error) {
        failure = std::current_exception();
        refusedForGood = !isRetryable(error);
    }
    // Only AuthException is caught; other exceptions pass straight out. The session ends only when
    // the same token was refused for good and its expiry has passed. For example, expiresAt 1000
    // at now 1000 satisfies expiresWithin(1000, 0).
    if (failure) {
        // Refused for good, and the access token is of no use any more.
        if (self && refusedForGood && _session && _session->refreshToken == token &&
            _session->expiresWithin(nowSecs(), 0)) {
            ++_refreshGeneration;
            co_await forgetSession();
            if (self)
                announce(AuthChangeEvent::SignedOut);
        }
        // The original failure is rethrown even after signing out.
        std::rethrow_exception(failure);
    }
    Session session = co_await sessionFromAnswer(answer);
    if (!self)
        throw clientGone();
    co_await takeSession(session, AuthChangeEvent::TokenRefreshed);
    co_return session;
}

QCoro::Task<User> SupabaseAuth::getUser() {
    if (!_session)
        throw AuthException(QStringLiteral("Auth session missing!"), 0,
                            QStringLiteral("session_missing"));
    QPointer<SupabaseAuth> self(this);
    const QString bearer = co_await _client.bearerForRequest();
    if (!self)
        throw clientGone();
    const User user = co_await fetchUser(bearer);
    if (!self)
        throw clientGone();
    // Updates the stored user only when the answer is the same user with changed data; a different
    // id, meaning the session changed meanwhile, leaves it untouched.
    if (_session && _session->user.id == user.id && !(_session->user == user)) {
        _session->user = user;
        co_await persistSession();
        if (!self)
            co_return user;
        announce(AuthChangeEvent::UserUpdated);
    }
    co_return user;
}

QCoro::Task<User> SupabaseAuth::fetchUser(QString bearer) {
    SupabaseHttp::Request request;
    request.method = "GET";
    request.url = _client.authUrl(QStringLiteral("user"), QueryString());
    request.headers = _client.baseHeaders(bearer);
    request.headers.emplaceBack("X-Supabase-Api-Version", "2024-01-01");
    QPointer<SupabaseAuth> self(this);
    const auto response = co_await _client.send(std::move(request));
    if (!self)
        throw clientGone();
    if (!response.isSuccess())
        throw errorFromResponse(response);
    // An unparsable body is passed on as a discarded JSON value; an empty result from
    // User::fromJson becomes an auth error.
    const auto user = User::fromJson(nlohmann::ordered_json::parse(
        response.body.constBegin(), response.body.constEnd(), nullptr, false));
    if (!user)
        throw AuthException(QStringLiteral("The authentication service sent no user"), 200);
    co_return *user;
}

// Each call invalidates earlier loops; a new loop starts only with a session and auto-refresh
// enabled.
void SupabaseAuth::scheduleRefresh() {
    ++_refreshGeneration;
    if (_session && _client.options().autoRefreshToken)
        refreshLoop(_refreshGeneration);
}

QCoro::Task<> SupabaseAuth::refreshLoop(quint64 generation) {
    QPointer<SupabaseAuth> self(this);
    int failures = 0;
    while (self && _session && generation == _refreshGeneration) {
        // For expiresIn 3600 the margin is 60 seconds; for expiresIn 30 it is 15, so a short-lived
        // token renews halfway through its life.
        const qint64 margin = std::min(refreshMarginSecs, _session->expiresIn / 2);
        // With expiresAt 5000, now 4000 and margin 60 the wait is 940 seconds; an overdue token
        // gives 0.
        const qint64 dueIn = std::max<qint64>(0, _session->expiresAt - margin - nowSecs());
        // After network trouble, try again soon but not in a tight loop.
        const qint64 backoff = failures > 0 ? std::min(30, 1 << std::min(failures - 1, 5)) : 0;
        co_await Clock::instance().wait(std::chrono::seconds(failures > 0 ? backoff : dueIn));
        if (!self || !_session || generation != _refreshGeneration)
            co_return;
        bool refusedForGood = false;
        try {
            co_await refreshSession();
            co_return; // the new session started a loop of its own
        } catch (const AuthException& error) {
            if (!self)
                co_return;
            qDebug().noquote() << "Supabase token refresh:" << error.message();
            refusedForGood = !isRetryable(error);
        } catch (const std::exception& error) {
            if (!self)
                co_return;
            qDebug().noquote() << "Supabase token refresh:" << error.what();
        }
        // Transient failures, that is network errors, 5xx answers and non-auth exceptions, retry
        // after the backoff.
        if (!refusedForGood) {
            ++failures;
            continue;
        }
        if (!_session || generation != _refreshGeneration)
            co_return;
        // Refused while the token still works: try once more when it expires.
        failures = 0;
        // doRefresh kept the session because it had not expired yet. After the wait the loop finds
        // it due at once and refreshes again, and a second refusal then ends the session.
        co_await Clock::instance().wait(
            std::chrono::seconds(std::max<qint64>(1, _session->expiresAt - nowSecs())));
    }
}

// Reads the stored session and refreshes it first if it is within 10 seconds of expiry.
// InitialSession is announced whether or not a session exists, before refreshes are scheduled.
QCoro::Task<> SupabaseAuth::restore() {
    QPointer<SupabaseAuth> self(this);
    const auto stored = co_await _store.load();
    if (!self)
        co_return;
    if (stored) {
        const auto json = nlohmann::ordered_json::parse(stored->toStdString(), nullptr, false);
        _session = Session::fromJson(json, nowSecs());
        // A corrupt stored value is cleared so the next start does not meet it again.
        if (!_session) {
            qDebug().noquote() << "Supabase session storage: the stored session is unreadable; "
                                  "signing out";
            co_await forgetSession();
            if (!self)
                co_return;
        }
    }
    if (_session && _client.options().autoRefreshToken &&
        _session->expiresWithin(nowSecs(), requestMarginSecs)) {
        try {
            co_await refreshSession();
        } catch (const std::exception& error) {
            // A refusal has already ended the session; without network the
            // session stays and the refresh is tried again later.
            qDebug().noquote() << "Supabase token refresh:" << error.what();
        }
        if (!self)
            co_return;
    }
    announce(AuthChangeEvent::InitialSession);
    // If another caller's refresh is still running, its takeSession schedules the loop when it
    // succeeds.
    if (_session && !_refreshing)
        scheduleRefresh();
}

QCoro::Task<QString> SupabaseAuth::newCodeChallenge(bool forRecovery) {
    // Replaces any earlier verifier, so only the most recently started sign-in can be completed.
    _codeVerifier = Pkce::generateVerifier();
    _verifierForRecovery = forRecovery;
    const QString challenge = Pkce::challenge(_codeVerifier);
    // Kept across a restart too: the browser may return after one.
    co_await _store.saveVerifier(_codeVerifier, forRecovery);
    co_return challenge;
}

// Clears the in-memory verifier and also removes the stored one. The stored one is used only when
// memory held none, as after a restart.
QCoro::Task<std::pair<QString, bool>> SupabaseAuth::takeCodeVerifier() {
    std::pair<QString, bool> kept{_codeVerifier, _verifierForRecovery};
    _codeVerifier.clear();
    _verifierForRecovery = false;
    QPointer<SupabaseAuth> self(this);
    const auto stored = co_await _store.takeVerifier();
    if (self && kept.first.isEmpty())
        kept = stored;
    co_return kept;
}

// Without a session nothing is written, and the stored copy stays as it was.
QCoro::Task<> SupabaseAuth::persistSession() {
    if (_session)
        co_await _store.save(*_session);
}

QCoro::Task<> SupabaseAuth::forgetSession() {
    // Cleared in memory before storage is awaited, so code running meanwhile already sees no
    // session.
    _session.reset();
    co_await _store.clear();
}
