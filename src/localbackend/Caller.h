#pragma once

#include "localbackend/Json.h"

#include <QString>

namespace localbackend {

struct ApiRequest;
class JwtCodec;

/// Who sent a request, as read from its Authorization header.
struct Caller {
    enum class Kind {
        /// No Authorization header.
        Missing,
        /// The project key, or another key that is not a token: the anonymous role.
        Key,
        /// A token we signed that has not expired.
        User,
        /// A token we signed whose time is up.
        Expired,
        /// Anything else after "Bearer": forged, garbled, another algorithm.
        Invalid,
        /// An Authorization header that is not a bearer token at all.
        Garbled,
    };

    Kind kind = Kind::Missing;
    QString token;
    Json claims;
    qint64 secondsPastExpiry = 0;

    /// Reads the Authorization header and checks any token in it.
    static Caller resolve(const ApiRequest& request, const JwtCodec& jwt);

    [[nodiscard]] bool isUser() const { return kind == Kind::User; }
    /// Whether the request may act as the anonymous role.
    [[nodiscard]] bool isAnonymous() const { return kind == Kind::Missing || kind == Kind::Key; }
    [[nodiscard]] QString userId() const;
    [[nodiscard]] QString sessionId() const;
};

} // namespace localbackend
