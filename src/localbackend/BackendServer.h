#pragma once

#include <QAbstractHttpServer>
#include <QString>

#include <memory>

namespace localbackend {

class Accounts;
class AuthApi;
class DataFolder;
class Database;
class JwtCodec;
class OAuthApi;
class Outbox;
class RealtimeHub;
class RedirectPolicy;
class RestApi;
class RpcApi;
struct ApiRequest;
struct ApiResponse;
struct LocalBackendOptions;

/// The server itself: listens on loopback, checks the project key, and routes
/// each request to the auth, tables, procedures or change-feed handler. Lives
/// on the backend's own thread; every member is used only there.
class BackendServer : public QAbstractHttpServer {
    Q_OBJECT

public:
    /// `connectionName` names the database connection (one per server).
    BackendServer(const LocalBackendOptions& options, QString connectionName,
                  QObject* parent = nullptr);
    ~BackendServer() override;

    /// Opens the data folder and the database and starts listening. Returns
    /// false with `error` set when any step fails.
    bool start(QString* error);
    /// Closes every socket and the database.
    void shutdown();

    [[nodiscard]] QString url() const { return _url; }
    [[nodiscard]] QString publishableKey() const;
    [[nodiscard]] QString outboxPath() const;
    /// Gives the account with `email` the administrator flag.
    bool grantAdmin(const QString& email);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    ApiResponse route(const ApiRequest& request);
    void write(const QHttpServerRequest& request, QTcpSocket* socket, const ApiResponse& response);
    void acceptWebSockets();

    const LocalBackendOptions& _options;
    QString _connectionName;
    QString _url;
    std::unique_ptr<DataFolder> _folder;
    std::unique_ptr<Database> _db;
    std::unique_ptr<JwtCodec> _jwt;
    std::unique_ptr<Outbox> _outbox;
    std::unique_ptr<RedirectPolicy> _redirects;
    std::unique_ptr<Accounts> _accounts;
    std::unique_ptr<AuthApi> _auth;
    std::unique_ptr<OAuthApi> _oauth;
    std::unique_ptr<RestApi> _rest;
    std::unique_ptr<RpcApi> _rpc;
    RealtimeHub* _realtime = nullptr;
};

} // namespace localbackend
