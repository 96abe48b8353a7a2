/*
 * Converts between the auth service's JSON session answer and a Session value. fromJson reads keys
 * through two lenient helpers that turn a missing or mistyped key into an empty string or nothing,
 * then rejects the answer unless the required fields are present. toJson writes the same key names
 * back, so a stored session reads in again through fromJson.
 */
#include "platform/supabase/Session.h"

namespace {

// Gives an empty string when the key is absent or not a string, so a number under "access_token"
// counts as missing.
QString text(const nlohmann::ordered_json& json, const char* key) {
    const auto it = json.find(key);
    return it != json.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                               : QString();
}

std::optional<qint64> integer(const nlohmann::ordered_json& json, const char* key) {
    const auto it = json.find(key);
    if (it == json.end() || !it->is_number())
        return std::nullopt;
    return it->is_number_float() ? static_cast<qint64>(it->get<double>()) : it->get<qint64>();
}

} // namespace

std::optional<Session> Session::fromJson(const nlohmann::ordered_json& json, qint64 nowSecs) {
    if (!json.is_object())
        return std::nullopt;
    Session session;
    session.accessToken = text(json, "access_token");
    session.refreshToken = text(json, "refresh_token");
    // A missing lifetime becomes 0, which the check below rejects.
    session.expiresIn = integer(json, "expires_in").value_or(0);
    if (session.accessToken.isEmpty() || session.refreshToken.isEmpty() || session.expiresIn <= 0)
        return std::nullopt;
    const auto user = json.find("user");
    if (user == json.end())
        return std::nullopt;
    const auto parsedUser = User::fromJson(*user);
    if (!parsedUser)
        return std::nullopt;
    session.user = *parsedUser;
    // Keeps the default "bearer" unless the answer names a non-empty type.
    if (const QString type = text(json, "token_type"); !type.isEmpty())
        session.tokenType = type;
    // Without "expires_at" the expiry is derived: nowSecs 1000 and expiresIn 3600 give 4600.
    session.expiresAt = integer(json, "expires_at").value_or(nowSecs + session.expiresIn);
    session.providerToken = text(json, "provider_token");
    session.providerRefreshToken = text(json, "provider_refresh_token");
    return session;
}

nlohmann::ordered_json Session::toJson() const {
    nlohmann::ordered_json json = {
        {"access_token", accessToken.toStdString()},
        {"token_type", tokenType.toStdString()},
        {"expires_in", expiresIn},
        {"expires_at", expiresAt},
        {"refresh_token", refreshToken.toStdString()},
        {"user", user.raw},
    };
    // Provider tokens are written only when non-empty, so a password sign-in stores no such keys.
    if (!providerToken.isEmpty())
        json["provider_token"] = providerToken.toStdString();
    if (!providerRefreshToken.isEmpty())
        json["provider_refresh_token"] = providerRefreshToken.toStdString();
    return json;
}
