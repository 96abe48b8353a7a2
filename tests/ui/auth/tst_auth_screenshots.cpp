// Pictures of the sign-in screen in the real window, in both themes: the
// error banner, the validator messages and the success view.
#include "app/main/Theme.h"
#include "common/AuthTestBackend.h"
#include "common/AuthTestWindow.h"
#include "common/Screenshots.h"

#include <QAccessible>
#include <QDir>
#include <QStandardPaths>
#include <QtTest>

class TestAuthScreenshots : public QObject {
    Q_OBJECT

private:
    void save(QQuickWindow* window, const QString& name) {
        // Past the 200 ms size animation of the card.
        QTest::qWait(400);
        QVERIFY(Screenshots::save(window, name));
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QAccessible::setActive(true);
        AppEntry::prepareProcess();
    }

    void authScreen_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void authScreen() {
        QFETCH(bool, dark);
        const QString theme = dark ? "dark" : "light";
        Theme::instance()->setMode(dark ? Theme::Mode::Dark : Theme::Mode::Light);
        AuthTestBackend server(
            localbackend::LocalBackend::Options{.requireEmailConfirmation = true});
        QVERIFY2(server.ok(), qPrintable(server.errorString()));
        AuthTestWindow ui;
        QVERIFY(QTest::qWaitForWindowExposed(ui.window()));
        QVERIFY(ui.waitForPage("screens/AuthScreen.qml"));

        // Sign-in tab with an error banner.
        ui.click("forgotPassword");
        QTRY_VERIFY(ui.byObjectName("errorBanner"));
        save(ui.window(), "auth-signin-error-" + theme);

        // Sign-up form with the validators' messages.
        ui.click("signUpTab");
        ui.type("signUpEmail", "ana");
        ui.type("signUpPassword", "12345");
        ui.click("signUpButton");
        QTRY_VERIFY(ui.byObjectName("signUpConfirmationError"));
        save(ui.window(), "auth-signup-invalid-" + theme);

        // The success view after a sign-up that awaits confirmation.
        ui.type("signUpEmail", "ana@example.com");
        ui.type("signUpPassword", "123456");
        ui.type("signUpConfirmation", "123456");
        ui.click("signUpButton");
        QTRY_VERIFY(ui.byObjectName("successView"));
        save(ui.window(), "auth-signup-done-" + theme);
    }
};

QTEST_MAIN(TestAuthScreenshots)
#include "tst_auth_screenshots.moc"
