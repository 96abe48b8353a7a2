#pragma once

// A finger on the home screen's task cards: long presses and taps on the
// card's own surface (its top edge, clear of the quick-edit controls).

#include "app/providers/SelectionProvider.h"
#include "common/AuthTestWindow.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <QTest>

namespace SelectionGestures {

/// Where a finger touches the card named `name`, in window coordinates.
inline QPoint touchPoint(AuthTestWindow& ui, const QString& name) {
    QQuickItem* card = nullptr;
    if (!QTest::qWaitFor([&] { return (card = ui.byAccessibleName(name)) != nullptr; }))
        return {};
    QQuickTest::qWaitForPolish(ui.window());
    return card->mapToScene(QPointF(card->width() / 2, 5)).toPoint();
}

/// Holds the card down until selection mode is on, then lifts. While it is
/// on already, holds it past the long-press time.
inline void longPress(AuthTestWindow& ui, const QString& name) {
    const QPoint at = touchPoint(ui, name);
    QVERIFY2(!at.isNull(), qPrintable("no card " + name));
    const bool selecting = SelectionProvider::instance()->isSelecting();
    QTest::mousePress(ui.window(), Qt::LeftButton, {}, at);
    if (selecting)
        QTest::qWait(QGuiApplication::styleHints()->mousePressAndHoldInterval() * 2);
    else
        QTRY_VERIFY(SelectionProvider::instance()->isSelecting());
    QTest::mouseRelease(ui.window(), Qt::LeftButton, {}, at);
}

inline void tap(AuthTestWindow& ui, const QString& name) {
    const QPoint at = touchPoint(ui, name);
    QVERIFY2(!at.isNull(), qPrintable("no card " + name));
    QTest::mouseClick(ui.window(), Qt::LeftButton, {}, at);
}

} // namespace SelectionGestures
