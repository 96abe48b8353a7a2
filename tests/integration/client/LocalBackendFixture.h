#pragma once

#include "localbackend/LocalBackend.h"

#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

/// A local backend for one test program: its own data folder, the test
/// sign-in provider on, and callbacks to loopback addresses allowed.
class LocalBackendFixture {
public:
    LocalBackendFixture();
    ~LocalBackendFixture();

    /// Starts the backend; false (with the reason logged) when it cannot.
    bool start();
    /// Stops the backend and starts it again on the same port and data, as
    /// after a restart of the server: every connection is dropped.
    bool restart();

    [[nodiscard]] QUrl url() const;
    [[nodiscard]] QString key() const;
    /// The provider name under which the backend's test sign-in answers.
    [[nodiscard]] static QString testOAuthProvider() { return QStringLiteral("google"); }
    bool grantAdmin(const QString& email);
    /// True when some e-mail in the outbox was sent to `email`.
    [[nodiscard]] bool outboxMentions(const QString& email) const;

    localbackend::LocalBackendOptions options;

private:
    QTemporaryDir _dataDir;
    std::unique_ptr<localbackend::LocalBackend> _backend;
};
