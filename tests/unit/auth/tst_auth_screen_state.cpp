// The sign-in screen's rules: validators, error texts, tabs, and the busy
// flags after failures, against a real local backend where one is needed.
#include "app/screens/AuthScreenState.h"
#include "app/services/AuthService.h"
#include "common/AuthTestBackend.h"
#include "common/RunTask.h"
#include "platform/UrlLauncher.h"

#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

#include <stdexcept>

class TestAuthScreenState : public QObject {
    Q_OBJECT

private:
    // Creates the account and signs out again, so the state under test starts signed out while the
    // address is already taken.
    static void signUpAccount(const QString& email, const QString& password) {
        runTask(AuthService::signUp(email, password));
        runTask(AuthService::signOut());
    }

private slots:
    // Test mode sends QStandardPaths writes to test-only locations.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Resets the launcher after each test, since the Google test installs a handler that throws.
    void cleanup() { UrlLauncher::setHandler({}); }

    // field selects the validator, and password is used only by the confirmation check. An empty
    // message means the value passes.
    void validators_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("email empty") << "email"
                                     << ""
                                     << ""
                                     << "Campo obrigatório";
        QTest::newRow("email without @") << "email"
                                         << "ana.example.com"
                                         << ""
                                         << "Email inválido";
        // Spaces alone count as given but invalid, so the required check looks at the untrimmed
        // text.
        QTest::newRow("email only spaces") << "email"
                                           << "   "
                                           << ""
                                           << "Email inválido";
        // Surrounding spaces do not make an address invalid.
        QTest::newRow("email with @") << "email"
                                      << " ana@example.com "
                                      << ""
                                      << "";
        QTest::newRow("sign-in password empty") << "signIn"
                                                << ""
                                                << ""
                                                << "Campo obrigatório";
        // Sign-in only requires a non-empty password, whatever its length.
        QTest::newRow("sign-in password short") << "signIn"
                                                << "1"
                                                << ""
                                                << "";
        QTest::newRow("sign-up password empty") << "signUp"
                                                << ""
                                                << ""
                                                << "Campo obrigatório";
        // The sign-up minimum is 6: five characters fail and six pass.
        QTest::newRow("sign-up password of five") << "signUp"
                                                  << "12345"
                                                  << ""
                                                  << "Mínimo 6 caracteres";
        QTest::newRow("sign-up password of six") << "signUp"
                                                 << "123456"
                                                 << ""
                                                 << "";
        QTest::newRow("confirmation differs") << "confirm"
                                              << "123456"
                                              << "123457"
                                              << "As senhas não coincidem";
        // The confirmation is compared without trimming.
        QTest::newRow("confirmation differs by a space") << "confirm"
                                                         << "123456 "
                                                         << "123456"
                                                         << "As senhas não coincidem";
        QTest::newRow("confirmation equal") << "confirm"
                                            << "123456"
                                            << "123456"
                                            << "";
        // Equal empty values pass, leaving the required check to the password validator.
        QTest::newRow("both empty pass the confirmation") << "confirm"
                                                          << ""
                                                          << ""
                                                          << "";
    }
    void validators() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QString actual;
        if (field == "email")
            actual = AuthScreenState::validateEmail(text);
        else if (field == "signIn")
            actual = AuthScreenState::validateSignInPassword(text);
        else if (field == "signUp")
            actual = AuthScreenState::validateSignUpPassword(text);
        else
            actual = AuthScreenState::validateConfirmation(text, password);
        QCOMPARE(actual, message);
    }

    // With the password and confirmation empty, only the password reports an error, because two
    // empty values count as equal.
    void emptySignUpFormStopsAtThePasswordRule() {
        AuthScreenState state;
        state.setSignUpEmail("ana@example.com");
        QVERIFY(!state.validateSignUpForm());
        QCOMPARE(state.signUpPasswordError(), QString("Campo obrigatório"));
        QCOMPARE(state.signUpConfirmationError(), QString());
    }

    // Unknown messages and case variants pass through unchanged.
    void translateError_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("invalid login") << "Invalid login credentials"
                                       << "Email ou senha incorretos.";
        QTest::newRow("not confirmed") << "Email not confirmed"
                                       << "Confirme seu email antes de entrar.";
        QTest::newRow("registered") << "User already registered"
                                    << "Este email já está cadastrado.";
        QTest::newRow("weak password") << "Password should be at least 6 characters."
                                       << "A senha deve ter pelo menos 6 caracteres.";
        // The message contains the texts of two rules and gets the invalid-login translation.
        QTest::newRow("first row wins") << "Invalid login; Email not confirmed"
                                        << "Email ou senha incorretos.";
        QTest::newRow("case-sensitive") << "invalid login credentials"
                                        << "invalid login credentials";
        QTest::newRow("unknown") << "Signups not allowed for this instance"
                                 << "Signups not allowed for this instance";
    }
    void translateError() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(AuthScreenState::_translateError(message), shown);
    }

    // The short password stops _signup before busy is ever raised.
    void invalidFieldsSendNothing() {
        AuthTestBackend server;
        QVERIFY2(server.ok(), qPrintable(server.errorString()));
        AuthScreenState state;
        QSignalSpy busy(&state, &AuthScreenState::busyChanged);
        state.setSignUpEmail("ana@example.com");
        state.setSignUpPassword("12345");
        state.setSignUpConfirmation("12345");
        runTask(state._signup());
        QCOMPARE(state.signUpEmailError(), QString());
        QCOMPARE(state.signUpPasswordError(), QString("Mínimo 6 caracteres"));
        QCOMPARE(busy.count(), 0);
        // Nothing reached the backend: the address is still free.
        const AuthResponse created = runTask(AuthService::signUp("ana@example.com", "123456"));
        QVERIFY(created.user.has_value());
    }

    void resetWithBlankEmailMakesNoCall_data() {
        QTest::addColumn<QString>("email");
        QTest::newRow("empty") << "";
        QTest::newRow("blank") << "  \t ";
    }
    // A blank address sets an error without raising busy, and no mail lands in the backend's
    // outbox.
    void resetWithBlankEmailMakesNoCall() {
        QFETCH(QString, email);
        AuthTestBackend server;
        QVERIFY2(server.ok(), qPrintable(server.errorString()));
        AuthScreenState state;
        QSignalSpy busy(&state, &AuthScreenState::busyChanged);
        state.setSignInEmail(email);
        runTask(state._resetPassword());
        QCOMPARE(state.errorText(), QString("Digite seu email para redefinir a senha."));
        QCOMPARE(busy.count(), 0);
        QVERIFY(!QFile::exists(server.backend().outboxPath()) ||
                QFile(server.backend().outboxPath()).size() == 0);
    }

    // The reset mail goes to the trimmed address, and busy is cleared afterwards.
    void resetSendsToTheTrimmedAddress() {
        AuthTestBackend server;
        QVERIFY2(server.ok(), qPrintable(server.errorString()));
        signUpAccount("rita@example.com", "segredo1");
        AuthScreenState state;
        state.setSignInEmail("  rita@example.com ");
        runTask(state._resetPassword());
        QCOMPARE(state.errorText(), QString());
        QVERIFY(!state.busy());
        QFile outbox(server.backend().outboxPath());
        QVERIFY(outbox.open(QIODevice::ReadOnly));
        QVERIFY(outbox.readAll().contains("rita@example.com"));
    }

    // Unreachable rows point the client at a closed port. Refused sign-ins fail on the wrong
    // password "errada", and refused sign-ups fail because the address was already registered.
    void failuresClearBusy_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("error");
        QTest::newRow("sign-in refused") << "login" << true << "Email ou senha incorretos.";
        QTest::newRow("sign-in unreachable")
            << "login" << false << "Erro inesperado. Tente novamente.";
        QTest::newRow("sign-up refused") << "signup" << true << "Este email já está cadastrado.";
        QTest::newRow("sign-up unreachable")
            << "signup" << false << "Erro inesperado. Tente novamente.";
        QTest::newRow("reset unreachable")
            << "reset" << false << "Não foi possível enviar o email.";
    }
    void failuresClearBusy() {
        QFETCH(QString, action);
        QFETCH(bool, reachable);
        QFETCH(QString, error);
        AuthTestBackend server;
        QVERIFY2(server.ok(), qPrintable(server.errorString()));
        signUpAccount("bia@example.com", "segredo1");
        if (!reachable) {
            // A port that was free a moment ago: connections are refused.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            const quint16 port = probe.serverPort();
            probe.close();
            // Points the client at the now-closed port, using the placeholder key "k".
            QVERIFY(server.initializeClient(QUrl(QString("http://127.0.0.1:%1").arg(port)), "k"));
        }
        AuthScreenState state;
        state.setSignInEmail("bia@example.com");
        state.setSignInPassword("errada");
        state.setSignUpEmail("bia@example.com");
        state.setSignUpPassword("segredo2");
        state.setSignUpConfirmation("segredo2");
        QSignalSpy busy(&state, &AuthScreenState::busyChanged);
        if (action == "login")
            runTask(state._login());
        else if (action == "signup")
            runTask(state._signup());
        else
            runTask(state._resetPassword());
        QCOMPARE(state.errorText(), error);
        // Two changes: busy turns on, then off once the failure is handled.
        QCOMPARE(busy.count(), 2);
        QVERIFY(!state.busy());
        QVERIFY(!state.signUpDone());
        // The typed texts stay.
        QCOMPARE(state.signInPassword(), QString("errada"));
        QCOMPARE(state.signUpPassword(), QString("segredo2"));
    }

    // The throwing launcher simulates a browser that fails to start. The failure is reported as an
    // error text and the Google busy flag is cleared.
    void googleFailureClearsGoogleBusy() {
        AuthTestBackend server;
        QVERIFY2(server.ok(), qPrintable(server.errorString()));
        UrlLauncher::setHandler(
            [](const QUrl&) -> bool { throw std::runtime_error("no browser could be started"); });
        AuthScreenState state;
        QSignalSpy busy(&state, &AuthScreenState::busyChanged);
        runTask(state._loginWithGoogle());
        QCOMPARE(state.errorText(),
                 QString("Não foi possível entrar com Google. Tente novamente."));
        QCOMPARE(busy.count(), 2);
        QVERIFY(!state.googleBusy());
    }

    void tabChangeClearsErrorAndSuccessView() {
        // With email confirmation required, a sign-up ends in the success view instead of signing
        // the user in.
        AuthTestBackend server(
            localbackend::LocalBackend::Options{.requireEmailConfirmation = true});
        QVERIFY2(server.ok(), qPrintable(server.errorString()));
        AuthScreenState state;
        state.setTab(AuthScreenState::signUpTab);
        state.setSignUpEmail(" nova@example.com ");
        state.setSignUpPassword("segredo1");
        state.setSignUpConfirmation("segredo1");
        runTask(state._signup());
        QVERIFY(state.signUpDone());
        // The address in the text is the trimmed one.
        QCOMPARE(state.confirmationSentText(),
                 QString("Enviamos um link de confirmação para\nnova@example.com"));

        // Leaving the tab closes the success view. The reset runs with an empty sign-in email, so
        // it sets an error text.
        state.setTab(AuthScreenState::signInTab);
        QVERIFY(!state.signUpDone());
        runTask(state._resetPassword());
        QVERIFY(!state.errorText().isEmpty());
        // Switching tabs clears the error text but keeps what was typed.
        state.setTab(AuthScreenState::signUpTab);
        QCOMPARE(state.errorText(), QString());
        QVERIFY(!state.signUpDone());
        // The typed texts remain.
        QCOMPARE(state.signUpEmail(), QString(" nova@example.com "));

        // "Ir para o login" from the success view.
        state.setSignUpEmail("outra@example.com");
        runTask(state._signup());
        QVERIFY(state.signUpDone());
        // goToLogin switches to the sign-in tab and leaves the success view.
        state.goToLogin();
        QCOMPARE(state.tab(), int(AuthScreenState::signInTab));
        QVERIFY(!state.signUpDone());
    }
};

QTEST_MAIN(TestAuthScreenState)
#include "tst_auth_screen_state.moc"
