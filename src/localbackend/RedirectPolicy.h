#pragma once

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <vector>

namespace localbackend {

/// Decides where e-mail links and sign-in callbacks may send the browser.
/// An address is taken when it has the site's scheme and host (any port on a
/// loopback host), when its host is a loopback address, or when it matches an
/// allow-list pattern ("*" spans one path segment or host label, "**" anything);
/// anything else falls back to the site address, silently, as the hosted
/// service does.
class RedirectPolicy {
public:
    RedirectPolicy(QUrl siteUrl, const QStringList& allowList);

    [[nodiscard]] QString resolve(const QString& requested) const;
    [[nodiscard]] bool isAllowed(const QUrl& url) const;
    [[nodiscard]] QString siteUrl() const { return _site.toString(); }

private:
    [[nodiscard]] bool matchesAllowList(const QUrl& url) const;

    QUrl _site;
    std::vector<QRegularExpression> _patterns;
};

} // namespace localbackend
