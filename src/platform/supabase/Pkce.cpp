/*
 * Creates the PKCE verifier and derives its challenge.
 */
#include "platform/supabase/Pkce.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

QString Pkce::generateVerifier() {
    // 56 random bytes become 112 hex characters.
    QByteArray bytes(56, Qt::Uninitialized);
    auto* generator = QRandomGenerator::system();
    for (char& byte : bytes)
        byte = static_cast<char>(generator->bounded(256));
    return QString::fromLatin1(bytes.toHex());
}

QString Pkce::challenge(const QString& verifier) {
    const QByteArray digest =
        QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256);
    // The 32-byte digest becomes 43 characters.
    return QString::fromLatin1(
        digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}
