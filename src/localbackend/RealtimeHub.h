#pragma once

#include "localbackend/ApiResponse.h"
#include "localbackend/ChangeEvent.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

class QWebSocket;

namespace localbackend {

class JwtCodec;
class RealtimeConnection;
struct ApiRequest;

/// The change feed: accepts sockets at /realtime/v1/websocket and hands every
/// committed change to each of them.
class RealtimeHub : public QObject {
    Q_OBJECT

public:
    RealtimeHub(const JwtCodec& jwt, QString publishableKey, QObject* parent = nullptr);
    ~RealtimeHub() override;

    /// Checks the key and serializer of an upgrade request: nothing when the
    /// socket may open, else the refusal to send instead.
    [[nodiscard]] std::optional<ApiResponse> refuseUpgrade(const ApiRequest& request) const;

    /// Takes an opened socket into the feed.
    void accept(std::unique_ptr<QWebSocket> socket);

    void publish(const ChangeEvent& event);

    /// Closes every socket.
    void closeAll();

private:
    const JwtCodec& _jwt;
    QString _publishableKey;
    QList<QPointer<RealtimeConnection>> _connections;
};

} // namespace localbackend
