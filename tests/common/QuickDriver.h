#pragma once

// Finds items of a loaded window the way a user or a screen reader names
// them, and clicks them with real mouse events.

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <functional>

namespace QuickDriver {

/// The name a screen reader hears for `item`: its accessible name when it
/// has one, else a control's text.
inline QString accessibleName(QQuickItem* item) {
    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(item)) {
        const QString name = iface->text(QAccessible::Name);
        if (!name.isEmpty())
            return name;
    }
    return item->property("text").toString();
}

/// The first visible item under `root`, depth first, that `matches`.
inline QQuickItem* findItem(QQuickItem* root, const std::function<bool(QQuickItem*)>& matches) {
    if (!root || !root->isVisible())
        return nullptr;
    if (matches(root))
        return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findItem(child, matches))
            return found;
    }
    return nullptr;
}

/// The visible item whose accessible name is `name`, popups included.
inline QQuickItem* byAccessibleName(QQuickWindow* window, const QString& name) {
    return findItem(window->contentItem(),
                    [&](QQuickItem* item) { return accessibleName(item) == name; });
}

/// The visible item with the given objectName, popups included.
inline QQuickItem* byObjectName(QQuickWindow* window, const QString& objectName) {
    return findItem(window->contentItem(),
                    [&](QQuickItem* item) { return item->objectName() == objectName; });
}

/// A left click in the middle of `item`, once the window's layout is done.
inline void click(QQuickItem* item) {
    if (!QQuickTest::qWaitForPolish(item->window()))
        qWarning("QuickDriver: the window's layout did not settle before a click");
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(item->window(), Qt::LeftButton, {}, centre.toPoint());
}

} // namespace QuickDriver
