#pragma once

#include "localbackend/ChangeEvent.h"
#include "localbackend/Json.h"
#include "localbackend/PhoenixMessage.h"
#include "localbackend/RowFilter.h"

#include <QMap>
#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>

class QWebSocket;

namespace localbackend {

class JwtCodec;
struct Table;

/// One change-feed socket: its channels, their subscriptions and the token
/// each channel acts with. Changes reach a channel only when its token belongs
/// to the owner of the changed row.
class RealtimeConnection : public QObject {
    Q_OBJECT

public:
    /// Takes over `socket`. `socketClaims` are the claims of the socket's own
    /// token (empty for the project key).
    RealtimeConnection(std::unique_ptr<QWebSocket> socket, PhoenixMessage::Serializer serializer,
                       Json socketClaims, const JwtCodec& jwt, QObject* parent = nullptr);
    ~RealtimeConnection() override;

    /// Sends `event` to every channel of the owner whose subscription matches it.
    void deliver(const ChangeEvent& event);

    void close();

signals:
    void closed();

private:
    struct Binding {
        qint64 id = 0;
        /// "*", "INSERT", "UPDATE" or "DELETE".
        QString event;
        const Table* table = nullptr;
        std::optional<RowFilter> filter;
    };
    struct Channel {
        Json joinRef;
        QList<Binding> bindings;
        /// Claims of the channel's token; empty for the anonymous role.
        Json claims;
        QString accessToken;
    };

    void receive(const QString& text);
    void join(const PhoenixMessage& message);
    void leave(const PhoenixMessage& message);
    void updateToken(const PhoenixMessage& message);
    void reply(const PhoenixMessage& to, const QString& status, const Json& response);
    void push(const QString& topic, const Json& joinRef, const QString& event, const Json& payload,
              const Json& ref = nullptr);
    /// Closes a channel after telling its client why.
    void dropChannel(const QString& topic, const QString& reason);
    /// Claims of `token`, or a reason why it is refused.
    std::optional<Json> channelClaims(const QString& token, QString* refusal) const;

    std::unique_ptr<QWebSocket> _socket;
    PhoenixMessage::Serializer _serializer;
    Json _socketClaims;
    const JwtCodec& _jwt;
    QMap<QString, Channel> _channels;
    QTimer _idle;
};

} // namespace localbackend
