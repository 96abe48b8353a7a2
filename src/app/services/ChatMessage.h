#pragma once

#include <QString>

#include <nlohmann/json.hpp>
#include <optional>

/// One message of a chat-completion exchange.
struct ChatMessage {
    /// "system", "user" or "assistant".
    QString role;
    QString content;

    /// The two-key form {"role", "content"}, used on the wire and in saved histories.
    [[nodiscard]] nlohmann::ordered_json toMap() const;
    /// Reads the form written by `toMap`; nothing when either key is missing or not text.
    [[nodiscard]] static std::optional<ChatMessage> fromMap(const nlohmann::ordered_json& map);

    bool operator==(const ChatMessage&) const = default;
};
