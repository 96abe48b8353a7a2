/*
 * Wraps libsodium's crypto_pwhash_str with its interactive limits. The stored string carries the
 * salt and parameters, so verifying needs only that string and the password.
 */
#include "localbackend/PasswordHasher.h"

#include <QByteArray>

#include <sodium.h>

namespace localbackend::PasswordHasher {

QString hash(const QString& password) {
    const QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // The output buffer is sized by crypto_pwhash_STRBYTES, and libsodium null-terminates the
    // result within it.
    if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool verify(const QString& password, const QString& storedHash) {
    const QByteArray bytes = password.toUtf8();
    const QByteArray stored = storedHash.toLatin1();
    // An empty stored hash, or one that cannot fit that buffer with its terminator, is refused
    // before libsodium reads it.
    if (stored.isEmpty() || stored.size() >= crypto_pwhash_STRBYTES)
        return false;
    return crypto_pwhash_str_verify(stored.constData(), bytes.constData(),
                                    static_cast<unsigned long long>(bytes.size())) == 0;
}

} // namespace localbackend::PasswordHasher
