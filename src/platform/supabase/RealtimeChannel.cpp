/*
 * Runs one change-feed channel over the shared socket: `on` records bindings, `subscribe` marks
 * the channel wanted and sends a join carrying every binding, and `handleMessage` (called by the
 * socket client) moves it through Joining, Joined and Subscribed as replies and system messages
 * arrive. A join reply pairs each binding with a server id, which `dispatch` then uses to route
 * changes to handlers. Timeouts, errors and lost connections put it in Errored and schedule a
 * rejoin. Each pending coroutine carries the join ref it was started for and gives up once
 * `_joinRef` has moved on.
 */
#include "platform/supabase/RealtimeChannel.h"

#include "platform/Clock.h"
#include "platform/supabase/RealtimeClient.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>

namespace {

// A join that gets no answer in this time is sent again.
constexpr std::chrono::seconds joinTimeout{10};

// Gives an empty string when the key is missing or its value is not a string.
QString jsonText(const nlohmann::ordered_json& json, const char* key) {
    const auto it = json.find(key);
    return it != json.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                               : QString();
}

// Compared case-insensitively; any other type yields nullopt, and `dispatch` then drops the
// change.
std::optional<ChangeEvent> changeType(const QString& type) {
    if (type.compare(QStringLiteral("INSERT"), Qt::CaseInsensitive) == 0)
        return ChangeEvent::Insert;
    if (type.compare(QStringLiteral("UPDATE"), Qt::CaseInsensitive) == 0)
        return ChangeEvent::Update;
    if (type.compare(QStringLiteral("DELETE"), Qt::CaseInsensitive) == 0)
        return ChangeEvent::Delete;
    return std::nullopt;
}

// Any value other than the three single kinds, All included, gives "*".
QString eventName(ChangeEvent event) {
    switch (event) {
    case ChangeEvent::Insert:
        return QStringLiteral("INSERT");
    case ChangeEvent::Update:
        return QStringLiteral("UPDATE");
    case ChangeEvent::Delete:
        return QStringLiteral("DELETE");
    case ChangeEvent::All:
        break;
    }
    return QStringLiteral("*");
}

} // namespace

RealtimeChannel::RealtimeChannel(RealtimeClient& socket, QString topic)
    : _socket(socket)
    , _topic(std::move(topic)) {}

RealtimeChannel::~RealtimeChannel() = default;

RealtimeChannel& RealtimeChannel::on(ChangeEvents events, const QString& schema,
                                     const QString& table, Handler handler, const QString& filter) {
    // The server takes one event (or "*") per listener.
    QList<ChangeEvent> kinds;
    // Example: Insert | Delete yields two bindings, "INSERT" and "DELETE", sharing one handler;
    // All yields a single "*" binding; no flags yield no bindings.
    if (events == ChangeEvents(ChangeEvent::All)) {
        kinds.append(ChangeEvent::All);
    } else {
        for (const ChangeEvent kind :
             {ChangeEvent::Insert, ChangeEvent::Update, ChangeEvent::Delete}) {
            if (events.testFlag(kind))
                kinds.append(kind);
        }
    }
    for (const ChangeEvent kind : kinds)
        _bindings.append(Binding{eventName(kind), schema, table, filter, handler, std::nullopt});
    return *this;
}

RealtimeChannel& RealtimeChannel::subscribe() {
    // Repeated calls while already wanted do nothing.
    if (_wanted)
        return *this;
    _wanted = true;
    _rejoinAttempts = 0;
    // When the socket is not open yet, the client's `open` sends the join for every wanted channel
    // once connected.
    if (_socket.isConnected())
        sendJoin();
    else
        _socket.ensureConnected();
    return *this;
}

void RealtimeChannel::leave() {
    if (!_wanted && _status == Status::Closed)
        return;
    _wanted = false;
    // A leave is pushed only while a join is outstanding or held; after an error or close there is
    // nothing on the server to leave.
    if (_status != Status::Closed && _status != Status::Errored && !_joinRef.isEmpty()) {
        _socket.push(_topic, QStringLiteral("phx_leave"), nlohmann::ordered_json::object(),
                     _socket.nextRef(), _joinRef);
    }
    // Clearing the ref makes any waiting `watchJoin` or `rejoinLater` coroutine give up.
    _joinRef.clear();
    setStatus(Status::Closed);
}

void RealtimeChannel::sendJoin() {
    // Does nothing when the channel was left or the socket is down; the reconnect path calls it
    // again.
    if (!_wanted || !_socket.isConnected())
        return;
    nlohmann::ordered_json changes = nlohmann::ordered_json::array();
    for (auto& binding : _bindings) {
        // Ids from an earlier join no longer apply; until the reply arrives, changes routed by id
        // reach no binding.
        binding.serverId.reset();
        nlohmann::ordered_json entry = {{"event", binding.event.toStdString()},
                                        {"schema", binding.schema.toStdString()},
                                        {"table", binding.table.toStdString()}};
        // A null filter breaks the subscription: leave the key out instead.
        if (!binding.filter.isEmpty())
            entry["filter"] = binding.filter.toStdString();
        changes.push_back(std::move(entry));
    }
    nlohmann::ordered_json payload = {
        {"config",
         {{"broadcast", {{"ack", false}, {"self", false}}},
          {"presence", {{"key", ""}, {"enabled", false}}},
          {"postgres_changes", std::move(changes)},
          {"private", false}}},
        {"access_token", _socket.joinToken().toStdString()},
    };
    // Each join gets a fresh ref, sent as both ref and join_ref; replies and timers are matched
    // against it.
    _joinRef = _socket.nextRef();
    setStatus(Status::Joining);
    _socket.push(_topic, QStringLiteral("phx_join"), std::move(payload), _joinRef, _joinRef);
    // Started without awaiting; it runs on its own until the timeout.
    watchJoin(_joinRef);
}

QCoro::Task<> RealtimeChannel::watchJoin(QString joinRef) {
    QPointer<RealtimeChannel> self(this);
    co_await Clock::instance().wait(joinTimeout);
    // Stops if the channel was deleted, a newer join was sent, or this join was already answered.
    if (!self || joinRef != _joinRef || _status != Status::Joining)
        co_return;
    qDebug().noquote() << "Supabase realtime: no answer to the join of" << _topic;
    setStatus(Status::Errored);
    rejoinLater(joinRef);
}

QCoro::Task<> RealtimeChannel::rejoinLater(QString joinRef) {
    QPointer<RealtimeChannel> self(this);
    // The attempt counter grows with each try, so the delay follows the client's retry list; a
    // successful join resets it to zero.
    co_await Clock::instance().wait(_socket.retryDelay(_rejoinAttempts++));
    // A rejoin is sent only if nothing else has replaced or settled the errored join in the
    // meantime.
    if (!self || joinRef != _joinRef || _status != Status::Errored)
        co_return;
    sendJoin();
}

void RealtimeChannel::handleMessage(const QString& event, const nlohmann::ordered_json& message,
                                    const QString& ref) {
    static const nlohmann::ordered_json none = nlohmann::ordered_json::object();
    // A payload that is not an object is treated as empty, so the handlers below can look up keys.
    const auto& payload = message.is_object() ? message : none;
    if (event == QStringLiteral("phx_reply")) {
        // Replies to other refs, such as leaves or token pushes, and late replies after a timeout
        // are ignored.
        if (!ref.isEmpty() && ref == _joinRef && _status == Status::Joining)
            handleJoinReply(payload);
    } else if (event == QStringLiteral("system")) {
        handleSystem(payload);
    } else if (event == QStringLiteral("postgres_changes")) {
        // Changes arriving before the join was accepted are dropped.
        if (_status == Status::Joined || _status == Status::Subscribed)
            dispatch(payload);
    } else if (event == QStringLiteral("phx_close")) {
        // A close for an earlier join of this topic is stale.
        if (ref.isEmpty() || ref == _joinRef) {
            _wanted = false;
            _joinRef.clear();
            setStatus(Status::Closed);
        }
    } else if (event == QStringLiteral("phx_error")) {
        // Errors for an older join are ignored, as is any error once the channel is no longer
        // wanted.
        if ((ref.isEmpty() || ref == _joinRef) && _wanted) {
            setStatus(Status::Errored);
            rejoinLater(_joinRef);
        }
    }
}

void RealtimeChannel::handleJoinReply(const nlohmann::ordered_json& payload) {
    const auto response = payload.value("response", nlohmann::ordered_json::object());
    // A refused join is reported and retried with the same backoff as a timeout.
    if (jsonText(payload, "status") != QStringLiteral("ok")) {
        fail(QStringLiteral("join refused: ") + jsonText(response, "reason"));
        setStatus(Status::Errored);
        rejoinLater(_joinRef);
        return;
    }
    const auto changes = response.find("postgres_changes");
    if (changes == response.end() || !changes->is_array()) {
        // No bindings echoed: the server considers the channel ready.
        _rejoinAttempts = 0;
        setStatus(Status::Subscribed);
        emit subscribed();
        return;
    }
    // The server answers binding by binding, in the order they were sent.
    bool matches = changes->size() == static_cast<size_t>(_bindings.size());
    for (qsizetype i = 0; matches && i < _bindings.size(); ++i) {
        const auto& echoed = changes->at(static_cast<size_t>(i));
        const auto& binding = _bindings.at(i);
        // The event name is compared without regard to case, the rest exactly; a binding with no
        // filter matches an echo without one, since both read as empty.
        matches = echoed.is_object() &&
                  jsonText(echoed, "event").compare(binding.event, Qt::CaseInsensitive) == 0 &&
                  jsonText(echoed, "schema") == binding.schema &&
                  jsonText(echoed, "table") == binding.table &&
                  jsonText(echoed, "filter") == binding.filter && echoed.contains("id");
        if (matches)
            _bindings[i].serverId = echoed.at("id");
    }
    // A mismatch leaves the channel, which also clears `_wanted`, so no rejoin follows.
    if (!matches) {
        fail(QStringLiteral("mismatch between server and client bindings for postgres changes"));
        leave();
        return;
    }
    _rejoinAttempts = 0;
    // Joined is not yet Subscribed: that waits for the "ok" system message handled below.
    setStatus(Status::Joined);
}

void RealtimeChannel::handleSystem(const nlohmann::ordered_json& payload) {
    const QString extension = jsonText(payload, "extension");
    const QString status = jsonText(payload, "status");
    const QString message = jsonText(payload, "message");
    // Only a channel in Joined is promoted, so repeated "ok" messages emit `subscribed` once per
    // join.
    if (extension == QStringLiteral("postgres_changes") && status == QStringLiteral("ok")) {
        if (_status == Status::Joined) {
            setStatus(Status::Subscribed);
            emit subscribed();
        }
        return;
    }
    // Errors are reported but do not change the status.
    if (status == QStringLiteral("error"))
        fail(message);
}

void RealtimeChannel::dispatch(const nlohmann::ordered_json& payload) {
    const auto data = payload.value("data", nlohmann::ordered_json::object());
    if (!data.is_object())
        return;
    const auto type = changeType(jsonText(data, "type"));
    if (!type)
        return;
    RealtimeChange change;
    change.type = *type;
    change.schema = jsonText(data, "schema");
    change.table = jsonText(data, "table");
    change.commitTimestamp = jsonText(data, "commit_timestamp");
    // A delete keeps `newRecord` empty and an insert keeps `oldRecord` empty, whatever the payload
    // holds.
    if (*type != ChangeEvent::Delete) {
        if (const auto record = data.find("record"); record != data.end() && record->is_object())
            change.newRecord = *record;
    }
    if (*type != ChangeEvent::Insert) {
        if (const auto old = data.find("old_record"); old != data.end() && old->is_object())
            change.oldRecord = *old;
    }

    const auto ids = payload.find("ids");
    // When the server lists ids, a change goes only to bindings whose server id is among them.
    // Otherwise it goes to every binding on the same schema and table, and filters are not checked
    // locally.
    const bool byId = ids != payload.end() && ids->is_array();
    // Handlers may remove this very channel; work on a copy of the listeners.
    const auto bindings = _bindings;
    QPointer<RealtimeChannel> self(this);
    for (const auto& binding : bindings) {
        const bool eventMatches =
            binding.event == QStringLiteral("*") || binding.event == eventName(*type);
        bool targetMatches = false;
        if (byId) {
            targetMatches = binding.serverId &&
                            std::find(ids->begin(), ids->end(), *binding.serverId) != ids->end();
        } else {
            targetMatches = binding.schema == change.schema && binding.table == change.table;
        }
        if (!eventMatches || !targetMatches || !binding.handler)
            continue;
        // A throwing handler is logged and the remaining handlers still run.
        try {
            binding.handler(change);
        } catch (const std::exception& error) {
            qDebug().noquote() << "Supabase realtime: a change handler of" << _topic
                               << "failed:" << error.what();
        }
        // A handler may have deleted or left this channel; then no further handler is called.
        if (!self || !_wanted)
            return;
    }
}

void RealtimeChannel::socketClosed() {
    // A closed channel stays closed; an unwanted one moves to Closed. The join ref is kept, so a
    // pending timer for it can still fire.
    if (_status == Status::Closed)
        return;
    // Joined again once the socket is back.
    setStatus(_wanted ? Status::Errored : Status::Closed);
}

void RealtimeChannel::pushAccessToken(const QString& token) {
    // Before a join is accepted there is nothing to update; the next join reads the current token
    // through `joinToken`.
    if (_status != Status::Joined && _status != Status::Subscribed)
        return;
    _socket.push(_topic, QStringLiteral("access_token"), {{"access_token", token.toStdString()}},
                 _socket.nextRef(), _joinRef);
}

void RealtimeChannel::setStatus(Status status) {
    // `statusChanged` fires only on a real change.
    if (_status == status)
        return;
    _status = status;
    emit statusChanged(status);
}

void RealtimeChannel::fail(const QString& reason) {
    // Logs and emits without touching the status; callers decide whether to retry or leave.
    qDebug().noquote() << "Supabase realtime:" << _topic << reason;
    emit failed(reason);
}
