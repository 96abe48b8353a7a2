#pragma once

// The real root window showing the sign-in screen, driven like a user would:
// by accessible names and object names, with real mouse and key events.

#include "app/main/AppEntry.h"
#include "app/main/Navigator.h"
#include "common/QuickDriver.h"

#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqml.h>

#include <memory>

class AuthTestWindow {
public:
    AuthTestWindow() {
        _engine = std::make_unique<QQmlApplicationEngine>();
        AppEntry::configureEngine(*_engine);
        _engine->load(QUrl(QStringLiteral("qrc:/Velmar/main/VelmarApp.qml")));
        _window = qobject_cast<QQuickWindow*>(_engine->rootObjects().value(0));
        if (_window)
            _window->show();
    }

    [[nodiscard]] QQuickWindow* window() const { return _window; }

    /// The page on top of the navigation stack.
    [[nodiscard]] QQuickItem* currentPage() const {
        QQuickItem* stack = QuickDriver::byObjectName(_window, QStringLiteral("navigationStack"));
        return stack ? stack->property("currentItem").value<QQuickItem*>() : nullptr;
    }

    /// Waits until the top page is `page` (e.g. "screens/AuthScreen.qml")
    /// and the page it replaced is gone, so lookups find only its items.
    [[nodiscard]] bool waitForPage(const QString& page, int timeoutMs = 5000) {
        const QUrl url = Navigator::pageUrl(page);
        return QTest::qWaitFor(
            [&] {
                QQuickItem* top = currentPage();
                QQuickItem* stack = top ? top->parentItem() : nullptr;
                return top && stack && top->property("visible").toBool() && pageUrlOf(top) == url &&
                       stack->childItems().size() == 1;
            },
            timeoutMs);
    }

    /// Replaces whatever is shown by a fresh sign-in screen.
    [[nodiscard]] bool showFreshSignIn() {
        Navigator::instance()->replace(QStringLiteral("screens/AuthScreen.qml"));
        return waitForPage(QStringLiteral("screens/AuthScreen.qml"));
    }

    [[nodiscard]] QQuickItem* byObjectName(const QString& name) const {
        return QuickDriver::byObjectName(_window, name);
    }
    [[nodiscard]] QQuickItem* byAccessibleName(const QString& name) const {
        return QuickDriver::byAccessibleName(_window, name);
    }

    /// The visible text of the label named `objectName`, or nothing when it is hidden.
    [[nodiscard]] QString shownText(const QString& objectName) const {
        QQuickItem* item = byObjectName(objectName);
        return item ? item->property("text").toString() : QString();
    }

    /// Clicks into a field (by object name) and types `text` over what it holds.
    void type(const QString& fieldObjectName, const QString& text) {
        QQuickItem* field = byObjectName(fieldObjectName + QStringLiteral("Input"));
        QVERIFY2(field, qPrintable("no field " + fieldObjectName));
        QuickDriver::click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keySequence(_window, QKeySequence::SelectAll);
        typeText(text);
    }

    /// Types plain ASCII `text` into whatever has the focus.
    void typeText(const QString& text) {
        for (const QChar c : text)
            QTest::keyClick(_window, c.toLatin1());
    }

    void click(const QString& objectName) {
        QQuickItem* item = byObjectName(objectName);
        QVERIFY2(item, qPrintable("nothing named " + objectName));
        QuickDriver::click(item);
    }

private:
    static QUrl pageUrlOf(QQuickItem* page) {
        // Pages are created from their file; their context knows which.
        QQmlContext* context = qmlContext(page);
        return context ? context->baseUrl() : QUrl();
    }

    std::unique_ptr<QQmlApplicationEngine> _engine;
    QQuickWindow* _window = nullptr;
};
