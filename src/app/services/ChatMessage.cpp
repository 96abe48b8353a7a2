/*
 * Converts a chat message to and from its two-key JSON object, and rejects any value that is not
 * an object with both keys holding strings.
 */
#include "app/services/ChatMessage.h"

nlohmann::ordered_json ChatMessage::toMap() const {
    return {{"role", role.toStdString()}, {"content", content.toStdString()}};
}

std::optional<ChatMessage> ChatMessage::fromMap(const nlohmann::ordered_json& map) {
    if (!map.is_object())
        return std::nullopt;
    const auto role = map.find("role");
    const auto content = map.find("content");
    // Extra keys are ignored.
    if (role == map.end() || content == map.end() || !role->is_string() || !content->is_string())
        return std::nullopt;
    return ChatMessage{QString::fromStdString(role->get<std::string>()),
                       QString::fromStdString(content->get<std::string>())};
}
