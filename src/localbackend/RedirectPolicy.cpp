/*
 * Decides whether a requested redirect URL may be used, and falls back to the site URL when it may
 * not. Allow-list entries are compiled once, at construction, into anchored regular expressions.
 * isAllowed tries the site rule, then loopback, then the patterns, and resolve wraps it for raw
 * request strings.
 */
#include "localbackend/RedirectPolicy.h"

#include <QHostAddress>

namespace localbackend {

namespace {
bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QRegularExpression globToRegex(const QString& glob) {
    QString pattern = QStringLiteral("^");
    for (qsizetype i = 0; i < glob.size(); ++i) {
        if (glob.at(i) == QLatin1Char('*')) {
            if (i + 1 < glob.size() && glob.at(i + 1) == QLatin1Char('*')) {
                pattern += QStringLiteral(".*");
                ++i;
            } else {
                pattern += QStringLiteral("[^/.]*");
            }
        } else {
            pattern += QRegularExpression::escape(glob.at(i));
        }
    }
    // Anchoring both ends means a pattern must cover the whole URL text, not just a prefix.
    return QRegularExpression(pattern + QLatin1Char('$'));
}
} // namespace

RedirectPolicy::RedirectPolicy(QUrl siteUrl, const QStringList& allowList)
    : _site(std::move(siteUrl)) {
    for (const QString& entry : allowList) {
        // Entries are trimmed, and blank ones are skipped rather than compiled into a pattern that
        // would only match empty text.
        if (!entry.trimmed().isEmpty())
            _patterns.push_back(globToRegex(entry.trimmed()));
    }
}

bool RedirectPolicy::isAllowed(const QUrl& url) const {
    // Relative URLs and URLs without a host are refused before any rule, including the allow list.
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    // Non-web schemes skip the site and loopback rules and pass only through an allow-list
    // pattern.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return matchesAllowList(url);
    if (scheme == _site.scheme().toLower() &&
        url.host().compare(_site.host(), Qt::CaseInsensitive) == 0 &&
        (url.port(-1) == _site.port(-1) || isLoopbackHost(url.host())))
        return true;
    // An http or https URL whose host is a loopback IP literal passes whatever its port.
    const QHostAddress address(url.host());
    if (!address.isNull() && address.isLoopback())
        return true;
    return matchesAllowList(url);
}

bool RedirectPolicy::matchesAllowList(const QUrl& url) const {
    // Patterns are matched against the fully encoded text, so an entry must be written in
    // percent-encoded form to match encoded characters.
    const QString text = url.toString(QUrl::FullyEncoded);
    for (const QRegularExpression& pattern : _patterns) {
        if (pattern.match(text).hasMatch())
            return true;
    }
    return false;
}

QString RedirectPolicy::resolve(const QString& requested) const {
    if (requested.isEmpty())
        return _site.toString();
    // StrictMode makes malformed input invalid, so isAllowed refuses it and the site URL is
    // returned instead.
    const QUrl url(requested, QUrl::StrictMode);
    return isAllowed(url) ? url.toString(QUrl::FullyEncoded) : _site.toString();
}

} // namespace localbackend
