/*
 * Signs and checks HS256 tokens through libjwt with the secret given at construction. sign hands
 * the claims to libjwt as JSON grants; verify decodes with the same secret, accepts only HS256,
 * parses the claims again and reports how far the current time is past "exp". Raw libjwt objects
 * and strings are held in unique_ptrs with their matching free functions, so every early return
 * releases them.
 */
#include "localbackend/JwtCodec.h"

#include "localbackend/Timestamp.h"

#include <jwt.h>
#include <memory>

namespace localbackend {

namespace {
struct JwtFree {
    void operator()(jwt_t* token) const { jwt_free(token); }
};
struct CharFree {
    void operator()(char* text) const { free(text); }
};
using JwtPtr = std::unique_ptr<jwt_t, JwtFree>;
using CharPtr = std::unique_ptr<char, CharFree>;
} // namespace

JwtCodec::JwtCodec(QByteArray secret)
    : _secret(std::move(secret)) {}

bool JwtCodec::looksLikeJwt(const QString& text) {
    return text.count(QLatin1Char('.')) == 2;
}

QString JwtCodec::sign(const Json& claims) const {
    jwt_t* raw = nullptr;
    // Any libjwt failure gives an empty string instead of a partial token.
    if (jwt_new(&raw) != 0)
        return {};
    JwtPtr token(raw);
    const std::string grants = claims.dump();
    if (jwt_add_grants_json(token.get(), grants.c_str()) != 0 ||
        jwt_add_header(token.get(), "typ", "JWT") != 0 ||
        jwt_set_alg(token.get(), JWT_ALG_HS256,
                    reinterpret_cast<const unsigned char*>(_secret.constData()),
                    static_cast<int>(_secret.size())) != 0)
        return {};
    CharPtr encoded(jwt_encode_str(token.get()));
    return encoded ? QString::fromLatin1(encoded.get()) : QString();
}

std::optional<JwtCodec::Verified> JwtCodec::verify(const QString& token) const {
    // Text without exactly two dots, or longer than 16384 characters, is dropped before libjwt
    // sees it.
    if (!looksLikeJwt(token) || token.size() > 16384)
        return std::nullopt;
    // toLatin1 turns characters outside Latin-1 into '?', so such a token then fails the signature
    // check.
    const QByteArray text = token.toLatin1();
    jwt_t* raw = nullptr;
    if (jwt_decode(&raw, text.constData(),
                   reinterpret_cast<const unsigned char*>(_secret.constData()),
                   static_cast<int>(_secret.size())) != 0)
        return std::nullopt;
    JwtPtr decoded(raw);
    // Only our own algorithm: never "none", never a key used another way.
    if (jwt_get_alg(decoded.get()) != JWT_ALG_HS256)
        return std::nullopt;
    CharPtr grants(jwt_get_grants_json(decoded.get(), nullptr));
    if (!grants)
        return std::nullopt;
    Verified verified;
    try {
        verified.claims = Json::parse(grants.get());
    } catch (const Json::exception&) {
        return std::nullopt;
    }
    if (!verified.claims.is_object() || !verified.claims.contains("exp") ||
        !verified.claims["exp"].is_number())
        return std::nullopt;
    // With "exp" 1000, a check at second 1005 gives 5 (expired) and a check at second 999 gives -1
    // (still valid).
    verified.secondsPastExpiry = Timestamp::nowSeconds() - verified.claims["exp"].get<qint64>();
    return verified;
}

} // namespace localbackend
