/*
 * Tests the local backend's remote-procedure endpoints through BackendHarness. Two accounts are
 * signed up once in initTestCase and shared by the data-driven tests. adminProceduresRefuseOthers
 * sends each admin procedure with a non-admin token and with none. badCalls sends calls the
 * backend must reject. administratorManagesAccounts builds its own harness and goes through stats,
 * search, ban, unban and delete in order, each step relying on the state the previous one left.
 */
#include "BackendHarness.h"

#include <QTest>

namespace {
// Gives an empty string when the key is absent or not a string, so a wrong answer shows up as a
// failed comparison rather than a throw from the JSON access.
QString text(const Json& json, const char* key) {
    return json.contains(key) && json[key].is_string()
               ? QString::fromStdString(json[key].get<std::string>())
               : QString();
}

// Sign-in body for the given address with the password these tests expect the harness accounts to
// have.
QByteArray credentials(const char* email) {
    return BackendHarness::body({{"email", email}, {"password", "s3cret-pw"}});
}
} // namespace

class TestLocalBackendRpc : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<BackendHarness> _harness;
    Json _plain;
    Json _other;

    // Each procedure is reached by POST to /rest/v1/rpc/<name> with its arguments as the JSON
    // body; an empty token sends the call unauthenticated.
    HttpResult call(const QString& name, const Json& args, const QString& token) {
        return _harness->send("POST", "/rest/v1/rpc/" + name, BackendHarness::body(args), token);
    }

private slots:
    void initTestCase() {
        _harness = std::make_unique<BackendHarness>();
        // Every row of the data-driven tests reuses _plain and _other, so those tests must leave
        // both accounts able to sign in.
        _plain = _harness->signUp(QStringLiteral("plain@example.org"));
        _other = _harness->signUp(QStringLiteral("other@example.org"));
    }
    void cleanupTestCase() { _harness.reset(); }

    void adminProceduresRefuseOthers_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("withTarget");
        // withTarget marks the procedures that take p_user_id; it is filled with _other's id, so a
        // refusal that failed would hit a real account.
        QTest::newRow("stats") << "admin_get_stats" << false;
        QTest::newRow("list") << "admin_list_users" << false;
        QTest::newRow("delete") << "admin_delete_user" << true;
        QTest::newRow("ban") << "admin_ban_user" << true;
    }

    void adminProceduresRefuseOthers() {
        QFETCH(QString, name);
        QFETCH(bool, withTarget);
        Json args = Json::object();
        if (withTarget)
            args["p_user_id"] = BackendHarness::userId(_other).toStdString();
        // Without p_ban the call would not match the procedure and would come back 404, as in
        // badCalls' "missing argument" row, instead of reaching the permission check.
        if (name == QLatin1String("admin_ban_user"))
            args["p_ban"] = true;
        const HttpResult plain = call(name, args, BackendHarness::accessToken(_plain));
        QCOMPARE(plain.status, 403);
        QCOMPARE(text(plain.json(), "code"), QStringLiteral("42501"));
        // Without a token the call is rejected with 401 rather than 403.
        QCOMPARE(call(name, args, {}).status, 401);
        // The account the call aimed at is untouched.
        QCOMPARE(_harness
                     ->send("POST", "/auth/v1/token?grant_type=password",
                            credentials("other@example.org"))
                     .status,
                 200);
        COMPARE_JSON(call("is_admin", Json::object(), BackendHarness::accessToken(_plain)).json(),
                     Json(false));
    }

    void badCalls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        // An unknown name, an unexpected argument and a missing argument all give the same 404 and
        // code; a body that is not JSON gives 400 with its own code.
        QTest::newRow("unknown procedure")
            << "drop_everything" << QByteArray("{}") << 404 << "PGRST202";
        QTest::newRow("unknown argument")
            << "is_admin" << QByteArray("{\"p_user_id\":\"x\"}") << 404 << "PGRST202";
        QTest::newRow("missing argument")
            << "admin_ban_user" << QByteArray("{\"p_ban\":true}") << 404 << "PGRST202";
        QTest::newRow("not json") << "is_admin" << QByteArray("{") << 400 << "PGRST102";
    }

    void badCalls() {
        QFETCH(QString, name);
        QFETCH(QByteArray, args);
        QFETCH(int, status);
        QFETCH(QString, code);
        // args is sent as raw bytes rather than through BackendHarness::body, so the "not json"
        // row can send a truncated object.
        const HttpResult result = _harness->send("POST", "/rest/v1/rpc/" + name, args,
                                                 BackendHarness::accessToken(_plain));
        QCOMPARE(result.status, status);
        QCOMPARE(text(result.json(), "code"), code);
    }

    void administratorManagesAccounts() {
        // A separate harness, so the counts below cover only the two accounts and two tasks made
        // here, and the ban and delete leave _plain and _other alone.
        BackendHarness harness;
        const Json admin = harness.signUp(QStringLiteral("admin@example.org"));
        const Json carla = harness.signUp(QStringLiteral("carla@example.org"));
        const QString token = BackendHarness::accessToken(admin);
        const std::string carlaId = BackendHarness::userId(carla).toStdString();
        for (const char* title : {"um", "dois"})
            harness.insert("tasks", {{"user_id", carlaId}, {"title", title}},
                           BackendHarness::accessToken(carla));
        // The grant fails for an address with no account; the second call differs from the
        // signed-up address only in letter case and is expected to succeed.
        QVERIFY(!harness.backend().grantAdmin(QStringLiteral("nobody@example.org")));
        QVERIFY(harness.backend().grantAdmin(QStringLiteral("Admin@Example.org")));
        const auto rpc = [&](const char* name, const Json& args) {
            return harness.send("POST", QStringLiteral("/rest/v1/rpc/") + name,
                                BackendHarness::body(args), token);
        };
        COMPARE_JSON(rpc("is_admin", Json::object()).json(), Json(true));
        const Json stats = rpc("admin_get_stats", Json::object()).json();
        // Both accounts were made and signed in within this harness, and Carla received the two
        // tasks "um" and "dois", so every count is 2.
        COMPARE_JSON(stats, Json({{"total_users", 2},
                                  {"active_today", 2},
                                  {"active_week", 2},
                                  {"total_tasks", 2},
                                  {"new_users_week", 2}}));

        const Json found =
            rpc("admin_list_users", {{"p_search", "CARLA"}, {"p_limit", 50}, {"p_offset", 0}})
                .json();
        QCOMPARE(found.size(), 1u);
        QCOMPARE(text(found[0], "email"), QStringLiteral("carla@example.org"));
        COMPARE_JSON(found[0]["task_count"], Json(2));
        COMPARE_JSON(found[0]["banned"], Json(false));
        QVERIFY(text(found[0], "created_at").endsWith('Z'));
        QVERIFY(found[0]["last_sign_in"].is_string());
        // The search text is literal: "%" matches no address.
        COMPARE_JSON(rpc("admin_list_users", {{"p_search", "%"}}).json(), Json::array());

        // A ban answers 204. After it, a password sign-in is refused and so is the refresh token
        // Carla got at sign-up, each with its code in the x-sb-error-code header.
        QCOMPARE(rpc("admin_ban_user", {{"p_user_id", carlaId}, {"p_ban", true}}).status, 204);
        const HttpResult banned = harness.send("POST", "/auth/v1/token?grant_type=password",
                                               credentials("carla@example.org"));
        QCOMPARE(banned.header("x-sb-error-code"), QByteArray("user_banned"));
        const HttpResult refresh =
            harness.send("POST", "/auth/v1/token?grant_type=refresh_token",
                         BackendHarness::body({{"refresh_token", carla["refresh_token"]}}));
        // The ban ended Carla's sessions.
        QCOMPARE(refresh.header("x-sb-error-code"), QByteArray("refresh_token_not_found"));
        // An administrator banning their own account is answered with 400.
        QCOMPARE(rpc("admin_ban_user",
                     {{"p_user_id", BackendHarness::userId(admin).toStdString()}, {"p_ban", true}})
                     .status,
                 400);
        const HttpResult nobody =
            rpc("admin_delete_user", {{"p_user_id", "00000000-0000-4000-8000-000000000000"}});
        // Deleting an id that matches no account answers with code P0002, and Carla is still
        // listed as banned.
        QCOMPARE(text(nobody.json(), "code"), QStringLiteral("P0002"));
        COMPARE_JSON(rpc("admin_list_users", {{"p_search", "carla"}}).json()[0]["banned"],
                     Json(true));
        QCOMPARE(rpc("admin_ban_user", {{"p_user_id", carlaId}, {"p_ban", false}}).status, 204);
        QCOMPARE(harness
                     .send("POST", "/auth/v1/token?grant_type=password",
                           credentials("carla@example.org"))
                     .status,
                 200);

        QCOMPARE(rpc("admin_delete_user", {{"p_user_id", carlaId}}).status, 204);
        QCOMPARE(harness
                     .send("POST", "/auth/v1/token?grant_type=password",
                           credentials("carla@example.org"))
                     .header("x-sb-error-code"),
                 QByteArray("invalid_credentials"));
        // Deleting Carla also removed her two tasks. An empty search lists every account, and only
        // the admin is left.
        COMPARE_JSON(rpc("admin_get_stats", Json::object()).json()["total_tasks"], Json(0));
        QCOMPARE(rpc("admin_list_users", {{"p_search", ""}}).json().size(), 1u);
    }
};

QTEST_GUILESS_MAIN(TestLocalBackendRpc)
#include "tst_localbackend_rpc.moc"
