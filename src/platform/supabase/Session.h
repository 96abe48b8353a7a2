#pragma once

#include "platform/supabase/User.h"

#include <QString>

#include <nlohmann/json.hpp>
#include <optional>

/// A signed-in session: the access token sent with every request, the
/// single-use refresh token that renews it, and the user it belongs to.
struct Session {
    QString accessToken;
    QString refreshToken;
    QString tokenType = QStringLiteral("bearer");
    /// Lifetime of the access token in seconds, as issued.
    qint64 expiresIn = 0;
    /// When the access token expires, in Unix seconds.
    qint64 expiresAt = 0;
    /// The OAuth provider's own tokens, present only after an OAuth sign-in.
    QString providerToken;
    QString providerRefreshToken;
    User user;

    /// Reads a session answer (or a stored session). Nothing unless the access
    /// token, the refresh token, a positive lifetime and a user are all there;
    /// a missing "expires_at" is computed from `nowSecs`.
    static std::optional<Session> fromJson(const nlohmann::ordered_json& json, qint64 nowSecs);
    /// The stored form: the same keys the service sends.
    [[nodiscard]] nlohmann::ordered_json toJson() const;

    /// True when the access token expires within `marginSecs` of `nowSecs`.
    [[nodiscard]] bool expiresWithin(qint64 nowSecs, qint64 marginSecs) const {
        return expiresAt - marginSecs <= nowSecs;
    }

    friend bool operator==(const Session&, const Session&) = default;
};
