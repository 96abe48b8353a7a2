#pragma once

#include "localbackend/Json.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

namespace localbackend {

/// Pieces shared by the auth routes.
namespace AuthShared {

using Pairs = QList<std::pair<QString, QString>>;

/// The PKCE challenge a request carried. Both fields empty: no PKCE.
struct Pkce {
    QString challenge;
    QString method;
    [[nodiscard]] bool requested() const { return !challenge.isEmpty(); }
};

/// Reads "code_challenge" and "code_challenge_method" (JSON null counts as
/// absent). Sets `error` to the message of a malformed pair.
Pkce readPkce(const QString& challenge, const QString& method, QString* error);

/// Whether `email` looks like an address (the same loose rule the hosted
/// service applies before trying to send).
bool isValidEmail(const QString& email);

/// Text of a string member of `body`, or empty (also for null or other types).
QString textField(const Json& body, const char* key);

/// `base` with `pairs` added to its query (form-encoded, "+" escaped).
QString withQuery(const QString& base, const Pairs& pairs);
/// `base` with `pairs` as its fragment.
QString withFragment(const QString& base, const Pairs& pairs);
/// `base` with the error added to both query and fragment, as the hosted
/// service reports failed browser sign-ins.
QString withError(const QString& base, const QString& error, const QString& code,
                  const QString& description);

/// The session's tokens as fragment pairs for an implicit-flow redirect.
Pairs sessionFragment(const Json& session, const QString& type);

} // namespace AuthShared
} // namespace localbackend
