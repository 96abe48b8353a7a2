// Sign-up, sign-in, Google sign-in and sign-out through the real sign-in
// screen, against the local backend with and without e-mail confirmation.
#include "app/services/AuthService.h"
#include "common/AuthTestBackend.h"
#include "common/AuthTestWindow.h"
#include "common/RunTask.h"
#include "platform/UrlLauncher.h"
#include "platform/supabase/SupabaseAuth.h"

#include <QAccessible>
#include <QCoroNetwork>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QUrlQuery>
#include <QtTest>

#include <memory>
#include <nlohmann/json.hpp>

namespace {

const QString password = QStringLiteral("segredo1");

// Requests `url` without following redirects and gives where it redirects to.
QCoro::Task<QUrl> redirectOf(QUrl url) {
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(co_await network.get(request));
    co_return QUrl(QString::fromUtf8(reply->rawHeader("Location")));
}

// The link of the last message the backend "sent" to `email`.
QUrl lastLinkTo(const QString& outboxPath, const QString& email) {
    QFile outbox(outboxPath);
    if (!outbox.open(QIODevice::ReadOnly))
        return {};
    QUrl link;
    for (const QByteArray& line : outbox.readAll().split('\n')) {
        const auto message = nlohmann::ordered_json::parse(line.toStdString(), nullptr, false);
        if (message.is_object() && message.value("to", "") == email.toStdString())
            link = QUrl(QString::fromStdString(message.value("link", "")));
    }
    return link;
}

} // namespace

class TestAuthFlow : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<AuthTestBackend> _server;
    std::unique_ptr<AuthTestWindow> _ui;

    // A fresh backend and the real window.
    void start(localbackend::LocalBackend::Options options) {
        _server = std::make_unique<AuthTestBackend>(options);
        QVERIFY2(_server->ok(), qPrintable(_server->errorString()));
        _ui = std::make_unique<AuthTestWindow>();
        // With no stored session the splash leads to the sign-in screen.
        QVERIFY(_ui->waitForPage("screens/AuthScreen.qml"));
    }

    void signInThroughTheScreen(const QString& email) {
        _ui->type("signInEmail", email);
        _ui->type("signInPassword", password);
        _ui->click("signInButton");
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QAccessible::setActive(true);
        AppEntry::prepareProcess();
    }

    void cleanup() {
        UrlLauncher::setHandler({});
        _ui.reset();
        _server.reset();
    }

    void signUpThenSignIn_data() {
        QTest::addColumn<bool>("confirmEmails");
        QTest::newRow("confirmation on") << true;
        QTest::newRow("confirmation off") << false;
    }
    void signUpThenSignIn() {
        QFETCH(bool, confirmEmails);
        start({.requireEmailConfirmation = confirmEmails});

        _ui->click("signUpTab");
        _ui->type("signUpEmail", "eva@example.com");
        _ui->type("signUpPassword", password);
        _ui->type("signUpConfirmation", password);
        _ui->click("signUpButton");

        if (confirmEmails) {
            QTRY_VERIFY(_ui->byObjectName("successView"));
            QVERIFY(!AuthService::isLoggedIn());
            QuickDriver::click(_ui->byAccessibleName("Ir para o login"));
            QTRY_VERIFY(_ui->byObjectName("signInEmailInput"));
            signInThroughTheScreen("eva@example.com");
            QTRY_COMPARE(_ui->shownText("errorText"),
                         QString("Confirme seu email antes de entrar."));
            // Follow the confirmation link; then the sign-in goes through.
            const QUrl link = lastLinkTo(_server->backend().outboxPath(), "eva@example.com");
            QVERIFY(link.isValid());
            runTask(redirectOf(link));
        } else {
            // A session at once: the signed-in event leads to the home screen.
            QVERIFY(_ui->waitForPage("screens/HomeScreen.qml"));
            QVERIFY(AuthService::isLoggedIn());
            runTask(AuthService::signOut());
        }
        QVERIFY(_ui->showFreshSignIn());

        signInThroughTheScreen("  eva@example.com ");
        QVERIFY(_ui->waitForPage("screens/HomeScreen.qml"));
        QCOMPARE(AuthService::currentUser()->email, QString("eva@example.com"));

        // Sign-out from the home screen's drawer returns to sign-in.
        QuickDriver::click(_ui->byAccessibleName("Menu"));
        QQuickItem* signOut = nullptr;
        QTRY_VERIFY((signOut = _ui->byAccessibleName("Sair")));
        // The drawer slides in from the left edge.
        QTRY_VERIFY(signOut->mapToScene({0, 0}).x() >= 0);
        QuickDriver::click(signOut);
        QVERIFY(_ui->waitForPage("screens/AuthScreen.qml"));
        QVERIFY(!AuthService::isLoggedIn());
    }

    void googleSignInThroughTheBrowserAndTheCallbackLink() {
        start({.testOAuthProvider = true, .redirectAllowList = {AuthService::appCallbackUrl}});

        // The "browser" follows the sign-in page to its redirect and hands the
        // link it lands on to the client, as the link receiver does.
        QUrl opened;
        QUrl callback;
        UrlLauncher::setHandler([&](const QUrl& url) {
            opened = url;
            [](QUrl page, QUrl* landed) -> QCoro::Task<> {
                *landed = co_await redirectOf(page);
                co_await SupabaseClient::instance().auth().getSessionFromUrl(*landed);
            }(url, &callback);
            return true;
        });
        QuickDriver::click(_ui->byAccessibleName("Continuar com Google"));
        QVERIFY(_ui->waitForPage("screens/HomeScreen.qml"));

        const QUrlQuery query(opened);
        QCOMPARE(query.queryItemValue("provider"), QString("google"));
        QCOMPARE(query.queryItemValue("prompt"), QString("select_account"));
        QCOMPARE(query.queryItemValue("redirect_to", QUrl::FullyDecoded),
                 AuthService::appCallbackUrl);
        QVERIFY(!query.queryItemValue("code_challenge").isEmpty());
        QCOMPARE(callback.scheme(), QString("velmar"));
        QVERIFY(QUrlQuery(callback).hasQueryItem("code"));
        QCOMPARE(AuthService::currentUser()->email, QString("google.user@example.com"));
        runTask(AuthService::signOut());
    }
};

QTEST_MAIN(TestAuthFlow)
#include "tst_auth_flow.moc"
