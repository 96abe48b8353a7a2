#pragma once

#include <QString>

namespace localbackend {

/// argon2id password hashes in libsodium's self-describing string form.
namespace PasswordHasher {

/// The hash of `password`, or empty when the hasher ran out of memory.
QString hash(const QString& password);

/// Whether `password` matches `storedHash`.
bool verify(const QString& password, const QString& storedHash);

} // namespace PasswordHasher
} // namespace localbackend
