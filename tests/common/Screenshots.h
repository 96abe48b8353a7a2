#pragma once

// Pictures of windows saved for people to look at, in the folder the test
// run names (VELMAR_SCREENSHOT_DIR), else in a folder of the system's
// temporary area, never in the source tree.

#include <QDebug>
#include <QDir>
#include <QImage>
#include <QQuickWindow>

namespace Screenshots {

/// The folder the pictures go to; created when missing.
inline QString folder() {
    const QString dir = qEnvironmentVariable(
        "VELMAR_SCREENSHOT_DIR", QDir::temp().filePath(QStringLiteral("velmar-screenshots")));
    QDir().mkpath(dir);
    return dir;
}

/// Saves what `window` shows now as `name`.png; false, with a warning saying
/// why, when it cannot.
[[nodiscard]] inline bool save(QQuickWindow* window, const QString& name) {
    const QImage image = window ? window->grabWindow() : QImage();
    if (image.isNull()) {
        qWarning().noquote() << "screenshot: nothing to grab for" << name;
        return false;
    }
    const QString path = folder() + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!image.save(path)) {
        qWarning().noquote() << "screenshot: cannot write" << path;
        return false;
    }
    qInfo().noquote() << "screenshot:" << path;
    return true;
}

} // namespace Screenshots
