/*
 * Handles the authorize request for the single provider "google", and only when the
 * testOAuthProvider option is on. It first checks the PKCE parameters, resolves the redirect
 * target and picks the e-mail address. Then, inside one database transaction, it finds or creates
 * the account and links a "google" identity to it. The browser is redirected in one of three ways:
 * an error for a banned user, a flow code in the query when a PKCE challenge was sent, or a new
 * session in the URL fragment. Every path after the transaction opens commits it before returning.
 */
#include "localbackend/OAuthApi.h"

#include "localbackend/Accounts.h"
#include "localbackend/ApiRequest.h"
#include "localbackend/AuthShared.h"
#include "localbackend/Database.h"
#include "localbackend/LocalBackendOptions.h"
#include "localbackend/RandomToken.h"
#include "localbackend/RedirectPolicy.h"

namespace localbackend {

OAuthApi::OAuthApi(Database& db, Accounts& accounts, const RedirectPolicy& redirects,
                   const LocalBackendOptions& options)
    : _db(db)
    , _accounts(accounts)
    , _redirects(redirects)
    , _options(options) {}

ApiResponse OAuthApi::authorize(const ApiRequest& request) {
    // Lower-cased, so "Google" or "GOOGLE" also pass the check below.
    const QString provider = request.queryValue(QStringLiteral("provider")).toLower();
    // The option gates the provider, so "google" is refused with the same message while
    // testOAuthProvider is off.
    if (provider != QLatin1String("google") || !_options.testOAuthProvider)
        return ApiResponse::authErrorUnversioned(400, QStringLiteral("validation_failed"),
                                                 QStringLiteral("Unsupported provider: provider "
                                                                "is not enabled"));
    // readPkce reports a bad challenge or method through this string. A non-empty value ends the
    // request before any database work starts.
    QString pkceError;
    const auto pkce = AuthShared::readPkce(
        request.queryValue(QStringLiteral("code_challenge")),
        request.queryValue(QStringLiteral("code_challenge_method")), &pkceError);
    if (!pkceError.isEmpty())
        return ApiResponse::authErrorUnversioned(400, QStringLiteral("validation_failed"),
                                                 pkceError);
    const QString target = _redirects.resolve(request.queryValue(QStringLiteral("redirect_to")));
    // Surrounding whitespace is removed before validation. A missing or invalid hint falls back to
    // the configured test address.
    QString email = request.queryValue(QStringLiteral("login_hint")).trimmed();
    if (!AuthShared::isValidEmail(email))
        email = _options.testOAuthEmail;

    // All account changes below happen under this transaction, and each return after this point
    // commits it first.
    Transaction transaction(_db);
    // The provider's subject for an address: stable, and not the address itself.
    const QString subject =
        RandomToken::digest(QStringLiteral("google:") + email.toLower()).left(21);
    auto user = _accounts.findByEmail(email);
    if (!user) {
        // A new account is created already carrying the google identity with the derived subject.
        user = _accounts.createUser(email, {}, Json::object(), true, QStringLiteral("google"),
                                    subject);
    } else {
        // An existing account gets the identity linked and is marked confirmed, since signing in
        // through the provider vouches for the address.
        _accounts.linkIdentity(*user, QStringLiteral("google"), subject);
        _accounts.markConfirmed(user->id);
    }
    // The ban check comes after linking, and the transaction is still committed. The identity and
    // confirmation therefore persist even though sign-in is refused.
    if (user->banned) {
        transaction.commit();
        return ApiResponse::redirect(AuthShared::withError(target, QStringLiteral("access_denied"),
                                                           QStringLiteral("user_banned"),
                                                           QStringLiteral("User is banned")));
    }
    // With a challenge, the flow state is stored with the challenge and method, and only a code
    // for it goes back, as ?code=...
    if (pkce.requested()) {
        const QString flow = _accounts.createFlowState(user->id, pkce.challenge, pkce.method,
                                                       QStringLiteral("oauth"));
        const QString code = _accounts.issueFlowCode(flow, user->id);
        transaction.commit();
        return ApiResponse::redirect(
            AuthShared::withQuery(target, {{QStringLiteral("code"), code}}));
    }
    // The account is read again by id so the session sees it after the linking and confirmation
    // above.
    Json session = _accounts.startSession(*_accounts.findById(user->id), QStringLiteral("oauth"));
    // 24 random bytes, which come out as 32 base64url characters.
    session["provider_token"] = RandomToken::urlSafe(24).toStdString();
    transaction.commit();
    return ApiResponse::redirect(
        AuthShared::withFragment(target, AuthShared::sessionFragment(session, QString())));
}

} // namespace localbackend
