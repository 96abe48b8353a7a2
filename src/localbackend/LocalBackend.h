#pragma once

#include "localbackend/LocalBackendOptions.h"

#include <QMutex>
#include <QString>

#include <memory>

class QThread;

namespace localbackend {

class BackendServer;

/// The embedded backend, usable in-process: it speaks the hosted backend's
/// auth, tables, procedures and change-feed protocols on a loopback port,
/// stored in SQLite, on a thread of its own with its own event loop.
///
/// start() and stop() may be called from any thread except the backend's own.
class LocalBackend {
public:
    using Options = LocalBackendOptions;

    explicit LocalBackend(Options options);
    ~LocalBackend();
    LocalBackend(const LocalBackend&) = delete;
    LocalBackend& operator=(const LocalBackend&) = delete;

    /// Starts the server and returns once it listens (true) or has failed
    /// (false, with errorString() set). Starting a running backend does nothing.
    bool start();
    /// Stops the server, closing every connection; waits until it is down.
    void stop();

    [[nodiscard]] bool isRunning() const;
    /// The base address clients use, e.g. "http://127.0.0.1:54321".
    [[nodiscard]] QString url() const;
    /// The project key clients send as "apikey".
    [[nodiscard]] QString publishableKey() const;
    /// The file where confirmation and recovery e-mails are written.
    [[nodiscard]] QString outboxPath() const;
    [[nodiscard]] QString errorString() const;

    /// Gives the account with `email` the administrator flag; false when there
    /// is no such account or the backend is not running.
    bool grantAdmin(const QString& email);

private:
    const Options _options;
    mutable QMutex _mutex;
    std::unique_ptr<QThread> _thread;
    BackendServer* _server = nullptr;
    QString _url;
    QString _key;
    QString _outboxPath;
    QString _error;
};

} // namespace localbackend
