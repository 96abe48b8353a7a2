// Reading what the authentication service and the browser hand back:
// proof keys, callback links, sessions and error bodies.
#include "platform/supabase/AuthCallbackLink.h"
#include "platform/supabase/AuthException.h"
#include "platform/supabase/Pkce.h"
#include "platform/supabase/Session.h"
#include "platform/supabase/SupabaseAuth.h"

#include <QRegularExpression>
#include <QtTest>

using Json = nlohmann::ordered_json;

// QTest columns need a registered metatype for each type they hold, so the Kind enum is declared
// here before callbackLinks_data can use it as a column.
Q_DECLARE_METATYPE(AuthCallbackLink::Kind)

class TestClientAuthParsing : public QObject {
    Q_OBJECT

private slots:
    void proofKey() {
        // Computed independently; the digest needs the URL-safe alphabet ("_").
        QCOMPARE(Pkce::challenge(QStringLiteral("dBjftJeZ4CVP-mJ92K1iNWVC1Kd9w9AHgCZC3s3nYpY")),
                 QStringLiteral("UatoRECJr5EbU93GUER75r_rqnhV4oWi_BWVbY32AC8"));
        const QString first = Pkce::generateVerifier();
        // A fresh verifier is 112 lowercase hex characters, which falls inside the 43 to 128
        // characters PKCE allows for a verifier.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{112}$")).match(first).hasMatch());
        // Two calls in a row must differ, so the verifier has to change from one call to the next.
        QVERIFY(first != Pkce::generateVerifier());
        // A 32-byte SHA-256 digest in base64 without padding takes ceil(32*4/3) = 43 characters; a
        // padded encoding would give 44, ending in "=".
        QCOMPARE(Pkce::challenge(first).size(), 43);
    }

    // Each row gives a link, the kind parse must report, and one key with its expected decoded
    // value; an empty key means only the kind is checked.
    void callbackLinks_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<AuthCallbackLink::Kind>("kind");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        using Kind = AuthCallbackLink::Kind;
        // A sign-in code is taken from the query string of the link.
        QTest::newRow("code in the query") << "velmar://auth?code=3f9a-11" << Kind::Code << "code"
                                           << "3f9a-11";
        // Session tokens are read from the fragment, and any fragment key, here "type", can be
        // read back through value().
        QTest::newRow("tokens in the fragment")
            << "https://app.example/#access_token=a.b.c&expires_in=3600&refresh_token=r1"
               "&token_type=bearer&type=recovery"
            << Kind::Tokens << "type"
            << "recovery";
        // Fragment values are form-decoded, so "+" turns into a space as well as percent escapes
        // being undone.
        QTest::newRow("error in the fragment, plus as space")
            << "https://app.example/#error=access_denied&error_code=otp_expired"
               "&error_description=Email+link+is+invalid"
            << Kind::Error << "error_description"
            << "Email link is invalid";
        // When both parts carry error_description, the query copy is returned; the query uses %20
        // and the fragment "+", and both decode to spaces.
        QTest::newRow("error in the query wins over the fragment")
            << "https://app.example/?error_description=from%20query#error_description=from+fragment"
            << Kind::Error << "error_description"
            << "from query";
        // An error key outranks a code in the same query, so a failed sign-in is not reported as a
        // code to exchange.
        QTest::newRow("an error beside a code is an error")
            << "velmar://auth?code=1&error=server_error&error_description=boom" << Kind::Error
            << "error"
            << "server_error";
        // Codes are read only from the query and tokens only from the fragment, so this row and
        // the one below give None.
        QTest::newRow("code only in the fragment is not ours")
            << "velmar://auth#code=1" << Kind::None << ""
            << "";
        // A link with none of the auth keys is None.
        QTest::newRow("ordinary link") << "velmar://task?id=1" << Kind::None << ""
                                       << "";
        QTest::newRow("access token only in the query is not ours")
            << "velmar://auth?access_token=x" << Kind::None << ""
            << "";
    }
    void callbackLinks() {
        QFETCH(QString, link);
        QFETCH(AuthCallbackLink::Kind, kind);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const auto parsed = AuthCallbackLink::parse(QUrl(link));
        QCOMPARE(parsed.kind(), kind);
        // Rows expecting None carry an empty key, so value() is checked only where parse found
        // something.
        if (!key.isEmpty())
            QCOMPARE(parsed.value(key), value);
    }

    // fromJson gets 1000 as the current time, so a body without expires_at gets 1000 + expires_in
    // as its expiry.
    void sessions_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("expiresAt");
        const QString user = R"("user":{"id":"u-1","email":"rita@example.org"})";
        // An explicit expires_at is kept as given and not recomputed from expires_in and the
        // current time.
        QTest::newRow("complete") << R"({"access_token":"a","refresh_token":"r","expires_in":3600,)"
                                     R"("expires_at":1767229200,)" +
                                         user + "}"
                                  << true << qint64(1767229200);
        QTest::newRow("expiry computed from the lifetime")
            << R"({"access_token":"a","refresh_token":"r","expires_in":3600,)" + user + "}" << true
            << qint64(1000 + 3600);
        // A bare user object carries no tokens, so it yields nullopt rather than a session.
        QTest::newRow("bare user: confirmation pending")
            << R"({"id":"u-1","email":"rita@example.org","identities":[]})" << false << qint64(0);
        // A missing refresh_token alone is enough to reject the body.
        QTest::newRow("no refresh token")
            << R"({"access_token":"a","expires_in":3600,)" + user + "}" << false << qint64(0);
        // The nested user must carry an id; an email alone is not enough.
        QTest::newRow("user without id")
            << R"({"access_token":"a","refresh_token":"r","expires_in":3600,"user":{"email":"x"}})"
            << false << qint64(0);
        // A JSON array parses but is not an object, so fromJson returns nullopt instead of
        // throwing.
        QTest::newRow("not an object") << R"(["a"])" << false << qint64(0);
    }
    void sessions() {
        QFETCH(QString, json);
        QFETCH(bool, valid);
        QFETCH(qint64, expiresAt);
        // Every row is valid JSON, so Json::parse does not throw here and only fromJson decides
        // validity.
        const auto session = Session::fromJson(Json::parse(json.toStdString()), 1000);
        QCOMPARE(session.has_value(), valid);
        if (!valid)
            return;
        QCOMPARE(session->expiresAt, expiresAt);
        QCOMPARE(session->user.id, QStringLiteral("u-1"));
        QCOMPARE(session->user.email, QStringLiteral("rita@example.org"));
        // The stored form reads back as the same session.
        QCOMPARE(Session::fromJson(session->toJson(), 5000), session);
    }

    // Each row is an error body that names its message and code under different keys;
    // errorFromResponse must pick the right pair from each shape.
    void authErrors_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("codeHeader");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("code");
        QTest::newRow("versioned") << 400
                                   << QByteArray(R"({"code":"invalid_credentials",)"
                                                 R"("message":"Invalid login credentials"})")
                                   << QByteArray() << "Invalid login credentials"
                                   << "invalid_credentials";
        // Here "code" is the number 422, not a string, so the text code comes from error_code and
        // the message from msg; the weak_password object is not used.
        QTest::newRow("unversioned")
            << 422
            << QByteArray(R"({"code":422,"error_code":"weak_password",)"
                          R"("msg":"Password should be at least 6 characters.",)"
                          R"("weak_password":{"reasons":["length"]}})")
            << QByteArray() << "Password should be at least 6 characters."
            << "weak_password";
        // OAuth-style bodies carry the code in error and the message in error_description.
        QTest::newRow("OAuth style") << 400
                                     << QByteArray(R"({"error":"invalid_grant",)"
                                                   R"("error_description":"Email not confirmed"})")
                                     << QByteArray() << "Email not confirmed"
                                     << "invalid_grant";
        // With no code in the body, the X-Sb-Error-Code header supplies it.
        QTest::newRow("code only in the header")
            << 429 << QByteArray(R"({"msg":"slow down"})") << QByteArray("over_request_rate_limit")
            << "slow down"
            << "over_request_rate_limit";
        // A body that is not JSON gives "HTTP " plus the status as message and an empty code,
        // rather than a parse error.
        QTest::newRow("not JSON") << 503 << QByteArray("<html>") << QByteArray() << "HTTP 503"
                                  << "";
    }
    void authErrors() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, codeHeader);
        QFETCH(QString, message);
        QFETCH(QString, code);
        SupabaseHttp::Response response;
        response.status = status;
        response.body = body;
        if (!codeHeader.isEmpty())
            response.headers.append({"X-Sb-Error-Code", codeHeader});
        // errorFromResponse returns the exception by value instead of throwing it, so the test can
        // read status, message and code directly.
        const AuthException error = SupabaseAuth::errorFromResponse(response);
        QCOMPARE(error.status(), status);
        QCOMPARE(error.message(), message);
        QCOMPARE(error.code(), code);
    }
};

QTEST_GUILESS_MAIN(TestClientAuthParsing)
#include "tst_client_auth_parsing.moc"
