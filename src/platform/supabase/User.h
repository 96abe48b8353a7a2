#pragma once

#include <QString>

#include <nlohmann/json.hpp>
#include <optional>

/// The signed-in account as the authentication service describes it.
struct User {
    /// The account's UUID text: the owner of the user's rows.
    QString id;
    /// The e-mail address, empty when the account has none.
    QString email;
    /// The whole user object as received, for fields nobody has needed yet.
    nlohmann::ordered_json raw;

    /// Reads a user object; nothing when it lacks a text "id".
    static std::optional<User> fromJson(const nlohmann::ordered_json& json);

    friend bool operator==(const User&, const User&) = default;
};
