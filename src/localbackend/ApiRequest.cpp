/*
 * Turns a QHttpServerRequest into an ApiRequest of plain values: the method as an upper-case name,
 * the decoded path, the query as ordered decoded pairs, lower-cased headers and the raw body.
 * parseQuery is also public and is used on form-encoded bodies, so query strings and form bodies
 * decode the same way. hasQuery and queryValue scan the pairs in order and stop at the first
 * match, so a repeated name keeps its first value.
 */
#include "localbackend/ApiRequest.h"

#include <QHttpServerRequest>
#include <QMetaEnum>
#include <QUrl>

namespace localbackend {

namespace {
// The '+' is turned into a space before percent-decoding, so a literal plus must arrive as %2B;
// for example "a+b%2Bc" becomes "a b+c". Doing it after decoding would also turn decoded pluses
// into spaces.
QString decodeComponent(QByteArray raw) {
    raw.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(raw));
}

// Any method not listed becomes "OTHER" instead of failing.
QString methodName(QHttpServerRequest::Method method) {
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return QStringLiteral("GET");
    case QHttpServerRequest::Method::Put:
        return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Delete:
        return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Post:
        return QStringLiteral("POST");
    case QHttpServerRequest::Method::Head:
        return QStringLiteral("HEAD");
    case QHttpServerRequest::Method::Options:
        return QStringLiteral("OPTIONS");
    case QHttpServerRequest::Method::Patch:
        return QStringLiteral("PATCH");
    default:
        return QStringLiteral("OTHER");
    }
}
} // namespace

// Empty pieces from "&&" or a trailing "&" are skipped. A piece without '=' gives the name with an
// empty value. Only the first '=' splits, so "a=b=c" gives name "a" and value "b=c". Each side is
// decoded after splitting, so an encoded %26 or %3D stays inside its component.
QList<std::pair<QString, QString>> ApiRequest::parseQuery(const QByteArray& rawQuery) {
    QList<std::pair<QString, QString>> pairs;
    for (const QByteArray& part : rawQuery.split('&')) {
        if (part.isEmpty())
            continue;
        const qsizetype equals = part.indexOf('=');
        if (equals < 0)
            pairs.append({decodeComponent(part), QString()});
        else
            pairs.append(
                {decodeComponent(part.left(equals)), decodeComponent(part.mid(equals + 1))});
    }
    return pairs;
}

ApiRequest ApiRequest::from(const QHttpServerRequest& request) {
    ApiRequest result;
    result.method = methodName(request.method());
    const QUrl url = request.url();
    result.path = url.path(QUrl::FullyDecoded);
    // The query is taken still fully encoded so that parseQuery alone decodes it, with '+' as a
    // space, and nothing is decoded twice.
    result.query = parseQuery(url.query(QUrl::FullyEncoded).toUtf8());
    // Header names are lowered so that lookups ignore case. Two lines of the same header are
    // joined as "a, b" in arrival order.
    for (const auto& [name, value] : request.headers()) {
        const QByteArray key = name.toLower();
        auto it = result.headers.find(key);
        if (it == result.headers.end())
            result.headers.insert(key, value);
        else
            *it += ", " + value;
    }
    result.body = request.body();
    return result;
}

bool ApiRequest::hasQuery(const QString& name) const {
    for (const auto& pair : query) {
        if (pair.first == name)
            return true;
    }
    return false;
}

QString ApiRequest::queryValue(const QString& name) const {
    for (const auto& pair : query) {
        if (pair.first == name)
            return pair.second;
    }
    return {};
}

} // namespace localbackend
