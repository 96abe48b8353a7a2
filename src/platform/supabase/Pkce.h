#pragma once

#include <QString>

/// The proof key of the browser sign-in: a random verifier that stays in
/// this program and the challenge derived from it that travels in the URL.
class Pkce {
public:
    /// 112 lowercase hex characters from a cryptographic random source.
    static QString generateVerifier();
    /// base64url without padding of the SHA-256 of the verifier's ASCII bytes.
    static QString challenge(const QString& verifier);
    /// The method name sent with the challenge.
    static QString method() { return QStringLiteral("s256"); }
};
