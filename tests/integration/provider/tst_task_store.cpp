/*
 * Exercises the task store against a live test backend through one signed-up client. Each test's
 * init wipes the account's tasks and categories, then the test calls the Store functions through
 * runTask. It checks both the rows read back and, through the recording network, which table
 * requests went out. initTestCase must run first, because it creates the backend, the client wired
 * to _network, and the user id that every cleanup filters on. The signed-out tests build a second
 * client with its own recording network, so their requests never mix with the shared one.
 */
#include "TestBackend.h"
#include "app/models/RowFormatError.h"
#include "app/models/Task.h"
#include "app/services/SupabaseTaskService.h"
#include "common/RunTask.h"
#include "platform/supabase/AuthException.h"
#include "platform/supabase/SupabaseClient.h"

#include <QStandardPaths>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using nlohmann::ordered_json;
using Store = SupabaseTaskService;

using StoreCall = std::function<QCoro::Task<>(SupabaseClient*)>;
// Lets QTest data rows carry one coroutine per store function; each coroutine receives the client
// it should act on.
Q_DECLARE_METATYPE(StoreCall)

namespace {

// Fixed time shared by dateAdded and lastModified, so tasks built at different moments differ only
// in the fields the test sets.
const QDateTime kNow(QDate(2025, 3, 4), QTime(9, 0), Qt::LocalTime);

// Builds an unsaved task. The category defaults to Geral, the same name ensureDefaultCategory
// writes and the one deleted categories fall back to in the tests below.
Task newTask(const QString& name, int manualOrder = 0, const QString& category = u"Geral"_s) {
    return Task(Task::Fields{.name = name,
                             .category = category,
                             .manualOrder = manualOrder,
                             .dateAdded = kNow,
                             .lastModified = kNow});
}

// Flattens each task to name@category so one comparison checks both order and category; a task
// "t1" in "X" becomes "t1@X".
QStringList namesOf(const QList<Task>& tasks) {
    QStringList names;
    for (const Task& task : tasks)
        names.append(task.name() + u'@' + task.category());
    return names;
}

} // namespace

class TstTaskStore : public QObject {
    Q_OBJECT

    std::unique_ptr<TestBackend> _backend;
    // Records the requests of every client built on it; tests clear it right before the step under
    // check so only that step's requests are counted.
    RecordingNetwork _network;
    std::unique_ptr<SupabaseClient> _client;
    // Id of the account signed up once for the whole run; every cleanup deletes by it.
    QString _userId;

    SupabaseClient* client() { return _client.get(); }

    // Selects only the id column straight through the client, bypassing the store, so a test sees
    // how many rows are physically stored rather than what the store's readers return.
    int rowCount(const QString& table, const QString& column, const QString& value) {
        return static_cast<int>(
            runTask(client()->from(table).select(u"id"_s).eq(column, value).execute()).size());
    }

private slots:
    // Test mode points QStandardPaths at test locations; it is switched on before any client
    // exists so nothing lands in the user's real folders.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        _backend = std::make_unique<TestBackend>();
        _client = _backend->newClient(&_network);
        // An empty id means sign-up failed; every test depends on this account, so the run stops
        // here.
        _userId = TestBackend::signUp(*_client, u"store@example.com"_s);
        QVERIFY(!_userId.isEmpty());
    }

    // Every test starts from an account without tasks or categories.
    void init() {
        runTask(client()->from(u"tasks"_s).deleteRows().eq(u"user_id"_s, _userId).execute());
        runTask(client()->from(u"categories"_s).deleteRows().eq(u"user_id"_s, _userId).execute());
        // Cleared after the deletes so the cleanup requests never appear in a test's request list.
        _network.clear();
    }

    void insertedTasksComeBackInManualOrder() {
        QList<Task> stored;
        // Orders are given as 2, 0, 1, so a fetch in insertion order would fail; sorted by manual
        // order the expected names are c, a, b.
        for (const auto& [name, order] : {std::pair{u"b"_s, 2}, {u"c"_s, 0}, {u"a"_s, 1}})
            stored.append(runTask(Store::insertTask(newTask(name, order), client())));
        for (const Task& task : stored) {
            // The returned task is the stored copy, so it must already carry an assigned id and a
            // valid date.
            QVERIFY(task.id() != Task::kUnsavedId);
            QCOMPARE(task.dateAdded().isValid(), true);
        }
        const QList<Task> fetched = runTask(Store::fetchTasks(client()));
        QCOMPARE(namesOf(fetched), (QStringList{u"c@Geral"_s, u"a@Geral"_s, u"b@Geral"_s}));
        // fetched[2] is "b" (order 2), the first task inserted; whole-object equality shows every
        // field survived the round trip.
        QCOMPARE(fetched[2], stored[0]);
    }

    void updateWritesTheWholeRow() {
        const Task stored = runTask(Store::insertTask(newTask(u"x"_s), client()));
        // Several fields change at once, and the single fetched task is compared whole, so an
        // update that wrote only some fields would fail.
        const Task changed = stored.copyWith(
            {.name = u"y"_s, .status = TaskStatus::Done, .priority = 5, .notes = u"n"_s});
        runTask(Store::updateTask(changed, client()));
        QCOMPARE(runTask(Store::fetchTasks(client())), QList{changed});
    }

    void deleteTasksSendsOneInRequest() {
        QStringList ids;
        for (const QString& name : {u"a"_s, u"b"_s, u"c"_s, u"keep"_s})
            ids.append(runTask(Store::insertTask(newTask(name), client())).id());
        // The last id is held out of the bulk delete to show that only the listed ids are removed.
        const QString kept = ids.takeLast();
        // Clears the inserts' requests so the count below sees only the delete.
        _network.clear();

        runTask(Store::deleteTasks(ids, client()));

        const QStringList sent = _network.tableRequests();
        // Three ids but one request; one request per id would give three here.
        QCOMPARE(sent.size(), 1);
        QVERIFY2(sent[0].startsWith(u"DELETE /rest/v1/tasks?id=in.("_s), qPrintable(sent[0]));
        for (const QString& id : ids)
            QVERIFY2(sent[0].contains(id), qPrintable(sent[0]));
        const QList<Task> left = runTask(Store::fetchTasks(client()));
        QCOMPARE(left.size(), 1);
        QCOMPARE(left[0].id(), kept);

        // The single-id delete is then checked on the remaining task, leaving the account empty.
        runTask(Store::deleteTask(kept, client()));
        QVERIFY(runTask(Store::fetchTasks(client())).isEmpty());
    }

    void categoriesKeepTheirWrittenOrder() {
        runTask(Store::ensureDefaultCategory(client()));
        // Positions 1 to 3 follow the default category, which is read back first.
        for (const auto& [name, position] : {std::pair{u"A"_s, 1}, {u"B"_s, 2}, {u"C"_s, 3}})
            runTask(Store::insertCategory(name, position, client()));
        QCOMPARE(runTask(Store::fetchCategories(client())),
                 (QStringList{u"Geral"_s, u"A"_s, u"B"_s, u"C"_s}));

        // Geral moves from first to third place, showing that the stored order comes from this
        // list and not from where the default category began.
        const QStringList order{u"C"_s, u"A"_s, u"Geral"_s, u"B"_s};
        runTask(Store::reorderCategories(order, client()));
        QCOMPARE(runTask(Store::fetchCategories(client())), order);
    }

    void ensureDefaultCategoryCreatesOneRow() {
        // The second call must find the existing row and not add another; rowCount reads the table
        // directly to prove it.
        runTask(Store::ensureDefaultCategory(client()));
        runTask(Store::ensureDefaultCategory(client()));
        QCOMPARE(rowCount(u"categories"_s, u"name"_s, u"Geral"_s), 1);
        QCOMPARE(runTask(Store::fetchCategories(client())), QStringList{u"Geral"_s});
    }

    void renameAndDeleteCascadeToTasks() {
        runTask(Store::insertCategory(u"X"_s, 1, client()));
        runTask(Store::insertCategory(u"Other"_s, 2, client()));
        runTask(Store::insertTask(newTask(u"t1"_s, 0, u"X"_s), client()));
        runTask(Store::insertTask(newTask(u"t2"_s, 1, u"X"_s), client()));
        runTask(Store::insertTask(newTask(u"t3"_s, 2, u"Other"_s), client()));
        _network.clear();

        runTask(Store::renameCategory(u"X"_s, u"Y"_s, client()));
        // The tasks follow with their category alone; their own change time stays.
        const QStringList sent = _network.tableRequests();
        // The first request is the category rename and the second the task update. The second
        // request's body must be exactly the category field, so no other task column is written.
        QCOMPARE(sent.size(), 2);
        QVERIFY2(sent[1].endsWith(u" {\"category\":\"Y\"}"_s), qPrintable(sent[1]));
        QCOMPARE(runTask(Store::fetchCategories(client())), (QStringList{u"Y"_s, u"Other"_s}));
        QCOMPARE(namesOf(runTask(Store::fetchTasks(client()))),
                 (QStringList{u"t1@Y"_s, u"t2@Y"_s, u"t3@Other"_s}));

        // Geral was never created in this test, yet the tasks of Y end up in Geral rather than
        // being deleted.
        runTask(Store::deleteCategory(u"Y"_s, client()));
        QCOMPARE(runTask(Store::fetchCategories(client())), QStringList{u"Other"_s});
        QCOMPARE(namesOf(runTask(Store::fetchTasks(client()))),
                 (QStringList{u"t1@Geral"_s, u"t2@Geral"_s, u"t3@Other"_s}));
    }

    void fetchTasksFailsOnAnUnreadableRow() {
        const Task stored = runTask(Store::insertTask(newTask(u"x"_s), client()));
        // A list of numbers where subtasks belong, written straight through the client so the
        // store's own writer is not involved; the store's reader must then throw rather than skip
        // or default the row.
        ordered_json broken = ordered_json::object();
        broken["subtasks"] = ordered_json::array({1, 2});
        runTask(client()->from(u"tasks"_s).update(broken).eq(u"id"_s, stored.id()).execute());
        QVERIFY_THROWS_EXCEPTION(RowFormatError, runTask(Store::fetchTasks(client())));
    }

    void signedOutCallsSendNothing_data() {
        QTest::addColumn<StoreCall>("call");
        QTest::newRow("fetchTasks")
            << StoreCall([](SupabaseClient* c) -> QCoro::Task<> { co_await Store::fetchTasks(c); });
        QTest::newRow("fetchCategories") << StoreCall(
            [](SupabaseClient* c) -> QCoro::Task<> { co_await Store::fetchCategories(c); });
        QTest::newRow("insertTask") << StoreCall([](SupabaseClient* c) -> QCoro::Task<> {
            co_await Store::insertTask(newTask(u"x"_s), c);
        });
        QTest::newRow("updateTask")
            << StoreCall([](SupabaseClient* c) { return Store::updateTask(newTask(u"x"_s), c); });
        QTest::newRow("insertCategory")
            << StoreCall([](SupabaseClient* c) { return Store::insertCategory(u"A"_s, 1, c); });
        QTest::newRow("renameCategory") << StoreCall(
            [](SupabaseClient* c) { return Store::renameCategory(u"A"_s, u"B"_s, c); });
        QTest::newRow("deleteCategory")
            << StoreCall([](SupabaseClient* c) { return Store::deleteCategory(u"A"_s, c); });
        QTest::newRow("reorderCategories")
            << StoreCall([](SupabaseClient* c) { return Store::reorderCategories({u"A"_s}, c); });
    }

    void signedOutCallsSendNothing() {
        QFETCH(StoreCall, call);
        // A fresh client from the backend is not signed in, and its own network keeps the shared
        // client's requests out of the check.
        RecordingNetwork network;
        const std::unique_ptr<SupabaseClient> signedOut = _backend->newClient(&network);
        // Each call must throw AuthException, and the empty request list below shows it throws
        // before any table request is sent.
        QVERIFY_THROWS_EXCEPTION(AuthException, runTask(call(signedOut.get())));
        QCOMPARE(network.tableRequests(), QStringList{});
    }

    void ensureDefaultCategorySignedOutSucceedsSilently() {
        RecordingNetwork network;
        const std::unique_ptr<SupabaseClient> signedOut = _backend->newClient(&network);
        // Unlike every row above, this call returns without throwing when signed out, and it still
        // sends no table request.
        runTask(Store::ensureDefaultCategory(signedOut.get()));
        QCOMPARE(network.tableRequests(), QStringList{});
    }
};

QTEST_GUILESS_MAIN(TstTaskStore)
#include "tst_task_store.moc"
