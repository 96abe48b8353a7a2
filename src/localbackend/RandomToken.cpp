/*
 * Gathers token helpers. Randomness comes from libsodium's randombytes_buf, hashing from Qt's
 * SHA-256 and comparison from sodium_memcmp.
 */
#include "localbackend/RandomToken.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QUuid>

#include <sodium.h>

namespace localbackend::RandomToken {

// bytes must not be negative. For example, 24 bytes give 32 characters using '-' and '_' with no
// '=' padding.
QString urlSafe(int bytes) {
    QByteArray raw(bytes, Qt::Uninitialized);
    randombytes_buf(raw.data(), static_cast<size_t>(raw.size()));
    return QString::fromLatin1(
        raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString uuid() {
    unsigned char raw[16];
    randombytes_buf(raw, sizeof raw);
    // Sets the version nibble to 4 and the variant bits to the RFC 4122 form "10". The other 122
    // bits stay random.
    raw[6] = static_cast<unsigned char>((raw[6] & 0x0f) | 0x40);
    raw[8] = static_cast<unsigned char>((raw[8] & 0x3f) | 0x80);
    const QUuid id = QUuid::fromRfc4122(
        QByteArrayView(reinterpret_cast<const char*>(raw), static_cast<qsizetype>(sizeof raw)));
    // QUuid writes lower-case hex in the 8-4-4-4-12 form.
    return id.toString(QUuid::WithoutBraces);
}

bool isUuid(const QString& text) {
    // Only the hyphenated 8-4-4-4-12 form in either case matches; braces and the bare 32-digit
    // form do not.
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-"
                       "[0-9a-fA-F]{12}$"));
    return pattern.match(text).hasMatch();
}

QString digest(const QString& text) {
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString s256Challenge(const QString& verifier) {
    // The verifier is taken as Latin-1 bytes before hashing.
    return QString::fromLatin1(
        QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool equalConstantTime(const QByteArray& a, const QByteArray& b) {
    // Differing sizes return at once; only equal-sized inputs reach the constant-time compare.
    if (a.size() != b.size())
        return false;
    return sodium_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
}

} // namespace localbackend::RandomToken
