/*
 * Integration tests for the home screen's bulk actions on selected tasks, run against a test
 * backend. For each test, init builds a fresh TaskProvider loaded from the backend with a live
 * change feed, an empty SelectionProvider, HomeScreenBulkActions over both, and a PickerUser that
 * answers navigator dialogs; cleanup destroys them again. The user's client sends its traffic
 * through a RecordingNetwork so requests can be inspected. The second client, signed into the same
 * account, deletes rows and reads back what was stored. Steps that depend on the feed or on queued
 * dialog answers are polled with eventually or the QTRY macros.
 */
#include "TestBackend.h"
#include "app/main/Navigator.h"
#include "app/models/Task.h"
#include "app/providers/SelectionProvider.h"
#include "app/providers/TaskProvider.h"
#include "app/screens/HomeScreenBulkActions.h"
#include "app/screens/HomeScreenState.h"
#include "app/services/NotificationService.h"
#include "app/services/SupabaseTaskService.h"
#include "common/RunTask.h"
#include "platform/Clock.h"
#include "platform/notifications/RecordingNotifier.h"
#include "platform/supabase/SupabaseClient.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using Store = SupabaseTaskService;

namespace {

// The one account both clients sign into, so both act on the same user's rows.
const QString kEmail = u"bulk@example.com"_s;

/// Plays the user at the date and time pickers: each dialog the navigator
/// opens is written down and answered with the next prepared value; without
/// one it stays open until `answer` is called.
class PickerUser : public QObject {
public:
    // One dialog the navigator was asked to open: the file name of its URL and the properties it
    // was given.
    struct Request {
        QString dialog;
        QVariantMap properties;
    };

    // The connection uses this object as its context, so destroying the PickerUser in cleanup
    // stops it from recording a later test's dialogs.
    PickerUser() {
        connect(Navigator::instance(), &Navigator::dialogRequested, this,
                [this](const QUrl& dialog, const QVariantMap& properties) {
                    _requests.append({dialog.fileName(), properties});
                    // The request id is kept so that answer closes exactly this dialog. The
                    // request is recorded before any prepared answer is sent, so requests also
                    // lists dialogs that were answered at once.
                    _open = properties.value(u"navigatorRequestId"_s).toInt();
                    if (!_answers.isEmpty())
                        answer(_answers.takeFirst());
                });
    }

    /// Answers the next dialogs with `answers` in turn; an invalid value
    /// stands for cancelling.
    void prepare(QList<QVariant> answers) { _answers = std::move(answers); }

    /// Closes the open dialog with `value`, after the opener started waiting.
    void answer(const QVariant& value) {
        // Clearing _open before queueing makes dialogOpen false as soon as an answer is on its
        // way. The queued call delivers closeDialog only after control returns to the event loop.
        const int id = std::exchange(_open, 0);
        QMetaObject::invokeMethod(
            Navigator::instance(), [id, value] { Navigator::instance()->closeDialog(id, value); },
            Qt::QueuedConnection);
    }

    [[nodiscard]] const QList<Request>& requests() const { return _requests; }
    [[nodiscard]] bool dialogOpen() const { return _open != 0; }

private:
    QList<QVariant> _answers;
    QList<Request> _requests;
    // dialogOpen treats 0 as no open dialog.
    int _open = 0;
};

QString day(const QDate& date) {
    // Zero-padded year-month-day, the form the date picker is given and answered with.
    return date.toString(u"yyyy-MM-dd"_s);
}

} // namespace

/// What the bulk bar does with the selected tasks, seen in the backend: the
/// user's provider on one client, and "another device" on a second client
/// that deletes tasks behind its back and reads the stored rows.
class TstBulkActions : public QObject {
    Q_OBJECT

    std::unique_ptr<TestBackend> _backend;
    // Owned by the test object through its QObject parent. Only the user's client sends through
    // it.
    RecordingNetwork* _network = nullptr;
    std::unique_ptr<SupabaseClient> _client;
    std::unique_ptr<SupabaseClient> _elsewhere;
    std::unique_ptr<NotificationService> _notifications;
    std::unique_ptr<TaskProvider> _tasks;
    std::unique_ptr<SelectionProvider> _selection;
    std::unique_ptr<HomeScreenBulkActions> _actions;
    std::unique_ptr<PickerUser> _user;
    QString _userId;

    Task add(const QString& name, const QString& category = u"Geral"_s) {
        // Creates the task through the user's provider and waits for the created task, whose id
        // the tests then use.
        return runTask(_tasks->addTask(name, category, std::nullopt, {}, 2));
    }

    // The rows the backend holds, by identifier.
    QHash<QString, Task> stored() {
        QHash<QString, Task> rows;
        // Reads through the second client, so the result reflects the backend rows rather than the
        // provider's cache.
        for (const Task& task : runTask(Store::fetchTasks(_elsewhere.get())))
            rows.insert(task.id(), task);
        return rows;
    }

    // Another device deletes `id`; waits until the provider has seen it go.
    void deleteElsewhere(const QString& id) {
        runTask(Store::deleteTask(id, _elsewhere.get()));
        // Only the provider drops the task; the selection still holds its id, which later checks
        // rely on.
        QVERIFY(eventually([&] { return !_tasks->taskById(id); }));
    }

private slots:
    void initTestCase() {
        // Points standard paths at test locations, so the tests' local files stay apart from real
        // ones.
        QStandardPaths::setTestModeEnabled(true);
        _backend = std::make_unique<TestBackend>();
        _network = new RecordingNetwork(this);
        _client = _backend->newClient(_network);
        _elsewhere = _backend->newClient();
        _userId = TestBackend::signUp(*_client, kEmail);
        // Both clients must be the same user, or the second client's fetches and deletes would
        // miss the user's rows.
        QCOMPARE(TestBackend::signIn(*_elsewhere, kEmail), _userId);
        _notifications =
            std::make_unique<NotificationService>(std::make_unique<RecordingNotifier>());
        // One notification service, initialised once, is shared by the provider of every test; it
        // records notifications instead of showing them.
        runTask(_notifications->init());
    }

    // A fresh account state, a loaded provider with a live change feed, and
    // nothing selected.
    void init() {
        // Both tables are emptied so that each test starts from a blank account;
        // blankNewCategoryChangesNothing then sees only the provider's own "Geral".
        runTask(_client->from(u"tasks"_s).deleteRows().eq(u"user_id"_s, _userId).execute());
        runTask(_client->from(u"categories"_s).deleteRows().eq(u"user_id"_s, _userId).execute());
        _tasks = std::make_unique<TaskProvider>(_client.get(), _notifications.get());
        runTask(_tasks->loadFromSupabase());
        // Without a live feed, deletes made on the other client could go unseen by the provider.
        QVERIFY(eventually([&] { return TestBackend::feedLive(*_client); }));
        _selection = std::make_unique<SelectionProvider>(nullptr);
        _actions = std::make_unique<HomeScreenBulkActions>(_tasks.get(), _selection.get());
        _user = std::make_unique<PickerUser>();
    }

    // The actions hold pointers to the selection and the provider, so they go first; the picker
    // user goes before them to stop recording.
    void cleanup() {
        _user.reset();
        _actions.reset();
        _selection.reset();
        _tasks.reset();
    }

    void everyTaskOfTheViewIsTaken_data() {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("Todas") << u"Todas"_s
                               << QStringList{u"Varrer"_s, u"Ler"_s, u"Lavar louça"_s};
        // The done "Lavar louça" belongs to Casa, so it is expected even though it is complete;
        // the lists are compared in order.
        QTest::newRow("one category, its done task too")
            << u"Casa"_s << QStringList{u"Varrer"_s, u"Lavar louça"_s};
    }

    // "Tudo" follows the category of the view, not what the search and the
    // deadline filter leave visible.
    void everyTaskOfTheViewIsTaken() {
        QFETCH(QString, view);
        QFETCH(QStringList, expected);
        runTask(_tasks->addCategory(u"Casa"_s));
        QHash<QString, QString> ids;
        for (const auto& [name, category] : QList<std::pair<QString, QString>>{
                 {u"Varrer"_s, u"Casa"_s}, {u"Lavar louça"_s, u"Casa"_s}, {u"Ler"_s, u"Geral"_s}})
            ids.insert(name, add(name, category).id());
        runTask(_tasks->completeTask(ids.value(u"Lavar louça"_s)));

        HomeScreenState home(_tasks.get());
        // The +1 skips position 0. For a view missing from categories(), indexOf gives -1 and the
        // sum is 0; the title check confirms which view was chosen.
        home.selectCategory(static_cast<int>(home.categories().indexOf(view)) + 1);
        home.setSearchText(u"varrer"_s);
        home.setDeadlineFilter(0);
        QCOMPARE(home.title(), view);
        // Zero visible rows shows the search and the deadline filter hide every task, so anything
        // selected next comes only from the category.
        QCOMPARE(home.visibleTasks()->rowCount(), 0);

        // "Varrer" is already selected and appears once in each expected list, so selecting all
        // must not add it twice.
        _selection->startSelection(ids.value(u"Varrer"_s));
        _actions->selectAllInView(&home);
        QStringList expectedIds;
        for (const QString& name : expected)
            expectedIds.append(ids.value(name));
        QCOMPARE(_selection->selectedIds(), expectedIds);
        QVERIFY(_selection->isSelecting());
        // For example, the "Todas" row expects 3 ids and so "3 selecionadas".
        QCOMPARE(_actions->countText(), u"%1 selecionadas"_s.arg(expected.size()));
    }

    void actionsReachTheBackend_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("Concluir") << u"complete"_s;
        QTest::newRow("Prazo with a time") << u"deadline"_s;
        QTest::newRow("Prazo, Sem horário") << u"deadline at midnight"_s;
        QTest::newRow("Mover to an existing category") << u"move"_s;
        QTest::newRow("Criar e mover") << u"create and move"_s;
    }

    // Two of three tasks are selected, and one of those two is deleted on
    // another device before the action: the action changes the remaining
    // selected task only, brings nothing back, and ends the selection at
    // once.
    void actionsReachTheBackend() {
        QFETCH(QString, action);
        runTask(_tasks->addCategory(u"Casa"_s));
        const QString chosen = add(u"Escolhida"_s).id();
        const QString other = add(u"Outra"_s).id();
        const QString gone = add(u"Apagada"_s).id();
        _selection->startSelection(chosen);
        _selection->toggle(gone);
        // The deleted task stays in the selection, so the count below is still 2.
        deleteElsewhere(gone);
        QCOMPARE(_selection->count(), 2);

        const QDate today = Clock::instance().now().date();
        const QDate due = today.addDays(3);
        if (action == u"complete") {
            _actions->complete();
        } else if (action.startsWith(u"deadline")) {
            // The day answers the date picker. The time is given in minutes after midnight: 14 *
            // 60 + 30 = 870, meaning 14:30. An invalid value cancels the time picker, which the
            // check below expects to mean midnight.
            _user->prepare({day(due), action == u"deadline" ? QVariant(14 * 60 + 30) : QVariant()});
            _actions->chooseDeadline();
            // chooseDeadline returns before its dialogs run, so the test waits until both pickers
            // have been requested.
            QTRY_COMPARE(_user->requests().size(), 2);
        } else if (action == u"move") {
            _actions->moveTo(u"Casa"_s);
        } else {
            // The padded name must be stored trimmed, as "Viagem".
            QVERIFY(_actions->createAndMove(u"  Viagem  "_s));
        }
        QTRY_VERIFY(!_selection->isSelecting());
        QCOMPARE(_selection->count(), 0);

        const auto changed = [&](const Task& task) {
            if (action == u"complete")
                return task.isDone();
            if (action == u"deadline")
                return task.deadline() == QDateTime(due, QTime(14, 30));
            if (action == u"deadline at midnight")
                return task.deadline() == QDateTime(due, QTime(0, 0));
            return task.category() == (action == u"move" ? u"Casa"_s : u"Viagem"_s);
        };
        // The store is polled until the chosen task shows the change, and only then read once for
        // the checks that follow.
        QVERIFY(eventually([&] { return changed(stored().value(chosen)); }));
        const QHash<QString, Task> rows = stored();
        // Only the chosen and the untouched task remain; the action must not recreate the deleted
        // one.
        QCOMPARE(rows.keys().size(), 2);
        QVERIFY(!rows.contains(gone));
        QVERIFY(!changed(rows.value(other)));
        QVERIFY(!_tasks->taskById(gone));

        if (action == u"create and move") {
            const QStringList categories = runTask(Store::fetchCategories(_elsewhere.get()));
            // Exactly one "Viagem", both in the backend and in the provider, even after the feed
            // echoes the new category.
            QCOMPARE(categories.count(u"Viagem"_s), 1);
            QCOMPARE(_tasks->categories().count(u"Viagem"_s), 1);
        }
    }

    void deadlinePickersAsk() {
        const QString id = add(u"Escolhida"_s).id();
        _selection->startSelection(id);
        _user->prepare({day(Clock::instance().now().date()), QVariant()});
        // Unlike chooseDeadline, this is awaited to the end, so the requests are complete without
        // polling; the invalid time answer makes the deadline midnight.
        runTask(_actions->_chooseDeadline());

        const QDate today = Clock::instance().now().date();
        const QList<PickerUser::Request>& requests = _user->requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].dialog, u"DatePicker.qml"_s);
        QCOMPARE(requests[0].properties.value(u"helpText"_s), u"Selecionar prazo"_s);
        QCOMPARE(requests[0].properties.value(u"initialDate"_s), day(today));
        // The selectable range runs from the first of January of the previous year to the first of
        // January five years ahead.
        QCOMPARE(requests[0].properties.value(u"firstDate"_s), day(QDate(today.year() - 1, 1, 1)));
        QCOMPARE(requests[0].properties.value(u"lastDate"_s), day(QDate(today.year() + 5, 1, 1)));
        QCOMPARE(requests[1].dialog, u"TimePicker.qml"_s);
        QCOMPARE(requests[1].properties.value(u"helpText"_s), u"Horário do prazo (opcional)"_s);
        QCOMPARE(requests[1].properties.value(u"cancelText"_s), u"Sem horário"_s);
        // The time picker starts at 23:59.
        QCOMPARE(requests[1].properties.value(u"initialHour"_s), 23);
        QCOMPARE(requests[1].properties.value(u"initialMinute"_s), 59);
    }

    void cancellingTheDayKeepsEverything() {
        const QString id = add(u"Escolhida"_s).id();
        _selection->startSelection(id);
        // A lone invalid answer cancels the date picker, so the flow must end before any time
        // picker opens.
        _user->prepare({QVariant()});
        runTask(_actions->_chooseDeadline());

        QCOMPARE(_user->requests().size(), 1);
        QCOMPARE(_selection->selectedIds(), QStringList{id});
        QVERIFY(_selection->isSelecting());
        // The stored row has no deadline.
        QVERIFY(!stored().value(id).deadline());
    }

    // The home screen closes while the date picker is open: the chosen day
    // then leads nowhere.
    void closedScreenIgnoresThePicker() {
        const QString id = add(u"Escolhida"_s).id();
        _selection->startSelection(id);
        _actions->chooseDeadline();
        // With no prepared answer, the date picker stays open until answer is called.
        QTRY_VERIFY(_user->dialogOpen());
        // The actions are destroyed while their flow is still waiting on the dialog.
        _actions.reset();
        _user->answer(day(Clock::instance().now().date()));
        // The answer arrives with the next event; a flow still running would
        // open the time picker at once.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();

        QCOMPARE(_user->requests().size(), 1);
        QCOMPARE(_selection->selectedIds(), QStringList{id});
        // Checks the provider's copy, which no update reached.
        QVERIFY(!_tasks->taskById(id)->deadline());
    }

    void blankNewCategoryChangesNothing() {
        const QString id = add(u"Escolhida"_s).id();
        _selection->startSelection(id);
        // A name of only spaces returns false and leaves both the selection and the categories
        // unchanged.
        QVERIFY(!_actions->createAndMove(u"   "_s));
        QCOMPARE(_selection->selectedIds(), QStringList{id});
        QCOMPARE(_tasks->categories(), QStringList{u"Geral"_s});
    }

    // The one delete request names every selected id, the one deleted
    // elsewhere too; the backend deletes the others and keeps the rest.
    void deleteSendsEverySelectedId() {
        const QString first = add(u"Primeira"_s).id();
        const QString second = add(u"Segunda"_s).id();
        const QString kept = add(u"Fica"_s).id();
        const QString gone = add(u"Apagada"_s).id();
        _selection->selectAll({first, gone, second});
        deleteElsewhere(gone);
        // The count comes from the selection, which still holds the id deleted elsewhere, so it
        // reads 3.
        QCOMPARE(_actions->deleteText(), u"Excluir 3 tarefas permanentemente?"_s);
        // Requests made while setting up are dropped, so only those from deleteSelected are
        // counted.
        _network->clear();

        _actions->deleteSelected();
        // The selection ends at once, before the backend has answered.
        QVERIFY(!_selection->isSelecting());
        // Only "Fica" is left in the provider once the deletion has come back through the feed.
        QVERIFY(eventually([&] { return _tasks->tasks().size() == 1; }));
        QCOMPARE(stored().keys(), QStringList{kept});

        QStringList deletes;
        for (const QString& request : _network->tableRequests()) {
            // Only requests to delete rows from the tasks table are kept.
            if (request.startsWith(u"DELETE /rest/v1/tasks"_s))
                deletes.append(request);
        }
        QCOMPARE(deletes.size(), 1);
        for (const QString& id : {first, second, gone})
            QVERIFY2(deletes.first().contains(id), qPrintable(deletes.first()));
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TstBulkActions)
#include "tst_bulk_actions.moc"
