// The sign-in page in the real root window, driven through names and real
// input: validator messages, the error banner, Enter, the success view.
#include "app/main/Navigator.h"
#include "app/services/AuthService.h"
#include "common/AuthTestBackend.h"
#include "common/AuthTestWindow.h"
#include "common/RunTask.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

// Every test starts its own backend through startBackend but reuses the one window built in
// initTestCase, which showFreshSignIn brings back to the sign-in form.
class TestAuthScreen : public QObject {
    Q_OBJECT

private:
    // Replaced in each test; assigning a new backend destroys the one before it.
    std::unique_ptr<AuthTestBackend> _server;
    std::unique_ptr<AuthTestWindow> _ui;

    // A fresh backend with `accounts` (e-mail, password "segredo1") already
    // created, and a fresh sign-in screen on it.
    void startBackend(bool confirmEmails, const QStringList& accounts = {}) {
        // With requireEmailConfirmation off a sign-up returns a session at once; with it on the
        // screen ends on the success view instead.
        _server = std::make_unique<AuthTestBackend>(
            localbackend::LocalBackend::Options{.requireEmailConfirmation = confirmEmails});
        QVERIFY2(_server->ok(), qPrintable(_server->errorString()));
        // Each account is signed up and then signed out, so the screen opens with no session.
        for (const QString& email : accounts) {
            runTask(AuthService::signUp(email, "segredo1"));
            runTask(AuthService::signOut());
        }
        QVERIFY(_ui->showFreshSignIn());
    }

    void selectSignUpTab() {
        _ui->click("signUpTab");
        // Waits until the sign-up form's e-mail input can be found before a test types into it.
        QTRY_VERIFY(_ui->byObjectName("signUpEmailInput"));
    }

private slots:
    void initTestCase() {
        // Test mode points QStandardPaths to test locations, away from the user's own data.
        QStandardPaths::setTestModeEnabled(true);
        // Turned on so items expose the accessible names the tests search for.
        QAccessible::setActive(true);
        AppEntry::prepareProcess();
        // Without a session the splash hands over to the sign-in screen.
        _server = std::make_unique<AuthTestBackend>();
        QVERIFY2(_server->ok(), qPrintable(_server->errorString()));
        _ui = std::make_unique<AuthTestWindow>();
        QVERIFY(_ui->window());
        QVERIFY(_ui->waitForPage("screens/AuthScreen.qml"));
    }

    void cleanupTestCase() {
        _ui.reset();
        _server.reset();
    }

    // In each row an empty typed entry leaves that field untouched, and an empty message means no
    // error is shown under that field.
    void validatorMessagesAppearUnderTheFields_data() {
        QTest::addColumn<bool>("signUp");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("sign-in, empty") << false << QStringList{"", ""}
                                        << QStringList{"Campo obrigatório", "Campo obrigatório"};
        QTest::newRow("sign-in, no @")
            << false << QStringList{"ana", "x"} << QStringList{"Email inválido", ""};
        QTest::newRow("sign-up, short and different")
            << true << QStringList{"ana@example.com", "12345", "1234"}
            << QStringList{"", "Mínimo 6 caracteres", "As senhas não coincidem"};
        // All empty: the confirmation matches the empty password, so only the first two fields
        // complain.
        QTest::newRow("sign-up, empty")
            << true << QStringList{"", "", ""}
            << QStringList{"Campo obrigatório", "Campo obrigatório", ""};
    }
    void validatorMessagesAppearUnderTheFields() {
        QFETCH(bool, signUp);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, messages);
        startBackend(false);
        if (signUp)
            selectSignUpTab();
        const QStringList fields =
            signUp ? QStringList{"signUpEmail", "signUpPassword", "signUpConfirmation"}
                   : QStringList{"signInEmail", "signInPassword"};
        // Fields and entries match by index, for example signUpPassword gets "12345" in the
        // short-and-different row.
        for (int i = 0; i < fields.size(); ++i) {
            if (!typed[i].isEmpty())
                _ui->type(fields[i], typed[i]);
        }
        _ui->click(signUp ? "signUpButton" : "signInButton");
        for (int i = 0; i < fields.size(); ++i)
            QTRY_COMPARE(_ui->shownText(fields[i] + "Error"), messages[i]);
        // A form that fails validation never reaches the backend, so no banner appears.
        QVERIFY(!_ui->byObjectName("errorBanner"));
        QVERIFY(!AuthService::isLoggedIn());
    }

    void refusedSignInShowsTheBannerUntilTheTabChanges() {
        startBackend(false, {"ana@example.com"});
        _ui->type("signInEmail", "  ana@example.com ");
        _ui->type("signInPassword", "errada");
        _ui->click("signInButton");
        QTRY_COMPARE(_ui->shownText("errorText"), QString("Email ou senha incorretos."));
        QVERIFY(_ui->byAccessibleName("Email ou senha incorretos."));
        // The button is usable again and the typed text stays.
        QTRY_VERIFY(_ui->byObjectName("signInButton")->isEnabled());
        QCOMPARE(_ui->byObjectName("signInPasswordInput")->property("text").toString(),
                 QString("errada"));
        selectSignUpTab();
        // Switching tabs removes the banner from the tree, not merely hides it.
        QTRY_VERIFY(!_ui->byObjectName("errorBanner"));
    }

    void enterInThePasswordSignsIn() {
        startBackend(false, {"bia@example.com"});
        // Counts navigations to prove that signing in pushes exactly one page, the home screen.
        QSignalSpy navigated(Navigator::instance(), &Navigator::navigated);
        _ui->type("signInEmail", "bia@example.com");
        // Enter in the e-mail only moves on to the password.
        QTest::keyClick(_ui->window(), Qt::Key_Return);
        QTRY_VERIFY(_ui->byObjectName("signInPasswordInput")->hasActiveFocus());
        _ui->typeText("segredo1");
        // Return in the password field submits the form.
        QTest::keyClick(_ui->window(), Qt::Key_Return);
        QVERIFY(_ui->waitForPage("screens/HomeScreen.qml"));
        QVERIFY(AuthService::isLoggedIn());
        QCOMPARE(navigated.count(), 1);
        runTask(AuthService::signOut());
    }

    void enterInTheSignUpFieldsOnlyMovesTheFocus() {
        startBackend(false);
        selectSignUpTab();
        _ui->type("signUpEmail", "caio@example.com");
        const QStringList next{"signUpPasswordInput", "signUpConfirmationInput", "signUpButton"};
        for (const QString& name : next) {
            // Each Return moves focus one step, e-mail to password to confirmation to button,
            // typing the password into both password fields.
            QTest::keyClick(_ui->window(), Qt::Key_Return);
            QTRY_VERIFY2(_ui->byObjectName(name)->hasActiveFocus(), qPrintable(name));
            if (name != "signUpButton")
                _ui->typeText("segredo1");
        }
        // A short pause so a submission set off by the last Return would have time to sign in.
        QTest::qWait(50);
        QVERIFY(!AuthService::isLoggedIn());
        QVERIFY(_ui->byObjectName("signUpEmailInput"));
        // The account was never created.
        const AuthResponse created = runTask(AuthService::signUp("caio@example.com", "segredo1"));
        // The same sign-up now succeeds with a session, which the test takes as proof the screen
        // left the address free.
        QVERIFY(created.session.has_value());
        runTask(AuthService::signOut());
    }

    void successViewAfterSignUpThenBackToSignIn() {
        // Confirmation required, so the sign-up ends on the success view rather than signing in.
        startBackend(true);
        selectSignUpTab();
        _ui->type("signUpEmail", " davi@example.com ");
        _ui->type("signUpPassword", "segredo1");
        _ui->type("signUpConfirmation", "segredo1");
        _ui->click("signUpButton");
        QTRY_VERIFY(_ui->byObjectName("successView"));
        // The spaces typed around the address are gone from the confirmation text.
        QCOMPARE(_ui->shownText("confirmationSent"),
                 QString("Enviamos um link de confirmação para\ndavi@example.com"));
        QVERIFY(_ui->byAccessibleName("Verifique seu email"));
        QQuickItem* back = _ui->byAccessibleName("Ir para o login");
        QVERIFY(back);
        QuickDriver::click(back);
        QTRY_VERIFY(_ui->byObjectName("signInEmailInput"));
        QVERIFY(!_ui->byObjectName("successView"));
        // Going back from the success view does not sign in.
        QVERIFY(!AuthService::isLoggedIn());
    }
};

QTEST_MAIN(TestAuthScreen)
#include "tst_auth_screen.moc"
