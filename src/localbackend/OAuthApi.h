#pragma once

#include "localbackend/ApiResponse.h"

namespace localbackend {

class Accounts;
class Database;
class RedirectPolicy;
struct ApiRequest;
struct LocalBackendOptions;

/// GET /auth/v1/authorize. There is no network to a real provider here, so the
/// only provider is an optional stand-in for "google": it signs in (creating
/// if needed) the account named by "login_hint", or the configured test
/// address, and sends the browser straight back with a PKCE code (or, without
/// a challenge, with the session in the fragment).
class OAuthApi {
public:
    OAuthApi(Database& db, Accounts& accounts, const RedirectPolicy& redirects,
             const LocalBackendOptions& options);

    ApiResponse authorize(const ApiRequest& request);

private:
    Database& _db;
    Accounts& _accounts;
    const RedirectPolicy& _redirects;
    const LocalBackendOptions& _options;
};

} // namespace localbackend
