/*
 * Checks the local backend's REST endpoints: stored row shapes and defaults, null ordering, filter
 * parsing, per-user row access, message rules, error responses, name uniqueness and bulk inserts.
 * initTestCase builds one shared harness with two signed-up users and seeds seven category names
 * for the second user, each containing characters that stress the filter parser. The other tests
 * run against that shared state in declaration order, so rows they add stay visible to the tests
 * that follow. orderingPlacesNullsLikePostgres builds its own harness instead, so its three tasks
 * are the only rows its user owns.
 */
#include "BackendHarness.h"

#include <QTest>

namespace {
// Returns the string at key, or a null QString when the key is missing or not a string.
QString text(const Json& json, const char* key) {
    return json.contains(key) && json[key].is_string()
               ? QString::fromStdString(json[key].get<std::string>())
               : QString();
}

// Collects key from every row in order. A JSON null becomes "<null>", so it differs from a missing
// or non-string value, which yields an empty string.
QStringList names(const Json& rows, const char* key = "name") {
    QStringList out;
    for (const Json& row : rows)
        out << (row[key].is_null() ? QStringLiteral("<null>") : text(row, key));
    return out;
}

using Headers = BackendHarness::Headers;
// Asks the server to return the written rows, so PATCH and POST responses carry a body to compare.
// The bad-request rows start from this header too.
const Headers representation = {{"Prefer", "return=representation"}};
} // namespace

class TestLocalBackendRest : public QObject {
    Q_OBJECT

private:
    // Held by pointer so that the harness starts in initTestCase and is destroyed in
    // cleanupTestCase, not when the test object is constructed.
    std::unique_ptr<BackendHarness> _harness;
    // Sign-up responses; the accessors below derive tokens and user ids from them on each call.
    Json _ana;
    Json _bruno;

    QString ana() const { return BackendHarness::accessToken(_ana); }
    QString bruno() const { return BackendHarness::accessToken(_bruno); }
    std::string anaId() const { return BackendHarness::userId(_ana).toStdString(); }
    std::string brunoId() const { return BackendHarness::userId(_bruno).toStdString(); }

private slots:
    void initTestCase() {
        _harness = std::make_unique<BackendHarness>();
        _ana = _harness->signUp(QStringLiteral("ana@example.org"));
        _bruno = _harness->signUp(QStringLiteral("bruno@example.org"));
        // The seven names contain a comma, a quote, parentheses, a backslash, a plain word, a
        // space and a plus. The filter tests expect exactly this set for the second user, and they
        // run before categoryNamesAreUniquePerUser adds "Casa" for the same user.
        for (const char* name : {"a,b", "c\"d", "(x)", "back\\slash", "plain", "with space", "1+1"})
            _harness->insert("categories", {{"user_id", brunoId()}, {"name", name}}, bruno());
    }
    void cleanupTestCase() { _harness.reset(); }

    void taskRowRoundTrip() {
        const Json stored = _harness->insert(
            "tasks",
            {{"user_id", anaId()},
             {"title", "Relatório"},
             {"deadline", "2025-03-04T15:00:00-03:00"},
             {"subtasks", Json::array({{{"id", "s1"}, {"title", "rascunho"}, {"done", false}}})},
             {"reminder_minutes_before", Json::array({10, 60})},
             {"updated_at", "2025-03-04T12:00:00.000Z"}},
            ana());
        // Generated and default columns, with the types the app reads.
        QVERIFY(text(stored, "id").size() == 36);
        QVERIFY(text(stored, "created_at").endsWith('Z'));
        // The -03:00 offset is normalised to UTC with milliseconds: 15:00-03:00 becomes
        // 18:00:00.000Z.
        QCOMPARE(text(stored, "deadline"), QStringLiteral("2025-03-04T18:00:00.000Z"));
        // Omitted columns take their defaults: priority 2, category "Geral", completed false,
        // sync_to_google_calendar true and notes null.
        COMPARE_JSON(stored["priority"], Json(2));
        QCOMPARE(text(stored, "category"), QStringLiteral("Geral"));
        COMPARE_JSON(stored["completed"], Json(false));
        COMPARE_JSON(stored["sync_to_google_calendar"], Json(true));
        QVERIFY(stored["notes"].is_null());
        COMPARE_JSON(stored["subtasks"][0]["title"], Json("rascunho"));
        COMPARE_JSON(stored["reminder_minutes_before"], Json::array({10, 60}));

        // Without a user_id the row belongs to the caller.
        COMPARE_JSON(_harness->insert("tasks", {{"title", "sem dono"}}, ana())["user_id"], anaId());

        const QString byId = "/rest/v1/tasks?id=eq." + text(stored, "id");
        // The select parameter narrows the returned representation to the three listed columns.
        const HttpResult patched = _harness->send(
            "PATCH", byId + "&select=id,completed,priority",
            BackendHarness::body({{"completed", true}, {"priority", 5}}), ana(), representation);
        QCOMPARE(patched.status, 200);
        COMPARE_JSON(patched.json(),
                     Json::array({{{"id", stored["id"]}, {"completed", true}, {"priority", 5}}}));
        QCOMPARE(_harness->send("DELETE", byId, {}, ana()).status, 204);
        // byId.section('?', 1) gives "id=eq.<id>". An empty result shows that the delete took
        // effect.
        COMPARE_JSON(_harness->select("tasks", ana(), "&" + byId.section('?', 1)), Json::array());
    }

    // Row a has a null deadline, b the earlier date and c the later date with completed true.
    // Ascending puts nulls last and descending puts them first; nullsfirst and nullslast override
    // that default. With two keys, completed.desc puts c first, and a comes before b because its
    // null deadline sorts first.
    void orderingPlacesNullsLikePostgres_data() {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("ascending: nulls last") << "deadline.asc" << QStringList{"b", "c", "a"};
        QTest::newRow("descending: nulls first") << "deadline.desc" << QStringList{"a", "c", "b"};
        QTest::newRow("ascending, nulls first")
            << "deadline.asc.nullsfirst" << QStringList{"a", "b", "c"};
        QTest::newRow("descending, nulls last")
            << "deadline.desc.nullslast" << QStringList{"c", "b", "a"};
        QTest::newRow("two keys") << "completed.desc,deadline.asc.nullsfirst"
                                  << QStringList{"c", "a", "b"};
    }

    void orderingPlacesNullsLikePostgres() {
        QFETCH(QString, order);
        QFETCH(QStringList, expected);
        BackendHarness harness;
        const QString token =
            BackendHarness::accessToken(harness.signUp(QStringLiteral("olga@example.org")));
        harness.insert("tasks", {{"title", "a"}, {"deadline", nullptr}}, token);
        harness.insert("tasks", {{"title", "b"}, {"deadline", "2025-01-01T10:00:00Z"}}, token);
        // A date-only deadline is accepted and still sorts after b's timestamp.
        harness.insert("tasks", {{"title", "c"}, {"deadline", "2025-02-01"}, {"completed", true}},
                       token);
        QCOMPARE(names(harness.select("tasks", token, "&order=" + order), "title"), expected);
    }

    void filterValuesKeepCommasQuotesAndParentheses_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        // Query strings as sent, already encoded.
        QTest::newRow("in, every element quoted")
            << "name=in.(%22a%2Cb%22,%22c%5C%22d%22,%22(x)%22)"
            << QStringList{"a,b", "c\"d", "(x)"};
        // An unquoted element may contain a quote character.
        QTest::newRow("in, unquoted quote inside")
            << "name=in.(c%22d,plain)" << QStringList{"c\"d", "plain"};
        // %5C%5C decodes to two backslashes; inside quotes one escapes the other, which matches
        // the stored single backslash.
        QTest::newRow("in, escaped backslash")
            << "name=in.(%22back%5C%5Cslash%22)" << QStringList{"back\\slash"};
        // An empty list matches no row and is not an error.
        QTest::newRow("in, empty list") << "name=in.()" << QStringList{};
        QTest::newRow("eq takes the rest literally") << "name=eq.a%2Cb" << QStringList{"a,b"};
        // eq keeps the quotes literally, so the value "\"plain\"" matches nothing.
        QTest::newRow("eq does not unquote") << "name=eq.%22plain%22" << QStringList{};
        // In the query string an unencoded '+' decodes to a space.
        QTest::newRow("plus is a space") << "name=eq.with+space" << QStringList{"with space"};
        QTest::newRow("encoded plus is a plus") << "name=eq.1%2B1" << QStringList{"1+1"};
        // not.in excludes six of the seven seeded names, leaving only "1+1".
        QTest::newRow("not in") << "name=not.in.(%22a%2Cb%22,plain,%22c%5C%22d%22,%22(x)%22,%"
                                   "22back%5C%5Cslash%22,%22with%20space%22)"
                                << QStringList{"1+1"};
        // Each * is a wildcard, so *la* matches the two names that contain "la".
        QTest::newRow("like") << "name=like.*la*" << QStringList{"back\\slash", "plain"};
    }

    // Both lists are sorted before comparing, so the check ignores row order.
    void filterValuesKeepCommasQuotesAndParentheses() {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        const HttpResult result = _harness->send(
            "GET", "/rest/v1/categories?select=name&order=name&" + query, {}, bruno());
        QCOMPARE(result.status, 200);
        QStringList got = names(result.json());
        got.sort();
        QStringList want = expected;
        want.sort();
        QCOMPARE(got, want);
    }

    void usersReachOnlyTheirOwnRows() {
        const Json mine =
            _harness->insert("tasks", {{"user_id", anaId()}, {"title", "Só da Ana"}}, ana());
        const QString id = text(mine, "id");
        const QString filter = "/rest/v1/tasks?id=eq." + id;
        // Bruno's filters cannot widen what he sees or touches.
        COMPARE_JSON(
            _harness->select("tasks", bruno(), "&user_id=eq." + QString::fromStdString(anaId())),
            Json::array());
        // The row is invisible to the second user, so the PATCH matches zero rows and returns 200
        // with an empty array rather than an error.
        const HttpResult update = _harness->send(
            "PATCH", filter, BackendHarness::body({{"title", "x"}}), bruno(), representation);
        QCOMPARE(update.status, 200);
        COMPARE_JSON(update.json(), Json::array());
        // The DELETE also reports 204 while matching nothing; the later select confirms that the
        // row survived.
        QCOMPARE(_harness->send("DELETE", filter, {}, bruno()).status, 204);
        // Without a session there is nothing to see at all.
        QCOMPARE(_harness->send("GET", "/rest/v1/tasks?id=eq." + id).status, 401);

        // Inserting a row that names another user is refused with 403.
        const HttpResult forged = _harness->send(
            "POST", "/rest/v1/tasks",
            BackendHarness::body({{"user_id", anaId()}, {"title", "intruso"}}), bruno());
        QCOMPARE(forged.status, 403);
        QCOMPARE(text(forged.json(), "code"), QStringLiteral("42501"));
        const Json own =
            _harness->insert("tasks", {{"user_id", brunoId()}, {"title", "meu"}}, bruno());
        // Handing his own row over to the other user is refused as well.
        const HttpResult handOver =
            _harness->send("PATCH", "/rest/v1/tasks?id=eq." + text(own, "id"),
                           BackendHarness::body({{"user_id", anaId()}}), bruno());
        QCOMPARE(handOver.status, 403);
        // With no token the insert is rejected with 401 before any ownership check.
        const HttpResult anonymous =
            _harness->send("POST", "/rest/v1/tasks",
                           BackendHarness::body({{"user_id", anaId()}, {"title", "anon"}}));
        QCOMPARE(anonymous.status, 401);

        const Json still = _harness->select("tasks", ana(), "&id=eq." + id);
        QCOMPARE(still.size(), 1u);
        QCOMPARE(text(still[0], "title"), QStringLiteral("Só da Ana"));
        // Of everything attempted above, only the task he inserted for himself exists under his
        // name.
        QCOMPARE(_harness->select("tasks", bruno()).size(), 1u);
    }

    void messagesFollowTheirConversation() {
        // A conversation inserted without a title gets a default title and a filled updated_at.
        const Json talk = _harness->insert("conversations", {{"user_id", anaId()}}, ana());
        QCOMPARE(text(talk, "title"), QStringLiteral("Nova conversa"));
        QVERIFY(!text(talk, "updated_at").isEmpty());
        // mentioned_task_ids is sent as a JSON-encoded string and comes back as the same string,
        // not parsed into an array.
        const Json message = _harness->insert("conversation_messages",
                                              {{"conversation_id", talk["id"]},
                                               {"role", "user"},
                                               {"content", "Oi"},
                                               {"mentioned_task_ids", "[\"t1\",\"t2\"]"}},
                                              ana());
        QCOMPARE(text(message, "mentioned_task_ids"), QStringLiteral("[\"t1\",\"t2\"]"));

        const QString ofTalk = "&conversation_id=eq." + text(talk, "id");
        // Someone who does not own the conversation can neither read its messages nor post into
        // it.
        COMPARE_JSON(_harness->select("conversation_messages", bruno(), ofTalk), Json::array());
        const HttpResult intrude = _harness->send(
            "POST", "/rest/v1/conversation_messages",
            BackendHarness::body(
                {{"conversation_id", talk["id"]}, {"role", "user"}, {"content", "psst"}}),
            bruno());
        QCOMPARE(intrude.status, 403);

        // Messages are never edited, and their role is one of three.
        QCOMPARE(_harness
                     ->send("PATCH", "/rest/v1/conversation_messages?id=eq." + text(message, "id"),
                            BackendHarness::body({{"content", "editado"}}), ana())
                     .status,
                 403);
        // A role outside the allowed set is rejected with code 23514.
        const HttpResult robot = _harness->send(
            "POST", "/rest/v1/conversation_messages",
            BackendHarness::body(
                {{"conversation_id", talk["id"]}, {"role", "robot"}, {"content", "?"}}),
            ana());
        QCOMPARE(text(robot.json(), "code"), QStringLiteral("23514"));

        // Deleting the conversation also removes its messages, as the empty select afterwards
        // shows.
        QCOMPARE(
            _harness->send("DELETE", "/rest/v1/conversations?id=eq." + text(talk, "id"), {}, ana())
                .status,
            204);
        COMPARE_JSON(_harness->select("conversation_messages", ana(), ofTalk), Json::array());
    }

    // Each row gives the method, path, body, optional Accept header, expected status and error
    // code.
    void badRequestsChangeNothing_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("accept");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        // Template for a task row; %1 is replaced with the first user's id before sending.
        const QByteArray row = "{\"title\":\"novo\",\"user_id\":\"%1\"}";
        QTest::newRow("malformed json")
            << QByteArray("POST") << "/rest/v1/tasks" << QByteArray("{\"title\":") << QByteArray()
            << 400 << "PGRST102";
        QTest::newRow("unknown table") << QByteArray("GET") << "/rest/v1/todos" << QByteArray()
                                       << QByteArray() << 404 << "PGRST205";
        QTest::newRow("unknown column selected")
            << QByteArray("GET") << "/rest/v1/tasks?select=colour" << QByteArray() << QByteArray()
            << 400 << "42703";
        QTest::newRow("unknown column in a filter")
            << QByteArray("DELETE") << "/rest/v1/tasks?colour=eq.red" << QByteArray()
            << QByteArray() << 400 << "42703";
        QTest::newRow("unknown column written")
            << QByteArray("POST") << "/rest/v1/tasks"
            << QByteArray("{\"title\":\"x\",\"colour\":\"red\"}") << QByteArray() << 400
            << "PGRST204";
        QTest::newRow("unknown operator") << QByteArray("DELETE") << "/rest/v1/tasks?title=almost.x"
                                          << QByteArray() << QByteArray() << 400 << "PGRST100";
        QTest::newRow("unclosed list") << QByteArray("DELETE") << "/rest/v1/tasks?title=in.(a,b"
                                       << QByteArray() << QByteArray() << 400 << "PGRST100";
        QTest::newRow("not an identifier")
            << QByteArray("DELETE") << "/rest/v1/tasks?id=eq.1%20OR%201=1" << QByteArray()
            << QByteArray() << 400 << "22P02";
        QTest::newRow("injection as a column")
            << QByteArray("GET") << "/rest/v1/tasks?select=id,(select%20email%20from%20users)"
            << QByteArray() << QByteArray() << 400 << "PGRST100";
        QTest::newRow("null where a value is required")
            << QByteArray("POST") << "/rest/v1/tasks"
            << QByteArray("{\"title\":\"x\",\"priority\":null}") << QByteArray() << 400 << "23502";
        QTest::newRow("subtasks that are not a list")
            << QByteArray("POST") << "/rest/v1/tasks"
            << QByteArray("{\"title\":\"x\",\"subtasks\":{\"id\":\"s1\"}}") << QByteArray() << 400
            << "23514";
        QTest::newRow("text into an integer")
            << QByteArray("POST") << "/rest/v1/tasks"
            << QByteArray("{\"title\":\"x\",\"priority\":\"alta\"}") << QByteArray() << 400
            << "22P02";
        QTest::newRow("delete without a filter") << QByteArray("DELETE") << "/rest/v1/tasks"
                                                 << QByteArray() << QByteArray() << 400 << "21000";
        // With the single-object Accept header, inserting two rows yields 406.
        QTest::newRow("two rows where one was promised")
            << QByteArray("POST") << "/rest/v1/tasks" << QByteArray("[" + row + "," + row + "]")
            << QByteArray("application/vnd.pgrst.object+json") << 406 << "PGRST116";
        // The notes value alone is 1100 × 1024 = 1,126,400 bytes, and the request is expected to
        // get 413.
        QTest::newRow("over-long body") << QByteArray("POST") << "/rest/v1/tasks"
                                        << QByteArray("{\"title\":\"x\",\"notes\":\"") +
                                               QByteArray(1100 * 1024, 'n') + QByteArray("\"}")
                                        << QByteArray() << 413 << "PGRST413";
    }

    void badRequestsChangeNothing() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, accept);
        QFETCH(int, status);
        QFETCH(QString, code);
        // Snapshot of the first user's tasks; after the failed request the list must be identical,
        // so nothing was partly written.
        const Json before = _harness->select("tasks", ana());
        Headers headers = representation;
        if (!accept.isEmpty())
            headers.append({"Accept", accept});
        // Bodies without %1 pass through unchanged.
        const HttpResult result = _harness->send(
            method, path, QByteArray(body).replace("%1", QByteArray::fromStdString(anaId())), ana(),
            headers);
        QCOMPARE(result.status, status);
        const Json error = result.json();
        QCOMPARE(text(error, "code"), code);
        // Every error body carries code, message, details and hint.
        QVERIFY(error.contains("message") && error.contains("details") && error.contains("hint"));
        COMPARE_JSON(_harness->select("tasks", ana()), before);
    }

    void categoryNamesAreUniquePerUser() {
        _harness->insert("categories", {{"user_id", anaId()}, {"name", "Casa"}}, ana());
        const HttpResult twice =
            _harness->send("POST", "/rest/v1/categories",
                           BackendHarness::body({{"user_id", anaId()}, {"name", "Casa"}}), ana());
        // A second category with the same name for the same user conflicts with 409.
        QCOMPARE(twice.status, 409);
        QCOMPARE(text(twice.json(), "code"), QStringLiteral("23505"));
        // Another user may use the same name.
        _harness->insert("categories", {{"user_id", brunoId()}, {"name", "Casa"}}, bruno());
    }

    // The columns list sets which keys are inserted for every object in the array. The second
    // object lacks notes, so it gets null rather than the column default.
    void bulkInsertTakesTheColumnsList() {
        const HttpResult result = _harness->send(
            "POST",
            "/rest/v1/tasks?columns=%22title%22,%22user_id%22,%22notes%22&select=title,notes",
            BackendHarness::body(
                Json::array({{{"title", "um"}, {"user_id", anaId()}, {"notes", "pão"}},
                             {{"title", "dois"}, {"user_id", anaId()}}})),
            ana(), representation);
        QCOMPARE(result.status, 201);
        // A key the list names but an object lacks is null, not the default.
        COMPARE_JSON(
            result.json(),
            Json::parse(
                "[{\"title\":\"um\",\"notes\":\"pão\"},{\"title\":\"dois\",\"notes\":null}]"));
    }
};

QTEST_GUILESS_MAIN(TestLocalBackendRest)
#include "tst_localbackend_rest.moc"
