/*
 * Helpers the auth routes share: checking a PKCE challenge pair and an e-mail address, reading
 * string members of a JSON body, and building redirect URLs. Every URL builder encodes its pairs
 * through encodePairs, so queries and fragments are percent-encoded the same way. withError and
 * sessionFragment build the pair lists that browser redirects carry back to the client.
 */
#include "localbackend/AuthShared.h"

#include <QRegularExpression>

namespace localbackend::AuthShared {

namespace {
// Joins the pairs as key=value with '&', percent-encoding both sides with QUrl's default set, so a
// space becomes %20 and '+' becomes %2B; an empty value still gives "key=".
QString encodePairs(const Pairs& pairs) {
    QStringList parts;
    for (const auto& [key, value] : pairs) {
        parts << QString::fromLatin1(QUrl::toPercentEncoding(key)) + QLatin1Char('=') +
                     QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    return parts.join(QLatin1Char('&'));
}
} // namespace

Pkce readPkce(const QString& challenge, const QString& method, QString* error) {
    // Lowercasing lets "S256" pass the method check below.
    Pkce pkce{challenge, method.toLower()};
    if (challenge.isEmpty() && method.isEmpty())
        return pkce;
    // Exactly one of the two present is an error. Every error path returns a default Pkce, whose
    // requested() is false, so callers must check `error` rather than the result.
    if (challenge.isEmpty() || method.isEmpty()) {
        *error = QStringLiteral("PKCE flow requires code_challenge_method and code_challenge");
        return {};
    }
    if (pkce.method != QLatin1String("s256") && pkce.method != QLatin1String("plain")) {
        *error = QStringLiteral("code challenge method not supported");
        return {};
    }
    // Length 43 to 128 from the unreserved URL characters: a 42-character challenge is refused.
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9\\-._~]{43,128}$"));
    if (!allowed.match(challenge).hasMatch()) {
        *error = QStringLiteral("code challenge has to be between 43 and 128 characters "
                                "from [A-Za-z0-9-._~]");
        return {};
    }
    return pkce;
}

bool isValidEmail(const QString& email) {
    static const QRegularExpression pattern(
        QStringLiteral("^[^@\\s\"(),:;<>\\[\\]\\\\]+@[^@\\s\"(),:;<>\\[\\]\\\\]+\\.[^@\\s\"(),:;<>"
                       "\\[\\]\\\\.]+$"));
    return email.size() <= 255 && pattern.match(email).hasMatch();
}

QString textField(const Json& body, const char* key) {
    if (!body.is_object() || !body.contains(key) || !body[key].is_string())
        return {};
    return QString::fromStdString(body[key].get<std::string>());
}

QString withQuery(const QString& base, const Pairs& pairs) {
    QUrl url(base);
    const QString existing = url.query(QUrl::FullyEncoded);
    const QString added = encodePairs(pairs);
    url.setQuery(existing.isEmpty() ? added : existing + QLatin1Char('&') + added,
                 QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}

QString withFragment(const QString& base, const Pairs& pairs) {
    QUrl url(base);
    // Replaces any fragment that base already had.
    url.setFragment(encodePairs(pairs), QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}

QString withError(const QString& base, const QString& error, const QString& code,
                  const QString& description) {
    const Pairs pairs = {{QStringLiteral("error"), error},
                         {QStringLiteral("error_code"), code},
                         {QStringLiteral("error_description"), description}};
    // The fragment repeats the three error pairs and adds an empty "sb" marker, so it ends in
    // "&sb="; the query gets no marker.
    Pairs fragment = pairs;
    fragment.append({QStringLiteral("sb"), QString()});
    return withFragment(withQuery(base, pairs), fragment);
}

Pairs sessionFragment(const Json& session, const QString& type) {
    // Keys are appended in alphabetical order; provider_token is added only when the session holds
    // one, type only when it is non-empty.
    Pairs pairs;
    pairs.append({QStringLiteral("access_token"),
                  QString::fromStdString(session["access_token"].get<std::string>())});
    pairs.append(
        {QStringLiteral("expires_at"), QString::number(session["expires_at"].get<qint64>())});
    pairs.append(
        {QStringLiteral("expires_in"), QString::number(session["expires_in"].get<qint64>())});
    if (session.contains("provider_token"))
        pairs.append({QStringLiteral("provider_token"),
                      QString::fromStdString(session["provider_token"].get<std::string>())});
    pairs.append({QStringLiteral("refresh_token"),
                  QString::fromStdString(session["refresh_token"].get<std::string>())});
    pairs.append({QStringLiteral("sb"), QString()});
    pairs.append({QStringLiteral("token_type"), QStringLiteral("bearer")});
    if (!type.isEmpty())
        pairs.append({QStringLiteral("type"), type});
    return pairs;
}

} // namespace localbackend::AuthShared
