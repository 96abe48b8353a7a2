// Sign-up, sign-in, sign-out, refresh, session restore and the browser
// sign-in of the backend client against the local backend.
#include "ClientTestKit.h"
#include "LocalBackendFixture.h"
#include "common/RunTask.h"
#include "platform/Clock.h"
#include "platform/LinkReceiver.h"
#include "platform/SecureStorage.h"
#include "platform/UrlLauncher.h"
#include "platform/supabase/AuthException.h"
#include "platform/supabase/QueryString.h"
#include "platform/supabase/SupabaseAuth.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

using Json = nlohmann::ordered_json;

namespace {

const QString redirect = QStringLiteral("http://127.0.0.1:53682/callback");
// Where the browser hands a sign-in back to the program.
const QString appRedirect = QStringLiteral("velmar://auth-callback");

// The browser's part: ask the sign-in page and report where it redirects.
QUrl followOnce(const QUrl& url) {
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // Redirects are not followed, so the reply carries the provider's `Location` header itself.
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    // The spy's wait runs the event loop for up to 10 s. On a timeout the caller gets an empty
    // URL, which fails its later checks.
    if (!finished.wait(10000))
        return {};
    // The Location is resolved against the request URL, so a relative redirect still yields a full
    // link.
    return url.resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
}

} // namespace

class TestClientAuth : public QObject {
    Q_OBJECT

private:
    // One backend serves every test function in this program. Users and stored sessions from
    // earlier tests stay on it, which is why each test uses fresh e-mails or its own storage key.
    LocalBackendFixture _backend;
    std::unique_ptr<ClientTestKit> _kit;
    // This account is signed up and then signed out in `initTestCase`. It is used where a test
    // needs an address that is already registered.
    QString _knownEmail;

    static QString storedSession(ClientTestKit& kit, const QString& key) {
        // Same service name and folder as `ClientTestKit::client`, so this reads exactly what a
        // client stored. The result is an empty string when there is no entry.
        SecureStorage storage(QStringLiteral("VelmarTest"), kit.storageDir());
        return runTask(storage.read(key)).value_or(QString());
    }

private slots:
    void initTestCase() {
        SecureStorage::disableKeychain();
        QVERIFY(_backend.start());
        // The kit is created only after the backend has started, because the URL and key come from
        // the running backend.
        _kit = std::make_unique<ClientTestKit>(_backend.url(), _backend.key());
        _knownEmail = ClientTestKit::freshEmail(QStringLiteral("known"));
        auto client = _kit->client(QStringLiteral("known"));
        runTask(client->auth().signUp(_knownEmail, ClientTestKit::password));
        // Signing out leaves the account on the server but clears the "known" storage entry.
        runTask(client->auth().signOut());
    }

    void cleanup() {
        // Some tests freeze the clock or install a URL handler. Resetting both here keeps them
        // from reaching later tests, even when a test fails part-way.
        Clock::instance().unfreeze();
        UrlLauncher::setHandler({});
    }

    void signUpSignOutSignIn() {
        auto client = _kit->client(QStringLiteral("device"));
        AuthEventRecorder recorder(client->auth());
        // A client with nothing stored reports `InitialSession` as soon as a listener is attached,
        // and has no user.
        QCOMPARE(recorder.events, QList<AuthChangeEvent>{AuthChangeEvent::InitialSession});
        QVERIFY(!client->currentUserId());

        const QString email = ClientTestKit::freshEmail(QStringLiteral("rita"));
        const AuthResponse signedUp =
            runTask(client->auth().signUp(email, ClientTestKit::password, redirect));
        QVERIFY(signedUp.session);
        QCOMPARE(signedUp.user->email, email);
        QCOMPARE(client->currentUserId(), std::optional<QString>(signedUp.user->id));
        QVERIFY(!storedSession(*_kit, QStringLiteral("device")).isEmpty());

        runTask(client->auth().signOut());
        QVERIFY(!client->currentUserId());
        // Signing out removes the stored entry as well as the session in memory.
        QVERIFY(storedSession(*_kit, QStringLiteral("device")).isEmpty());
        const QString oldRefresh = signedUp.session->refreshToken;

        const AuthResponse signedIn =
            runTask(client->auth().signInWithPassword(email, ClientTestKit::password));
        QCOMPARE(signedIn.user->id, signedUp.user->id);
        // The account is the same, but the new sign-in issues a different refresh token.
        QVERIFY(signedIn.session->refreshToken != oldRefresh);
        QCOMPARE(recorder.events,
                 (QList<AuthChangeEvent>{AuthChangeEvent::InitialSession, AuthChangeEvent::SignedIn,
                                         AuthChangeEvent::SignedOut, AuthChangeEvent::SignedIn}));

        // A listener that joins late first hears the latest event.
        AuthEventRecorder late(client->auth());
        // A listener that joins late gets only the latest state replayed, not the earlier history.
        QCOMPARE(late.events, QList<AuthChangeEvent>{AuthChangeEvent::SignedIn});
        QCOMPARE(late.states.first().session->user.id, signedUp.user->id);
    }

    void refusalsCarryTheServicesWords_data() {
        // `call` picks a case in the switch below. `code` is the service's error code. `words` is
        // a fragment that the message must contain, ignoring case.
        QTest::addColumn<int>("call");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("words");
        QTest::newRow("wrong password") << 0 << "invalid_credentials"
                                        << "Invalid login";
        QTest::newRow("unknown e-mail") << 1 << "invalid_credentials"
                                        << "Invalid login";
        QTest::newRow("registered twice") << 2 << "user_already_exists"
                                          << "already registered";
        QTest::newRow("short password") << 3 << "weak_password"
                                        << "Password should";
        QTest::newRow("malformed e-mail") << 4 << "validation_failed"
                                          << "email";
    }
    void refusalsCarryTheServicesWords() {
        QFETCH(int, call);
        QFETCH(QString, code);
        QFETCH(QString, words);
        const QString known = _knownEmail;
        // Every row uses the same storage key. This is fine because none of the calls is expected
        // to sign in.
        auto client = _kit->client(QStringLiteral("refusals"));
        AuthEventRecorder recorder(client->auth());
        try {
            switch (call) {
            case 0:
                runTask(client->auth().signInWithPassword(known, "wrong-password"));
                break;
            case 1:
                runTask(client->auth().signInWithPassword(
                    ClientTestKit::freshEmail(QStringLiteral("nobody")), ClientTestKit::password));
                break;
            case 2:
                runTask(client->auth().signUp(known, ClientTestKit::password));
                break;
            case 3:
                runTask(client->auth().signUp(ClientTestKit::freshEmail("short"), "12345"));
                break;
            case 4:
                runTask(client->auth().signUp("not-an-address", ClientTestKit::password));
                break;
            }
            // This line runs only if the call returned without throwing `AuthException`.
            QFAIL("no refusal");
        } catch (const AuthException& error) {
            QCOMPARE(error.code(), code);
            QVERIFY2(error.message().contains(words, Qt::CaseInsensitive),
                     qPrintable(error.message()));
            // Each refusal must come with a client-error status from 400 to 499.
            QVERIFY(error.status() >= 400 && error.status() < 500);
        }
        QVERIFY(!client->currentUserId());
        // The one event is the `InitialSession` replayed at construction, so a refused call must
        // not report any change.
        QCOMPARE(recorder.events.size(), 1); // nothing after the latest event
    }

    void recoveryEmailIsAccepted() {
        auto client = _kit->signedUpClient(QStringLiteral("forgetful"));
        const QString email = client->auth().currentUser()->email;
        // Both calls must return without throwing, whether or not the address has an account. Only
        // the outbox shows which address actually got a message.
        runTask(client->auth().resetPasswordForEmail(email, redirect));
        // Unknown addresses get the same answer, so nobody learns who has an account.
        runTask(client->auth().resetPasswordForEmail(
            ClientTestKit::freshEmail(QStringLiteral("nobody")), redirect));
        QVERIFY(_backend.outboxMentions(email));
    }

    void refreshBeforeExpiry() {
        auto client = _kit->signedUpClient(QStringLiteral("refresh"));
        const Session first = *client->auth().currentSession();
        // The frozen time is when the session was issued. For example, expiresAt 1700003600 and
        // expiresIn 3600 freeze the clock at 1700000000.
        Clock::instance().freeze(QDateTime::fromSecsSinceEpoch(first.expiresAt - first.expiresIn));
        // A session taken while the clock is frozen schedules against it.
        runTask(client->auth().signInWithPassword(first.user.email, ClientTestKit::password));
        const Session signedIn = *client->auth().currentSession();
        AuthEventRecorder recorder(client->auth());

        // This moves the clock to 120 s before expiry, which is 3480 s for a 3600 s session. No
        // refresh is expected yet.
        Clock::instance().advance(std::chrono::seconds(signedIn.expiresIn - 120));
        // The one event is the `SignedIn` replayed when the recorder joined.
        QCOMPARE(recorder.events.size(), 1); // not yet
        // This moves the clock to 50 s before expiry. The refresh must therefore be scheduled
        // somewhere between 120 s and 50 s before expiry.
        Clock::instance().advance(std::chrono::seconds(70));
        QTRY_COMPARE(recorder.events.size(), 2);
        QCOMPARE(recorder.events.last(), AuthChangeEvent::TokenRefreshed);
        const Session renewed = *client->auth().currentSession();
        QVERIFY(renewed.refreshToken != signedIn.refreshToken);
        QVERIFY(renewed.accessToken != signedIn.accessToken);
        // The renewed pair is what is stored.
        QVERIFY(storedSession(*_kit, client->options().storageKey).contains(renewed.refreshToken));
        // And the session works.
        QCOMPARE(runTask(client->auth().getUser()).id, signedIn.user.id);
    }

    void sessionRestoredAtStart() {
        QString userId;
        {
            auto first = _kit->client(QStringLiteral("restored"));
            runTask(first->auth().signUp(ClientTestKit::freshEmail("restored"),
                                         ClientTestKit::password));
            // The inner scope destroys the first client, so the next client can only learn the
            // user from storage.
            userId = first->currentUserId().value_or(QString());
        }
        auto again = _kit->client(QStringLiteral("restored"));
        QCOMPARE(again->currentUserId(), std::optional<QString>(userId));
        AuthEventRecorder recorder(again->auth());
        // A session restored from storage is still reported as `InitialSession`.
        QCOMPARE(recorder.events, QList<AuthChangeEvent>{AuthChangeEvent::InitialSession});
        QCOMPARE(runTask(again->auth().getUser()).id, userId);

        // Restored through the process-wide instance as well.
        SupabaseOptions options;
        options.storageService = QStringLiteral("VelmarTest");
        options.storageKey = QStringLiteral("restored");
        options.storageDir = _kit->storageDir();
        // `initialize` is given the same storage settings, so the process-wide client restores the
        // same entry.
        runTask(SupabaseClient::initialize(_kit->url(), _kit->key(), options));
        QCOMPARE(SupabaseClient::instance().currentUserId(), std::optional<QString>(userId));
    }

    void expiredSessionRenewedAtStart() {
        QString refreshToken;
        {
            auto first = _kit->client(QStringLiteral("expired"));
            runTask(first->auth().signUp(ClientTestKit::freshEmail("expired"),
                                         ClientTestKit::password));
            refreshToken = first->auth().currentSession()->refreshToken;
            // The clock is frozen an hour past expiry before the second client starts. That client
            // then finds its stored session expired at start, and the new refresh token shows it
            // was renewed. `cleanup` unfreezes the clock.
            Clock::instance().freeze(
                QDateTime::fromSecsSinceEpoch(first->auth().currentSession()->expiresAt + 3600));
        }
        auto again = _kit->client(QStringLiteral("expired"));
        const auto session = again->auth().currentSession();
        QVERIFY(session);
        QVERIFY(session->refreshToken != refreshToken);
    }

    void unreadableStoredSessionSignsOut() {
        SecureStorage storage(QStringLiteral("VelmarTest"), _kit->storageDir());
        // This stored value is truncated JSON. Starting a client on it must leave the client
        // signed out and clear the entry.
        runTask(storage.write(QStringLiteral("garbled"), QStringLiteral("{\"access_token\":")));
        auto client = _kit->client(QStringLiteral("garbled"));
        QVERIFY(!client->currentUserId());
        QVERIFY(storedSession(*_kit, QStringLiteral("garbled")).isEmpty());
    }

    void browserSignInWithProofKey() {
        // The user once signed up with a password; the test provider signs
        // in a fixed account of its own.
        const QString linkServer =
            QStringLiteral("velmar-test-links-%1").arg(QCoreApplication::applicationPid());
        LinkReceiver receiver(linkServer);
        // Claiming with no links makes this receiver the one that holds the name.
        QVERIFY(receiver.claim({}));
        SupabaseOptions options;
        options.linkReceiver = &receiver;
        auto client = _kit->client(QStringLiteral("browser"), options);
        AuthEventRecorder recorder(client->auth());

        QUrl opened;
        UrlLauncher::setHandler([&](const QUrl& url) {
            opened = url;
            return true;
        });
        // The handler only records the URL, so the browser step is done by hand below.
        QVERIFY(runTask(client->auth().signInWithOAuth(_backend.testOAuthProvider(), appRedirect,
                                                       {{"prompt", "select_account"}})));
        const QUrlQuery query(opened);
        QCOMPARE(opened.path(), QStringLiteral("/auth/v1/authorize"));
        QCOMPARE(query.queryItemValue("provider"), _backend.testOAuthProvider());
        QCOMPARE(query.queryItemValue("redirect_to", QUrl::FullyDecoded), appRedirect);
        QCOMPARE(query.queryItemValue("code_challenge_method"), QStringLiteral("s256"));
        // 43 characters is the unpadded base64url length of a 32-byte SHA-256 digest, as the S256
        // method uses.
        QCOMPARE(query.queryItemValue("code_challenge").size(), 43);
        QCOMPARE(query.queryItemValue("prompt"), QStringLiteral("select_account"));

        // The browser comes back to the program through a second start.
        const QUrl back = followOnce(opened);
        QVERIFY2(QUrlQuery(back).hasQueryItem("code"), qPrintable(back.toString()));
        LinkReceiver secondStart(linkServer);
        // A false claim means the name was already held. The link then goes to `receiver`, and the
        // client signs in from it.
        QVERIFY(!secondStart.claim({back.toString()}));
        QTRY_COMPARE(recorder.events.last(), AuthChangeEvent::SignedIn);
        QVERIFY(client->currentUserId());

        // The code is spent: the same link again fails, and says why.
        QSignalSpy failed(&client->auth(), &SupabaseAuth::linkSignInFailed);
        QVERIFY(!LinkReceiver(linkServer).claim({back.toString()}));
        QVERIFY(failed.wait());
    }

    // The first row has an error in the fragment. The second has a code this client never started
    // a sign-in for, so it has no verifier. The third has tokens in the fragment where a PKCE code
    // is expected.
    void badLinksFailWithAReason_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("reason");
        QTest::newRow("error reported by the service")
            << "velmar://"
               "auth#error=access_denied&error_code=user_banned&error_description=User+is+banned"
            << "User is banned";
        QTest::newRow("code without a verifier")
            << "velmar://auth?code=3f9a1c2e-5b7d-4e8f-a0b1-c2d3e4f5a6b7"
            << "verifier";
        QTest::newRow("tokens instead of a code")
            << "velmar://auth#access_token=a.b.c&expires_in=3600&refresh_token=r&token_type=bearer"
            << "PKCE";
    }
    void badLinksFailWithAReason() {
        QFETCH(QString, link);
        QFETCH(QString, reason);
        auto client = _kit->client(QStringLiteral("bad-links"));
        try {
            runTask(client->auth().getSessionFromUrl(QUrl(link)));
            QFAIL("the link was taken");
        } catch (const AuthException& error) {
            QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
        }
        QVERIFY(!client->currentUserId());
        // A link with no auth parameters gives a false result instead of an exception.
        QVERIFY(!runTask(client->auth().getSessionFromUrl(QUrl("velmar://task?id=1"))));
    }
};

QTEST_GUILESS_MAIN(TestClientAuth)
#include "tst_client_auth.moc"
