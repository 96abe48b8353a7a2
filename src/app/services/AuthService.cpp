/*
 * Static wrappers around the process-wide backend auth client, plus the redirect addresses it
 * takes from the configuration. The auth-state subscription and the current user may be asked for
 * before the client exists, so they check that it is initialised first; the other operations
 * assume it is. The QML singleton instance exists only to serve signOutFrom, whose coroutine
 * clears the tasks, signs out and shows the sign-in screen.
 */
#include "app/services/AuthService.h"

#include "app/main/Config.h"
#include "app/main/Navigator.h"
#include "app/providers/TaskProvider.h"
#include "platform/supabase/SupabaseAuth.h"
#include "platform/supabase/SupabaseClient.h"

#include <QDebug>
#include <QQmlEngine>

namespace {

// The client is looked up again on every call; nothing is cached here.
SupabaseAuth& auth() {
    return SupabaseClient::instance().auth();
}

} // namespace

QCoro::Task<AuthResponse> AuthService::signIn(QString email, QString password) {
    co_return co_await auth().signInWithPassword(email, password);
}

QCoro::Task<AuthResponse> AuthService::signUp(QString email, QString password) {
    co_return co_await auth().signUp(email, password, emailRedirectUrl());
}

QCoro::Task<> AuthService::resetPassword(QString email) {
    co_await auth().resetPasswordForEmail(email, emailRedirectUrl());
}

QCoro::Task<bool> AuthService::signInWithGoogle() {
    // The account chooser every time, so a shared computer never signs in
    // silently with whoever used Google last.
    const QList<std::pair<QString, QString>> params{
        std::pair(QStringLiteral("prompt"), QStringLiteral("select_account"))};
    co_return co_await auth().signInWithOAuth(QStringLiteral("google"), googleRedirectUrl(),
                                              params);
}

QCoro::Task<> AuthService::signOut() {
    co_await auth().signOut();
}

QMetaObject::Connection AuthService::authStateChanges(QObject* context, Listener listener) {
    if (!SupabaseClient::isInitialized())
        return {};
    return auth().onAuthStateChange(context, std::move(listener));
}

std::optional<User> AuthService::currentUser() {
    if (!SupabaseClient::isInitialized())
        return std::nullopt;
    return auth().currentUser();
}

bool AuthService::isLoggedIn() {
    // Built on currentUser, so it is false before the client is initialised.
    return currentUser().has_value();
}

QString AuthService::emailRedirectUrl() {
    return Config::current().value(Config::Key::WebAppUrl);
}

QString AuthService::googleRedirectUrl() {
    const QString webApp = Config::current().value(Config::Key::WebAppUrl);
    // With no web application configured, the Google flow returns to appCallbackUrl, while e-mails
    // get an empty redirect.
    return webApp.isEmpty() ? appCallbackUrl : webApp;
}

AuthService* AuthService::create(QQmlEngine*, QJSEngine*) {
    // One instance for the whole process; C++ ownership keeps the QML engine from deleting it.
    static AuthService* service = new AuthService();
    QQmlEngine::setObjectOwnership(service, QQmlEngine::CppOwnership);
    return service;
}

void AuthService::signOutFrom(QObject* page) {
    // The coroutine's task is dropped and runs on by itself; sign-out failures are handled inside
    // it.
    signOutAndShowSignIn(page);
}

QCoro::Task<> AuthService::signOutAndShowSignIn(QPointer<QObject> page) {
    // Tasks are cleared before the backend call, so the signed-out user's list is gone even if
    // signing out fails.
    if (TaskProvider* tasks = TaskProvider::instance())
        tasks->clear();
    try {
        co_await signOut();
    } catch (const std::exception& error) {
        // The client forgets the session even when the backend cannot be
        // told, so the sign-in screen is still the right place to go.
        qDebug().noquote() << "signOut error:" << error.what();
    }
    // The page is held through a QPointer, so nothing navigates if it was destroyed while signing
    // out.
    if (page)
        Navigator::instance()->replace(QStringLiteral("screens/AuthScreen.qml"));
}
