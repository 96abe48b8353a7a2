#pragma once

#include "localbackend/ApiResponse.h"
#include "localbackend/Json.h"

#include <QString>

namespace localbackend {

class Accounts;
class Database;
class JwtCodec;
struct ApiRequest;

/// The remote procedures (/rest/v1/rpc/<name>): "is_admin" for anyone, and the
/// four "admin_" procedures, which refuse every caller who is not an
/// administrator.
class RpcApi {
public:
    RpcApi(Database& db, Accounts& accounts, const JwtCodec& jwt);

    ApiResponse handle(const ApiRequest& request, const QString& name);

private:
    Json stats();
    Json listUsers(const Json& args);

    Database& _db;
    Accounts& _accounts;
    const JwtCodec& _jwt;
};

} // namespace localbackend
