/*
 * Serves one change-feed WebSocket. Each text frame is decoded with the chosen serializer, and
 * heartbeats, joins, leaves and token updates are answered. Per-topic Channel entries hold each
 * channel's claims, token and postgres_changes bindings. deliver pushes a ChangeEvent only to
 * channels whose claims say role "authenticated" and whose sub equals the event's owner, closing
 * channels whose token has expired. A single-shot timer, restarted by every frame, closes the
 * socket after 60 s of silence.
 */
#include "localbackend/RealtimeConnection.h"

#include "localbackend/JwtCodec.h"
#include "localbackend/TableCatalog.h"
#include "localbackend/Timestamp.h"

#include <QCryptographicHash>
#include <QWebSocket>

namespace localbackend {

namespace {
using namespace std::chrono_literals;
// A socket silent this long is closed; clients send a heartbeat every 25 s.
constexpr auto idleLimit = 60s;
// Frames larger than this are refused by the socket itself.
constexpr quint64 maxFrameBytes = 1024 * 1024;

// Returns empty for a non-object, a missing key or a non-string value, so callers treat empty as
// absent.
QString text(const Json& object, const char* key) {
    if (!object.is_object() || !object.contains(key) || !object[key].is_string())
        return {};
    return QString::fromStdString(object[key].get<std::string>());
}

// A binding's id is derived from the binding itself, so the same subscription
// gets the same id on every join.
qint64 bindingId(const Json& binding) {
    // Uses the first four SHA-1 bytes read big-endian and clears the top bit. Digest bytes ff 00
    // 00 01 give 0x7f000001.
    const QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(binding.dump()),
                                                       QCryptographicHash::Sha1);
    qint64 id = 0;
    for (int i = 0; i < 4; ++i)
        id = (id << 8) | static_cast<unsigned char>(digest.at(i));
    return id & 0x7fffffff;
}

Json columnsOf(const Table& table) {
    Json columns = Json::array();
    for (const Column& column : table.columns)
        columns.push_back({{"name", column.name.toStdString()}, {"type", column.typeName()}});
    return columns;
}
} // namespace

RealtimeConnection::RealtimeConnection(std::unique_ptr<QWebSocket> socket,
                                       PhoenixMessage::Serializer serializer, Json socketClaims,
                                       const JwtCodec& jwt, QObject* parent)
    : QObject(parent)
    , _socket(std::move(socket))
    , _serializer(serializer)
    , _socketClaims(std::move(socketClaims))
    , _jwt(jwt) {
    // Oversized messages and frames are refused by QWebSocket before receive is called.
    _socket->setMaxAllowedIncomingMessageSize(maxFrameBytes);
    _socket->setMaxAllowedIncomingFrameSize(maxFrameBytes);
    // Only text messages are wired; binary frames never reach receive.
    connect(_socket.get(), &QWebSocket::textMessageReceived, this, &RealtimeConnection::receive);
    // A disconnect, from either side or from the idle close, is passed on as the closed signal.
    connect(_socket.get(), &QWebSocket::disconnected, this, &RealtimeConnection::closed);
    _idle.setSingleShot(true);
    connect(&_idle, &QTimer::timeout, this, &RealtimeConnection::close);
    _idle.start(idleLimit);
}

RealtimeConnection::~RealtimeConnection() {
    // Disconnecting first keeps abort from signalling this half-destroyed object.
    if (_socket) {
        _socket->disconnect(this);
        _socket->abort();
    }
}

void RealtimeConnection::close() {
    // A graceful close; the resulting disconnect emits closed.
    _socket->close();
}

void RealtimeConnection::receive(const QString& frame) {
    // Any frame, even one that fails to decode, counts as activity.
    _idle.start(idleLimit);
    const auto message = PhoenixMessage::decode(frame, _serializer);
    // Undecodable frames get no reply at all.
    if (!message)
        return;
    if (message->topic == QLatin1String("phoenix") &&
        message->event == QLatin1String("heartbeat")) {
        reply(*message, QStringLiteral("ok"), Json::object());
        return;
    }
    // Joins are handled before the topic check because they are what create channels.
    if (message->event == QLatin1String("phx_join")) {
        join(*message);
        return;
    }
    // Every other event needs a joined topic, or it is answered with an error.
    if (!_channels.contains(message->topic)) {
        reply(*message, QStringLiteral("error"), {{"reason", "unmatched topic"}});
        return;
    }
    if (message->event == QLatin1String("phx_leave"))
        leave(*message);
    else if (message->event == QLatin1String("access_token"))
        updateToken(*message);
    // Broadcast, presence and anything newer are not offered here: ignored.
}

std::optional<Json> RealtimeConnection::channelClaims(const QString& token,
                                                      QString* refusal) const {
    // Empty or "sb_"-prefixed tokens fall back to the socket's own claims. Any other token must
    // verify, be unexpired and carry "role". refusal must point to a string.
    if (token.isEmpty() || token.startsWith(QLatin1String("sb_")))
        return _socketClaims;
    const auto verified = _jwt.verify(token);
    if (!verified) {
        *refusal = QStringLiteral("InvalidJWTToken: The token provided is not a valid JWT");
        return std::nullopt;
    }
    if (verified->expired()) {
        *refusal = QStringLiteral("InvalidJWTToken: Token has expired %1 seconds ago")
                       .arg(verified->secondsPastExpiry);
        return std::nullopt;
    }
    if (!verified->claims.contains("role")) {
        *refusal = QStringLiteral("InvalidJWTToken: Fields `role` and `exp` are required in JWT");
        return std::nullopt;
    }
    return verified->claims;
}

void RealtimeConnection::join(const PhoenixMessage& message) {
    if (!message.topic.startsWith(QLatin1String("realtime:"))) {
        reply(message, QStringLiteral("error"), {{"reason", "unmatched topic"}});
        return;
    }
    // The old channel gets phx_close with its own join ref as both refs before the new join is
    // checked. A refused rejoin therefore still loses the old channel.
    if (_channels.contains(message.topic)) {
        // One channel per topic: a second join replaces the first.
        const Json oldRef = _channels.value(message.topic).joinRef;
        _channels.remove(message.topic);
        push(message.topic, oldRef, QStringLiteral("phx_close"), Json::object(), oldRef);
    }
    QString refusal;
    const QString token = text(message.payload, "access_token");
    const auto claims = channelClaims(token, &refusal);
    if (!claims) {
        reply(message, QStringLiteral("error"), {{"reason", refusal.toStdString()}});
        return;
    }
    Channel channel;
    // When the client sends a null join_ref, as version 1 frames may, the join's ref identifies
    // the channel instead.
    channel.joinRef = message.joinRef.is_null() ? message.ref : message.joinRef;
    channel.claims = *claims;
    channel.accessToken = token;

    const Json config = message.payload.value("config", Json::object());
    const Json requested =
        config.is_object() ? config.value("postgres_changes", Json::array()) : Json::array();
    Json echoed = Json::array();
    QString subscriptionError;
    if (requested.is_array()) {
        for (const Json& entry : requested) {
            // Non-object entries are skipped and are not echoed back.
            if (!entry.is_object())
                continue;
            Binding binding;
            binding.id = bindingId(entry);
            const QString event = text(entry, "event").toUpper();
            // Upper-cased first, so "insert" matches. A missing or unknown event becomes "*".
            binding.event = (event == QLatin1String("INSERT") || event == QLatin1String("UPDATE") ||
                             event == QLatin1String("DELETE"))
                                ? event
                                : QStringLiteral("*");
            const QString schema = text(entry, "schema");
            const QString tableName = text(entry, "table");
            binding.table = TableCatalog::find(tableName);
            // Only schema "public" and catalog tables are accepted. Each failure overwrites
            // subscriptionError, so the last one is reported.
            if (!binding.table || schema != QLatin1String("public")) {
                subscriptionError =
                    QStringLiteral("Unable to subscribe to changes with given parameters. "
                                   "Please check Realtime is enabled for the given connect "
                                   "parameters: [schema: %1, table: %2]")
                        .arg(schema, tableName);
            } else if (entry.contains("filter") && !entry["filter"].is_null()) {
                const QString filter = text(entry, "filter");
                binding.filter =
                    RowFilter::parseSubscription(*binding.table, filter, &subscriptionError);
                if (!binding.filter)
                    binding.table = nullptr;
            }
            // Failed entries are still echoed with their id below, though only working bindings
            // are kept.
            if (binding.table)
                channel.bindings.append(binding);
            Json echo = entry;
            echo["id"] = binding.id;
            echoed.push_back(echo);
        }
    }
    const QString name = message.topic.mid(QStringLiteral("realtime:").size());
    // The channel is stored before the reply, so a change delivered right after the reply already
    // finds it.
    _channels.insert(message.topic, channel);
    reply(message, QStringLiteral("ok"), {{"postgres_changes", echoed}});
    // A join without object entries gets no system message.
    if (echoed.empty())
        return;
    // One system message covers all entries. On error, it carries the last failure even though the
    // valid bindings stay active.
    if (subscriptionError.isEmpty())
        push(message.topic, channel.joinRef, QStringLiteral("system"),
             {{"extension", "postgres_changes"},
              {"status", "ok"},
              {"message", "Subscribed to PostgreSQL"},
              {"channel", name.toStdString()}});
    else
        push(message.topic, channel.joinRef, QStringLiteral("system"),
             {{"extension", "postgres_changes"},
              {"status", "error"},
              {"message", subscriptionError.toStdString()},
              {"channel", name.toStdString()}});
}

void RealtimeConnection::leave(const PhoenixMessage& message) {
    // The topic exists here, because receive has already checked it.
    const Json joinRef = _channels.value(message.topic).joinRef;
    _channels.remove(message.topic);
    reply(message, QStringLiteral("ok"), Json::object());
    push(message.topic, joinRef, QStringLiteral("phx_close"), Json::object(), joinRef);
}

void RealtimeConnection::updateToken(const PhoenixMessage& message) {
    const QString token = text(message.payload, "access_token");
    // Safe to take a reference: receive only routes here for a joined topic.
    Channel& channel = _channels[message.topic];
    // Empty, "sb_" or unchanged tokens are ignored, so the channel keeps its current claims.
    if (token.isEmpty() || token.startsWith(QLatin1String("sb_")) || token == channel.accessToken)
        return;
    QString refusal;
    const auto claims = channelClaims(token, &refusal);
    if (!claims) {
        // Keeps the text after "InvalidJWTToken: ", e.g. "Token has expired 5 seconds ago".
        dropChannel(message.topic, refusal.section(QStringLiteral(": "), 1));
        return;
    }
    channel.claims = *claims;
    channel.accessToken = token;
}

// The system error is sent before phx_close, and both use the channel's join ref.
void RealtimeConnection::dropChannel(const QString& topic, const QString& reason) {
    const Json joinRef = _channels.value(topic).joinRef;
    _channels.remove(topic);
    push(topic, joinRef, QStringLiteral("system"),
         {{"extension", "system"},
          {"status", "error"},
          {"message", reason.toStdString()},
          {"channel", topic.mid(QStringLiteral("realtime:").size()).toStdString()}});
    push(topic, joinRef, QStringLiteral("phx_close"), Json::object(), joinRef);
}

void RealtimeConnection::deliver(const ChangeEvent& event) {
    // Events for tables outside the catalog are ignored.
    const Table* table = TableCatalog::find(event.table);
    if (!table)
        return;
    const bool isDelete = event.type == QLatin1String("DELETE");
    const bool isInsert = event.type == QLatin1String("INSERT");
    // The keys are copied because dropChannel removes entries while this loop runs.
    const QStringList topics = _channels.keys();
    for (const QString& topic : topics) {
        auto it = _channels.find(topic);
        // Channels without claims never receive changes.
        if (it == _channels.end() || it->claims.empty())
            continue;
        // A missing exp counts as 0 and drops the channel. With now 1000 and exp 1000, past is 0,
        // which also drops it.
        const qint64 past = Timestamp::nowSeconds() - it->claims.value("exp", qint64(0));
        if (past >= 0) {
            dropChannel(topic, QStringLiteral("Token has expired %1 seconds ago").arg(past));
            continue;
        }
        // Only the owner's authenticated session sees a change; anon and service claims get
        // nothing.
        if (text(it->claims, "role") != QLatin1String("authenticated") ||
            text(it->claims, "sub") != event.ownerId)
            continue;
        Json ids = Json::array();
        for (const Binding& binding : it->bindings) {
            if (binding.table != table)
                continue;
            if (binding.event != QLatin1String("*") && binding.event != event.type)
                continue;
            // A DELETE is filtered on the old row, since it has no new one.
            if (binding.filter &&
                !binding.filter->matches(isDelete ? event.oldRecord : event.record))
                continue;
            // One push lists every matching binding's id rather than sending one push per binding.
            ids.push_back(binding.id);
        }
        if (ids.empty())
            continue;
        Json data;
        data["schema"] = "public";
        data["table"] = event.table.toStdString();
        data["type"] = event.type.toStdString();
        data["commit_timestamp"] = event.commitTimestamp.toStdString();
        data["columns"] = columnsOf(*table);
        // INSERT carries only record, DELETE only old_record, and UPDATE both.
        if (!isDelete)
            data["record"] = event.record;
        if (!isInsert)
            data["old_record"] = event.oldRecord;
        data["errors"] = nullptr;
        // Changes are pushed with a null join ref.
        push(topic, nullptr, QStringLiteral("postgres_changes"), {{"ids", ids}, {"data", data}});
    }
}

// Copies the request's refs and topic so the client can match the reply to its request.
void RealtimeConnection::reply(const PhoenixMessage& to, const QString& status,
                               const Json& response) {
    PhoenixMessage message;
    message.joinRef = to.joinRef;
    message.ref = to.ref;
    message.topic = to.topic;
    message.event = QStringLiteral("phx_reply");
    message.payload = {{"status", status.toStdString()}, {"response", response}};
    _socket->sendTextMessage(message.encode(_serializer));
}

void RealtimeConnection::push(const QString& topic, const Json& joinRef, const QString& event,
                              const Json& payload, const Json& ref) {
    PhoenixMessage message;
    message.joinRef = joinRef;
    message.ref = ref;
    message.topic = topic;
    message.event = event;
    message.payload = payload;
    _socket->sendTextMessage(message.encode(_serializer));
}

} // namespace localbackend
