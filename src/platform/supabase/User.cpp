/*
 * Reads a user object from the auth service's JSON, requiring a non-empty text id; the e-mail is
 * optional and the whole object is kept in raw.
 */
#include "platform/supabase/User.h"

std::optional<User> User::fromJson(const nlohmann::ordered_json& json) {
    if (!json.is_object())
        return std::nullopt;
    const auto id = json.find("id");
    if (id == json.end() || !id->is_string() || id->get<std::string>().empty())
        return std::nullopt;
    User user;
    user.id = QString::fromStdString(id->get<std::string>());
    // A null or non-text e-mail leaves the field empty.
    if (const auto email = json.find("email"); email != json.end() && email->is_string())
        user.email = QString::fromStdString(email->get<std::string>());
    user.raw = json;
    return user;
}
