#pragma once

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

#include <memory>

/// The real root window with the test page on top of the navigation stack,
/// for tests that drive the shared controls.
class KitWindow {
public:
    /// Loads and shows the root window and replaces the splash screen by
    /// the test page, so nothing navigates on its own. False on failure.
    bool open();
    void close();

    [[nodiscard]] QQuickWindow* window() const { return _window; }

    /// Waits until a visible item with that accessible name exists.
    QQuickItem* waitForName(const QString& name);
    /// Waits until the popup with that objectName has finished opening.
    QObject* waitForOpenPopup(const QString& objectName);
    /// Waits until no popup is open or closing any more.
    bool waitForNoPopup();
    [[nodiscard]] bool anyPopupVisible() const;
    /// Waits until the navigation stack has finished its page transition.
    bool waitForStackIdle();

private:
    std::unique_ptr<QQmlApplicationEngine> _engine;
    QQuickWindow* _window = nullptr;
};
