#pragma once

// A signed-in user on a fresh local backend, the task list loaded, and the
// real root window showing the home screen.

#include "app/main/AppEntry.h"
#include "app/main/Navigator.h"
#include "app/main/Theme.h"
#include "app/providers/TaskProvider.h"
#include "app/services/AuthService.h"
#include "common/AuthTestBackend.h"
#include "common/AuthTestWindow.h"
#include "common/RunTask.h"

#include <QAccessible>
#include <QStandardPaths>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <memory>

class HomeTestSession {
public:
    static constexpr const char* kPassword = "segredo1";

    /// Starts the backend, the task list and the window; check `ok()`.
    HomeTestSession() {
        _server = std::make_unique<AuthTestBackend>();
        if (!_server->ok())
            return;
        _provider = std::make_unique<TaskProvider>();
        _ui = std::make_unique<AuthTestWindow>();
        _ok = _ui->window() != nullptr;
    }

    ~HomeTestSession() {
        _ui.reset();
        _provider.reset();
        _server.reset();
    }

    /// Signs up `email` (which signs in), loads its tasks and shows a fresh
    /// home screen at `width` × `height`.
    bool signInAndShowHome(const QString& email, int width = 1280, int height = 720) {
        _email = email;
        runTask(AuthService::signUp(email, QString::fromLatin1(kPassword)));
        runTask(_provider->loadFromSupabase());
        _ui->window()->resize(width, height);
        Navigator::instance()->replace(QStringLiteral("screens/HomeScreen.qml"));
        return _ui->waitForPage(QStringLiteral("screens/HomeScreen.qml"));
    }

    // The visible item named `name` inside the item with `scope` as object name.
    QQuickItem* within(const QString& scope, const QString& name) {
        QQuickItem* root = _ui->byObjectName(scope);
        return QuickDriver::findItem(
            root, [&](QQuickItem* item) { return QuickDriver::accessibleName(item) == name; });
    }

    /// Readies the process for window tests (storage in test mode, the
    /// accessibility layer on) and starts a session; check `ok()`.
    static std::unique_ptr<HomeTestSession> startForTests() {
        QStandardPaths::setTestModeEnabled(true);
        QAccessible::setActive(true);
        AppEntry::prepareProcess();
        return std::make_unique<HomeTestSession>();
    }

    /// The rows of a screenshot test: a narrow and a wide window, each in
    /// both themes (columns "dark", "width", "height").
    static void addLayoutRows() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("narrow-light") << false << 420 << 860;
        QTest::newRow("narrow-dark") << true << 420 << 860;
        QTest::newRow("wide-light") << false << 1280 << 800;
        QTest::newRow("wide-dark") << true << 1280 << 800;
    }

    /// For a row with the columns of `addLayoutRows`: takes the row's theme,
    /// signs `email` up and shows the home screen at the row's size.
    [[nodiscard]] bool showHomeForLayoutRow(const QString& email) {
        QFETCH(bool, dark);
        QFETCH(int, width);
        QFETCH(int, height);
        Theme::instance()->setMode(dark ? Theme::Mode::Dark : Theme::Mode::Light);
        return signInAndShowHome(email, width, height) &&
               QTest::qWaitForWindowExposed(_ui->window());
    }

    /// Waits until the top page is the one named `objectName` and has slid
    /// into place.
    [[nodiscard]] bool pageShown(const QString& objectName) {
        return QTest::qWaitFor([&] {
            QQuickItem* top = _ui->currentPage();
            QQuickItem* stack = _ui->byObjectName(QStringLiteral("navigationStack"));
            return top && top->objectName() == objectName && stack &&
                   !stack->property("busy").toBool();
        });
    }

    /// Clicks the field with `objectName` and types `text` over its content.
    void typeInto(const QString& objectName, const QString& text) {
        QQuickItem* field = nullptr;
        QTRY_VERIFY2((field = _ui->byObjectName(objectName)), qPrintable(objectName));
        QuickDriver::click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keySequence(_ui->window(), QKeySequence::SelectAll);
        QTest::keyClick(_ui->window(), Qt::Key_Backspace);
        _ui->typeText(text);
    }

    // Sheets and the drawer slide in: click only once the item stands still.
    static bool settle(QQuickItem* item) {
        QPointF last = item->mapToScene({0, 0});
        int still = 0;
        return QTest::qWaitFor([&] {
            const QPointF now = item->mapToScene({0, 0});
            still = now == last ? still + 1 : 0;
            last = now;
            return still >= 3;
        });
    }

    /// Clicks the item named `name` inside `scope` once it stands still.
    void clickIn(const QString& scope, const QString& name) {
        QQuickItem* item = nullptr;
        QTRY_VERIFY2((item = within(scope, name)), qPrintable(scope + " has no " + name));
        QVERIFY(settle(item));
        QVERIFY2(item->isVisible() && item->window(), qPrintable(name + " went away"));
        QuickDriver::click(item);
    }

    /// Clicks the first visible item named `name`.
    void clickNamed(const QString& name) {
        QQuickItem* item = nullptr;
        QTRY_VERIFY2((item = _ui->byAccessibleName(name)), qPrintable("nothing named " + name));
        QuickDriver::click(item);
    }

    // True once no drawer, sheet or dialog is shown, not even closing: a
    // closing one still takes the clicks meant for the page.
    bool noPopupShown() {
        for (const QString& name :
             {QStringLiteral("drawerContent"), QStringLiteral("filterSheetContent"),
              QStringLiteral("sortSheetContent"), QStringLiteral("categoryMenuContent"),
              QStringLiteral("newCategoryField"), QStringLiteral("renameField"),
              QStringLiteral("deleteText")}) {
            if (_ui->byObjectName(name))
                return false;
        }
        return true;
    }

    /// Opens the drawer with the "Menu" button and waits until it is fully out.
    void openDrawer() {
        QTRY_VERIFY(noPopupShown());
        clickNamed(QStringLiteral("Menu"));
        QQuickItem* drawer = nullptr;
        QTRY_VERIFY((drawer = _ui->byObjectName(QStringLiteral("drawerContent"))));
        QVERIFY(settle(drawer));
    }

    /// Chooses `entry` in the drawer and waits until the drawer is gone.
    void drawerAction(const QString& entry) {
        openDrawer();
        clickIn(QStringLiteral("drawerContent"), entry);
        QTRY_VERIFY(!_ui->byObjectName(QStringLiteral("drawerContent")));
    }

    [[nodiscard]] bool ok() const { return _ok; }
    [[nodiscard]] TaskProvider& tasks() { return *_provider; }
    [[nodiscard]] AuthTestWindow& ui() { return *_ui; }
    [[nodiscard]] AuthTestBackend& server() { return *_server; }
    [[nodiscard]] QString email() const { return _email; }

private:
    std::unique_ptr<AuthTestBackend> _server;
    std::unique_ptr<TaskProvider> _provider;
    std::unique_ptr<AuthTestWindow> _ui;
    QString _email;
    bool _ok = false;
};
