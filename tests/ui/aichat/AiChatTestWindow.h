#pragma once

// The real root window with the assistant chat pushed over the splash
// screen, for driving the page like a user and for screenshots.

#include "app/main/AppEntry.h"
#include "app/main/Navigator.h"
#include "app/screens/AiChatScreenState.h"
#include "common/QuickDriver.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

class AiChatTestWindow {
public:
    /// Loads the root window and pushes the chat with `initialMessage`.
    /// Check `chat()` before use.
    explicit AiChatTestWindow(const QString& initialMessage = {}) {
        _engine = std::make_unique<QQmlApplicationEngine>();
        AppEntry::configureEngine(*_engine);
        _engine->load(QUrl(QStringLiteral("qrc:/Velmar/main/VelmarApp.qml")));
        _window = qobject_cast<QQuickWindow*>(_engine->rootObjects().value(0));
        if (!_window)
            return;
        _window->show();
        if (!QTest::qWaitForWindowExposed(_window))
            return;
        Navigator::instance()->push(QStringLiteral("screens/AiChatScreen.qml"),
                                    {{QStringLiteral("initialMessage"), initialMessage}});
        if (!QTest::qWaitFor(
                [&] { return (_chat = findState(_window->contentItem())) != nullptr; }))
            return;
        // Past the push transition, so clicks land where things are drawn.
        QQuickItem* stack = byObjectName(QStringLiteral("navigationStack"));
        if (!QTest::qWaitFor([&] { return stack && !stack->property("busy").toBool(); }, 20000))
            qWarning("AiChatTestWindow: the push transition did not end");
    }

    ~AiChatTestWindow() {
        if (_chat)
            Navigator::instance()->pop();
        if (!QTest::qWaitFor([] { return Navigator::instance()->depth() <= 1; }))
            qWarning("AiChatTestWindow: the chat page did not close");
    }

    [[nodiscard]] QQuickWindow* window() const { return _window; }
    [[nodiscard]] AiChatScreenState* chat() const { return _chat; }

    [[nodiscard]] QQuickItem* byAccessibleName(const QString& name) const {
        return QuickDriver::byAccessibleName(_window, name);
    }
    /// The control named `name` inside the open dialog titled `title`
    /// (dialogs lie one over another, each with a "Cancelar").
    [[nodiscard]] QQuickItem* inDialog(const QString& title, const QString& name) const {
        QQuickItem* dialog = byAccessibleName(title);
        return QuickDriver::findItem(
            dialog, [&](QQuickItem* item) { return QuickDriver::accessibleName(item) == name; });
    }
    [[nodiscard]] QQuickItem* byObjectName(const QString& name) const {
        return QuickDriver::byObjectName(_window, name);
    }

private:
    // The page's state object lives beside its items.
    static AiChatScreenState* findState(QQuickItem* item) {
        if (auto* state =
                item->findChild<AiChatScreenState*>(QString(), Qt::FindDirectChildrenOnly))
            return state;
        for (QQuickItem* child : item->childItems()) {
            if (auto* state = findState(child))
                return state;
        }
        return nullptr;
    }

    std::unique_ptr<QQmlApplicationEngine> _engine;
    QQuickWindow* _window = nullptr;
    AiChatScreenState* _chat = nullptr;
};
