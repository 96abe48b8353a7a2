#pragma once

#include <QObject>
#include <qqmlintegration.h>

#include <optional>

/// The splash screen's logic: after the intro animation and a short pause,
/// replace the splash with the screen that fits the session.
class SplashScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit SplashScreenState(QObject* parent = nullptr);

    static constexpr int animationMs = 1100;
    static constexpr int pauseMs = 800;

    /// Called by the page when the intro animation has run to its end.
    Q_INVOKABLE void animationFinished();

    /// The page to show after the splash, or nothing while that cannot be
    /// decided yet.
    [[nodiscard]] static std::optional<QString> nextScreen();

signals:
    /// Emitted just before the splash replaces itself.
    void leaving(const QString& page);
};
