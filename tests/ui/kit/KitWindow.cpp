/*
 * Opens the application's real root QML window in an engine it owns, replaces whatever the
 * navigation stack shows with the test page, and gives tests polling waits for named items, open
 * popups, no popups and an idle stack. open must have succeeded before any wait is called, because
 * each wait reads the window pointer that open sets.
 */
#include "ui/kit/KitWindow.h"

#include "app/main/AppEntry.h"
#include "app/main/Navigator.h"
#include "common/QuickDriver.h"

#include <QTest>

bool KitWindow::open() {
    _engine = std::make_unique<QQmlApplicationEngine>();
    AppEntry::configureEngine(*_engine);
    _engine->load(QUrl(QStringLiteral("qrc:/Velmar/main/VelmarApp.qml")));
    // Exactly one root object is expected; a load error leaves none and fails open.
    if (_engine->rootObjects().size() != 1)
        return false;
    _window = qobject_cast<QQuickWindow*>(_engine->rootObjects().constFirst());
    if (!_window)
        return false;
    _window->show();
    _window->requestActivate();
    if (!QTest::qWaitForWindowActive(_window))
        return false;
    Navigator::instance()->replace(QStringLiteral("kittest/KitTestPage.qml"));
    // open reports success only once the stack has settled and the test page's Responder item can
    // be found.
    return waitForStackIdle() && waitForName(QStringLiteral("Responder")) != nullptr;
}

void KitWindow::close() {
    // Deleting the engine also deletes the window it created, so the raw pointer is cleared as
    // well.
    _engine.reset();
    _window = nullptr;
}

QQuickItem* KitWindow::waitForName(const QString& name) {
    QQuickItem* item = nullptr;
    const bool found =
        QTest::qWaitFor([&] { return (item = QuickDriver::byAccessibleName(_window, name)); });
    return found ? item : nullptr;
}

// A popup shows itself through its item in the window's overlay, and that
// item's QObject parent is the popup.
QObject* KitWindow::waitForOpenPopup(const QString& objectName) {
    QObject* popup = nullptr;
    const bool opened = QTest::qWaitFor([&] {
        QQuickItem* item = QuickDriver::findItem(_window->contentItem(), [&](QQuickItem* i) {
            return i->inherits("QQuickPopupItem") && i->parent()->objectName() == objectName;
        });
        popup = item ? item->parent() : nullptr;
        // Finding the popup item is not enough: the popup must also report opened, which means its
        // open transition has ended.
        return popup && popup->property("opened").toBool();
    });
    return opened ? popup : nullptr;
}

bool KitWindow::waitForNoPopup() {
    return QTest::qWaitFor([&] { return !anyPopupVisible(); });
}

bool KitWindow::anyPopupVisible() const {
    return QuickDriver::findItem(
        _window->contentItem(), [](QQuickItem* item) { return item->inherits("QQuickPopupItem"); });
}

bool KitWindow::waitForStackIdle() {
    QQuickItem* stack = QuickDriver::byObjectName(_window, QStringLiteral("navigationStack"));
    return stack && QTest::qWaitFor([&] { return !stack->property("busy").toBool(); });
}
