#pragma once

#include <QUrl>

#include <functional>

/// Opens addresses in the system's default browser.
///
/// Tests put a function of their own in place of the browser, for instance
/// one that follows the address itself.
class UrlLauncher {
public:
    using Handler = std::function<bool(const QUrl&)>;

    /// Opens `url`; false when no browser could be started.
    static bool open(const QUrl& url);

    /// Replaces the browser by `handler`; an empty handler restores the browser.
    static void setHandler(Handler handler);
};
