#pragma once

#include <QByteArray>
#include <QString>

namespace localbackend {

/// Random strings for secrets, keys, tokens and identifiers.
namespace RandomToken {

/// `bytes` random bytes from the operating system's generator, as base64url
/// without padding.
QString urlSafe(int bytes);

/// A new random UUID (version 4), lower case, without braces.
QString uuid();

/// Whether `text` is a UUID in the textual form PostgreSQL accepts.
bool isUuid(const QString& text);

/// SHA-256 of `text`, hex: how tokens are kept at rest, so the database
/// never holds a usable token.
QString digest(const QString& text);

/// base64url (no padding) of SHA-256 of `text`: the PKCE S256 challenge.
QString s256Challenge(const QString& verifier);

/// Compares two byte strings in time independent of where they differ.
bool equalConstantTime(const QByteArray& a, const QByteArray& b);

} // namespace RandomToken
} // namespace localbackend
