#pragma once

#include "localbackend/Json.h"

#include <QString>

#include <optional>

namespace localbackend {

/// One frame of the change-feed socket. Two serializers exist: version 1
/// frames are objects ({"topic","event","payload","ref"}, no join_ref from the
/// server); version 2 frames are arrays [join_ref, ref, topic, event, payload].
struct PhoenixMessage {
    enum class Serializer { V1, V2 };

    /// A string or null.
    Json joinRef;
    /// A string or null.
    Json ref;
    QString topic;
    QString event;
    Json payload = Json::object();

    /// Reads a client frame; nothing when it is not a frame of `serializer`.
    static std::optional<PhoenixMessage> decode(const QString& text, Serializer serializer);
    [[nodiscard]] QString encode(Serializer serializer) const;
};

} // namespace localbackend
