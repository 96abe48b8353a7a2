/*
 * Opens an address through a process-wide replaceable handler: when one is set, it alone decides
 * the result; otherwise the desktop services open it.
 */
#include "platform/UrlLauncher.h"

#include <QDesktopServices>

namespace {

UrlLauncher::Handler& currentHandler() {
    static UrlLauncher::Handler handler;
    return handler;
}

} // namespace

bool UrlLauncher::open(const QUrl& url) {
    if (const auto& handler = currentHandler())
        return handler(url);
    return QDesktopServices::openUrl(url);
}

void UrlLauncher::setHandler(Handler handler) {
    currentHandler() = std::move(handler);
}
