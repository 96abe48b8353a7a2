#pragma once

#include "localbackend/ApiResponse.h"
#include "localbackend/Json.h"

#include <QString>

#include <optional>

namespace localbackend {

class Accounts;
class Database;
class JwtCodec;
class Outbox;
class RedirectPolicy;
struct ApiRequest;
struct LocalBackendOptions;

/// The auth routes (/auth/v1/...): sign-up, the token grants, recovery, the
/// e-mail links, the current user, sign-out and the public settings.
class AuthApi {
public:
    AuthApi(Database& db, Accounts& accounts, const JwtCodec& jwt, const Outbox& outbox,
            const RedirectPolicy& redirects, const LocalBackendOptions& options, QString baseUrl);

    /// Answers `request` for `endpoint`, the path after "/auth/v1/".
    ApiResponse handle(const ApiRequest& request, const QString& endpoint);

    /// Routes reached by a browser, which carries no project key.
    static bool isOpenEndpoint(const QString& endpoint);

private:
    ApiResponse settings() const;
    ApiResponse signUp(const ApiRequest& request, const Json& body);
    ApiResponse token(const ApiRequest& request, const Json& body);
    ApiResponse passwordGrant(const ApiRequest& request, const Json& body);
    ApiResponse refreshGrant(const ApiRequest& request, const Json& body);
    ApiResponse pkceGrant(const ApiRequest& request, const Json& body);
    ApiResponse recover(const ApiRequest& request, const Json& body);
    ApiResponse verify(const ApiRequest& request);
    ApiResponse currentUser(const ApiRequest& request);
    ApiResponse logout(const ApiRequest& request);

    /// Sends the confirmation or recovery e-mail; refuses a second one within
    /// the rate-limit window.
    std::optional<ApiResponse> sendLink(const ApiRequest& request, const QString& userId,
                                        const QString& email, const QString& kind,
                                        const QString& lastSentAt, const QString& redirectTo,
                                        const QString& flowStateId);
    /// The redirect address a request asked for, checked against the allow list.
    QString redirectTarget(const ApiRequest& request) const;

    Database& _db;
    Accounts& _accounts;
    const JwtCodec& _jwt;
    const Outbox& _outbox;
    const RedirectPolicy& _redirects;
    const LocalBackendOptions& _options;
    QString _baseUrl;
};

} // namespace localbackend
