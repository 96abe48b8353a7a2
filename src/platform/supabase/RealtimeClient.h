#pragma once

#include <QCoroTask>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWebSocket>

#include <chrono>
#include <nlohmann/json.hpp>

class RealtimeChannel;
class SupabaseClient;

/// The change feed's one WebSocket, shared by every channel: Phoenix
/// channel messages in the 1.0.0 object form, a heartbeat that also detects
/// a dead connection, and reconnects with growing pauses after which every
/// channel joins again.
class RealtimeClient : public QObject {
    Q_OBJECT

public:
    explicit RealtimeClient(SupabaseClient& client);
    ~RealtimeClient() override;

    /// The channel of `topic`, created on first use.
    RealtimeChannel& channel(const QString& topic);
    /// Leaves and deletes `channel`; closes the socket when none remain.
    void removeChannel(RealtimeChannel* channel);
    [[nodiscard]] QList<RealtimeChannel*> channels() const { return _channels.values(); }

    /// Gives every joined channel a new access token (after a refresh).
    void setAuth(const QString& accessToken);

    [[nodiscard]] bool isConnected() const { return _state == State::Connected; }
    /// The socket address: ws(s)://host/realtime/v1/websocket?apikey=...&vsn=1.0.0.
    [[nodiscard]] QUrl socketUrl() const;

    // Used by the channels.

    /// The token a join carries: the user's access token, or the key.
    [[nodiscard]] QString joinToken() const;
    [[nodiscard]] QString nextRef();
    void push(const QString& topic, const QString& event, nlohmann::ordered_json payload,
              const QString& ref, const QString& joinRef);
    void ensureConnected();
    [[nodiscard]] std::chrono::milliseconds retryDelay(int attempt) const;

signals:
    void connected();
    void disconnected();
    /// The server answered the latest heartbeat: the connection is alive.
    void heartbeatAcknowledged();

private:
    enum class State { Disconnected, Connecting, Connected };

    QCoro::Task<> open(quint64 generation);
    QCoro::Task<> heartbeat(quint64 generation);
    QCoro::Task<> reconnectLater(quint64 generation);
    void onTextMessage(const QString& text);
    void onDisconnected();
    void closeSocket();
    [[nodiscard]] bool anyChannelWanted() const;

    SupabaseClient& _client;
    QWebSocket _socket;
    State _state = State::Disconnected;
    quint64 _generation = 0;
    int _reconnectAttempts = 0;
    quint64 _ref = 0;
    QString _pendingHeartbeat;
    QMap<QString, RealtimeChannel*> _channels;
};
