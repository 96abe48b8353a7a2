#pragma once

#include "platform/supabase/AuthResponse.h"
#include "platform/supabase/AuthState.h"
#include "platform/supabase/SessionStore.h"
#include "platform/supabase/SupabaseHttp.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <exception>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

class AuthException;
class LinkReceiver;
class QueryString;
class SupabaseClient;

/// Sign-in, sign-up, recovery, browser sign-in, sign-out and the session
/// that every other request carries.
///
/// The session is kept in secure storage and renewed shortly before its
/// access token expires. Every change is announced on the auth state stream
/// (`onAuthStateChange`). Refusals arrive as AuthException with the
/// service's own message, status and code; an unreachable service as
/// NetworkException.
class SupabaseAuth : public QObject {
    Q_OBJECT

public:
    using Listener = std::function<void(const AuthState&)>;

    explicit SupabaseAuth(SupabaseClient& client);
    ~SupabaseAuth() override;

    /// Signs in with e-mail and password; announces SignedIn.
    QCoro::Task<AuthResponse> signInWithPassword(QString email, QString password);
    /// Creates an account. The confirmation link leads to `emailRedirectTo`.
    /// The answer has no session while the address is unconfirmed; when it
    /// has one, it is kept and SignedIn is announced.
    QCoro::Task<AuthResponse>
    signUp(QString email, QString password, QString emailRedirectTo = {},
           nlohmann::ordered_json data = nlohmann::ordered_json::object());
    /// Asks for a password-recovery e-mail whose link leads to `redirectTo`.
    QCoro::Task<> resetPasswordForEmail(QString email, QString redirectTo = {});

    /// The address of the provider's sign-in page, with `redirectTo`,
    /// `scopes` and `queryParams` (such as prompt=select_account). In the
    /// PKCE flow a fresh verifier is kept until the code comes back.
    QCoro::Task<QUrl> oauthSignInUrl(QString provider, QString redirectTo = {},
                                     QList<std::pair<QString, QString>> queryParams = {},
                                     QString scopes = {});
    /// Opens the provider's sign-in page in the browser (through
    /// UrlLauncher); false when it could not be opened. The session arrives
    /// later, with the link the browser returns to (`getSessionFromUrl`).
    QCoro::Task<bool> signInWithOAuth(QString provider, QString redirectTo = {},
                                      QList<std::pair<QString, QString>> queryParams = {},
                                      QString scopes = {});
    /// Exchanges a one-time code for a session, with the stored verifier;
    /// announces SignedIn (PasswordRecovery after a recovery link).
    QCoro::Task<AuthResponse> exchangeCodeForSession(QString authCode);
    /// Looks for a sign-in result in an incoming link. False when the link
    /// is not an auth callback. Otherwise takes the session it carries (a
    /// code is exchanged, tokens are checked with the service) and returns
    /// true, or throws AuthException for a reported failure or a link of the
    /// other flow.
    QCoro::Task<bool> getSessionFromUrl(QUrl link);

    /// Takes the sign-in results out of the links `receiver` holds and of
    /// every link it delivers later. Failures are logged and signalled
    /// through `linkSignInFailed`.
    void watchLinks(LinkReceiver& receiver);

    /// Ends the session on this device only; the stored session is removed
    /// and SignedOut announced even when the service cannot be reached.
    QCoro::Task<> signOut();
    /// Renews the session now with its refresh token; concurrent calls share
    /// one request. A refusal while the access token has already expired
    /// ends the session (SignedOut).
    QCoro::Task<Session> refreshSession();
    /// Fetches the current user from the service; announces UserUpdated when it changed.
    QCoro::Task<User> getUser();

    [[nodiscard]] std::optional<Session> currentSession() const { return _session; }
    [[nodiscard]] std::optional<User> currentUser() const;
    /// The latest entry of the auth state stream.
    [[nodiscard]] AuthState latestState() const { return _latest; }

    /// Calls `listener` with the latest entry at once, then with every later
    /// one while `context` lives. Disconnect the returned connection to stop.
    QMetaObject::Connection onAuthStateChange(QObject* context, Listener listener);

    /// The AuthException an error answer describes. The bodies differ by
    /// service version and route; message and code come from whichever
    /// fields are present.
    static AuthException errorFromResponse(const SupabaseHttp::Response& response);

    /// Restores the persisted session (renewing an expired one) and
    /// announces InitialSession. Called once by SupabaseClient::start.
    QCoro::Task<> restore();

signals:
    void authStateChanged(const AuthState& state);
    /// A sign-in link could not be turned into a session; `message` says why.
    void linkSignInFailed(const QString& message);
    /// Internal: the running refresh has finished (either way).
    void refreshSettled();

private:
    QCoro::Task<nlohmann::ordered_json> post(QString endpoint, QueryString query,
                                             nlohmann::ordered_json body, QString bearer = {});
    QCoro::Task<Session> sessionFromAnswer(nlohmann::ordered_json answer);
    /// The user the service knows for `bearer`, which also proves the token
    /// is genuine.
    QCoro::Task<User> fetchUser(QString bearer);
    QCoro::Task<> takeSession(Session session, AuthChangeEvent event);
    void announce(AuthChangeEvent event);
    QCoro::Task<Session> doRefresh();
    void scheduleRefresh();
    QCoro::Task<> refreshLoop(quint64 generation);

    QCoro::Task<QString> newCodeChallenge(bool forRecovery);
    QCoro::Task<std::pair<QString, bool>> takeCodeVerifier();
    QCoro::Task<> takeLink(QUrl link);
    QCoro::Task<> persistSession();
    QCoro::Task<> forgetSession();

    [[nodiscard]] qint64 nowSecs() const;

    SupabaseClient& _client;
    SessionStore _store;
    std::optional<Session> _session;
    AuthState _latest;
    bool _refreshing = false;
    std::optional<Session> _refreshResult;
    std::exception_ptr _refreshError;
    quint64 _refreshGeneration = 0;
    QString _codeVerifier;
    bool _verifierForRecovery = false;
};
