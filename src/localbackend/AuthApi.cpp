/*
 * Serves the auth routes over the Accounts store: settings and health, sign-up, the password,
 * refresh-token and PKCE grants, password recovery, e-mail link verification, the current user and
 * logout. handle dispatches on method and endpoint, and first parses a POST body as form fields or
 * as a JSON object. Handlers that write open a Transaction and call commit() on success paths, and
 * on some failure paths that still record a change, such as a reused refresh token or an expired
 * flow. E-mailed links are one-time tokens created through Accounts and sent through the Outbox,
 * optionally tied to a PKCE flow state whose code pkceGrant later exchanges. Routes that need a
 * signed-in user go through authenticate.
 */
#include "localbackend/AuthApi.h"

#include "localbackend/Accounts.h"
#include "localbackend/ApiRequest.h"
#include "localbackend/AuthShared.h"
#include "localbackend/Caller.h"
#include "localbackend/Database.h"
#include "localbackend/LocalBackendOptions.h"
#include "localbackend/Outbox.h"
#include "localbackend/PasswordHasher.h"
#include "localbackend/RandomToken.h"
#include "localbackend/RedirectPolicy.h"
#include "localbackend/Timestamp.h"

#include <variant>

namespace localbackend {

using AuthShared::textField;

namespace {
// Password limits are counted in UTF-8 bytes, not characters. Three two-byte characters make 6
// bytes and pass the minimum; 37 of them make 74 bytes and fail the maximum.
constexpr int minimumPasswordBytes = 6;
constexpr int maximumPasswordBytes = 72;
// How long before the same address may be sent another e-mail.
constexpr qint64 emailIntervalSeconds = 60;
// How long an e-mailed link stays usable.
constexpr qint64 linkLifetimeSeconds = 24 * 3600;
// How long a PKCE code may wait for its exchange.
constexpr qint64 flowLifetimeSeconds = 300;
// Hash of a throwaway password: checked when the account does not exist, so
// a failed sign-in takes as long whether or not the address is registered.
const QString& decoyHash() {
    // Built once, on first use, from a random password that is not stored.
    static const QString hash = PasswordHasher::hash(RandomToken::urlSafe(16));
    return hash;
}

// An empty timestamp means never sent or never issued. It returns the largest qint64, so every
// too-soon or expired comparison treats it as long ago. For example, a link created 90 seconds ago
// gives 90, which is above the 60-second resend interval.
qint64 secondsSince(const QString& canonical) {
    if (canonical.isEmpty())
        return std::numeric_limits<qint64>::max();
    return Timestamp::nowSeconds() - Timestamp::toDateTime(canonical).toSecsSinceEpoch();
}

// What authenticate yields on success: the stored user and the session id from the token, which
// logout needs to choose sessions.
struct Authenticated {
    UserRecord user;
    QString sessionId;
};
} // namespace

AuthApi::AuthApi(Database& db, Accounts& accounts, const JwtCodec& jwt, const Outbox& outbox,
                 const RedirectPolicy& redirects, const LocalBackendOptions& options,
                 QString baseUrl)
    : _db(db)
    , _accounts(accounts)
    , _jwt(jwt)
    , _outbox(outbox)
    , _redirects(redirects)
    , _options(options)
    , _baseUrl(std::move(baseUrl)) {}

// Matching is exact except for the ".well-known/" prefix, so "verify/" or "Verify" are not open.
bool AuthApi::isOpenEndpoint(const QString& endpoint) {
    return endpoint == QLatin1String("authorize") || endpoint == QLatin1String("callback") ||
           endpoint == QLatin1String("verify") ||
           endpoint.startsWith(QLatin1String(".well-known/"));
}

// Pairs of method and endpoint that are not matched, such as a GET to signup or a POST to user,
// fall through to the 404 auth error at the end.
ApiResponse AuthApi::handle(const ApiRequest& request, const QString& endpoint) {
    if (request.method == QLatin1String("GET")) {
        if (endpoint == QLatin1String("settings"))
            return settings();
        if (endpoint == QLatin1String("health"))
            return ApiResponse::json(200, {{"version", "local"},
                                           {"name", "auth"},
                                           {"description", "Velmar local backend auth"}});
        if (endpoint == QLatin1String("user"))
            return currentUser(request);
        if (endpoint == QLatin1String("verify"))
            return verify(request);
    }
    if (request.method == QLatin1String("POST")) {
        Json body = Json::object();
        // Form bodies are decoded with the query-string rules, and every value becomes a JSON
        // string. A body of only whitespace is left as an empty object and is not treated as bad
        // JSON.
        const bool isForm =
            request.header("content-type").startsWith("application/x-www-form-urlencoded");
        if (isForm) {
            for (const auto& [key, value] : ApiRequest::parseQuery(request.body))
                body[key.toStdString()] = value.toStdString();
        } else if (!request.body.trimmed().isEmpty()) {
            try {
                // parseJsonLimited reports malformed input by throwing, and the library's message
                // is appended to the answer. Valid JSON that is not an object, such as [] or "x",
                // is refused next, because handlers read fields by key.
                body = parseJsonLimited(request.body.toStdString());
            } catch (const Json::exception& error) {
                return ApiResponse::authError(
                    request, 400, QStringLiteral("bad_json"),
                    QStringLiteral("Could not parse request body as JSON: ") +
                        QString::fromUtf8(error.what()));
            }
            if (!body.is_object())
                return ApiResponse::authError(
                    request, 400, QStringLiteral("bad_json"),
                    QStringLiteral("Could not parse request body as JSON: expected an object"));
        }
        if (endpoint == QLatin1String("signup"))
            return signUp(request, body);
        if (endpoint == QLatin1String("token"))
            return token(request, body);
        if (endpoint == QLatin1String("recover"))
            return recover(request, body);
        if (endpoint == QLatin1String("logout"))
            return logout(request);
    }
    return ApiResponse::authError(request, 404, QStringLiteral("not_found"),
                                  QStringLiteral("Not Found"));
}

// Only e-mail sign-in is reported as enabled, plus google when testOAuthProvider is set.
// mailer_autoconfirm is the inverse of requireEmailConfirmation, which matches signUp confirming
// new accounts at once when confirmation is not required.
ApiResponse AuthApi::settings() const {
    Json external = {{"anonymous_users", false},
                     {"apple", false},
                     {"azure", false},
                     {"bitbucket", false},
                     {"discord", false},
                     {"facebook", false},
                     {"figma", false},
                     {"github", false},
                     {"gitlab", false},
                     {"google", _options.testOAuthProvider},
                     {"keycloak", false},
                     {"linkedin_oidc", false},
                     {"notion", false},
                     {"slack_oidc", false},
                     {"spotify", false},
                     {"twitch", false},
                     {"twitter", false},
                     {"workos", false},
                     {"zoom", false},
                     {"email", true},
                     {"phone", false}};
    return ApiResponse::json(200, {{"external", external},
                                   {"disable_signup", false},
                                   {"mailer_autoconfirm", !_options.requireEmailConfirmation},
                                   {"phone_autoconfirm", false},
                                   {"sms_provider", ""},
                                   {"saml_enabled", false}});
}

// The target is taken from the redirect_to header, then the redirect_to query parameter, then the
// Referer header, using the first non-empty one. RedirectPolicy::resolve decides what is finally
// used, including when all three are empty.
QString AuthApi::redirectTarget(const ApiRequest& request) const {
    QString requested = QString::fromUtf8(request.header("redirect_to"));
    if (requested.isEmpty())
        requested = request.queryValue(QStringLiteral("redirect_to"));
    if (requested.isEmpty())
        requested = QString::fromUtf8(request.header("referer"));
    return _redirects.resolve(requested);
}

// Returns nullopt when the link went out, or an error answer for the caller to return as is. The
// rate limit reads lastSentAt: a mail sent 20 seconds ago gives 429 with a wait of 40 more
// seconds. The sent-at mark is updated before delivery is attempted.
std::optional<ApiResponse> AuthApi::sendLink(const ApiRequest& request, const QString& userId,
                                             const QString& email, const QString& kind,
                                             const QString& lastSentAt, const QString& redirectTo,
                                             const QString& flowStateId) {
    const qint64 since = secondsSince(lastSentAt);
    if (since < emailIntervalSeconds) {
        return ApiResponse::authError(
            request, 429, QStringLiteral("over_email_send_rate_limit"),
            QStringLiteral("For security purposes, you can only request this after %1 seconds.")
                .arg(emailIntervalSeconds - since));
    }
    const QString token = _accounts.createOneTimeToken(userId, kind, redirectTo, flowStateId);
    // The link points at this server's verify route and carries the raw token, the kind and the
    // target. Accounts keeps the token only as a digest.
    const QString link = AuthShared::withQuery(_baseUrl + QStringLiteral("/auth/v1/verify"),
                                               {{QStringLiteral("token"), token},
                                                {QStringLiteral("type"), kind},
                                                {QStringLiteral("redirect_to"), redirectTo}});
    // The kind also chooses which sent-at mark moves and which subject line is used. Any kind
    // other than signup is handled as recovery.
    const bool signup = kind == QLatin1String("signup");
    if (signup)
        _accounts.markConfirmationSent(userId);
    else
        _accounts.markRecoverySent(userId);
    if (!_outbox.send(email, kind,
                      signup ? QStringLiteral("Confirm your signup")
                             : QStringLiteral("Reset your password"),
                      link))
        return ApiResponse::authError(request, 500, QStringLiteral("unexpected_failure"),
                                      QStringLiteral("Error sending email"));
    return std::nullopt;
}

// Checks run in a fixed order and the first failure answers: email present, email format, password
// present, too long (400), too short (422 weak_password), then the PKCE fields. A 72-byte password
// passes; 73 bytes fail even when that is fewer characters.
ApiResponse AuthApi::signUp(const ApiRequest& request, const Json& body) {
    const QString email = textField(body, "email").trimmed();
    const QString password = textField(body, "password");
    const Json metadata =
        body.contains("data") && body["data"].is_object() ? body["data"] : Json::object();
    const auto invalid = [&](const QString& message) {
        return ApiResponse::authError(request, 400, QStringLiteral("validation_failed"), message);
    };
    if (email.isEmpty())
        return invalid(QStringLiteral("To signup, please provide your email"));
    if (!AuthShared::isValidEmail(email))
        return invalid(QStringLiteral("Unable to validate email address: invalid format"));
    if (password.isEmpty())
        return invalid(QStringLiteral("Signup requires a valid password"));
    if (password.toUtf8().size() > maximumPasswordBytes)
        return invalid(QStringLiteral("Password cannot be longer than 72 characters"));
    if (password.toUtf8().size() < minimumPasswordBytes)
        return ApiResponse::authError(request, 422, QStringLiteral("weak_password"),
                                      QStringLiteral("Password should be at least 6 characters."),
                                      {{"weak_password", {{"reasons", Json::array({"length"})}}}});
    QString pkceError;
    const auto pkce = AuthShared::readPkce(textField(body, "code_challenge"),
                                           textField(body, "code_challenge_method"), &pkceError);
    if (!pkceError.isEmpty())
        return invalid(pkceError);
    const QString redirectTo = redirectTarget(request);

    Transaction transaction(_db);
    // An existing address is handled three ways. When confirmation is not required, it is refused
    // as already registered. When it is already confirmed, a decoy user is returned. Otherwise a
    // new confirmation link is sent, subject to the resend interval.
    if (const auto existing = _accounts.findByEmail(email)) {
        if (!_options.requireEmailConfirmation)
            return ApiResponse::authError(request, 422, QStringLiteral("user_already_exists"),
                                          QStringLiteral("User already registered"));
        // A decoy instead of the real record, so this answer reveals neither the account id nor
        // that the account exists.
        if (!existing->emailConfirmedAt.isEmpty())
            return ApiResponse::json(200, Accounts::decoyUserJson(email, metadata));
        // A flow state is created only when the client sent a PKCE challenge. Its id travels on
        // the one-time token, so verify can hand back a code instead of a session.
        const QString flow =
            pkce.requested() ? _accounts.createFlowState(existing->id, pkce.challenge, pkce.method,
                                                         QStringLiteral("email/signup"))
                             : QString();
        if (auto refused =
                sendLink(request, existing->id, existing->email, QStringLiteral("signup"),
                         existing->confirmationSentAt, redirectTo, flow))
            return *refused;
        transaction.commit();
        // The record is read again after sendLink, so the answer reflects the sent-at mark just
        // written.
        return ApiResponse::json(200, _accounts.userJson(*_accounts.findById(existing->id)));
    }
    // An empty hash is treated as a hashing failure.
    const QString hash = PasswordHasher::hash(password);
    if (hash.isEmpty())
        return ApiResponse::authError(request, 500, QStringLiteral("unexpected_failure"),
                                      QStringLiteral("Unable to hash the password"));
    // The account is created confirmed exactly when confirmation is not required. In that case it
    // gets a session at once, with password as its sign-in method.
    const UserRecord user = _accounts.createUser(
        email, hash, metadata, !_options.requireEmailConfirmation, QStringLiteral("email"));
    if (!_options.requireEmailConfirmation) {
        const Json session = _accounts.startSession(user, QStringLiteral("password"));
        transaction.commit();
        return ApiResponse::json(200, session);
    }
    const QString flow = pkce.requested()
                             ? _accounts.createFlowState(user.id, pkce.challenge, pkce.method,
                                                         QStringLiteral("email/signup"))
                             : QString();
    // A brand-new account has never been mailed, so the empty sent-at always passes the rate
    // check.
    if (auto refused =
            sendLink(request, user.id, user.email, QStringLiteral("signup"), {}, redirectTo, flow))
        return *refused;
    transaction.commit();
    return ApiResponse::json(200, _accounts.userJson(*_accounts.findById(user.id)));
}

// The grant type is read from the query string first. The body's grant_type is read only for
// form-encoded requests, so a grant_type in a JSON body is ignored. A missing or unknown grant
// gives 400.
ApiResponse AuthApi::token(const ApiRequest& request, const Json& body) {
    QString grant = request.queryValue(QStringLiteral("grant_type"));
    if (grant.isEmpty() &&
        request.header("content-type").startsWith("application/x-www-form-urlencoded"))
        grant = textField(body, "grant_type");
    if (grant == QLatin1String("password"))
        return passwordGrant(request, body);
    if (grant == QLatin1String("refresh_token"))
        return refreshGrant(request, body);
    if (grant == QLatin1String("pkce"))
        return pkceGrant(request, body);
    return ApiResponse::authError(request, 400, QStringLiteral("invalid_credentials"),
                                  QStringLiteral("unsupported_grant_type"));
}

// Exactly one of email or phone must be given, and phone sign-in is always refused. The password
// is checked before the ban and the confirmation, so those states are disclosed only to a caller
// who knows the password.
ApiResponse AuthApi::passwordGrant(const ApiRequest& request, const Json& body) {
    const QString email = textField(body, "email").trimmed();
    const QString phone = textField(body, "phone").trimmed();
    const QString password = textField(body, "password");
    if (email.isEmpty() && phone.isEmpty())
        return ApiResponse::authError(request, 400, QStringLiteral("validation_failed"),
                                      QStringLiteral("missing email or phone"));
    if (!email.isEmpty() && !phone.isEmpty())
        return ApiResponse::authError(
            request, 400, QStringLiteral("validation_failed"),
            QStringLiteral("Only an email address or phone number should be provided on login."));
    if (email.isEmpty())
        return ApiResponse::authError(request, 422, QStringLiteral("phone_provider_disabled"),
                                      QStringLiteral("Phone logins are disabled"));
    const auto invalidCredentials = [&] {
        return ApiResponse::authError(request, 400, QStringLiteral("invalid_credentials"),
                                      QStringLiteral("Invalid login credentials"));
    };
    Transaction transaction(_db);
    const auto user = _accounts.findByEmail(email);
    // An account without a password hash is treated like an unknown address.
    if (!user || user->passwordHash.isEmpty()) {
        // The result is discarded. The call exists so that a missing account costs the same
        // hashing time as a wrong password.
        PasswordHasher::verify(password, decoyHash());
        return invalidCredentials();
    }
    if (!PasswordHasher::verify(password, user->passwordHash))
        return invalidCredentials();
    if (user->banned)
        return ApiResponse::authError(request, 400, QStringLiteral("user_banned"),
                                      QStringLiteral("User is banned"));
    if (user->emailConfirmedAt.isEmpty())
        return ApiResponse::authError(request, 400, QStringLiteral("email_not_confirmed"),
                                      QStringLiteral("Email not confirmed"));
    Json session = _accounts.startSession(*user, QStringLiteral("password"));
    // weak_password is set to null only on this grant, because password strength is not checked
    // again at sign-in.
    session["weak_password"] = nullptr;
    transaction.commit();
    return ApiResponse::json(200, session);
}

ApiResponse AuthApi::refreshGrant(const ApiRequest& request, const Json& body) {
    const QString refreshToken = textField(body, "refresh_token");
    // Empty tokens, and tokens longer than 512 characters, are refused before any lookup.
    if (refreshToken.isEmpty() || refreshToken.size() > 512)
        return ApiResponse::authError(request, 400, QStringLiteral("validation_failed"),
                                      QStringLiteral("Refresh Token is not valid"));
    Transaction transaction(_db);
    const auto result = _accounts.refresh(refreshToken);
    switch (result.outcome) {
    case Accounts::RefreshOutcome::Refreshed:
        transaction.commit();
        return ApiResponse::json(200, result.session);
    // Committed even though the answer is an error, so the session that Accounts::refresh ends on
    // reuse stays ended.
    case Accounts::RefreshOutcome::AlreadyUsed:
        transaction.commit();
        return ApiResponse::authError(request, 400, QStringLiteral("refresh_token_already_used"),
                                      QStringLiteral("Invalid Refresh Token: Already Used"));
    case Accounts::RefreshOutcome::Banned:
        return ApiResponse::authError(request, 400, QStringLiteral("user_banned"),
                                      QStringLiteral("Invalid Refresh Token: User Banned"));
    case Accounts::RefreshOutcome::NotFound:
        break;
    }
    return ApiResponse::authError(request, 400, QStringLiteral("refresh_token_not_found"),
                                  QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"));
}

// Exchanges a code issued by verify for a session. The flow must exist and have a user. Codes
// older than 300 seconds are deleted and refused with 422. The verifier is compared with the
// stored challenge either as is (plain) or after S256 hashing, using equalConstantTime.
ApiResponse AuthApi::pkceGrant(const ApiRequest& request, const Json& body) {
    const QString code = textField(body, "auth_code");
    const QString verifier = textField(body, "code_verifier");
    if (code.isEmpty() || verifier.isEmpty())
        return ApiResponse::authError(
            request, 400, QStringLiteral("validation_failed"),
            QStringLiteral("invalid request: both auth code and code verifier should be "
                           "non-empty"));
    Transaction transaction(_db);
    const auto flow = _accounts.findFlowByCode(code);
    // A flow whose user is still empty is refused like a missing one.
    if (!flow || flow->userId.isEmpty())
        return ApiResponse::authError(request, 404, QStringLiteral("flow_state_not_found"),
                                      QStringLiteral("invalid flow state, no valid flow state "
                                                     "found"));
    // The age is checked before the verifier, so an expired code is deleted even when the verifier
    // is wrong.
    if (secondsSince(flow->issuedAt) > flowLifetimeSeconds) {
        _accounts.deleteFlowState(flow->id);
        transaction.commit();
        return ApiResponse::authError(request, 422, QStringLiteral("flow_state_expired"),
                                      QStringLiteral("invalid flow state, flow state has "
                                                     "expired"));
    }
    // Any method other than plain is treated as S256.
    const QString expected = flow->codeChallengeMethod == QLatin1String("plain")
                                 ? verifier
                                 : RandomToken::s256Challenge(verifier);
    if (!RandomToken::equalConstantTime(expected.toLatin1(), flow->codeChallenge.toLatin1()))
        return ApiResponse::authError(request, 400, QStringLiteral("bad_code_verifier"),
                                      QStringLiteral("code challenge does not match previously "
                                                     "saved code verifier"));
    const auto user = _accounts.findById(flow->userId);
    // The flow is deleted once the verifier matches and before the user checks, so a code works
    // only once even if the exchange then fails. Those failure paths commit so that the deletion
    // is kept.
    _accounts.deleteFlowState(flow->id);
    if (!user) {
        transaction.commit();
        return ApiResponse::authError(request, 404, QStringLiteral("flow_state_not_found"),
                                      QStringLiteral("invalid flow state, no valid flow state "
                                                     "found"));
    }
    if (user->banned) {
        transaction.commit();
        return ApiResponse::authError(request, 400, QStringLiteral("user_banned"),
                                      QStringLiteral("User is banned"));
    }
    // Flows created for OAuth record oauth as the session's method. Signup and recovery flows
    // record otp, the same as direct links.
    const bool oauth = flow->authenticationMethod == QLatin1String("oauth");
    Json session =
        _accounts.startSession(*user, oauth ? QStringLiteral("oauth") : QStringLiteral("otp"));
    if (oauth) {
        // The stand-in provider has no real tokens; hand out opaque ones of
        // the same kind so clients that keep them have something to keep.
        session["provider_token"] = RandomToken::urlSafe(24).toStdString();
        session["provider_refresh_token"] = RandomToken::urlSafe(24).toStdString();
    }
    transaction.commit();
    return ApiResponse::json(200, session);
}

// Validation and PKCE errors are returned before the lookup. After it, a known address can still
// produce a 429 or 500 from sendLink.
ApiResponse AuthApi::recover(const ApiRequest& request, const Json& body) {
    const QString email = textField(body, "email").trimmed();
    if (email.isEmpty())
        return ApiResponse::authError(request, 400, QStringLiteral("validation_failed"),
                                      QStringLiteral("Password recovery requires an email"));
    if (!AuthShared::isValidEmail(email))
        return ApiResponse::authError(request, 400, QStringLiteral("validation_failed"),
                                      QStringLiteral("Unable to validate email address: invalid "
                                                     "format"));
    QString pkceError;
    const auto pkce = AuthShared::readPkce(textField(body, "code_challenge"),
                                           textField(body, "code_challenge_method"), &pkceError);
    if (!pkceError.isEmpty())
        return ApiResponse::authError(request, 400, QStringLiteral("validation_failed"), pkceError);
    const QString redirectTo = redirectTarget(request);
    Transaction transaction(_db);
    // Unknown addresses get the same answer, so the route reveals no accounts.
    if (const auto user = _accounts.findByEmail(email)) {
        const QString flow = pkce.requested()
                                 ? _accounts.createFlowState(user->id, pkce.challenge, pkce.method,
                                                             QStringLiteral("recovery"))
                                 : QString();
        if (auto refused = sendLink(request, user->id, user->email, QStringLiteral("recovery"),
                                    user->recoverySentAt, redirectTo, flow))
            return *refused;
    }
    transaction.commit();
    return ApiResponse::json(200, Json::object());
}

// Consumes the e-mailed token and always answers with a redirect. A redirect_to in the query wins,
// then the target stored with the token, then the policy's default. Errors go back as
// access_denied on the target. A link with a flow state returns ?code= for pkceGrant; otherwise a
// new session is placed in the URL fragment.
ApiResponse AuthApi::verify(const ApiRequest& request) {
    const QString token = request.queryValue(QStringLiteral("token"));
    const QString kind = request.queryValue(QStringLiteral("type"));
    const QString asked = request.queryValue(QStringLiteral("redirect_to"));
    Transaction transaction(_db);
    // The token is consumed before any validity check, so an expired link or a refused user still
    // spends it. The failure path commits to keep that.
    const auto link = token.isEmpty() ? std::nullopt : _accounts.consumeOneTimeToken(token, kind);
    const QString target = !asked.isEmpty()
                               ? _redirects.resolve(asked)
                               : (link ? link->redirectTo : _redirects.resolve(QString()));
    const auto failed = [&](const QString& code, const QString& description) {
        transaction.commit();
        return ApiResponse::redirect(
            AuthShared::withError(target, QStringLiteral("access_denied"), code, description));
    };
    // Links older than 24 hours (86400 seconds) count as expired, the same as unknown ones.
    if (!link || secondsSince(link->createdAt) > linkLifetimeSeconds)
        return failed(QStringLiteral("otp_expired"),
                      QStringLiteral("Email link is invalid or has expired"));
    const auto user = _accounts.findById(link->userId);
    if (!user)
        return failed(QStringLiteral("user_not_found"), QStringLiteral("User not found"));
    if (user->banned)
        return failed(QStringLiteral("user_banned"), QStringLiteral("User is banned"));
    // Only signup links confirm the address. A recovery link signs the user in without changing
    // the confirmation.
    if (kind == QLatin1String("signup"))
        _accounts.markConfirmed(user->id);
    if (!link->flowStateId.isEmpty()) {
        const QString code = _accounts.issueFlowCode(link->flowStateId, user->id);
        transaction.commit();
        return ApiResponse::redirect(
            AuthShared::withQuery(target, {{QStringLiteral("code"), code}}));
    }
    // The user is read again so that the session carries the confirmation just written.
    const Json session =
        _accounts.startSession(*_accounts.findById(user->id), QStringLiteral("otp"));
    transaction.commit();
    return ApiResponse::redirect(
        AuthShared::withFragment(target, AuthShared::sessionFragment(session, kind)));
}

namespace {
// Checks the bearer token of a request to a route that needs a signed-in
// user: a valid token of an existing user whose session is still open.
std::variant<Authenticated, ApiResponse> authenticate(const ApiRequest& request,
                                                      const JwtCodec& jwt, Accounts& accounts) {
    // Missing and garbled tokens answer 401. Expired, badly signed and key-only tokens answer 403
    // bad_jwt. Key tokens have no user subject, so they cannot use user routes.
    const Caller caller = Caller::resolve(request, jwt);
    switch (caller.kind) {
    case Caller::Kind::Missing:
    case Caller::Kind::Garbled:
        return ApiResponse::authError(
            request, 401, QStringLiteral("no_authorization"),
            QStringLiteral("This endpoint requires a valid Bearer token"));
    case Caller::Kind::Expired:
        return ApiResponse::authError(request, 403, QStringLiteral("bad_jwt"),
                                      QStringLiteral("invalid JWT: unable to parse or verify "
                                                     "signature, token has invalid claims: token "
                                                     "is expired"));
    case Caller::Kind::Invalid:
        return ApiResponse::authError(request, 403, QStringLiteral("bad_jwt"),
                                      QStringLiteral("invalid JWT: unable to parse or verify "
                                                     "signature, signature is invalid"));
    case Caller::Kind::Key:
        return ApiResponse::authError(request, 403, QStringLiteral("bad_jwt"),
                                      QStringLiteral("invalid claim: missing sub claim"));
    case Caller::Kind::User:
        break;
    }
    // A valid signature is not enough. The user and the session named in the token must still
    // exist, so once logout ends a session, its access tokens are refused here before they expire.
    const auto user = accounts.findById(caller.userId());
    if (!user)
        return ApiResponse::authError(request, 403, QStringLiteral("user_not_found"),
                                      QStringLiteral("User from sub claim in JWT does not exist"));
    if (!accounts.sessionExists(caller.sessionId()))
        return ApiResponse::authError(request, 403, QStringLiteral("session_not_found"),
                                      QStringLiteral("Session from session_id claim in JWT does "
                                                     "not exist"));
    return Authenticated{*user, caller.sessionId()};
}
} // namespace

// Returns the stored record rather than the token's claims, so changes made since the token was
// issued are shown.
ApiResponse AuthApi::currentUser(const ApiRequest& request) {
    auto checked = authenticate(request, _jwt, _accounts);
    if (auto* refused = std::get_if<ApiResponse>(&checked))
        return *refused;
    return ApiResponse::json(200, _accounts.userJson(std::get<Authenticated>(checked).user));
}

ApiResponse AuthApi::logout(const ApiRequest& request) {
    // scope defaults to global only when the parameter is absent. An empty "scope=" is present and
    // is refused as unsupported.
    const QString scope = request.hasQuery(QStringLiteral("scope"))
                              ? request.queryValue(QStringLiteral("scope"))
                              : QStringLiteral("global");
    if (scope != QLatin1String("local") && scope != QLatin1String("global") &&
        scope != QLatin1String("others"))
        return ApiResponse::authError(request, 400, QStringLiteral("validation_failed"),
                                      QStringLiteral("Unsupported logout scope \"%1\"").arg(scope));
    // The scope is validated before the token, so a bad scope is reported even without a valid
    // token.
    auto checked = authenticate(request, _jwt, _accounts);
    if (auto* refused = std::get_if<ApiResponse>(&checked))
        return *refused;
    const auto& who = std::get<Authenticated>(checked);
    _accounts.endSessions(who.user.id, who.sessionId, scope);
    // Answers 204 with no body, however many sessions were ended.
    return ApiResponse::empty(204);
}

} // namespace localbackend
