#pragma once

// A local backend running in-process on a free port, and the process-wide
// backend client pointed at it, for tests of sign-in and everything after it.

#include "localbackend/LocalBackend.h"
#include "platform/SecureStorage.h"
#include "platform/supabase/SupabaseClient.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class AuthTestBackend {
public:
    /// Starts a fresh backend (empty database) and initialises the client.
    /// Check `ok()` before use.
    explicit AuthTestBackend(localbackend::LocalBackend::Options options = {}) {
        // Headless test machines have no keychain; keep secrets in the temp folder.
        SecureStorage::disableKeychain();
        options.dataDir = _dir.filePath(QStringLiteral("backend"));
        _backend = std::make_unique<localbackend::LocalBackend>(options);
        if (!_backend->start())
            return;
        _ok = initializeClient(QUrl(_backend->url()), _backend->publishableKey());
    }

    /// Points the process-wide client at `url` instead, e.g. a closed port.
    bool initializeClient(const QUrl& url, const QString& key) {
        SupabaseOptions options;
        options.storageDir = _dir.filePath(QStringLiteral("client"));
        bool done = false;
        QCoro::waitFor([&]() -> QCoro::Task<> {
            co_await SupabaseClient::initialize(url, key, options);
            done = true;
        }());
        return done;
    }

    [[nodiscard]] bool ok() const { return _ok; }
    [[nodiscard]] localbackend::LocalBackend& backend() { return *_backend; }
    [[nodiscard]] QString errorString() const { return _backend->errorString(); }

private:
    QTemporaryDir _dir;
    std::unique_ptr<localbackend::LocalBackend> _backend;
    bool _ok = false;
};
