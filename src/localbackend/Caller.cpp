/*
 * Classifies the caller of a request from its Authorization header: missing, not a bearer scheme,
 * a project key, a token that fails verification, an expired token, or a valid one. Verified
 * claims and the seconds past expiry are kept even for an expired token, and userId and sessionId
 * read them later.
 */
#include "localbackend/Caller.h"

#include "localbackend/ApiRequest.h"
#include "localbackend/JwtCodec.h"

namespace localbackend {

namespace {
QString claimText(const Json& claims, const char* name) {
    if (!claims.is_object() || !claims.contains(name) || !claims[name].is_string())
        return {};
    return QString::fromStdString(claims[name].get<std::string>());
}
} // namespace

Caller Caller::resolve(const ApiRequest& request, const JwtCodec& jwt) {
    Caller caller;
    const QByteArray header = request.header("authorization").trimmed();
    // No header leaves the caller as default-constructed.
    if (header.isEmpty())
        return caller;
    // The scheme match ignores case; mid(7) below strips the seven characters of "bearer ".
    if (!header.toLower().startsWith("bearer ")) {
        caller.kind = Kind::Garbled;
        return caller;
    }
    caller.token = QString::fromLatin1(header.mid(7).trimmed());
    if (!JwtCodec::looksLikeJwt(caller.token)) {
        // Project keys ("sb_...") are not tokens: the gateway treats them as
        // the anonymous role, and so do we.
        caller.kind = caller.token.startsWith(QLatin1String("sb_")) ? Kind::Key : Kind::Invalid;
        return caller;
    }
    const auto verified = jwt.verify(caller.token);
    if (!verified) {
        caller.kind = Kind::Invalid;
        return caller;
    }
    caller.claims = verified->claims;
    caller.secondsPastExpiry = verified->secondsPastExpiry;
    if (verified->expired()) {
        caller.kind = Kind::Expired;
        return caller;
    }
    const bool authenticated = claimText(caller.claims, "role") == QLatin1String("authenticated") &&
                               !claimText(caller.claims, "sub").isEmpty();
    // A valid token without role "authenticated" and a non-empty "sub", such as an anonymous one,
    // counts as a project key.
    caller.kind = authenticated ? Kind::User : Kind::Key;
    return caller;
}

QString Caller::userId() const {
    return claimText(claims, "sub");
}

QString Caller::sessionId() const {
    return claimText(claims, "session_id");
}

} // namespace localbackend
