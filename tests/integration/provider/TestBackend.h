#pragma once

#include "localbackend/LocalBackend.h"

#include <QNetworkAccessManager>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class SupabaseClient;

/// Network access that writes down every request it sends, as
/// "METHOD /path?query" followed by " BODY" when there is a body, so tests
/// can tell which requests an operation sent and what they carried.
class RecordingNetwork : public QNetworkAccessManager {
    Q_OBJECT

public:
    using QNetworkAccessManager::QNetworkAccessManager;

    /// Table requests (path under /rest/v1/) since the last `clear`.
    [[nodiscard]] QStringList tableRequests() const;
    void clear() { _requests.clear(); }

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request,
                                 QIODevice* body) override;

private:
    QStringList _requests;
};

/// A local backend on a free loopback port, with its data in a temporary
/// folder, and backend clients for it.
class TestBackend {
public:
    static inline const QString kPassword = QStringLiteral("s3cret-password");

    /// Starts the backend; throws std::runtime_error when it cannot start.
    TestBackend();
    ~TestBackend();

    [[nodiscard]] localbackend::LocalBackend& server() { return *_server; }

    /// Stops the backend: every later request fails to connect.
    void stop();
    /// Starts it again on the same address with the same data, so clients
    /// and their sessions carry on.
    void restart();

    /// A client of this backend that keeps its session in memory only;
    /// `network` (when given) records its requests.
    std::unique_ptr<SupabaseClient> newClient(QNetworkAccessManager* network = nullptr);

    /// Creates the account `email` and signs `client` in; gives the user id.
    static QString signUp(SupabaseClient& client, const QString& email);
    /// Signs `client` in to the existing account `email`; gives the user id.
    static QString signIn(SupabaseClient& client, const QString& email);

    /// True once every change-feed channel of `client` delivers changes.
    static bool feedLive(SupabaseClient& client);

private:
    void start(quint16 port);

    QTemporaryDir _dir;
    std::unique_ptr<localbackend::LocalBackend> _server;
    int _clients = 0;
};

/// Runs the event loop until `condition` holds, for at most `seconds`;
/// gives whether it came to hold. For changes that reach a client through
/// the change feed, whose arrival nothing else announces.
bool eventually(const std::function<bool()>& condition, int seconds = 10);
