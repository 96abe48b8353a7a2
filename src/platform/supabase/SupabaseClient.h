#pragma once

#include "platform/SecureStorage.h"
#include "platform/supabase/PostgrestQuery.h"
#include "platform/supabase/SupabaseHttp.h"
#include "platform/supabase/SupabaseOptions.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

class QNetworkAccessManager;
class QueryString;
class RealtimeChannel;
class RealtimeClient;
class SupabaseAuth;

/// The client of the hosted backend (or of the local one, which speaks the
/// same protocols): authentication, tables, remote procedures and the
/// change feed, over one project address and its publishable key.
///
/// The program uses one process-wide instance, created by `initialize` at
/// start and reached through `instance()`. Tests may create more, each with
/// its own storage key, to act as several users at once.
class SupabaseClient : public QObject {
    Q_OBJECT

public:
    /// Throws std::invalid_argument unless `url` is an http(s) address with a
    /// host and `key` is not empty. Nothing is sent until `start`.
    SupabaseClient(const QUrl& url, const QString& key, SupabaseOptions options = {},
                   QObject* parent = nullptr);
    ~SupabaseClient() override;

    /// Creates the process-wide client and restores the persisted session
    /// (renewing it when its access token has expired). Replaces an earlier instance.
    static QCoro::Task<> initialize(QUrl url, QString key, SupabaseOptions options = {});
    /// The process-wide client; throws std::logic_error before `initialize`.
    static SupabaseClient& instance();
    [[nodiscard]] static bool isInitialized();

    /// Restores the persisted session of this client, announces the initial
    /// session on the auth state stream, then watches the sign-in links.
    QCoro::Task<> start();

    /// A request to `table`; see PostgrestQuery.
    [[nodiscard]] PostgrestQuery from(const QString& table);
    /// Calls the remote procedure `function` with named parameters (a JSON
    /// object). Gives its JSON result, or null for a procedure without one.
    QCoro::Task<nlohmann::ordered_json>
    rpc(QString function, nlohmann::ordered_json params = nlohmann::ordered_json::object());

    [[nodiscard]] SupabaseAuth& auth();
    /// The signed-in user's identifier, or nothing without a session.
    [[nodiscard]] std::optional<QString> currentUserId() const;

    /// A change-feed channel named `topic` ("realtime:" is put in front when
    /// missing). The same topic gives the same channel until it is removed.
    RealtimeChannel& channel(const QString& topic);
    /// Leaves `channel` and deletes it; no events arrive from it afterwards.
    QCoro::Task<> removeChannel(RealtimeChannel* channel);
    [[nodiscard]] RealtimeClient& realtime();

    [[nodiscard]] QUrl url() const { return _url; }
    [[nodiscard]] QString key() const { return _key; }
    [[nodiscard]] const SupabaseOptions& options() const { return _options; }
    [[nodiscard]] SecureStorage& storage() { return _storage; }

    // Request plumbing shared by the auth, table and procedure calls.

    /// B/rest/v1/<encodedPath>?<query>; names in the path must already be
    /// percent-encoded so that none can step into another route.
    [[nodiscard]] QUrl restUrl(const QString& encodedPath, const QueryString& query) const;
    /// B/auth/v1/<endpoint>?<query>.
    [[nodiscard]] QUrl authUrl(const QString& endpoint, const QueryString& query) const;
    /// apikey, Authorization ("Bearer " + `bearer`) and X-Client-Info.
    [[nodiscard]] SupabaseHttp::Headers baseHeaders(const QString& bearer) const;
    /// The token for a table or procedure request: the user's access token
    /// (renewed first when it has expired), or the key when nobody is signed in.
    QCoro::Task<QString> bearerForRequest();
    /// Sends through this client's network access, with its time limit.
    QCoro::Task<SupabaseHttp::Response> send(SupabaseHttp::Request request);

private:
    [[nodiscard]] QUrl serviceUrl(const QString& prefix, const QString& path,
                                  const QueryString& query) const;

    QUrl _url;
    QString _key;
    SupabaseOptions _options;
    std::unique_ptr<QNetworkAccessManager> _ownNetwork;
    QNetworkAccessManager* _network = nullptr;
    SecureStorage _storage;
    std::unique_ptr<SupabaseAuth> _auth;
    std::unique_ptr<RealtimeClient> _realtime;
};
