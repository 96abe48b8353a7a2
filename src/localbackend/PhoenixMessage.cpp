/*
 * Converts between socket frame text and PhoenixMessage for both serializers. decode parses with
 * parseJsonLimited, checks the frame's shape and forces the payload to an object. encode builds
 * the array or object form back.
 */
#include "localbackend/PhoenixMessage.h"

namespace localbackend {

namespace {
// Refs must be null or a string. A numeric ref such as 1 makes the whole frame invalid.
bool isRef(const Json& value) {
    return value.is_null() || value.is_string();
}
} // namespace

std::optional<PhoenixMessage> PhoenixMessage::decode(const QString& text, Serializer serializer) {
    Json frame;
    try {
        // Malformed JSON, or JSON refused by the limited parser, yields nothing rather than an
        // exception.
        frame = parseJsonLimited(text.toStdString());
    } catch (const Json::exception&) {
        return std::nullopt;
    }
    PhoenixMessage message;
    if (serializer == Serializer::V2) {
        // Exactly five elements are required; the payload at index 4 is checked only later.
        if (!frame.is_array() || frame.size() != 5 || !isRef(frame[0]) || !isRef(frame[1]) ||
            !frame[2].is_string() || !frame[3].is_string())
            return std::nullopt;
        message.joinRef = frame[0];
        message.ref = frame[1];
        message.topic = QString::fromStdString(frame[2].get<std::string>());
        message.event = QString::fromStdString(frame[3].get<std::string>());
        message.payload = frame[4];
    } else {
        if (!frame.is_object() || !frame.contains("topic") || !frame["topic"].is_string() ||
            !frame.contains("event") || !frame["event"].is_string())
            return std::nullopt;
        // Missing join_ref or ref become null.
        message.joinRef = frame.value("join_ref", Json());
        message.ref = frame.value("ref", Json());
        if (!isRef(message.joinRef) || !isRef(message.ref))
            return std::nullopt;
        message.topic = QString::fromStdString(frame["topic"].get<std::string>());
        message.event = QString::fromStdString(frame["event"].get<std::string>());
        message.payload = frame.value("payload", Json::object());
    }
    // A non-object payload (array, string, null) becomes an empty object, so callers can read keys
    // without checking the type.
    if (!message.payload.is_object())
        message.payload = Json::object();
    return message;
}

QString PhoenixMessage::encode(Serializer serializer) const {
    Json frame;
    if (serializer == Serializer::V2) {
        frame = Json::array({joinRef, ref, topic.toStdString(), event.toStdString(), payload});
    } else {
        // Version 1 output carries no join_ref, even when joinRef is set.
        frame = {{"topic", topic.toStdString()},
                 {"event", event.toStdString()},
                 {"payload", payload},
                 {"ref", ref}};
    }
    return QString::fromStdString(frame.dump());
}

} // namespace localbackend
