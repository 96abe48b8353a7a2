/*
 * Owns the one realtime socket that every channel shares. It creates channels by topic, connects
 * on demand, sends each channel's messages through `push`, and routes incoming text to the channel
 * with that topic. A heartbeat loop checks the link, and disconnects or failed opens schedule
 * reconnects with growing delays while any channel still wants to be joined. `_generation` is
 * bumped whenever a connection attempt is abandoned, so coroutines started for an older connection
 * stop when they resume.
 */
#include "platform/supabase/RealtimeClient.h"

#include "platform/Clock.h"
#include "platform/supabase/QueryString.h"
#include "platform/supabase/RealtimeChannel.h"
#include "platform/supabase/SupabaseAuth.h"
#include "platform/supabase/SupabaseClient.h"

#include <QCoroWebSocket>
#include <QDebug>

namespace {

constexpr std::chrono::seconds openTimeout{10};

QString jsonText(const nlohmann::ordered_json& json, const char* key) {
    const auto it = json.find(key);
    return it != json.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                               : QString();
}

} // namespace

RealtimeClient::RealtimeClient(SupabaseClient& client)
    : _client(client) {
    connect(&_socket, &QWebSocket::textMessageReceived, this, &RealtimeClient::onTextMessage);
    connect(&_socket, &QWebSocket::disconnected, this, &RealtimeClient::onDisconnected);
}

RealtimeClient::~RealtimeClient() {
    // Bumping the generation stops pending coroutines, and disconnecting first keeps the abort
    // from reaching `onDisconnected` after the channels are deleted.
    ++_generation;
    _socket.disconnect(this);
    qDeleteAll(_channels);
    _channels.clear();
    _socket.abort();
}

QUrl RealtimeClient::socketUrl() const {
    QUrl base = _client.url();
    // An https base gives wss, and anything else gives ws; the key and protocol version go in the
    // encoded query.
    base.setScheme(base.scheme() == QStringLiteral("https") ? QStringLiteral("wss")
                                                            : QStringLiteral("ws"));
    QueryString query;
    query.add(QStringLiteral("apikey"), _client.key());
    query.add(QStringLiteral("vsn"), QStringLiteral("1.0.0"));
    return QUrl::fromEncoded(base.toEncoded() + "/realtime/v1/websocket?" + query.encoded());
}

RealtimeChannel& RealtimeClient::channel(const QString& topic) {
    // "tasks" and "realtime:tasks" name the same channel.
    const QString fullTopic =
        topic.startsWith(QStringLiteral("realtime:")) ? topic : QStringLiteral("realtime:") + topic;
    if (auto* existing = _channels.value(fullTopic))
        return *existing;
    auto* created = new RealtimeChannel(*this, fullTopic);
    _channels.insert(fullTopic, created);
    return *created;
}

void RealtimeClient::removeChannel(RealtimeChannel* channel) {
    // Ignores null and channels that this client no longer maps under their topic.
    if (!channel || _channels.value(channel->topic()) != channel)
        return;
    channel->leave();
    _channels.remove(channel->topic());
    // Later, so that a handler may remove its own channel.
    channel->deleteLater();
    // The socket closes once the last channel is gone.
    if (_channels.isEmpty())
        closeSocket();
}

QString RealtimeClient::joinToken() const {
    // Uses the signed-in session's access token when there is one, otherwise the project key.
    if (const auto session = _client.auth().currentSession())
        return session->accessToken;
    return _client.key();
}

void RealtimeClient::setAuth(const QString& accessToken) {
    for (auto* channel : std::as_const(_channels))
        channel->pushAccessToken(accessToken);
}

QString RealtimeClient::nextRef() {
    // Refs count up from 1 for the client's lifetime and are shared by every channel and the
    // heartbeat.
    return QString::number(++_ref);
}

std::chrono::milliseconds RealtimeClient::retryDelay(int attempt) const {
    const auto& delays = _client.options().reconnectDelays;
    if (delays.isEmpty())
        return std::chrono::milliseconds(1000);
    // Attempts past the end reuse the last delay: with delays of 1 s, 2 s and 5 s, attempt 7 waits
    // 5 s. An empty list means 1 s every time.
    return delays.at(std::clamp<qsizetype>(attempt, 0, delays.size() - 1));
}

void RealtimeClient::push(const QString& topic, const QString& event,
                          nlohmann::ordered_json payload, const QString& ref,
                          const QString& joinRef) {
    // Messages sent while not connected are dropped; channels send their joins again after `open`
    // succeeds.
    if (_state != State::Connected)
        return;
    nlohmann::ordered_json message = {{"topic", topic.toStdString()},
                                      {"event", event.toStdString()},
                                      {"payload", std::move(payload)},
                                      {"ref", ref.toStdString()}};
    if (!joinRef.isEmpty())
        message["join_ref"] = joinRef.toStdString();
    _socket.sendTextMessage(QString::fromStdString(message.dump()));
}

void RealtimeClient::ensureConnected() {
    // Only one connection attempt runs at a time; Connecting and Connected both return early.
    if (_state != State::Disconnected)
        return;
    _state = State::Connecting;
    open(++_generation);
}

QCoro::Task<> RealtimeClient::open(quint64 generation) {
    QPointer<RealtimeClient> self(this);
    // The generation check after the await discards results of attempts abandoned meanwhile.
    const bool opened = co_await qCoro(_socket).open(socketUrl(), openTimeout);
    if (!self || generation != _generation)
        co_return;
    if (!opened) {
        qDebug().noquote() << "Supabase realtime: cannot connect:" << _socket.errorString();
        // The state is set to Disconnected before the abort, so `onDisconnected` ignores this
        // failure and the retry is scheduled only here.
        _state = State::Disconnected;
        _socket.abort();
        reconnectLater(generation);
        co_return;
    }
    _state = State::Connected;
    _reconnectAttempts = 0;
    _pendingHeartbeat.clear();
    emit connected();
    heartbeat(generation);
    for (auto* channel : std::as_const(_channels)) {
        if (channel->wantsJoin())
            channel->sendJoin();
    }
}

QCoro::Task<> RealtimeClient::heartbeat(quint64 generation) {
    QPointer<RealtimeClient> self(this);
    while (true) {
        co_await Clock::instance().wait(_client.options().heartbeatInterval);
        if (!self || generation != _generation || _state != State::Connected)
            co_return;
        // A ref still pending means the previous heartbeat got no reply within one interval.
        // Aborting relies on the socket's disconnected signal to reach `onDisconnected`, which
        // then reconnects.
        if (!_pendingHeartbeat.isEmpty()) {
            qDebug().noquote() << "Supabase realtime: heartbeat unanswered; reconnecting";
            _socket.abort();
            co_return;
        }
        _pendingHeartbeat = nextRef();
        push(QStringLiteral("phoenix"), QStringLiteral("heartbeat"),
             nlohmann::ordered_json::object(), _pendingHeartbeat, QString());
    }
}

QCoro::Task<> RealtimeClient::reconnectLater(quint64 generation) {
    QPointer<RealtimeClient> self(this);
    co_await Clock::instance().wait(retryDelay(_reconnectAttempts++));
    if (!self || generation != _generation || _state != State::Disconnected)
        co_return;
    if (anyChannelWanted())
        ensureConnected();
}

void RealtimeClient::onDisconnected() {
    if (_state != State::Connected)
        return; // a failed open is handled where it was started
    _state = State::Disconnected;
    _pendingHeartbeat.clear();
    emit disconnected();
    for (auto* channel : std::as_const(_channels))
        channel->socketClosed();
    if (anyChannelWanted())
        reconnectLater(++_generation);
}

void RealtimeClient::closeSocket() {
    // The generation is bumped and the state reset before closing, so the resulting disconnect is
    // ignored and no reconnect follows.
    ++_generation;
    _state = State::Disconnected;
    _pendingHeartbeat.clear();
    _socket.close();
}

bool RealtimeClient::anyChannelWanted() const {
    for (auto* channel : _channels) {
        if (channel->wantsJoin())
            return true;
    }
    return false;
}

void RealtimeClient::onTextMessage(const QString& text) {
    // Parsing without exceptions yields a discarded value for bad text, which fails the object
    // check.
    const auto message = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
    if (!message.is_object())
        return; // not ours to understand
    const QString topic = jsonText(message, "topic");
    const QString event = jsonText(message, "event");
    const QString ref = jsonText(message, "ref");
    const auto payloadIt = message.find("payload");
    const nlohmann::ordered_json payload =
        payloadIt != message.end() ? *payloadIt : nlohmann::ordered_json::object();

    if (topic == QStringLiteral("phoenix")) {
        // Only the reply to the latest heartbeat clears it; other "phoenix" messages are dropped.
        if (event == QStringLiteral("phx_reply") && !ref.isEmpty() && ref == _pendingHeartbeat) {
            _pendingHeartbeat.clear();
            emit heartbeatAcknowledged();
        }
        return;
    }
    // Messages for topics with no channel are ignored.
    if (auto* channel = _channels.value(topic))
        channel->handleMessage(event, payload, ref);
}
