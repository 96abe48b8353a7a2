/*
 * Decides whether an incoming URL is a browser sign-in callback, and of which kind. Query and
 * fragment are each turned into a map through QueryString::parse; when a key repeats within one
 * part, the later pair wins.
 */
#include "platform/supabase/AuthCallbackLink.h"

#include "platform/supabase/QueryString.h"

namespace {

QMap<QString, QString> pairs(const QString& encoded) {
    QMap<QString, QString> map;
    for (const auto& [key, value] : QueryString::parse(encoded.toUtf8()))
        map.insert(key, value);
    return map;
}

} // namespace

AuthCallbackLink AuthCallbackLink::parse(const QUrl& link) {
    AuthCallbackLink result;
    const auto query = pairs(link.query(QUrl::FullyEncoded));
    const auto fragment = pairs(link.fragment(QUrl::FullyEncoded));

    const bool isCallback = query.contains(QStringLiteral("code")) ||
                            query.contains(QStringLiteral("error_description")) ||
                            fragment.contains(QStringLiteral("error_description")) ||
                            fragment.contains(QStringLiteral("access_token"));
    if (!isCallback)
        return result;

    result._params = fragment;
    // insert overwrites equal keys, so the query's values win over the fragment's.
    result._params.insert(query);
    const auto& params = result._params;
    // Any error key outranks a code or tokens; for example ?code=x&error=y gives Error.
    if (params.contains(QStringLiteral("error")) ||
        params.contains(QStringLiteral("error_description")) ||
        params.contains(QStringLiteral("error_code")))
        result._kind = Kind::Error;
    else if (query.contains(QStringLiteral("code")))
        result._kind = Kind::Code;
    else
        result._kind = Kind::Tokens;
    return result;
}
