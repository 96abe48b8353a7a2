/*
 * Tests the local backend's auth endpoints over HTTP through BackendHarness: sign-up, the password
 * and refresh-token grants, confirmation and recovery mails, sign-out, token checks, the project
 * key and the PKCE OAuth flow. The error cases share one backend created in initTestCase, which
 * has one signed-up account. Tests that need their own users or options build a fresh
 * BackendHarness, which gets its own temporary directory. cleanup() unfreezes the shared Clock
 * after every test, so a test that freezes or advances time does not carry that into the next.
 */
#include "BackendHarness.h"
#include "platform/Clock.h"

#include <QCryptographicHash>
#include <QTest>
#include <QUrlQuery>

using namespace std::chrono_literals;

namespace {
// Returns an empty string when the key is missing or not a string. A missing field then fails a
// comparison with a non-empty expected value instead of throwing.
QString text(const Json& json, const char* key) {
    return json.contains(key) && json[key].is_string()
               ? QString::fromStdString(json[key].get<std::string>())
               : QString();
}

QByteArray passwordBody(const QString& email, const QString& password) {
    return BackendHarness::body(
        {{"email", email.toStdString()}, {"password", password.toStdString()}});
}

// Builds the S256 challenge: SHA-256 of the verifier, base64url-encoded without padding. The
// backend has to derive the same value from the verifier when the code is exchanged.
QString challengeFor(const QByteArray& verifier) {
    return QString::fromLatin1(
        QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}
} // namespace

class TestLocalBackendAuth : public QObject {
    Q_OBJECT

private:
    // One backend for the many refusals, which change nothing.
    std::unique_ptr<BackendHarness> _shared;

private slots:
    void initTestCase() {
        _shared = std::make_unique<BackendHarness>();
        // The "wrong password" and "already registered" rows of authErrors rely on this account
        // existing.
        _shared->signUp(QStringLiteral("ana@example.org"));
    }
    void cleanupTestCase() { _shared.reset(); }
    void cleanup() { Clock::instance().unfreeze(); }

    void signUpSignInAndRotatingRefresh() {
        BackendHarness harness;
        // The address is given in mixed case, and the user record is expected to hold it in lower
        // case.
        const Json signedUp = harness.signUp(QStringLiteral("Rita@Example.org"));
        QCOMPARE(text(signedUp, "token_type"), QStringLiteral("bearer"));
        QCOMPARE(signedUp["expires_in"].get<int>(), 3600);
        QCOMPARE(text(signedUp["user"], "email"), QStringLiteral("rita@example.org"));
        QVERIFY(signedUp["user"].contains("email_confirmed_at"));

        const HttpResult signIn = harness.send("POST", "/auth/v1/token?grant_type=password",
                                               passwordBody("rita@example.org", "s3cret-pw"));
        QCOMPARE(signIn.status, 200);
        const Json session = signIn.json();
        // The key must be present with a null value, not merely absent.
        QVERIFY(session.contains("weak_password") && session["weak_password"].is_null());
        QCOMPARE(BackendHarness::userId(session), BackendHarness::userId(signedUp));

        // The access token's claims are what the other services read.
        const QByteArray payload = QByteArray::fromBase64(
            BackendHarness::accessToken(session).section('.', 1, 1).toLatin1(),
            QByteArray::Base64UrlEncoding);
        const Json claims = Json::parse(payload.toStdString());
        QCOMPARE(text(claims, "sub"), BackendHarness::userId(session));
        QCOMPARE(text(claims, "role"), QStringLiteral("authenticated"));
        QCOMPARE(text(claims, "aud"), QStringLiteral("authenticated"));
        // The lifetime in the claims must match expires_in from the sign-up response.
        QCOMPARE(claims["exp"].get<qint64>() - claims["iat"].get<qint64>(), 3600);
        QVERIFY(!text(claims, "session_id").isEmpty());

        // Kept so the same refresh token can be sent a second time below.
        const QByteArray first =
            BackendHarness::body({{"refresh_token", session["refresh_token"]}});
        const HttpResult refreshed =
            harness.send("POST", "/auth/v1/token?grant_type=refresh_token", first);
        QCOMPARE(refreshed.status, 200);
        // Rotation: each refresh hands out a new refresh token.
        QVERIFY(refreshed.json()["refresh_token"] != session["refresh_token"]);

        // A spent refresh token ends the whole session, the new token with it.
        const HttpResult reused =
            harness.send("POST", "/auth/v1/token?grant_type=refresh_token", first);
        QCOMPARE(reused.status, 400);
        QCOMPARE(reused.header("x-sb-error-code"), QByteArray("refresh_token_already_used"));
        // After the reuse, even the freshly rotated token is unknown to the backend.
        const HttpResult afterReuse = harness.send(
            "POST", "/auth/v1/token?grant_type=refresh_token",
            BackendHarness::body({{"refresh_token", refreshed.json()["refresh_token"]}}));
        QCOMPARE(afterReuse.header("x-sb-error-code"), QByteArray("refresh_token_not_found"));
    }

    // Each row gives the path, the body, the expected HTTP status, the error code and a substring
    // the message must contain.
    void authErrors_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        const QString token = QStringLiteral("/auth/v1/token?grant_type=password");
        const QString signup = QStringLiteral("/auth/v1/signup");
        QTest::newRow("wrong password")
            << token << passwordBody("ana@example.org", "wrong-pw") << 400 << "invalid_credentials"
            << "Invalid login credentials";
        QTest::newRow("unknown address")
            << token << passwordBody("zoe@example.org", "s3cret-pw") << 400 << "invalid_credentials"
            << "Invalid login credentials";
        QTest::newRow("already registered")
            << signup << passwordBody("ana@example.org", "other-pw") << 422 << "user_already_exists"
            << "User already registered";
        QTest::newRow("short password")
            << signup << passwordBody("new@example.org", "12345") << 422 << "weak_password"
            << "Password should be at least 6 characters.";
        QTest::newRow("malformed address")
            << signup << passwordBody("not-an-address", "s3cret-pw") << 400 << "validation_failed"
            << "Unable to validate email address: invalid format";
        QTest::newRow("body not json") << token << QByteArray("{\"email\":") << 400 << "bad_json"
                                       << "Could not parse request body as JSON";
        // An unsupported grant still reports the code "invalid_credentials", and its message
        // carries the text "unsupported_grant_type".
        QTest::newRow("unknown grant") << QStringLiteral("/auth/v1/token?grant_type=magic")
                                       << QByteArray("{}") << 400 << "invalid_credentials"
                                       << "unsupported_grant_type";
        QTest::newRow("unknown refresh token")
            << QStringLiteral("/auth/v1/token?grant_type=refresh_token")
            << QByteArray("{\"refresh_token\":\"nope\"}") << 400 << "refresh_token_not_found"
            << "Invalid Refresh Token: Refresh Token Not Found";
        // Sends an auth code without a code verifier.
        QTest::newRow("pkce without verifier")
            << QStringLiteral("/auth/v1/token?grant_type=pkce")
            << QByteArray("{\"auth_code\":\"x\"}") << 400 << "validation_failed"
            << "both auth code and code verifier";
    }

    void authErrors() {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, message);
        BackendHarness& harness = *_shared;

        // Current clients ask for the dated error shape; older ones get the first one.
        const HttpResult versioned =
            harness.send("POST", path, body, {}, {{"X-Supabase-Api-Version", "2024-01-01"}});
        QCOMPARE(versioned.status, status);
        QCOMPARE(text(versioned.json(), "code"), code);
        QVERIFY2(text(versioned.json(), "message").contains(message), versioned.body);
        const HttpResult legacy = harness.send("POST", path, body);
        QCOMPARE(legacy.json()["code"].get<int>(), status);
        QCOMPARE(text(legacy.json(), "error_code"), code);
        QVERIFY(text(legacy.json(), "msg").contains(message));
    }

    void confirmationRequiredBeforeSignIn() {
        LocalBackend::Options options;
        options.requireEmailConfirmation = true;
        // With confirmation required, sign-up returns the user without a session, and it has
        // exactly one identity. The decoy at the end of this test has none.
        BackendHarness harness(options);
        const QString redirect = QStringLiteral("http://127.0.0.1:53682/confirmed");
        const HttpResult signUp =
            harness.send("POST", "/auth/v1/signup?redirect_to=" + QUrl::toPercentEncoding(redirect),
                         passwordBody("bia@example.org", "s3cret-pw"));
        QCOMPARE(signUp.status, 200);
        QVERIFY(!signUp.json().contains("access_token"));
        QVERIFY(!signUp.json().contains("email_confirmed_at"));
        QCOMPARE(signUp.json()["identities"].size(), 1u);

        const HttpResult early = harness.send("POST", "/auth/v1/token?grant_type=password",
                                              passwordBody("bia@example.org", "s3cret-pw"));
        QCOMPARE(early.status, 400);
        QCOMPARE(text(early.json(), "msg"), QStringLiteral("Email not confirmed"));

        // Sign-up writes exactly one confirmation mail, with the link that is followed below.
        const QList<Json> mails = harness.outbox();
        QCOMPARE(mails.size(), 1);
        QCOMPARE(text(mails.first(), "to"), QStringLiteral("bia@example.org"));
        QCOMPARE(text(mails.first(), "kind"), QStringLiteral("signup"));
        const QUrl link(text(mails.first(), "link"));
        QVERIFY(link.toString().startsWith(harness.url() + "/auth/v1/verify?"));

        // The link confirms the address and lands on the redirect with a session.
        const HttpResult opened =
            harness.sendWithoutKey("GET", link.path() + "?" + link.query(QUrl::FullyEncoded));
        QCOMPARE(opened.status, 302);
        const QUrl landing(QString::fromUtf8(opened.header("location")));
        // Compared with the fragment stripped off, because the session is carried in the fragment.
        QCOMPARE(landing.adjusted(QUrl::RemoveFragment).toString(), redirect);
        const QUrlQuery fragment(landing.fragment());
        QVERIFY(!fragment.queryItemValue("access_token").isEmpty());
        QCOMPARE(fragment.queryItemValue("type"), QStringLiteral("signup"));
        // Opening the same link a second time redirects with otp_expired, so each link works once.
        const HttpResult reopened =
            harness.sendWithoutKey("GET", link.path() + "?" + link.query(QUrl::FullyEncoded));
        QVERIFY(QString::fromUtf8(reopened.header("location")).contains("error_code=otp_expired"));

        // After confirmation, the same credentials that were refused earlier now sign in.
        QCOMPARE(harness
                     .send("POST", "/auth/v1/token?grant_type=password",
                           passwordBody("bia@example.org", "s3cret-pw"))
                     .status,
                 200);
        // Signing up again with a confirmed address reveals nothing: a decoy user.
        const HttpResult again =
            harness.send("POST", "/auth/v1/signup", passwordBody("bia@example.org", "another-pw"));
        QCOMPARE(again.status, 200);
        QVERIFY(again.json()["identities"].empty());
        // The decoy sign-up sends no mail, so the outbox still holds only the confirmation mail.
        QCOMPARE(harness.outbox().size(), 1);
    }

    void recoveryWritesOneMailAndHidesUnknownAddresses() {
        BackendHarness harness;
        harness.signUp(QStringLiteral("caio@example.org"));
        const QByteArray known = "{\"email\":\"caio@example.org\"}";
        // Known and unknown addresses both get an empty object, so the answer does not tell
        // whether an address exists.
        COMPARE_JSON(harness.send("POST", "/auth/v1/recover", known).json(), Json::object());
        COMPARE_JSON(
            harness.send("POST", "/auth/v1/recover", "{\"email\":\"nobody@example.org\"}").json(),
            Json::object());
        // Only the known address produced a recovery mail.
        QCOMPARE(harness.outbox().size(), 1);
        QCOMPARE(text(harness.outbox().first(), "kind"), QStringLiteral("recovery"));
        // This is the second recovery request for the same address, and it is refused with 429.
        QCOMPARE(harness.send("POST", "/auth/v1/recover", known).status, 429);
    }

    void userAndLocalSignOut() {
        BackendHarness harness;
        const Json session = harness.signUp(QStringLiteral("duda@example.org"));
        const QString token = BackendHarness::accessToken(session);
        const HttpResult user = harness.send("GET", "/auth/v1/user", {}, token);
        QCOMPARE(user.status, 200);
        QCOMPARE(text(user.json(), "id"), BackendHarness::userId(session));

        // A local sign-out answers 204. After it, the access token is refused with
        // session_not_found, the refresh token is unknown, and a request with no token at all gets
        // 401.
        QCOMPARE(harness.send("POST", "/auth/v1/logout?scope=local", {}, token).status, 204);
        const HttpResult after = harness.send("GET", "/auth/v1/user", {}, token);
        QCOMPARE(after.status, 403);
        QCOMPARE(after.header("x-sb-error-code"), QByteArray("session_not_found"));
        const HttpResult refresh =
            harness.send("POST", "/auth/v1/token?grant_type=refresh_token",
                         BackendHarness::body({{"refresh_token", session["refresh_token"]}}));
        QCOMPARE(refresh.header("x-sb-error-code"), QByteArray("refresh_token_not_found"));
        QCOMPARE(harness.send("GET", "/auth/v1/user").status, 401);
    }

    void tokensAreCheckedForSignatureAndExpiry() {
        // The clock is frozen before the harness starts, so advance() below moves the time the
        // token checks see by exactly the amount given.
        Clock::instance().freeze(QDateTime::currentDateTime());
        BackendHarness harness;
        const Json session = harness.signUp(QStringLiteral("eva@example.org"));
        const QString token = BackendHarness::accessToken(session);
        QCOMPARE(harness.send("GET", "/rest/v1/tasks", {}, token).status, 200);

        QString forged = token;
        // Changes one character near the end of the token, to 'A' or 'B' depending on which
        // differs from the original, so the signature no longer matches.
        forged[forged.size() - 2] = forged.at(forged.size() - 2) == 'A' ? 'B' : 'A';
        const HttpResult bad = harness.send("GET", "/rest/v1/tasks", {}, forged);
        QCOMPARE(bad.status, 401);
        QCOMPARE(text(bad.json(), "code"), QStringLiteral("PGRST301"));
        // An unsigned token claiming to be the user is no better.
        const QString unsigned_ = QStringLiteral("eyJhbGciOiJub25lIiwidHlwIjoiSldUIn0.") +
                                  token.section('.', 1, 1) + QLatin1Char('.');
        QCOMPARE(harness.send("GET", "/rest/v1/tasks", {}, unsigned_).status, 401);

        // Advancing by exactly the token's lifetime makes the current time equal exp, and the test
        // expects that to count as expired on both the table and the auth routes.
        Clock::instance().advance(3600s);
        const HttpResult expired = harness.send("GET", "/rest/v1/tasks", {}, token);
        QCOMPARE(expired.status, 401);
        QCOMPARE(text(expired.json(), "code"), QStringLiteral("PGRST303"));
        QCOMPARE(harness.send("GET", "/auth/v1/user", {}, token).header("x-sb-error-code"),
                 QByteArray("bad_jwt"));
    }

    void projectKeyIsRequired() {
        BackendHarness harness;
        // With no key the request gets 401, a wrong key gets 401 with a different message, and the
        // right key is also accepted as an apikey query parameter.
        const HttpResult missing = harness.sendWithoutKey("GET", "/rest/v1/tasks");
        QCOMPARE(missing.status, 401);
        QCOMPARE(text(missing.json(), "message"), QStringLiteral("No API key found in request"));
        const HttpResult wrong = harness.sendWithoutKey("GET", "/auth/v1/settings", {},
                                                        {{"apikey", "sb_publishable_wrong"}});
        QCOMPARE(wrong.status, 401);
        QCOMPARE(text(wrong.json(), "message"), QStringLiteral("Invalid API key"));
        const HttpResult asQuery =
            harness.sendWithoutKey("GET", "/auth/v1/settings?apikey=" + harness.key());
        QCOMPARE(asQuery.status, 200);
        // Default options leave confirmation off, so the settings report mailer_autoconfirm as
        // true.
        COMPARE_JSON(asQuery.json()["mailer_autoconfirm"], Json(true));
    }

    void googleSignInWithPkce() {
        LocalBackend::Options options;
        options.testOAuthProvider = true;
        BackendHarness harness(options);
        // A 112-character verifier with one run of five characters replaced. The wrong verifier
        // used below has the same length.
        const QByteArray verifier = QByteArray(112, 'a').replace(7, 5, "b3c4d");
        const QString redirect = QStringLiteral("http://127.0.0.1:53682/callback?keep=1");
        // Reused below for the second sign-in. The redirect carries its own query item, keep=1,
        // which must survive into the landing URL next to the code.
        const auto authorize = [&] {
            return harness.sendWithoutKey(
                "GET", "/auth/v1/authorize?provider=google&redirect_to=" +
                           QUrl::toPercentEncoding(redirect) +
                           "&code_challenge=" + challengeFor(verifier) +
                           "&code_challenge_method=s256&prompt=select_account&login_hint=" +
                           QUrl::toPercentEncoding("gabi@example.org"));
        };
        const HttpResult opened = authorize();
        QCOMPARE(opened.status, 302);
        const QUrl landing(QString::fromUtf8(opened.header("location")));
        QCOMPARE(landing.host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(QUrlQuery(landing).queryItemValue("keep"), QStringLiteral("1"));
        const QString code = QUrlQuery(landing).queryItemValue("code");
        QVERIFY(!code.isEmpty());

        const auto exchange = [&](const QString& authCode, const QByteArray& codeVerifier) {
            return harness.send(
                "POST", "/auth/v1/token?grant_type=pkce",
                BackendHarness::body({{"auth_code", authCode.toStdString()},
                                      {"code_verifier", codeVerifier.toStdString()}}));
        };
        // A wrong verifier is refused with bad_code_verifier, and the code stays usable: the
        // exchange right after it succeeds.
        const HttpResult wrong = exchange(code, QByteArray(112, 'z'));
        QCOMPARE(wrong.status, 400);
        QCOMPARE(wrong.header("x-sb-error-code"), QByteArray("bad_code_verifier"));

        const HttpResult session = exchange(code, verifier);
        QCOMPARE(session.status, 200);
        QCOMPARE(text(session.json()["user"], "email"), QStringLiteral("gabi@example.org"));
        QCOMPARE(text(session.json()["user"]["app_metadata"], "provider"),
                 QStringLiteral("google"));
        QVERIFY(!text(session.json(), "provider_token").isEmpty());
        // The code works only once, so exchanging it a third time returns 404.
        QCOMPARE(exchange(code, verifier).status, 404);

        // A second sign-in reaches the same account.
        const QString again = QUrlQuery(QUrl(QString::fromUtf8(authorize().header("location"))))
                                  .queryItemValue("code");
        QCOMPARE(BackendHarness::userId(exchange(again, verifier).json()),
                 BackendHarness::userId(session.json()));
    }

    void unknownProvidersAndForeignRedirects() {
        LocalBackend::Options options;
        options.testOAuthProvider = true;
        // The site URL is set so that the fallback for a rejected redirect is known in advance.
        options.siteUrl = QStringLiteral("https://app.example.org/");
        BackendHarness harness(options);
        const HttpResult github =
            harness.sendWithoutKey("GET", "/auth/v1/authorize?provider=github");
        QCOMPARE(github.status, 400);
        QCOMPARE(text(github.json(), "msg"),
                 QStringLiteral("Unsupported provider: provider is not enabled"));
        // A redirect to a foreign site falls back to the site address.
        const HttpResult foreign = harness.sendWithoutKey(
            "GET", "/auth/v1/authorize?provider=google&redirect_to=" +
                       QUrl::toPercentEncoding("https://evil.example.net/steal"));
        QVERIFY(QString::fromUtf8(foreign.header("location"))
                    .startsWith("https://app.example.org/#access_token="));
    }
};

QTEST_GUILESS_MAIN(TestLocalBackendAuth)
#include "tst_localbackend_auth.moc"
