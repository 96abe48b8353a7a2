#pragma once

#include "platform/supabase/RealtimeChange.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

class RealtimeClient;

/// One change-feed channel: a set of row-change listeners on tables,
/// joined on the shared socket.
///
///     client.channel("realtime:tasks:" + uid)
///         .on(ChangeEvent::Insert | ChangeEvent::Update | ChangeEvent::Delete,
///             "public", "tasks", handler)
///         .subscribe();
///
/// After a lost connection the channel joins again by itself; `subscribed`
/// is emitted each time changes start to flow, which is the moment to
/// reload what may have been missed.
class RealtimeChannel : public QObject {
    Q_OBJECT

public:
    enum class Status {
        Closed,
        /// Join sent, no answer yet.
        Joining,
        /// Joined; the server is still registering the listeners.
        Joined,
        /// Changes flow.
        Subscribed,
        /// Join refused or connection lost; a new join follows.
        Errored,
    };
    Q_ENUM(Status)

    using Handler = std::function<void(const RealtimeChange&)>;

    ~RealtimeChannel() override;

    /// Calls `handler` for the `events` on `schema`.`table`; `filter` (such
    /// as "user_id=eq.<id>") narrows them on the server. Add listeners
    /// before `subscribe`.
    RealtimeChannel& on(ChangeEvents events, const QString& schema, const QString& table,
                        Handler handler, const QString& filter = {});
    /// Joins the channel (connecting the socket when needed).
    RealtimeChannel& subscribe();
    /// Leaves the channel; no more events are delivered.
    void leave();

    [[nodiscard]] QString topic() const { return _topic; }
    [[nodiscard]] Status status() const { return _status; }

signals:
    void statusChanged(RealtimeChannel::Status status);
    /// Changes flow from now on (after the first join and after every rejoin).
    void subscribed();
    /// The server reported a problem with this channel.
    void failed(const QString& reason);

private:
    friend class RealtimeClient;

    struct Binding {
        QString event;
        QString schema;
        QString table;
        QString filter;
        Handler handler;
        std::optional<nlohmann::ordered_json> serverId;
    };

    RealtimeChannel(RealtimeClient& socket, QString topic);

    [[nodiscard]] bool wantsJoin() const { return _wanted; }
    void sendJoin();
    void handleMessage(const QString& event, const nlohmann::ordered_json& payload,
                       const QString& ref);
    void socketClosed();
    void pushAccessToken(const QString& token);

    void handleJoinReply(const nlohmann::ordered_json& payload);
    void handleSystem(const nlohmann::ordered_json& payload);
    void dispatch(const nlohmann::ordered_json& payload);
    void setStatus(Status status);
    void fail(const QString& reason);
    QCoro::Task<> watchJoin(QString joinRef);
    QCoro::Task<> rejoinLater(QString joinRef);

    RealtimeClient& _socket;
    QString _topic;
    QList<Binding> _bindings;
    Status _status = Status::Closed;
    bool _wanted = false;
    QString _joinRef;
    int _rejoinAttempts = 0;
};
