// Table and procedure calls of the backend client against the local backend,
// over real HTTP and SQLite.
#include "ClientTestKit.h"
#include "LocalBackendFixture.h"
#include "common/RunTask.h"
#include "platform/SecureStorage.h"
#include "platform/supabase/NetworkException.h"
#include "platform/supabase/PostgrestException.h"
#include "platform/supabase/SupabaseAuth.h"

#include <QCoroTask>
#include <QtTest>

using Json = nlohmann::ordered_json;

namespace {

// Builds a complete task row owned by `userId`, with fixed values for every other column. Only
// title and sort_order vary between calls. `sortOrder` is taken as a Json, so callers may pass any
// JSON value that the ordering checks need.
Json taskRow(const QString& userId, const QString& title, Json sortOrder) {
    return Json{{"user_id", userId.toStdString()},
                {"title", title.toStdString()},
                {"notes", nullptr},
                {"deadline", nullptr},
                {"priority", 3},
                {"category", "Geral"},
                {"completed", false},
                {"completed_at", nullptr},
                {"sort_order", std::move(sortOrder)},
                {"updated_at", "2025-11-04T18:40:01.000Z"},
                {"subtasks", Json::array()},
                {"linked_conversation_id", nullptr},
                {"reminder_minutes_before", Json::array({10, 60})},
                {"google_calendar_event_id", nullptr},
                {"sync_to_google_calendar", true}};
}

// Keeps the rows' own order, so a comparison against this list also checks the order the query
// returned. at() throws if a row has no "title", which fails the test instead of adding an empty
// entry.
QStringList titles(const Json& rows) {
    QStringList out;
    for (const auto& row : rows)
        out.append(QString::fromStdString(row.at("title").get<std::string>()));
    return out;
}

// Sorts after collecting, so comparisons ignore the order the server returned: rows named "c" and
// "a" give {"a", "c"}, which matches a sorted expected list.
QStringList names(const Json& rows) {
    QStringList out;
    for (const auto& row : rows)
        out.append(QString::fromStdString(row.at("name").get<std::string>()));
    out.sort();
    return out;
}

} // namespace

class TestClientTables : public QObject {
    Q_OBJECT

private:
    // Started once in initTestCase and shared by every test function, so rows written by one test
    // stay visible to the tests that run after it.
    LocalBackendFixture _backend;
    std::unique_ptr<ClientTestKit> _kit;
    // Two separately signed-up clients, so that usersAreKeptApart can check one user against the
    // other's rows.
    std::unique_ptr<SupabaseClient> _alice;
    std::unique_ptr<SupabaseClient> _bob;
    QString _aliceId;
    QString _bobId;

private slots:
    // Runs once before all tests. Every test filters or inserts by these ids, so an empty id is
    // rejected here rather than letting later checks pass or fail for the wrong reason.
    void initTestCase() {
        SecureStorage::disableKeychain();
        QVERIFY(_backend.start());
        _kit = std::make_unique<ClientTestKit>(_backend.url(), _backend.key());
        _alice = _kit->signedUpClient(QStringLiteral("alice"));
        _bob = _kit->signedUpClient(QStringLiteral("bob"));
        // value_or turns a missing user id into an empty string, which the QVERIFYs below then
        // reject.
        _aliceId = _alice->currentUserId().value_or(QString());
        _bobId = _bob->currentUserId().value_or(QString());
        QVERIFY(!_aliceId.isEmpty());
        QVERIFY(!_bobId.isEmpty());
    }

    void insertSelectUpdateDelete() {
        // The test expects single() to make execute yield the inserted row as one object rather
        // than an array, which is why is_object is checked.
        const Json inserted = runTask(
            _alice->from("tasks").insert(taskRow(_aliceId, "Comprar pão", 2)).single().execute());
        QVERIFY(inserted.is_object());
        QVERIFY(inserted.at("id").is_string());
        QVERIFY(inserted.at("created_at").is_string());
        QCOMPARE(inserted.at("title"), "Comprar pão");
        // The array column must come back exactly as it was sent.
        QCOMPARE(inserted.at("reminder_minutes_before"), Json::array({10, 60}));
        const QString id = QString::fromStdString(inserted.at("id").get<std::string>());
        // The three rows are inserted with sort_order 2, 5 and 1, out of order, so the ordered
        // select has to reorder them to 1, 2, 5: "primeira", "Comprar pão", "por último".
        runTask(_alice->from("tasks").insert(taskRow(_aliceId, "por último", 5)).execute());
        runTask(_alice->from("tasks").insert(taskRow(_aliceId, "primeira", 1)).execute());

        // Re-reads Alice's tasks, sorted by sort_order ascending with nulls last, after each
        // change below.
        auto ordered = [&] {
            return runTask(
                _alice->from("tasks")
                    .select()
                    .eq("user_id", _aliceId)
                    .order("sort_order", PostgrestQuery::Ascending, PostgrestQuery::NullsLast)
                    .execute());
        };
        QCOMPARE(titles(ordered()), (QStringList{"primeira", "Comprar pão", "por último"}));

        const Json updated = runTask(_alice->from("tasks")
                                         .update(Json{{"title", "Comprar pão integral"}})
                                         .eq("id", id)
                                         .execute());
        // The update asks for no returned rows, and the test expects execute to yield JSON null
        // rather than the changed row.
        QVERIFY(updated.is_null());
        QCOMPARE(titles(ordered()),
                 (QStringList{"primeira", "Comprar pão integral", "por último"}));

        // The ids are taken in sorted order, so mid(0, 2) covers the first two titles. Deleting
        // them leaves only "por último", and deleting ids.last() then empties the list.
        QStringList ids;
        for (const auto& row : ordered())
            ids.append(QString::fromStdString(row.at("id").get<std::string>()));
        runTask(_alice->from("tasks").deleteRows().in("id", ids.mid(0, 2)).execute());
        QCOMPARE(titles(ordered()), QStringList{"por último"});
        runTask(_alice->from("tasks").deleteRows().eq("id", ids.last()).execute());
        QCOMPARE(ordered(), Json::array());
    }

    // Names full of the filter syntax's own characters are matched as data.
    void filterValuesAreData() {
        // Each value contains characters that the filter syntax uses itself: comma, quote,
        // parentheses, backslash, space, plus and dots. The checks below pass only if the server
        // reads every one of them as a single plain value.
        const QStringList tricky{"a,b", "c\"d", "(e)", "f\\g", "h i+j", "k.eq.l"};
        for (qsizetype i = 0; i < tricky.size(); ++i) {
            runTask(_alice->from("categories")
                        .insert(Json{{"user_id", _aliceId.toStdString()},
                                     {"name", tricky.at(i).toStdString()},
                                     {"sort_order", i}})
                        .execute());
        }
        // A decoy: splitting "a,b" at its comma would yield "a". Its absence from `listed`, and
        // its survival after the delete below, show that the comma stayed inside the value.
        runTask(
            _alice->from("categories")
                .insert(Json{{"user_id", _aliceId.toStdString()}, {"name", "a"}, {"sort_order", 9}})
                .execute());
        const Json listed = runTask(_alice->from("categories")
                                        .select("name")
                                        .eq("user_id", _aliceId)
                                        .in("name", tricky)
                                        .execute());
        QStringList expected = tricky;
        expected.sort();
        QCOMPARE(names(listed), expected);
        for (const QString& name : tricky) {
            // maybeSingle must find exactly one object for each name. QVERIFY2 prints the
            // offending name when it does not.
            const Json one = runTask(_alice->from("categories")
                                         .select("id, name")
                                         .eq("user_id", _aliceId)
                                         .eq("name", name)
                                         .maybeSingle()
                                         .execute());
            QVERIFY2(one.is_object(), qPrintable(name));
            QCOMPARE(QString::fromStdString(one.at("name").get<std::string>()), name);
        }
        // Deletes with the same in-list as the select, so only the decoy "a" should remain
        // afterwards.
        runTask(_alice->from("categories")
                    .deleteRows()
                    .eq("user_id", _aliceId)
                    .in("name", tricky)
                    .execute());
        const Json left =
            runTask(_alice->from("categories").select("name").eq("user_id", _aliceId).execute());
        QCOMPARE(names(left), QStringList{"a"});
    }

    void usersAreKeptApart() {
        const Json mine = runTask(
            _alice->from("tasks").insert(taskRow(_aliceId, "da Alice", 0)).single().execute());
        const QString id = QString::fromStdString(mine.at("id").get<std::string>());

        // Bob neither sees, changes nor deletes Alice's row, even by its id.
        QCOMPARE(runTask(_bob->from("tasks").select().execute()), Json::array());
        QCOMPARE(runTask(_bob->from("tasks").select().eq("user_id", _aliceId).execute()),
                 Json::array());
        // Neither call is expected to throw. The backend changes no rows, and Alice's re-read
        // below proves it.
        runTask(_bob->from("tasks").update(Json{{"title", "do Bob"}}).eq("id", id).execute());
        runTask(_bob->from("tasks").deleteRows().eq("id", id).execute());
        const Json still =
            runTask(_alice->from("tasks").select("title").eq("id", id).single().execute());
        QCOMPARE(still.at("title"), "da Alice");

        // Nor can he write a row in her name.
        try {
            // Reaching QFAIL means the insert succeeded. An exception of any other type is not
            // caught here and also fails the test.
            runTask(_bob->from("tasks").insert(taskRow(_aliceId, "intruso", 0)).execute());
            QFAIL("the insert was accepted");
        } catch (const PostgrestException& error) {
            QCOMPARE(error.code(), QStringLiteral("42501"));
            QCOMPARE(error.status(), 403);
        }
        // Removes Alice's row so it does not remain in her task list for the tests that follow.
        runTask(_alice->from("tasks").deleteRows().eq("id", id).execute());
    }

    void remoteProcedures() {
        // Before the grant, is_admin is false and both admin procedures are refused.
        QCOMPARE(runTask(_alice->rpc("is_admin")), Json(false));
        const Json params = {{"p_search", ""}, {"p_limit", 50}, {"p_offset", 0}};
        QVERIFY_THROWS_EXCEPTION(PostgrestException,
                                 runTask(_alice->rpc("admin_list_users", params)));
        QVERIFY_THROWS_EXCEPTION(PostgrestException, runTask(_alice->rpc("admin_get_stats")));

        // The grant is made on the backend directly. The checks after it use the same client
        // without signing in again, so the change must show up for the existing session.
        QVERIFY(_backend.grantAdmin(_alice->auth().currentUser()->email));
        QCOMPARE(runTask(_alice->rpc("is_admin")), Json(true));
        const Json users = runTask(_alice->rpc("admin_list_users", params));
        QVERIFY(users.is_array());
        // At least two users, because both test users signed up in initTestCase.
        QVERIFY(users.size() >= 2);
        const Json stats = runTask(_alice->rpc("admin_get_stats"));
        QVERIFY(stats.is_object());
        QVERIFY(stats.at("total_users").get<int>() >= 2);
    }

    // `call` selects which case of the switch in refusalsCarryTheBackendsError runs. A row lists
    // more than one code when either code is accepted, as for the unknown table.
    void refusalsCarryTheBackendsError_data() {
        QTest::addColumn<int>("call");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("unknown table") << 0 << 404 << QStringList{"PGRST205", "42P01"};
        QTest::newRow("unknown column in a filter") << 1 << 400 << QStringList{"42703"};
        QTest::newRow("unknown column in a row") << 2 << 400 << QStringList{"PGRST204"};
        QTest::newRow("single object but no row") << 3 << 406 << QStringList{"PGRST116"};
        QTest::newRow("unknown procedure") << 4 << 404 << QStringList{"PGRST202"};
    }
    void refusalsCarryTheBackendsError() {
        QFETCH(int, call);
        QFETCH(int, status);
        QFETCH(QStringList, codes);
        try {
            // Each case makes one call that must be refused. Falling through to QFAIL means the
            // call succeeded.
            switch (call) {
            case 0:
                runTask(_alice->from("taskz").select().execute());
                break;
            case 1:
                runTask(_alice->from("tasks").select().eq("colour", "red").execute());
                break;
            case 2:
                runTask(_alice->from("categories")
                            .insert(Json{{"user_id", _aliceId.toStdString()},
                                         {"name", "x"},
                                         {"colour", "red"}})
                            .execute());
                break;
            case 3:
                // The test relies on no task having this id, so single() meets zero rows.
                runTask(_alice->from("tasks")
                            .select()
                            .eq("id", "00000000-0000-4000-8000-000000000000")
                            .single()
                            .execute());
                break;
            case 4:
                runTask(_alice->rpc("no_such_procedure"));
                break;
            }
            QFAIL("no refusal");
        } catch (const PostgrestException& error) {
            // Each refusal must carry the expected HTTP status, one of the listed codes and a
            // non-empty message.
            QCOMPARE(error.status(), status);
            QVERIFY2(codes.contains(error.code()), qPrintable(error.code()));
            QVERIFY(!error.message().isEmpty());
        }
    }

    void unreachableBackendIsANetworkError() {
        // Points a client at an address where the test expects no server to be listening, with
        // session persistence off. Both the table path and the rpc path must raise
        // NetworkException, not PostgrestException.
        auto offline = std::make_unique<SupabaseClient>(QUrl(QStringLiteral("http://127.0.0.1:9")),
                                                        _backend.key(),
                                                        SupabaseOptions{.persistSession = false});
        QVERIFY_THROWS_EXCEPTION(NetworkException,
                                 runTask(offline->from("tasks").select().execute()));
        QVERIFY_THROWS_EXCEPTION(NetworkException, runTask(offline->rpc("is_admin")));
    }
};

QTEST_GUILESS_MAIN(TestClientTables)
#include "tst_client_tables.moc"
