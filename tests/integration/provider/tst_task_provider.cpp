/*
 * Integration tests of TaskProvider against a local backend. Two clients sign in to one account,
 * each with its own provider; tests mostly act through A and wait with eventually or bSees until
 * B's change feed shows the result. One NotificationService, shared by both providers, records
 * reminder scheduling and cancelling through a RecordingNotifier. init wipes the account's rows
 * and the stored sort mode, builds fresh providers, and waits until both feeds are live, so no
 * change made by a test goes unseen. Store calls read and write the backend directly, so tests can
 * check what was really saved.
 */
#include "TestBackend.h"
#include "app/models/Task.h"
#include "app/providers/TaskProvider.h"
#include "app/services/NotificationService.h"
#include "app/services/SupabaseTaskService.h"
#include "common/RunTask.h"
#include "platform/PreferenceStore.h"
#include "platform/notifications/RecordingNotifier.h"
#include "platform/supabase/PostgrestException.h"
#include "platform/supabase/RealtimeClient.h"
#include "platform/supabase/SupabaseAuth.h"
#include "platform/supabase/SupabaseClient.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using Store = SupabaseTaskService;

namespace {

const QString kEmail = u"provider@example.com"_s;

// Keeps the list's order, so comparisons check display order as well as content.
QStringList namesOf(const QList<Task>& tasks) {
    QStringList names;
    for (const Task& task : tasks)
        names.append(task.name());
    return names;
}

QList<int> manualOrdersOf(const QList<Task>& tasks) {
    QList<int> orders;
    for (const Task& task : tasks)
        orders.append(task.manualOrder());
    return orders;
}

} // namespace

/// Two providers of one user on two backend clients, as on two devices: what
/// one changes, the other sees through the change feed.
class TstTaskProvider : public QObject {
    Q_OBJECT

    std::unique_ptr<TestBackend> _backend;
    std::unique_ptr<SupabaseClient> _clientA;
    std::unique_ptr<SupabaseClient> _clientB;
    // Non-owning: the NotificationService owns the notifier after initTestCase moves it in.
    RecordingNotifier* _notifier = nullptr;
    std::unique_ptr<NotificationService> _notifications;
    std::unique_ptr<TaskProvider> _providerA;
    std::unique_ptr<TaskProvider> _providerB;
    QString _userId;

    Task add(const QString& name, const QString& category = u"Geral"_s) {
        // Adds through provider A and waits for it, giving the saved task with its backend id.
        return runTask(_providerA->addTask(name, category, std::nullopt, {}, 2));
    }

    // Waits until provider B holds the tasks with `names` (in display order).
    bool bSees(const QStringList& names, const QString& category = u"Geral"_s) {
        // The whole list must match, so order matters, and bSees({}) waits until the category is
        // empty.
        return eventually([&] { return namesOf(_providerB->tasksForCategory(category)) == names; });
    }

private slots:
    void initTestCase() {
        // Test mode sends writable standard locations to test folders, so the user's real files
        // stay untouched.
        QStandardPaths::setTestModeEnabled(true);
        _backend = std::make_unique<TestBackend>();
        _clientA = _backend->newClient();
        _clientB = _backend->newClient();
        _userId = TestBackend::signUp(*_clientA, kEmail);
        // B signs in to the account A created, so both must report the same user id.
        QCOMPARE(TestBackend::signIn(*_clientB, kEmail), _userId);
        auto notifier = std::make_unique<RecordingNotifier>();
        _notifier = notifier.get();
        // The service takes ownership; _notifier stays valid as long as _notifications lives.
        _notifications = std::make_unique<NotificationService>(std::move(notifier));
        runTask(_notifications->init());
    }

    // Each test starts with an empty account and two freshly loaded providers
    // whose change feeds are live.
    void init() {
        // Emptying both tables through client A gives each test an empty account.
        runTask(_clientA->from(u"tasks"_s).deleteRows().eq(u"user_id"_s, _userId).execute());
        runTask(_clientA->from(u"categories"_s).deleteRows().eq(u"user_id"_s, _userId).execute());
        // Without a stored sort mode, each provider starts from its default mode.
        PreferenceStore::instance().remove(u"velmar_sort_mode"_s);
        _providerA = std::make_unique<TaskProvider>(_clientA.get(), _notifications.get());
        _providerB = std::make_unique<TaskProvider>(_clientB.get(), _notifications.get());
        runTask(_providerA->loadFromSupabase());
        runTask(_providerB->loadFromSupabase());
        // Waiting for live feeds here keeps a test's first change from being missed by the other
        // side.
        QVERIFY(eventually([&] { return TestBackend::feedLive(*_clientA); }));
        QVERIFY(eventually([&] { return TestBackend::feedLive(*_clientB); }));
        // Requests made while loading are cleared, so tests see only their own.
        _notifier->clearRequests();
    }

    void cleanup() {
        // Destroying the providers after each test lets their channels close before init builds
        // new ones.
        _providerA.reset();
        _providerB.reset();
    }

    // Both providers loaded an empty account, yet the backend holds "Geral" only once.
    void loadCreatesTheDefaultCategoryOnce() {
        QCOMPARE(_providerA->categories(), QStringList{u"Geral"_s});
        QCOMPARE(_providerB->categories(), QStringList{u"Geral"_s});
        QVERIFY(_providerA->tasks().isEmpty());
        QCOMPARE(runTask(Store::fetchCategories(_clientA.get())), QStringList{u"Geral"_s});
    }

    void storedSortModeIsRead_data() {
        // A stored index of 3 gives Priority; 7 names no mode, and a missing value also gives
        // Manual.
        QTest::addColumn<std::optional<int>>("stored");
        QTest::addColumn<SortMode>("expected");
        QTest::newRow("none") << std::optional<int>() << SortMode::Manual;
        QTest::newRow("priority") << std::optional(3) << SortMode::Priority;
        QTest::newRow("unknown index") << std::optional(7) << SortMode::Manual;
    }

    void storedSortModeIsRead() {
        QFETCH(std::optional<int>, stored);
        QFETCH(SortMode, expected);
        if (stored)
            PreferenceStore::instance().setInt(u"velmar_sort_mode"_s, *stored);
        QSignalSpy changed(_providerA.get(), &TaskProvider::changed);
        runTask(_providerA->loadFromSupabase());
        QCOMPARE(_providerA->sortMode(), expected);
        // A load emits changed exactly once, whatever mode it reads.
        QCOMPARE(changed.size(), 1);

        _providerA->setSortMode(SortMode::Deadline);
        // Setting Deadline stores index 1 and emits changed once more.
        QCOMPARE(PreferenceStore::instance().getInt(u"velmar_sort_mode"_s), std::optional(1));
        QCOMPARE(changed.size(), 2);
    }

    void addedTaskAppearsOnceOnEachSide() {
        const Task mine = add(u"Relatório"_s);
        QVERIFY(mine.id() != Task::kUnsavedId);
        // The first task of an empty account gets manual order 0.
        QCOMPARE(mine.manualOrder(), 0);
        QVERIFY(bSees({u"Relatório"_s}));

        // B's insert reaches A after A's own echo on the same socket, so once
        // A holds B's task, its own echo has been handled.
        runTask(_providerB->addTask(u"Outra"_s, u"Geral"_s, std::nullopt, {}, 2));
        QVERIFY(eventually([&] { return _providerA->tasks().size() >= 2; }));
        // Exactly two names on A means A's own insert echo added no duplicate.
        QCOMPARE(namesOf(_providerA->tasks()), (QStringList{u"Relatório"_s, u"Outra"_s}));
        QCOMPARE(namesOf(_providerB->tasks()), (QStringList{u"Relatório"_s, u"Outra"_s}));
    }

    void addTaskNumbersAfterTheLargestPositionAndEnsuresItsCategory() {
        const QDateTime now = QDateTime::currentDateTime();
        // Goes straight to the backend through B, bypassing both providers, with manual order 7.
        runTask(Store::insertTask(Task(Task::Fields{.name = u"far"_s,
                                                    .category = u"Geral"_s,
                                                    .manualOrder = 7,
                                                    .dateAdded = now,
                                                    .lastModified = now}),
                                  _clientB.get()));
        // A must learn of order 7 through its feed before adding, or the numbering below would
        // start lower.
        QVERIFY(eventually([&] { return _providerA->tasks().size() == 1; }));

        const Task added = add(u"new"_s, u"Trabalho"_s);
        // Next order = largest existing + 1 = 7 + 1 = 8, although only one task exists.
        QCOMPARE(added.manualOrder(), 8);
        // addTask creates the missing category and appends it after "Geral".
        QCOMPARE(_providerA->categories(), (QStringList{u"Geral"_s, u"Trabalho"_s}));
        QVERIFY(eventually([&] { return _providerB->categories() == _providerA->categories(); }));
        QVERIFY(bSees({u"new"_s}, u"Trabalho"_s));
    }

    void updatesReachTheOtherClient() {
        const Task task = add(u"a"_s);
        QVERIFY(bSees({u"a"_s}));

        const QDateTime due = QDateTime::currentDateTime().addDays(1);
        // Renames the task, sets a deadline one day ahead and asks for a reminder 60 minutes
        // before it.
        runTask(_providerA->updateTask(
            task.copyWith({.name = u"b"_s, .deadline = due, .reminderMinutesBefore = QList{60}})));
        QCOMPARE(namesOf(_providerA->tasks()), QStringList{u"b"_s});
        QVERIFY(bSees({u"b"_s}));
        // Saving a task reschedules its reminders.
        const int reminderId = NotificationService::_notificationId(task.id(), 60);
        // Polled because the reminder may be scheduled after updateTask returns.
        QVERIFY(eventually([&] { return _notifier->scheduled().contains(reminderId); }));

        runTask(_providerA->completeTask(task.id()));
        QVERIFY(_providerA->taskById(task.id())->isDone());
        // A changes at once; B only after its feed delivers the change.
        QVERIFY(eventually([&] { return _providerB->taskById(task.id())->isDone(); }));
        runTask(_providerA->uncompleteTask(task.id()));
        QVERIFY(eventually([&] { return !_providerB->taskById(task.id())->isDone(); }));
    }

    void updateWithoutCalendarSyncDropsTheEvent() {
        const Task task = add(u"a"_s);
        // An event id together with sync turned off.
        runTask(_providerA->updateTask(
            task.copyWith({.googleCalendarEventId = u"ev1"_s, .syncToGoogleCalendar = false})));
        // The provider drops the event id, and the backend stores it as absent too.
        QCOMPARE(_providerA->taskById(task.id())->googleCalendarEventId(), std::nullopt);
        const QList<Task> stored = runTask(Store::fetchTasks(_clientA.get()));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].googleCalendarEventId(), std::nullopt);
        QCOMPARE(stored[0].syncToGoogleCalendar(), false);
    }

    void updateOfATaskGoneMeanwhileChangesNothing() {
        const Task task = add(u"a"_s);
        QSignalSpy changed(_providerA.get(), &TaskProvider::changed);
        bool finished = false;
        const auto update = [&]() -> QCoro::Task<> {
            co_await _providerA->updateTask(task.copyWith({.name = u"b"_s}));
            finished = true;
        };
        // Calling update starts the coroutine, which stops at its first await; clear then runs
        // while the request is in flight.
        const QCoro::Task<> updating = update();
        // Signing out empties the list while the update is on its way.
        _providerA->clear();
        QVERIFY(eventually([&] { return finished; }));
        QVERIFY(_providerA->tasks().isEmpty());
        // The one change comes from clear; the late update adds none, since its task is no longer
        // held.
        QCOMPARE(changed.size(), 1);
        // The backend still got the rename, because the request was sent before clear.
        QCOMPARE(namesOf(runTask(Store::fetchTasks(_clientA.get()))), QStringList{u"b"_s});
    }

    void deleteReachesTheOtherClient() {
        const Task task = add(u"a"_s);
        QVERIFY(bSees({u"a"_s}));
        runTask(_providerA->deleteTask(task.id()));
        QVERIFY(_providerA->tasks().isEmpty());
        QVERIFY(bSees({}));
        const QString cancelled =
            u"cancel %1"_s.arg(NotificationService::_notificationId(task.id(), 0));
        QVERIFY(eventually([&] { return _notifier->requests().contains(cancelled); }));
    }

    void dragRenumbersTheShownTasks() {
        for (const QString& name : {u"a"_s, u"b"_s, u"c"_s, u"d"_s})
            add(name);
        // tasks()[0] is "a". Once done, it moves to the end of the shown list.
        runTask(_providerA->completeTask(_providerA->tasks()[0].id()));
        const QList<Task> shown = _providerA->tasksForCategory(u"Geral"_s);
        QCOMPARE(namesOf(shown), (QStringList{u"b"_s, u"c"_s, u"d"_s, u"a"_s}));

        // Nothing moves onto the done tasks, and a done task does not move.
        runTask(_providerA->reorderTasks(shown, 1, 4));
        runTask(_providerA->reorderTasks(shown, 3, 0));
        QCOMPARE(manualOrdersOf(_providerA->tasksForCategory(u"Geral"_s)), (QList{1, 2, 3, 0}));

        // On the shown list b,c,d,a, moving index 1 (c) to slot 3 puts it just before the done
        // task "a", giving b,d,c,a.
        runTask(_providerA->reorderTasks(shown, 1, 3));
        const QList<Task> after = _providerA->tasksForCategory(u"Geral"_s);
        QCOMPARE(namesOf(after), (QStringList{u"b"_s, u"d"_s, u"c"_s, u"a"_s}));
        // Every shown task, the done one included, is renumbered 0..3 in shown order.
        QCOMPARE(manualOrdersOf(after), (QList{0, 1, 2, 3}));
        QVERIFY(bSees({u"b"_s, u"d"_s, u"c"_s, u"a"_s}));
        QVERIFY(eventually([&] {
            return manualOrdersOf(_providerB->tasksForCategory(u"Geral"_s)) == QList{0, 1, 2, 3};
        }));
    }

    void renameCategoryMovesItsTasks() {
        runTask(_providerA->addCategory(u"Casa"_s));
        runTask(_providerA->addCategory(u"Rua"_s));
        const Task task = add(u"varrer"_s, u"Casa"_s);
        QVERIFY(bSees({u"varrer"_s}, u"Casa"_s));

        QSignalSpy changed(_providerA.get(), &TaskProvider::changed);
        // The four calls below change nothing: the trimmed name equals the old one, the target
        // exists, the new name is blank, and the source is unknown. changed stays at 0.
        runTask(_providerA->renameCategory(u"Casa"_s, u" Casa "_s));
        runTask(_providerA->renameCategory(u"Casa"_s, u"Rua"_s));
        runTask(_providerA->renameCategory(u"Casa"_s, u"  "_s));
        runTask(_providerA->renameCategory(u"Nada"_s, u"Algo"_s));
        QCOMPARE(changed.size(), 0);

        // " Lar " is trimmed to "Lar", which takes "Casa"'s place in the list.
        runTask(_providerA->renameCategory(u"Casa"_s, u" Lar "_s));
        QCOMPARE(_providerA->categories(), (QStringList{u"Geral"_s, u"Lar"_s, u"Rua"_s}));
        const Task renamed = *_providerA->taskById(task.id());
        QCOMPARE(renamed.category(), u"Lar"_s);
        // Moving a task by renaming its category leaves its lastModified untouched.
        QCOMPARE(renamed.lastModified(), task.lastModified());
        QVERIFY(eventually([&] { return _providerB->categories() == _providerA->categories(); }));
        QVERIFY(bSees({u"varrer"_s}, u"Lar"_s));
    }

    void removeCategoryMovesItsTasksToTheDefault() {
        runTask(_providerA->addCategory(u"Casa"_s));
        const Task task = add(u"varrer"_s, u"Casa"_s);
        QVERIFY(eventually([&] { return _providerB->categories().contains(u"Casa"_s); }));

        // Removing the default category "Geral" is refused and changes nothing.
        runTask(_providerA->removeCategory(u"Geral"_s));
        QCOMPARE(_providerA->categories(), (QStringList{u"Geral"_s, u"Casa"_s}));

        // The removed category's tasks move to "Geral", both locally and in the backend.
        runTask(_providerA->removeCategory(u"Casa"_s));
        QCOMPARE(_providerA->categories(), QStringList{u"Geral"_s});
        QCOMPARE(_providerA->taskById(task.id())->category(), u"Geral"_s);
        QCOMPARE(runTask(Store::fetchTasks(_clientA.get()))[0].category(), u"Geral"_s);
        QVERIFY(eventually([&] { return _providerB->categories() == QStringList{u"Geral"_s}; }));
        QVERIFY(bSees({u"varrer"_s}));
    }

    void categoryOrderReachesTheOtherClient() {
        runTask(_providerA->addCategory(u"A"_s));
        runTask(_providerA->addCategory(u"B"_s));
        const QStringList order{u"B"_s, u"Geral"_s, u"A"_s};
        runTask(_providerA->reorderCategoryByList(order));
        QCOMPARE(_providerA->categories(), order);
        QVERIFY(eventually([&] { return _providerB->categories() == order; }));
    }

    void subtasksAreAddedAndToggled() {
        const Task task = add(u"a"_s);
        runTask(_providerA->addSubtasks(task.id(), {u"  um "_s, u"dois"_s}));
        const QList<Subtask> subtasks = _providerA->taskById(task.id())->subtasks();
        QCOMPARE(subtasks.size(), 2);
        QCOMPARE(subtasks[0].title(), u"um"_s);
        QCOMPARE(subtasks[1].title(), u"dois"_s);
        QVERIFY(subtasks[0].id() != subtasks[1].id());
        static const QRegularExpression idForm(u"^\\d+_\\d+$"_s);
        QVERIFY(idForm.match(subtasks[0].id()).hasMatch());

        runTask(_providerA->toggleSubtask(task.id(), subtasks[1].id()));
        QCOMPARE(_providerA->taskById(task.id())->subtasks()[1].done(), true);
        QVERIFY(eventually([&] {
            const std::optional<Task> seen = _providerB->taskById(task.id());
            return seen && seen->subtasks().size() == 2 && seen->subtasks()[1].done();
        }));
    }

    void bulkOperationsReachTheOtherClient() {
        // A braced list evaluates left to right, so ids holds "a" then "b".
        const QStringList ids{add(u"a"_s).id(), add(u"b"_s).id()};
        const QString other = add(u"c"_s).id();
        QVERIFY(bSees({u"a"_s, u"b"_s, u"c"_s}));

        runTask(_providerA->bulkComplete(ids));
        QVERIFY(eventually([&] { return _providerB->taskById(ids[1])->isDone(); }));
        // Checked once B has ids[1] done: the task outside the bulk call stays open.
        QVERIFY(!_providerB->taskById(other)->isDone());

        // Built in local time, so the deadline read back on B compares equal.
        const QDateTime due(QDate(2030, 1, 2), QTime(10, 0), Qt::LocalTime);
        runTask(_providerA->bulkSetDeadline(ids, due));
        QVERIFY(eventually([&] { return _providerB->taskById(ids[0])->deadline() == due; }));

        // Moving to a category that does not exist creates it.
        runTask(_providerA->bulkMoveCategory(ids, u"Novo"_s));
        QCOMPARE(_providerA->categories(), (QStringList{u"Geral"_s, u"Novo"_s}));
        QVERIFY(bSees({u"a"_s, u"b"_s}, u"Novo"_s));

        runTask(_providerA->bulkDelete(ids));
        QCOMPARE(namesOf(_providerA->tasks()), QStringList{u"c"_s});
        QVERIFY(bSees({}, u"Novo"_s));
        // "Novo" is left empty on B, and "c" is still in "Geral".
        QVERIFY(bSees({u"c"_s}));
    }

    void refusedUpdatePropagatesAndChangesNothing() {
        const Task task = add(u"a"_s);
        // The backend keeps conversation links as identifiers of its own form.
        const Task refused = task.copyWith({.name = u"b"_s, .linkedConversationId = u"nope"_s});
        QVERIFY_THROWS_EXCEPTION(PostgrestException, runTask(_providerA->updateTask(refused)));
        QCOMPARE(*_providerA->taskById(task.id()), task);
    }

    // The client first creates "theirs" with category "Deles", then signs up as "mine". clear must
    // drop mine's data, leave the feed and cancel all reminders. Loading again as "theirs" must
    // then show only theirs' task and categories.
    void clearThenLoadAsAnotherUser() {
        const std::unique_ptr<SupabaseClient> client = _backend->newClient();
        TestBackend::signUp(*client, u"theirs@example.com"_s);
        runTask(Store::insertCategory(u"Deles"_s, 1, client.get()));
        runTask(client->auth().signOut());
        TestBackend::signUp(*client, u"mine@example.com"_s);

        // Declared after client, so it is destroyed first and leaves the feed while the client
        // still exists.
        TaskProvider provider(client.get(), _notifications.get());
        runTask(provider.loadFromSupabase());
        runTask(provider.addTask(u"mine"_s, u"Minha"_s, std::nullopt, {}, 3));
        provider.clear();
        QVERIFY(provider.tasks().isEmpty());
        // After clear, only the default category remains.
        QCOMPARE(provider.categories(), QStringList{u"Geral"_s});
        QVERIFY(client->realtime().channels().isEmpty());
        QVERIFY(eventually([&] { return _notifier->requests().contains(u"cancelAll"_s); }));

        runTask(client->auth().signOut());
        TestBackend::signIn(*client, u"theirs@example.com"_s);
        runTask(Store::insertTask(Task(Task::Fields{.name = u"theirs"_s,
                                                    .dateAdded = QDateTime::currentDateTime(),
                                                    .lastModified = QDateTime::currentDateTime()}),
                                  client.get()));
        runTask(provider.loadFromSupabase());
        QCOMPARE(namesOf(provider.tasks()), QStringList{u"theirs"_s});
        QCOMPARE(provider.categories(), (QStringList{u"Geral"_s, u"Deles"_s}));
    }

    // Destroying a provider removes the client's change-feed channels.
    void disposalLeavesTheFeed() {
        QVERIFY(!_clientA->realtime().channels().isEmpty());
        _providerA.reset();
        QVERIFY(_clientA->realtime().channels().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstTaskProvider)
#include "tst_task_provider.moc"
