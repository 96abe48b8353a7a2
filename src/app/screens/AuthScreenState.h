#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <qqmlintegration.h>

/// The sign-in screen's state and logic: the two tabs, the five fields and
/// their validators, sign-in, sign-up, the recovery e-mail, Google sign-in,
/// the error banner and the success view after a sign-up.
///
/// The object lives exactly as long as its page. Every operation checks
/// after each wait that the object still exists and that the screen has not
/// been replaced yet, and touches nothing otherwise.
class AuthScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY tabChanged)

    Q_PROPERTY(QString signInEmail READ signInEmail WRITE setSignInEmail NOTIFY fieldsChanged)
    Q_PROPERTY(
        QString signInPassword READ signInPassword WRITE setSignInPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString signUpEmail READ signUpEmail WRITE setSignUpEmail NOTIFY fieldsChanged)
    Q_PROPERTY(
        QString signUpPassword READ signUpPassword WRITE setSignUpPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString signUpConfirmation READ signUpConfirmation WRITE setSignUpConfirmation NOTIFY
                   fieldsChanged)

    Q_PROPERTY(QString signInEmailError READ signInEmailError NOTIFY validationChanged)
    Q_PROPERTY(QString signInPasswordError READ signInPasswordError NOTIFY validationChanged)
    Q_PROPERTY(QString signUpEmailError READ signUpEmailError NOTIFY validationChanged)
    Q_PROPERTY(QString signUpPasswordError READ signUpPasswordError NOTIFY validationChanged)
    Q_PROPERTY(
        QString signUpConfirmationError READ signUpConfirmationError NOTIFY validationChanged)

    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool googleBusy READ googleBusy NOTIFY busyChanged)
    Q_PROPERTY(bool showSignInPassword READ showSignInPassword WRITE setShowSignInPassword NOTIFY
                   visibilityChanged)
    Q_PROPERTY(bool showSignUpPasswords READ showSignUpPasswords WRITE setShowSignUpPasswords NOTIFY
                   visibilityChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool signUpDone READ signUpDone NOTIFY signUpDoneChanged)
    Q_PROPERTY(QString confirmationSentText READ confirmationSentText NOTIFY signUpDoneChanged)

public:
    static constexpr int signInTab = 0;
    static constexpr int signUpTab = 1;
    static constexpr int minimumPasswordLength = 6;
    static constexpr int resetMessageMs = 4000;

    /// Subscribes to the auth state stream for as long as the object lives.
    explicit AuthScreenState(QObject* parent = nullptr);

    // Field validators: the message of the first rule the text breaks, or
    // an empty text when it passes. They see the text exactly as typed.
    [[nodiscard]] static QString validateEmail(const QString& email);
    [[nodiscard]] static QString validateSignInPassword(const QString& password);
    [[nodiscard]] static QString validateSignUpPassword(const QString& password);
    [[nodiscard]] static QString validateConfirmation(const QString& confirmation,
                                                      const QString& password);

    /// The Portuguese text shown for a backend refusal; unknown messages are
    /// shown in the backend's own words.
    [[nodiscard]] static QString _translateError(const QString& message);

    /// Sign-in with the sign-in tab's fields; replaces the screen with the
    /// home screen once the tasks are loaded.
    QCoro::Task<> _login();
    /// Creates the account with the sign-up tab's fields, then shows the
    /// success view.
    QCoro::Task<> _signup();
    /// Sends the recovery e-mail to the sign-in tab's address.
    QCoro::Task<> _resetPassword();
    /// Opens Google's sign-in page in the browser.
    QCoro::Task<> _loginWithGoogle();
    /// Loads the tasks and shows the home screen, for every session that arrives.
    QCoro::Task<> _onGoogleSignedIn();

    // The page's actions: each starts the operation above and returns at once.
    Q_INVOKABLE void login();
    Q_INVOKABLE void signup();
    Q_INVOKABLE void resetPassword();
    Q_INVOKABLE void loginWithGoogle();
    /// "Ir para o login": back from the success view to the sign-in tab.
    Q_INVOKABLE void goToLogin();

    /// Runs the sign-in form's validators; true when every field passes.
    bool validateSignInForm();
    /// Runs the sign-up form's validators; true when every field passes.
    bool validateSignUpForm();

    [[nodiscard]] int tab() const { return _tab; }
    /// Selecting another tab clears the error and leaves the success view.
    void setTab(int tab);

    [[nodiscard]] QString signInEmail() const { return _signInEmail; }
    void setSignInEmail(const QString& text);
    [[nodiscard]] QString signInPassword() const { return _signInPassword; }
    void setSignInPassword(const QString& text);
    [[nodiscard]] QString signUpEmail() const { return _signUpEmail; }
    void setSignUpEmail(const QString& text);
    [[nodiscard]] QString signUpPassword() const { return _signUpPassword; }
    void setSignUpPassword(const QString& text);
    [[nodiscard]] QString signUpConfirmation() const { return _signUpConfirmation; }
    void setSignUpConfirmation(const QString& text);

    [[nodiscard]] QString signInEmailError() const { return _signInEmailError; }
    [[nodiscard]] QString signInPasswordError() const { return _signInPasswordError; }
    [[nodiscard]] QString signUpEmailError() const { return _signUpEmailError; }
    [[nodiscard]] QString signUpPasswordError() const { return _signUpPasswordError; }
    [[nodiscard]] QString signUpConfirmationError() const { return _signUpConfirmationError; }

    [[nodiscard]] bool busy() const { return _busy; }
    [[nodiscard]] bool googleBusy() const { return _googleBusy; }
    [[nodiscard]] bool showSignInPassword() const { return _showSignInPassword; }
    void setShowSignInPassword(bool show);
    [[nodiscard]] bool showSignUpPasswords() const { return _showSignUpPasswords; }
    void setShowSignUpPasswords(bool show);
    [[nodiscard]] QString errorText() const { return _errorText; }
    [[nodiscard]] bool signUpDone() const { return _signUpDone; }
    /// The success view's text, naming the address the link went to.
    [[nodiscard]] QString confirmationSentText() const;

signals:
    void tabChanged();
    void fieldsChanged();
    void validationChanged();
    void busyChanged();
    void visibilityChanged();
    void errorTextChanged();
    void signUpDoneChanged();

private:
    /// Waits for the task list, then replaces the screen with the home screen
    /// unless it has gone or been replaced meanwhile.
    QCoro::Task<> loadTasksAndLeave();
    /// True while the screen is shown: not yet replaced by the home screen.
    [[nodiscard]] bool isShown() const { return !_left; }

    void setBusy(bool busy);
    void setGoogleBusy(bool busy);
    void setErrorText(const QString& text);
    void setSignUpDone(bool done);

    int _tab = signInTab;
    QString _signInEmail;
    QString _signInPassword;
    QString _signUpEmail;
    QString _signUpPassword;
    QString _signUpConfirmation;
    QString _signInEmailError;
    QString _signInPasswordError;
    QString _signUpEmailError;
    QString _signUpPasswordError;
    QString _signUpConfirmationError;
    bool _busy = false;
    bool _googleBusy = false;
    bool _showSignInPassword = false;
    bool _showSignUpPasswords = false;
    QString _errorText;
    bool _signUpDone = false;
    bool _left = false;
};
