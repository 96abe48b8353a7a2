#pragma once

#include <QString>
#include <QStringList>

namespace localbackend {

/// How a local backend is set up. Everything has a working default except the
/// data folder.
struct LocalBackendOptions {
    /// Folder for the database, the signing secret and the outbox. Created
    /// readable by its owner only.
    QString dataDir;
    /// Loopback port to listen on; 0 picks a free one.
    quint16 port = 0;
    /// New accounts must follow the link in their confirmation e-mail before
    /// they can sign in. Off: sign-up signs the user in at once.
    bool requireEmailConfirmation = false;
    /// Offer a stand-in for the provider "google" that signs in without a
    /// browser round trip and redirects straight back with a code. For tests
    /// and development only.
    bool testOAuthProvider = false;
    /// The address the stand-in provider signs in when the sign-in request
    /// carries no "login_hint".
    QString testOAuthEmail = QStringLiteral("google.user@example.com");
    /// Where e-mail links lead when the request names no allowed address.
    /// Empty: the backend's own address.
    QString siteUrl;
    /// Further addresses e-mail links and sign-in callbacks may lead to ("*"
    /// matches within a path segment or host label, "**" anything).
    QStringList redirectAllowList;
    /// Lifetime of access tokens, in seconds.
    int accessTokenSeconds = 3600;
    /// Largest request body accepted, in bytes.
    qint64 maxBodyBytes = 1024 * 1024;
};

} // namespace localbackend
