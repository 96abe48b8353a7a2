/*
 * Backs the sign-in and sign-up page: form validation, password, sign-up, reset and Google
 * requests, busy flags and a translated error text. Each action is a coroutine started by a public
 * method; it sets a busy flag, which a scope guard clears on every exit, and guards the object
 * with a QPointer across waits. A successful session arrives through the signed-in event from
 * AuthService, which calls loadTasksAndLeave to load tasks and replace the page with the home
 * screen. A password sign-in also loads directly, so that path can run twice.
 */
#include "app/screens/AuthScreenState.h"

#include "app/main/Messenger.h"
#include "app/main/Navigator.h"
#include "app/providers/TaskProvider.h"
#include "app/services/AuthService.h"
#include "platform/supabase/AuthException.h"

#include <QPointer>
#include <QScopeGuard>

namespace {

const QString homeScreen = QStringLiteral("screens/HomeScreen.qml");

} // namespace

AuthScreenState::AuthScreenState(QObject* parent)
    : QObject(parent) {
    // Every session reaches the home screen this way: a Google callback, a
    // sign-up that needs no confirmation, and the password sign-in too.
    AuthService::authStateChanges(this, [this](const AuthState& state) {
        // Every signed-in event, whatever its source, goes through the same load and navigation;
        // other events are ignored.
        if (state.event == AuthChangeEvent::SignedIn)
            _onGoogleSignedIn();
    });
}

QString AuthScreenState::validateEmail(const QString& email) {
    // Only emptiness and the presence of an @ are checked, so "a@b" passes. An empty result means
    // the value is valid.
    if (email.isEmpty())
        return tr("Campo obrigatório");
    if (!email.contains(QLatin1Char('@')))
        return tr("Email inválido");
    return {};
}

QString AuthScreenState::validateSignInPassword(const QString& password) {
    if (password.isEmpty())
        return tr("Campo obrigatório");
    return {};
}

QString AuthScreenState::validateSignUpPassword(const QString& password) {
    if (password.isEmpty())
        return tr("Campo obrigatório");
    // Only sign-up enforces the minimum length; sign-in accepts any non-empty password.
    if (password.size() < minimumPasswordLength)
        return tr("Mínimo 6 caracteres");
    return {};
}

QString AuthScreenState::validateConfirmation(const QString& confirmation,
                                              const QString& password) {
    // Two empty strings match, so an empty confirmation passes when the password is empty too; the
    // password check reports that case.
    if (confirmation != password)
        return tr("As senhas não coincidem");
    return {};
}

QString AuthScreenState::_translateError(const QString& message) {
    // The backend's English messages, most specific first; case matters.
    static const std::pair<const char*, const char*> known[] = {
        {"Invalid login", QT_TR_NOOP("Email ou senha incorretos.")},
        {"Email not confirmed", QT_TR_NOOP("Confirme seu email antes de entrar.")},
        {"already registered", QT_TR_NOOP("Este email já está cadastrado.")},
        {"Password should", QT_TR_NOOP("A senha deve ter pelo menos 6 caracteres.")},
    };
    // The first fragment found wins: "Invalid login credentials" becomes the wrong email or
    // password text. QT_TR_NOOP only marks the texts for extraction, and tr() translates a matched
    // one here.
    for (const auto& [fragment, text] : known) {
        if (message.contains(QLatin1String(fragment), Qt::CaseSensitive))
            return tr(text);
    }
    // An unrecognised message is shown unchanged and untranslated.
    return message;
}

bool AuthScreenState::validateSignInForm() {
    // Every field is checked and its error stored before the signal, so all messages appear at
    // once rather than only the first.
    _signInEmailError = validateEmail(_signInEmail);
    _signInPasswordError = validateSignInPassword(_signInPassword);
    emit validationChanged();
    return _signInEmailError.isEmpty() && _signInPasswordError.isEmpty();
}

bool AuthScreenState::validateSignUpForm() {
    _signUpEmailError = validateEmail(_signUpEmail);
    _signUpPasswordError = validateSignUpPassword(_signUpPassword);
    _signUpConfirmationError = validateConfirmation(_signUpConfirmation, _signUpPassword);
    emit validationChanged();
    return _signUpEmailError.isEmpty() && _signUpPasswordError.isEmpty() &&
           _signUpConfirmationError.isEmpty();
}

QCoro::Task<> AuthScreenState::_login() {
    // Invalid input stops here, before busy is set or the error text is cleared.
    if (!validateSignInForm())
        co_return;
    QPointer<AuthScreenState> self(this);
    setBusy(true);
    setErrorText({});
    // Clears busy on every exit, including returns and exceptions. It captures the QPointer so a
    // destroyed object is never touched.
    const auto clearBusy = qScopeGuard([self] {
        if (self)
            self->setBusy(false);
    });
    try {
        co_await AuthService::signIn(_signInEmail.trimmed(), _signInPassword);
        // Stops when the state is gone or no longer shown; the signed-in event also leads to
        // loadTasksAndLeave.
        if (!self || !self->isShown())
            co_return;
        // Awaited inside the try, so a failure while loading tasks also ends in the
        // unexpected-error text.
        co_await loadTasksAndLeave();
    } catch (const AuthException& error) {
        if (self)
            self->setErrorText(_translateError(error.message()));
    } catch (...) {
        if (self)
            self->setErrorText(tr("Erro inesperado. Tente novamente."));
    }
}

QCoro::Task<> AuthScreenState::_signup() {
    if (!validateSignUpForm())
        co_return;
    QPointer<AuthScreenState> self(this);
    setBusy(true);
    setErrorText({});
    const auto clearBusy = qScopeGuard([self] {
        if (self)
            self->setBusy(false);
    });
    try {
        co_await AuthService::signUp(_signUpEmail.trimmed(), _signUpPassword);
        // Success only marks the sign-up as done; any session it creates arrives through the
        // signed-in event.
        if (self && self->isShown())
            self->setSignUpDone(true);
    } catch (const AuthException& error) {
        if (self)
            self->setErrorText(_translateError(error.message()));
    } catch (...) {
        if (self)
            self->setErrorText(tr("Erro inesperado. Tente novamente."));
    }
}

QCoro::Task<> AuthScreenState::_resetPassword() {
    // The form is not validated: only the address matters here.
    const QString email = _signInEmail.trimmed();
    // A blank address sets the error text without marking the page busy.
    if (email.isEmpty()) {
        setErrorText(tr("Digite seu email para redefinir a senha."));
        co_return;
    }
    QPointer<AuthScreenState> self(this);
    setBusy(true);
    setErrorText({});
    const auto clearBusy = qScopeGuard([self] {
        if (self)
            self->setBusy(false);
    });
    try {
        co_await AuthService::resetPassword(email);
        // The confirmation goes through the app-wide messenger rather than the page's error text.
        if (self && self->isShown())
            Messenger::instance()->show(tr("Email de redefinição enviado!"), resetMessageMs);
    } catch (...) {
        if (self)
            self->setErrorText(tr("Não foi possível enviar o email."));
    }
}

QCoro::Task<> AuthScreenState::_loginWithGoogle() {
    QPointer<AuthScreenState> self(this);
    // googleBusy is separate from busy, so the two kinds of sign-in report progress independently.
    setGoogleBusy(true);
    setErrorText({});
    // Covers only the opening of the browser, not the user's time there.
    const auto clearBusy = qScopeGuard([self] {
        if (self)
            self->setGoogleBusy(false);
    });
    try {
        co_await AuthService::signInWithGoogle();
    } catch (...) {
        if (self)
            self->setErrorText(tr("Não foi possível entrar com Google. Tente novamente."));
    }
}

QCoro::Task<> AuthScreenState::_onGoogleSignedIn() {
    // Runs for every signed-in event; a page that is no longer shown ignores it.
    if (!isShown())
        co_return;
    co_await loadTasksAndLeave();
}

QCoro::Task<> AuthScreenState::loadTasksAndLeave() {
    QPointer<AuthScreenState> self(this);
    // Without a provider the load is skipped, and navigation still happens.
    if (TaskProvider* tasks = TaskProvider::instance())
        co_await tasks->loadFromSupabase();
    // A password sign-in also raises the signed-in event, so two loads may
    // finish here; only the first one navigates.
    if (!self || !self->isShown())
        co_return;
    _left = true;
    Navigator::instance()->replace(homeScreen);
}

// The public methods start the coroutines and return at once; results arrive through properties
// and signals.
void AuthScreenState::login() {
    _login();
}

void AuthScreenState::signup() {
    _signup();
}

void AuthScreenState::resetPassword() {
    _resetPassword();
}

void AuthScreenState::loginWithGoogle() {
    _loginWithGoogle();
}

void AuthScreenState::goToLogin() {
    // Reset here because setTab returns early when the sign-in tab is already current.
    setSignUpDone(false);
    setTab(signInTab);
}

void AuthScreenState::setTab(int tab) {
    // Unknown tab values and the current tab are ignored. A real switch clears the error and the
    // sign-up-done state.
    if (tab == _tab || (tab != signInTab && tab != signUpTab))
        return;
    _tab = tab;
    emit tabChanged();
    setErrorText({});
    setSignUpDone(false);
}

void AuthScreenState::setSignInEmail(const QString& text) {
    if (text == _signInEmail)
        return;
    _signInEmail = text;
    // One fieldsChanged signal serves all five text fields.
    emit fieldsChanged();
}

void AuthScreenState::setSignInPassword(const QString& text) {
    if (text == _signInPassword)
        return;
    _signInPassword = text;
    emit fieldsChanged();
}

void AuthScreenState::setSignUpEmail(const QString& text) {
    if (text == _signUpEmail)
        return;
    _signUpEmail = text;
    emit fieldsChanged();
}

void AuthScreenState::setSignUpPassword(const QString& text) {
    if (text == _signUpPassword)
        return;
    _signUpPassword = text;
    emit fieldsChanged();
}

void AuthScreenState::setSignUpConfirmation(const QString& text) {
    if (text == _signUpConfirmation)
        return;
    _signUpConfirmation = text;
    emit fieldsChanged();
}

void AuthScreenState::setShowSignInPassword(bool show) {
    if (show == _showSignInPassword)
        return;
    _showSignInPassword = show;
    // Both password-visibility flags share visibilityChanged.
    emit visibilityChanged();
}

void AuthScreenState::setShowSignUpPasswords(bool show) {
    if (show == _showSignUpPasswords)
        return;
    _showSignUpPasswords = show;
    emit visibilityChanged();
}

QString AuthScreenState::confirmationSentText() const {
    // Uses the trimmed email, the same form passed to the sign-up call.
    return tr("Enviamos um link de confirmação para\n") + _signUpEmail.trimmed();
}

void AuthScreenState::setBusy(bool busy) {
    if (busy == _busy)
        return;
    _busy = busy;
    emit busyChanged();
}

void AuthScreenState::setGoogleBusy(bool busy) {
    if (busy == _googleBusy)
        return;
    _googleBusy = busy;
    // Both busy flags share busyChanged.
    emit busyChanged();
}

void AuthScreenState::setErrorText(const QString& text) {
    // Emits only on a real change, as every setter here does.
    if (text == _errorText)
        return;
    _errorText = text;
    emit errorTextChanged();
}

void AuthScreenState::setSignUpDone(bool done) {
    if (done == _signUpDone)
        return;
    _signUpDone = done;
    emit signUpDoneChanged();
}
