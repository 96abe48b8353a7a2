// The hosted schema on a real PostgreSQL: the migrations applied in order on
// top of a stand-in for the hosted auth schema, then checked the way the API
// roles reach them (role "authenticated" with the caller's token claims).

#include "PostgresCluster.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QTest>
#include <QUuid>

#include <nlohmann/json.hpp>
#include <set>

using Json = nlohmann::json;

namespace {

// Caller value for the signed-out role; as() checks for it before treating a caller as a user id.
// The refusal tests pass it through as is, because _ids has no entry under this name.
const QString anon = QStringLiteral("anon");

// Random id, used for new fixture users and, in the ban test, as an id that matches no account.
QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The SQLSTATE of a failed run, from psql's verbose error line.
QString sqlState(const PostgresCluster::Result& result) {
    // Takes the five-character code that VERBOSITY=verbose prints after ERROR:; "ERROR:  42501:
    // permission denied" gives 42501. Output without such a line gives an empty string, which
    // fails any comparison with a code.
    static const QRegularExpression code(QStringLiteral("ERROR:\\s+([0-9A-Z]{5}):"));
    return code.match(result.err).captured(1);
}

// Placeholders of expected values: "<uuid>" and "<timestamp>" stand for any
// value of that kind, since the database generates them.
bool matches(const Json& expected, const Json& actual) {
    // Any string that parses as a UUID passes.
    if (expected == "<uuid>")
        return actual.is_string() &&
               !QUuid::fromString(QString::fromStdString(actual.get<std::string>())).isNull();
    // Any string Qt reads as an ISO date with milliseconds passes.
    if (expected == "<timestamp>")
        return actual.is_string() &&
               QDateTime::fromString(QString::fromStdString(actual.get<std::string>()),
                                     Qt::ISODateWithMs)
                   .isValid();
    // nlohmann::json compares numbers across integer and float types, so an integer expected field
    // must come back as an integer, not just as an equal number.
    if (expected.is_number_integer() && !actual.is_number_integer())
        return false;
    // Placeholders are recognised only as whole top-level field values; everything else, nested
    // lists and objects included, must be exactly equal.
    return expected == actual;
}

} // namespace

class TstMigrations : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void rowsReadBackInTheAppsFormat_data();
    void rowsReadBackInTheAppsFormat();
    void usersReachOnlyTheirOwnRows_data();
    void usersReachOnlyTheirOwnRows();
    void forbiddenWritesAreRefused_data();
    void forbiddenWritesAreRefused();
    void adminProceduresRefuseOthers_data();
    void adminProceduresRefuseOthers();
    void isAdminAnswersForTheCaller_data();
    void isAdminAnswersForTheCaller();
    void statsCountEveryAccount();
    void listUsersSearchesEmails_data();
    void listUsersSearchesEmails();
    void banBlocksAndRestoresSignIn();
    void deleteRemovesTheAccountAndItsData();
    void deleteEventsCarryWhatClientsMatch_data();
    void deleteEventsCarryWhatClientsMatch();

private:
    // Runs `sql` in one transaction as `caller`: a user id, `anon`, or empty
    // for the superuser. Sessions use UTC, as the hosted API does.
    PostgresCluster::Result as(const QString& caller, const QString& sql) const;
    // Like `as`, but fails the test unless it succeeds; returns the output.
    QString must(const QString& caller, const QString& sql) const;
    // Replaces every {key} with the id stored under that key; {alice} becomes that user's id. Keys
    // not in _ids stay as written.
    [[nodiscard]] QString expand(QString text) const;
    // Everything Alice owns, as text: it must survive every foreign attempt.
    [[nodiscard]] QString aliceFootprint() const;
    // extraColumns and extraValues are pasted right after id/email and their values, so each must
    // begin with a comma, as the calls in initTestCase show.
    QString createUser(const QString& email, const QString& extraColumns = {},
                       const QString& extraValues = {});

    // The server is only started in initTestCase; construction just records the binary folder
    // given at build time.
    PostgresCluster _cluster{QStringLiteral(VELMAR_POSTGRES_BIN_DIR)};
    // Ids of fixture rows by key, such as alice, aliceTask or bobConversation. Tests add keys as
    // they run (dave, erin), and slots run in declaration order, so later tests see those keys.
    QHash<QString, QString> _ids;
};

PostgresCluster::Result TstMigrations::as(const QString& caller, const QString& sql) const {
    // One transaction per script, so every set local lasts only for this run and nothing leaks
    // into the next caller's session.
    QString script = QStringLiteral("begin;\nset local timezone = 'UTC';\n");
    if (caller == anon) {
        script += QStringLiteral("set local role anon;\n");
    } else if (!caller.isEmpty()) {
        // A user caller gets the authenticated role plus token claims whose sub is the user id,
        // the form the hosted API gives a signed-in request.
        script += QStringLiteral("set local role authenticated;\n"
                                 "set local request.jwt.claims = "
                                 "'{\"sub\":\"%1\",\"role\":\"authenticated\"}';\n")
                      .arg(caller);
    }
    // With ON_ERROR_STOP, a failing statement ends the script before commit, so a refused write
    // leaves nothing behind.
    return _cluster.psql(script + expand(sql) + QStringLiteral(";\ncommit;\n"));
}

QString TstMigrations::must(const QString& caller, const QString& sql) const {
    const auto result = as(caller, sql);
    if (!result.ok())
        qWarning().noquote() << "failed:" << expand(sql) << "\n" << result.err;
    // <failed> is neither an id nor a count, so whatever uses the result fails too instead of
    // passing on empty output.
    return result.ok() ? result.out : QStringLiteral("<failed>");
}

QString TstMigrations::expand(QString text) const {
    for (auto it = _ids.cbegin(); it != _ids.cend(); ++it)
        text.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), it.value());
    return text;
}

QString TstMigrations::aliceFootprint() const {
    // Runs as superuser, so row security does not hide anything. Each row is cast to text and
    // ordered by id, so any changed column or added or removed row changes the string, while equal
    // states give equal text.
    return must(
        {},
        QStringLiteral("select concat_ws(' | ',"
                       " (select string_agg(t::text, ',' order by t.id) from public.tasks t"
                       "  where t.user_id = '{alice}'),"
                       " (select string_agg(c::text, ',' order by c.id) from public.categories c"
                       "  where c.user_id = '{alice}'),"
                       " (select string_agg(c::text, ',' order by c.id) from public.conversations c"
                       "  where c.user_id = '{alice}'),"
                       " (select string_agg(m::text, ',' order by m.id)"
                       "  from public.conversation_messages m"
                       "  join public.conversations c on c.id = m.conversation_id"
                       "  where c.user_id = '{alice}'),"
                       " (select u::text from auth.users u where u.id = '{alice}'))"));
}

QString TstMigrations::createUser(const QString& email, const QString& extraColumns,
                                  const QString& extraValues) {
    // The id is made here rather than by the database, so it can be returned without reading it
    // back.
    const QString id = newId();
    must({}, QStringLiteral("insert into auth.users (id, email%1) values ('%2', '%3'%4)")
                 .arg(extraColumns, id, email, extraValues));
    return id;
}

void TstMigrations::initTestCase() {
    // Logical decoding lets the delete-event test read what the server
    // publishes for a deleted row.
    QVERIFY2(_cluster.start({QStringLiteral("wal_level=logical")}),
             qPrintable(_cluster.errorText()));

    // The auth schema script runs before any migration so migrations can refer to its tables; each
    // file is one psql run that stops at its first error.
    QStringList scripts{QStringLiteral(HOSTED_AUTH_STUB)};
    const QDir migrations(QStringLiteral(VELMAR_MIGRATIONS_DIR));
    // QDir::Name sorts by file name, so migration files apply in the order their names sort.
    const QStringList names =
        migrations.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    QVERIFY2(!names.isEmpty(), "no migrations found");
    for (const QString& name : names)
        scripts << migrations.filePath(name);
    for (const QString& path : scripts) {
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const auto result = _cluster.psql(QString::fromUtf8(file.readAll()));
        // A failing script ends the test case with its path and psql's error.
        QVERIFY2(result.ok(), qPrintable(path + QStringLiteral(":\n") + result.err));
    }

    // Alice signed in today and is new; Bob and Carol are older and were not
    // seen this week. Carol is the administrator.
    _ids[QStringLiteral("alice")] =
        createUser(QStringLiteral("alice@example.org"), QStringLiteral(", last_sign_in_at"),
                   QStringLiteral(", now()"));
    // Created 30 days ago and last signed in 10 days ago, so this user falls outside both today
    // and this week.
    _ids[QStringLiteral("bob")] = createUser(
        QStringLiteral("bob@example.org"), QStringLiteral(", created_at, last_sign_in_at"),
        QStringLiteral(", now() - interval '30 days', now() - interval '10 days'"));
    // Created 31 days ago and never signed in, since last_sign_in_at is left out.
    _ids[QStringLiteral("carol")] =
        createUser(QStringLiteral("carol@example.org"), QStringLiteral(", created_at"),
                   QStringLiteral(", now() - interval '31 days'"));
    // Written as superuser; plain users cannot read this table, as a refusal test below checks.
    must({}, QStringLiteral("insert into public.admins (user_id) values ('{carol}')"));

    // Each user writes their own rows, through the policies.
    for (const QString& who : {QStringLiteral("alice"), QStringLiteral("bob")}) {
        const QString uid = _ids[who];
        // Fixture rows are inserted through as() as their owner, so they pass the same insert
        // policies the app's writes do. returning id makes must() output the new id, stored under
        // keys such as aliceTask.
        _ids[who + QStringLiteral("Task")] = must(
            uid, QStringLiteral("insert into public.tasks (user_id, title) values ('%1', '%2 task')"
                                " returning id")
                     .arg(uid, who));
        // Each user gets a category named Trabalho, which the duplicate-name refusal relies on for
        // bob.
        must(uid, QStringLiteral("insert into public.categories (user_id, name, sort_order)"
                                 " values ('%1', 'Trabalho', 1)")
                      .arg(uid));
        _ids[who + QStringLiteral("Conversation")] =
            must(uid, QStringLiteral("insert into public.conversations (user_id) values ('%1')"
                                     " returning id")
                          .arg(uid));
        _ids[who + QStringLiteral("Message")] =
            must(uid, QStringLiteral("insert into public.conversation_messages"
                                     " (conversation_id, role, content, mentioned_task_ids)"
                                     " values ('%1', 'user', 'Olá', '[]') returning id")
                          .arg(_ids[who + QStringLiteral("Conversation")]));
    }
    // Every stored value must be a UUID; a failed must() left <failed> behind and is caught here
    // rather than in a later test.
    for (const QString& id : std::as_const(_ids))
        QVERIFY2(!QUuid::fromString(id).isNull(), "fixture rows were not created");
}

void TstMigrations::cleanupTestCase() {
    _cluster.stop();
}

void TstMigrations::rowsReadBackInTheAppsFormat_data() {
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("expected");

    // as() sets the session to UTC, so times written with Z come back with +00:00, and trailing
    // zeros of the fraction are dropped: .250 reads back as .25.
    QTest::newRow("task as the app writes it")
        << R"(insert into public.tasks as r (user_id, title, notes, deadline, priority, category,
                completed, completed_at, sort_order, updated_at, subtasks, linked_conversation_id,
                reminder_minutes_before, google_calendar_event_id, sync_to_google_calendar)
              values ('{alice}', 'Relatório', null, '2025-03-04T18:00:00.000Z', 5, 'Trabalho',
                true, '2025-03-05T10:30:00.250Z', 4, '2025-03-05T10:30:00.250Z',
                '[{"id":"1","title":"Rascunho","done":false}]', '{aliceConversation}', '[30,1440]',
                'evt42', false)
              returning to_jsonb(r))"
        << R"({"id":"<uuid>","user_id":"{alice}","title":"Relatório","notes":null,
               "deadline":"2025-03-04T18:00:00+00:00","priority":5,"category":"Trabalho",
               "completed":true,"completed_at":"2025-03-05T10:30:00.25+00:00","sort_order":4,
               "created_at":"<timestamp>","updated_at":"2025-03-05T10:30:00.25+00:00",
               "subtasks":[{"id":"1","title":"Rascunho","done":false}],
               "linked_conversation_id":"{aliceConversation}","reminder_minutes_before":[30,1440],
               "google_calendar_event_id":"evt42","sync_to_google_calendar":false})";
    // Only user and title are given, so every other value in the expected row is a column default.
    QTest::newRow("task with only a title")
        << R"(insert into public.tasks as r (user_id, title) values ('{alice}', 'Ler')
              returning to_jsonb(r))"
        << R"({"id":"<uuid>","user_id":"{alice}","title":"Ler","notes":null,"deadline":null,
               "priority":2,"category":"Geral","completed":false,"completed_at":null,
               "sort_order":0,"created_at":"<timestamp>","updated_at":"<timestamp>",
               "subtasks":[],"linked_conversation_id":null,"reminder_minutes_before":[],
               "google_calendar_event_id":null,"sync_to_google_calendar":true})";
    QTest::newRow("category")
        << R"(insert into public.categories as r (user_id, name, sort_order)
              values ('{alice}', 'Lazer', 2) returning to_jsonb(r))"
        << R"({"id":"<uuid>","user_id":"{alice}","name":"Lazer","sort_order":2})";
    QTest::newRow("conversation as the app creates it")
        << R"(insert into public.conversations as r (user_id, title)
              values ('{alice}', 'Nova conversa') returning to_jsonb(r))"
        << R"({"id":"<uuid>","user_id":"{alice}","title":"Nova conversa",
               "created_at":"<timestamp>","updated_at":"<timestamp>",
               "last_message_preview":null,"linked_task_id":null})";
    // mentioned_task_ids comes back as a JSON string holding the list, not as an array like
    // subtasks, so the expected value is written as an escaped string.
    QTest::newRow("message mentioning two tasks")
        << R"(insert into public.conversation_messages as r
                (conversation_id, role, content, mentioned_task_ids)
              values ('{aliceConversation}', 'user', 'Veja @a e @b', '["{aliceTask}","{bobTask}"]')
              returning to_jsonb(r))"
        << R"({"id":"<uuid>","conversation_id":"{aliceConversation}","role":"user",
               "content":"Veja @a e @b","created_at":"<timestamp>",
               "mentioned_task_ids":"[\"{aliceTask}\",\"{bobTask}\"]"})";
}

// The owner writes each row the way the app does and reads back what the
// app expects: generated ids and timestamps, integers, booleans, JSON lists.
void TstMigrations::rowsReadBackInTheAppsFormat() {
    QFETCH(QString, insert);
    QFETCH(QString, expected);

    // The insert commits, so each row adds to alice's data for the rest of the run.
    const auto result = as(_ids[QStringLiteral("alice")], insert);
    QVERIFY2(result.ok(), qPrintable(result.err));
    const Json actual = Json::parse(result.out.toStdString());
    const Json want = Json::parse(expand(expected).toStdString());

    // Comparing key sets first reports a missing or extra column as one clear failure, and it
    // guarantees that actual.at() below finds every key.
    std::set<std::string> actualKeys, wantedKeys;
    for (const auto& [key, value] : actual.items())
        actualKeys.insert(key);
    for (const auto& [key, value] : want.items())
        wantedKeys.insert(key);
    QCOMPARE(actualKeys, wantedKeys);
    for (const auto& [key, value] : want.items())
        QVERIFY2(matches(value, actual.at(key)),
                 qPrintable(QStringLiteral("%1: got %2, want %3")
                                .arg(QString::fromStdString(key),
                                     QString::fromStdString(actual.at(key).dump()),
                                     QString::fromStdString(value.dump()))));
}

void TstMigrations::usersReachOnlyTheirOwnRows_data() {
    QTest::addColumn<QString>("caller");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("count");

    // Wraps a write in a CTE with returning 1, so the output is the number of rows the write
    // actually touched; 0 means the policies hid the target.
    const auto counted = [](const QString& statement) {
        return QStringLiteral("with hit as (%1 returning 1) select count(*) from hit")
            .arg(statement);
    };
    // The owner's own reach, so the refusals below are not a blanket "no".
    QTest::newRow("owner reads own task")
        << "alice"
        << "select count(*) from public.tasks where id = '{aliceTask}'"
        << "1";
    QTest::newRow("owner updates own task")
        << "alice" << counted("update public.tasks set title = title where id = '{aliceTask}'")
        << "1";
    QTest::newRow("owner reads messages of own conversation")
        << "alice"
        << "select count(*) from public.conversation_messages where id = '{aliceMessage}'"
        << "1";

    // Row security makes these statements succeed while seeing nothing, so a refusal shows as a
    // count of 0, not as an error.
    QTest::newRow("tasks: read another's")
        << "bob"
        << "select count(*) from public.tasks where user_id = '{alice}'"
        << "0";
    QTest::newRow("tasks: update another's")
        << "bob" << counted("update public.tasks set title = 'x' where id = '{aliceTask}'") << "0";
    QTest::newRow("tasks: delete another's")
        << "bob" << counted("delete from public.tasks where id = '{aliceTask}'") << "0";
    QTest::newRow("categories: read another's")
        << "bob"
        << "select count(*) from public.categories where user_id = '{alice}'"
        << "0";
    QTest::newRow("categories: rename another's")
        << "bob" << counted("update public.categories set name = 'x' where user_id = '{alice}'")
        << "0";
    QTest::newRow("categories: delete another's")
        << "bob" << counted("delete from public.categories where user_id = '{alice}'") << "0";
    QTest::newRow("conversations: read another's")
        << "bob"
        << "select count(*) from public.conversations where user_id = '{alice}'"
        << "0";
    QTest::newRow("conversations: update another's")
        << "bob"
        << counted("update public.conversations set title = 'x' where id = '{aliceConversation}'")
        << "0";
    QTest::newRow("conversations: delete another's")
        << "bob" << counted("delete from public.conversations where id = '{aliceConversation}'")
        << "0";
    QTest::newRow("messages: read through another's conversation")
        << "bob"
        << "select count(*) from public.conversation_messages"
           " where conversation_id = '{aliceConversation}'"
        << "0";
    QTest::newRow("messages: delete through another's conversation")
        << "bob"
        << counted("delete from public.conversation_messages"
                   " where conversation_id = '{aliceConversation}'")
        << "0";
}

void TstMigrations::usersReachOnlyTheirOwnRows() {
    QFETCH(QString, caller);
    QFETCH(QString, sql);
    QFETCH(QString, count);

    // A count of 0 alone would miss a write that reached other rows, so the owner's full state is
    // also compared before and after.
    const QString before = aliceFootprint();
    const auto result = as(_ids[caller], sql);
    QVERIFY2(result.ok(), qPrintable(result.err));
    // With -A -t the count is printed as bare digits, so it compares directly with the expected
    // text.
    QCOMPARE(result.out, count);
    QCOMPARE(aliceFootprint(), before);
}

void TstMigrations::forbiddenWritesAreRefused_data() {
    QTest::addColumn<QString>("caller");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("state");

    // These must fail with an error. The codes are standard SQLSTATEs: 42501 insufficient
    // privilege, 23505 unique violation, 23514 check violation, 22P02 invalid text representation.
    QTest::newRow("task created for another user")
        << "bob"
        << "insert into public.tasks (user_id, title) values ('{alice}', 'x')"
        << "42501";
    QTest::newRow("own task handed to another user")
        << "bob"
        << "update public.tasks set user_id = '{alice}' where id = '{bobTask}'"
        << "42501";
    QTest::newRow("category created for another user")
        << "bob"
        << "insert into public.categories (user_id, name) values ('{alice}', 'x')"
        << "42501";
    QTest::newRow("own conversation handed to another user")
        << "bob"
        << "update public.conversations set user_id = '{alice}' where id = '{bobConversation}'"
        << "42501";
    QTest::newRow("message put into another's conversation")
        << "bob"
        << "insert into public.conversation_messages (conversation_id, role, content)"
           " values ('{aliceConversation}', 'user', 'x')"
        << "42501";
    QTest::newRow("message edited after it was written")
        << "bob"
        << "update public.conversation_messages set conversation_id = '{aliceConversation}'"
           " where id = '{bobMessage}'"
        << "42501";
    // truncate is not filtered by row security, so only a missing privilege can stop it.
    QTest::newRow("tasks table emptied at once") << "bob"
                                                 << "truncate public.tasks"
                                                 << "42501";
    QTest::newRow("administrators read directly") << "bob"
                                                  << "select * from public.admins"
                                                  << "42501";
    QTest::newRow("signed-out read") << "anon"
                                     << "select * from public.tasks"
                                     << "42501";
    QTest::newRow("signed-out insert")
        << "anon"
        << "insert into public.tasks (user_id, title) values ('{alice}', 'x')"
        << "42501";
    // bob already owns Trabalho from initTestCase, so a second one must break the uniqueness rule.
    QTest::newRow("category name taken twice")
        << "bob"
        << "insert into public.categories (user_id, name) values ('{bob}', 'Trabalho')"
        << "23505";
    // A name of spaces only must be rejected by a check, not stored.
    QTest::newRow("blank category name")
        << "bob"
        << "insert into public.categories (user_id, name) values ('{bob}', '  ')"
        << "23514";
    QTest::newRow("mention list that is not JSON")
        << "bob"
        << "insert into public.conversation_messages"
           " (conversation_id, role, content, mentioned_task_ids)"
           " values ('{bobConversation}', 'user', 'x', '[oops')"
        << "22P02";
}

void TstMigrations::forbiddenWritesAreRefused() {
    QFETCH(QString, caller);
    QFETCH(QString, sql);
    QFETCH(QString, state);

    const QString before = aliceFootprint();
    // anon passes through unchanged; any other caller name is looked up as a user id.
    const auto result = as(caller == anon ? anon : _ids[caller], sql);
    QVERIFY2(!result.ok(), "the statement went through");
    QCOMPARE(sqlState(result), state);
    QCOMPARE(aliceFootprint(), before);
}

void TstMigrations::adminProceduresRefuseOthers_data() {
    QTest::addColumn<QString>("caller");
    QTest::addColumn<QString>("call");

    QTest::newRow("stats, plain user") << "bob"
                                       << "select public.admin_get_stats()";
    QTest::newRow("list, plain user") << "bob"
                                      << "select * from public.admin_list_users('', 50, 0)";
    QTest::newRow("delete, plain user") << "bob"
                                        << "select public.admin_delete_user('{alice}')";
    QTest::newRow("ban, plain user") << "bob"
                                     << "select public.admin_ban_user('{alice}', true)";
    // Signed-out callers cannot even ask whether they are administrators.
    QTest::newRow("is_admin, signed out") << "anon"
                                          << "select public.is_admin()";
    QTest::newRow("delete, signed out") << "anon"
                                        << "select public.admin_delete_user('{alice}')";
}

void TstMigrations::adminProceduresRefuseOthers() {
    QFETCH(QString, caller);
    QFETCH(QString, call);

    const QString before = aliceFootprint();
    const auto result = as(caller == anon ? anon : _ids[caller], call);
    QVERIFY2(!result.ok(), "a non-administrator got through");
    // Every refusal, from a plain user or a signed-out caller, must use the same privilege code.
    QCOMPARE(sqlState(result), QStringLiteral("42501"));
    QCOMPARE(aliceFootprint(), before);
}

void TstMigrations::isAdminAnswersForTheCaller_data() {
    QTest::addColumn<QString>("caller");
    QTest::addColumn<QString>("answer");

    // psql prints booleans as t and f.
    QTest::newRow("plain user") << "alice"
                                << "f";
    QTest::newRow("administrator") << "carol"
                                   << "t";
}

void TstMigrations::isAdminAnswersForTheCaller() {
    QFETCH(QString, caller);
    QFETCH(QString, answer);

    QCOMPARE(must(_ids[caller], QStringLiteral("select public.is_admin()")), answer);
}

void TstMigrations::statsCountEveryAccount() {
    const auto result =
        as(_ids[QStringLiteral("carol")], QStringLiteral("select public.admin_get_stats()"));
    QVERIFY2(result.ok(), qPrintable(result.err));
    const Json stats = Json::parse(result.out.toStdString());

    // Totals are read live because fixtures and earlier tests add users and tasks. The activity
    // counts follow from the fixture times: only alice signed in today and joined this week, and
    // the users added by later tests do not exist yet.
    const int users = must({}, QStringLiteral("select count(*) from auth.users")).toInt();
    const int tasks = must({}, QStringLiteral("select count(*) from public.tasks")).toInt();
    // Only Alice signed in or joined this week.
    const Json expected{{"total_users", users},
                        {"active_today", 1},
                        {"active_week", 1},
                        {"total_tasks", tasks},
                        {"new_users_week", 1}};
    // Json keeps keys sorted, so both dumps list keys in the same order and only values can
    // differ.
    QCOMPARE(QString::fromStdString(stats.dump()), QString::fromStdString(expected.dump()));
}

void TstMigrations::listUsersSearchesEmails_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("emails");

    // Upper-case ALICE still finds the address, so the search ignores case.
    QTest::newRow("part of the address, any case") << "ALICE" << 50 << 0 << "alice@example.org";
    // alice was created now, bob 30 days ago and carol 31, giving this order; dave and erin are
    // only added by later tests.
    QTest::newRow("newest account first")
        << "example.org" << 50 << 0 << "alice@example.org,bob@example.org,carol@example.org";
    // An offset of 1 skips the newest account (alice) and a limit of 1 stops after the next one
    // (bob).
    QTest::newRow("limit and offset") << "example.org" << 1 << 1 << "bob@example.org";
    // % and _ are LIKE wildcards; no address contains either character, so an empty result shows
    // they are matched literally.
    QTest::newRow("percent sign taken literally") << "%" << 50 << 0 << "";
    QTest::newRow("underscore taken literally") << "_" << 50 << 0 << "";
    QTest::newRow("negative limit lists nothing") << "example.org" << -1 << 0 << "";
}

void TstMigrations::listUsersSearchesEmails() {
    QFETCH(QString, search);
    QFETCH(int, limit);
    QFETCH(int, offset);
    QFETCH(QString, emails);

    // Dollar quoting with $s$ puts the search in without escaping quotes. with ordinality numbers
    // the rows in the order the function returns them, so aggregating by n keeps that order.
    // coalesce turns no rows into empty text.
    const QString call =
        QStringLiteral("select coalesce(string_agg(u.email, ',' order by u.n), '')"
                       " from public.admin_list_users(p_search => $s$%1$s$, p_limit => %2,"
                       " p_offset => %3) with ordinality u(id, email, created_at, last_sign_in,"
                       " banned, task_count, n)")
            .arg(search)
            .arg(limit)
            .arg(offset);
    QCOMPARE(must(_ids[QStringLiteral("carol")], call), emails);
}

void TstMigrations::banBlocksAndRestoresSignIn() {
    const QString carol = _ids[QStringLiteral("carol")];
    // A fresh account with two sessions, so the ban can be seen to remove them.
    _ids[QStringLiteral("dave")] = createUser(QStringLiteral("dave@example.net"));
    must({}, QStringLiteral("insert into auth.sessions (user_id) values ('{dave}'), ('{dave}')"));
    const QString listed =
        QStringLiteral("select banned from public.admin_list_users('dave@example.net', 50, 0)");

    // The expected t|0 means banned_until lies over 99 years ahead and the account has no sessions
    // left; | separates the two columns in psql's unaligned output.
    must(carol, QStringLiteral("select public.admin_ban_user('{dave}', true)"));
    QCOMPARE(must({}, QStringLiteral("select u.banned_until > now() + interval '99 years',"
                                     " (select count(*) from auth.sessions s"
                                     "  where s.user_id = u.id)"
                                     " from auth.users u where u.id = '{dave}'")),
             QStringLiteral("t|0"));
    QCOMPARE(must(carol, listed), QStringLiteral("t"));

    // Unbanning clears banned_until entirely, and the listing then reports the account as not
    // banned.
    must(carol, QStringLiteral("select public.admin_ban_user('{dave}', false)"));
    QCOMPARE(must({}, QStringLiteral("select banned_until is null from auth.users"
                                     " where id = '{dave}'")),
             QStringLiteral("t"));
    QCOMPARE(must(carol, listed), QStringLiteral("f"));

    // Banning oneself gives 22023 (invalid parameter value) and an id with no account gives P0002
    // (no data found).
    const auto self = as(carol, QStringLiteral("select public.admin_ban_user('{carol}', true)"));
    QCOMPARE(sqlState(self), QStringLiteral("22023"));
    const auto unknown =
        as(carol, QStringLiteral("select public.admin_ban_user('%1', true)").arg(newId()));
    QCOMPARE(sqlState(unknown), QStringLiteral("P0002"));
}

void TstMigrations::deleteRemovesTheAccountAndItsData() {
    const QString carol = _ids[QStringLiteral("carol")];
    // A separate account, so deleting it cannot disturb the fixture rows other tests rely on.
    const QString erin = createUser(QStringLiteral("erin@example.net"));
    _ids[QStringLiteral("erin")] = erin;
    // -q suppresses the command tags, so of the three statements only the last prints anything:
    // the conversation id.
    _ids[QStringLiteral("erinConversation")] = must(
        erin,
        QStringLiteral(
            "insert into public.tasks (user_id, title) values ('{erin}', 'a'), ('{erin}', 'b');"
            "insert into public.categories (user_id, name) values ('{erin}', 'Casa');"
            "insert into public.conversations (user_id) values ('{erin}') returning id"));
    must(erin, QStringLiteral("insert into public.conversation_messages"
                              " (conversation_id, role, content)"
                              " values ('{erinConversation}', 'user', 'oi')"));
    const QString remaining = QStringLiteral(
        "select concat_ws(',',"
        " (select count(*) from auth.users where id = '{erin}'),"
        " (select count(*) from public.tasks where user_id = '{erin}'),"
        " (select count(*) from public.categories where user_id = '{erin}'),"
        " (select count(*) from public.conversations where user_id = '{erin}'),"
        " (select count(*) from public.conversation_messages m join public.conversations c"
        "  on c.id = m.conversation_id where c.user_id = '{erin}'))");
    // One account, two tasks, one category, one conversation and one message before the delete.
    QCOMPARE(must({}, remaining), QStringLiteral("1,2,1,1,1"));

    const QString before = aliceFootprint();
    must(carol, QStringLiteral("select public.admin_delete_user('{erin}')"));
    // Everything is gone, including the message, which is reached only through its conversation.
    QCOMPARE(must({}, remaining), QStringLiteral("0,0,0,0,0"));
    QCOMPARE(aliceFootprint(), before);

    // A second delete finds no account and fails with P0002.
    const auto again = as(carol, QStringLiteral("select public.admin_delete_user('{erin}')"));
    QCOMPARE(sqlState(again), QStringLiteral("P0002"));
    const auto self = as(carol, QStringLiteral("select public.admin_delete_user('{carol}')"));
    QCOMPARE(sqlState(self), QStringLiteral("22023"));
}

void TstMigrations::deleteEventsCarryWhatClientsMatch_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("remove");
    QTest::addColumn<QString>("sentOnDelete");

    // Clients find a deleted task by "id" and a deleted category by "name";
    // "user_id" lets them tell their own deletions from other users'.
    QTest::newRow("tasks")
        << "tasks"
        << "insert into public.tasks (user_id, title) values ('{alice}', 'Fugaz')"
        << "delete from public.tasks where title = 'Fugaz'"
        << "id";
    // The expected text lists, in name order, the primary-key columns that the logged old row
    // contains.
    QTest::newRow("categories")
        << "categories"
        << "insert into public.categories (user_id, name) values ('{alice}', 'Fugaz')"
        << "delete from public.categories where name = 'Fugaz'"
        << "name,user_id";
}

// A hosted change feed publishes a delete as the old row from the write-ahead
// log, cut down to the primary-key columns when row-level security is on.
// Read the old row from the log and cut it the same way.
void TstMigrations::deleteEventsCarryWhatClientsMatch() {
    QFETCH(QString, table);
    QFETCH(QString, insert);
    QFETCH(QString, remove);
    QFETCH(QString, sentOnDelete);

    const QString alice = _ids[QStringLiteral("alice")];
    // One slot per data row, so the two rows never share decoded changes.
    const QString slot = QStringLiteral("deletes_") + table;
    // The table must belong to the realtime publication, or clients would receive no delete events
    // at all.
    QCOMPARE(must({}, QStringLiteral("select count(*) from pg_publication_tables"
                                     " where pubname = 'supabase_realtime'"
                                     " and schemaname = 'public' and tablename = '%1'")
                          .arg(table)),
             QStringLiteral("1"));

    must(alice, insert);
    // The slot is created after the insert, so the only change it decodes is the delete that
    // follows.
    must({},
         QStringLiteral("select 1 from pg_create_logical_replication_slot('%1', 'test_decoding')")
             .arg(slot));
    must(alice, remove);
    const QString decoded =
        must({}, QStringLiteral("select data from pg_logical_slot_get_changes('%1', null, null)"
                                " where data like 'table public.%2: DELETE:%%'")
                     .arg(slot, table));
    // Dropping the slot stops it from holding back the write-ahead log for the rest of the run.
    must({}, QStringLiteral("select pg_drop_replication_slot('%1')").arg(slot));

    std::set<QString> oldRow;
    // test_decoding prints each column as name[type]:value, and the capture takes just the name.
    static const QRegularExpression column(QStringLiteral("(\\w+)\\[[^\\]]*\\]:"));
    // Only the text after DELETE: is scanned, so the table name before it is never mistaken for a
    // column.
    for (auto it = column.globalMatch(decoded.section(QStringLiteral("DELETE:"), 1)); it.hasNext();)
        oldRow.insert(it.next().captured(1));
    // The whole old row is logged, so a change-feed filter on the owner works.
    QVERIFY2(oldRow.count(QStringLiteral("user_id")), qPrintable(decoded));

    // With -t each primary-key column prints on its own line, sorted by name.
    const QStringList primaryKey =
        must({}, QStringLiteral("select a.attname from pg_index i join pg_attribute a"
                                " on a.attrelid = i.indrelid and a.attnum = any(i.indkey)"
                                " where i.indrelid = 'public.%1'::regclass and i.indisprimary"
                                " order by a.attname")
                     .arg(table))
            .split(QLatin1Char('\n'));
    // Keeping only key columns that appear in the old row mirrors how the feed cuts a delete down
    // to its primary key.
    QStringList sent;
    for (const QString& name : primaryKey)
        if (oldRow.count(name))
            sent << name;
    QCOMPARE(sent.join(QLatin1Char(',')), sentOnDelete);
}

QTEST_GUILESS_MAIN(TstMigrations)
#include "tst_migrations.moc"
