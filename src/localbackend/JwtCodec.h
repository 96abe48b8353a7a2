#pragma once

#include "localbackend/Json.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace localbackend {

/// Signs and checks HS256 access tokens with the backend's secret.
class JwtCodec {
public:
    explicit JwtCodec(QByteArray secret);

    /// The signed token for `claims`.
    [[nodiscard]] QString sign(const Json& claims) const;

    /// What checking a token found.
    struct Verified {
        Json claims;
        /// Seconds since the moment in "exp"; negative while the token is valid.
        qint64 secondsPastExpiry = -1;
        [[nodiscard]] bool expired() const { return secondsPastExpiry >= 0; }
    };

    /// The claims when `token` is an HS256 token signed with our secret and has
    /// a numeric "exp"; nothing for anything else (forged, garbled, another
    /// algorithm). Expiry is reported, not refused: each caller answers it in
    /// its own words.
    [[nodiscard]] std::optional<Verified> verify(const QString& token) const;

    /// Whether `text` has the three dot-separated parts of a token.
    static bool looksLikeJwt(const QString& text);

private:
    QByteArray _secret;
};

} // namespace localbackend
