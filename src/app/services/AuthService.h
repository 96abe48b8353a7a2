#pragma once

#include "platform/supabase/AuthResponse.h"
#include "platform/supabase/AuthState.h"
#include "platform/supabase/User.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <qqmlintegration.h>

#include <functional>
#include <optional>

class QJSEngine;
class QQmlEngine;

/// The account operations of the program: e-mail and password sign-in,
/// sign-up, the recovery e-mail, Google sign-in in the browser, sign-out,
/// the auth state stream and the current user.
///
/// Every operation is static and works on the process-wide backend client.
/// Refusals by the backend arrive as AuthException carrying the backend's
/// own message; an unreachable backend as NetworkException.
///
/// Pages reach the one thing they start themselves, signing out and going
/// back to the sign-in screen, through the QML singleton.
class AuthService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using Listener = std::function<void(const AuthState&)>;

    /// Where the browser returns after a Google sign-in when no web
    /// application is configured: a link the program itself receives.
    static inline const QString appCallbackUrl = QStringLiteral("velmar://auth-callback");

    /// Signs in with e-mail and password; the client keeps the session and
    /// announces SignedIn.
    static QCoro::Task<AuthResponse> signIn(QString email, QString password);
    /// Creates an account without user metadata. The confirmation link leads
    /// to the web application. The answer has no session while the address is
    /// unconfirmed.
    static QCoro::Task<AuthResponse> signUp(QString email, QString password);
    /// Sends a password-recovery e-mail whose link leads to the web application.
    static QCoro::Task<> resetPassword(QString email);
    /// Opens Google's sign-in page in the browser, always with the account
    /// chooser. True when the browser could be opened; the session itself
    /// arrives later with the link the browser returns to.
    static QCoro::Task<bool> signInWithGoogle();
    /// Ends the session on this device only and forgets the stored session.
    static QCoro::Task<> signOut();

    /// Calls `listener` with the latest auth state at once, then with every
    /// later one while `context` lives. Does nothing (and returns an invalid
    /// connection) before the backend client exists.
    static QMetaObject::Connection authStateChanges(QObject* context, Listener listener);
    /// The user of the current session, if any.
    [[nodiscard]] static std::optional<User> currentUser();
    /// True when a user is signed in. Reads local state only.
    [[nodiscard]] static bool isLoggedIn();

    /// The redirect of confirmation and recovery e-mails: the configured web
    /// application, or empty to leave it to the backend's own site address.
    [[nodiscard]] static QString emailRedirectUrl();
    /// The redirect of the Google sign-in: the configured web application,
    /// else the program's own callback link.
    [[nodiscard]] static QString googleRedirectUrl();

    static AuthService* create(QQmlEngine*, QJSEngine*);

    /// Empties the task list, signs out, then replaces `page` with a fresh
    /// sign-in screen if it is still shown by then.
    Q_INVOKABLE void signOutFrom(QObject* page);

private:
    AuthService() = default;
    static QCoro::Task<> signOutAndShowSignIn(QPointer<QObject> page);
};
