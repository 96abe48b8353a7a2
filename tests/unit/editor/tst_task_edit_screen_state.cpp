// The task editor's form over a real task list on the local backend: what it
// opens with, saving (explicit, automatic after the pause, twice in a row,
// refused, failed), taking in newer versions of the task, the deadline
// pickers, subtasks, categories and deletion.
#include "TestBackend.h"
#include "app/main/Messenger.h"
#include "app/main/Navigator.h"
#include "app/providers/TaskProvider.h"
#include "app/screens/TaskEditScreenState.h"
#include "app/services/NotificationService.h"
#include "app/services/SupabaseTaskService.h"
#include "common/RunTask.h"
#include "platform/Clock.h"
#include "platform/notifications/RecordingNotifier.h"
#include "platform/supabase/SupabaseClient.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Shares one local backend, one signed-up user and one notification service across all tests. Each
// test gets a fresh TaskProvider, and some tests freeze the clock so the auto-save pause can be
// stepped through exactly.
class TstTaskEditScreenState : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestBackend> _backend;
    // Records every request the client sends, so taskWrites() can count task writes.
    RecordingNetwork _network;
    std::unique_ptr<SupabaseClient> _client;
    std::unique_ptr<NotificationService> _notifications;
    std::unique_ptr<TaskProvider> _provider;
    QString _userId;
    // Set by a test that stops the backend, so the next init() restarts it even if that test
    // failed before restarting it itself.
    bool _stopped = false;
    // The moment the clock is frozen at, in tests that step time by hand.
    const QDateTime _now{QDate(2025, 3, 10), QTime(9, 0)};

    // Adds a task in "Geral" with notes "notas" and waits for the add to finish. Priority defaults
    // to 2, which is also the editor's default for a new task.
    Task add(const QString& name, int priority = 2, NewTaskOptions options = {},
             std::optional<QDateTime> deadline = std::nullopt) {
        return runTask(_provider->addTask(name, u"Geral"_s, deadline, u"notas"_s, priority,
                                          std::move(options)));
    }

    // An empty taskId opens the form for a new task, and category is what that new task starts in.
    // embedded true is the side panel and false is the full screen. Only the side panel saves on
    // its own after a pause.
    std::unique_ptr<TaskEditScreenState> editor(const QString& taskId, bool embedded,
                                                const QString& category = {}) {
        auto state = std::make_unique<TaskEditScreenState>(_provider.get(), _notifications.get());
        state->setEmbedded(embedded);
        state->show(taskId, category);
        return state;
    }

    // How many times a task row was written since the last look.
    int taskWrites() {
        // Counts PATCH and POST requests to the tasks table, each match adding one through the
        // bool-to-int conversion. For example, a log with one PATCH and one GET gives 1.
        int writes = 0;
        for (const QString& request : _network.tableRequests())
            writes += request.startsWith(u"PATCH /rest/v1/tasks"_s) ||
                      request.startsWith(u"POST /rest/v1/tasks"_s);
        // Clearing the log makes the next call count only what happened after this one.
        _network.clear();
        return writes;
    }

    // The task as the backend has it.
    std::optional<Task> stored(const QString& id) {
        // Reads straight from the backend, not from the provider, so it shows what was really
        // written. It returns nullopt once the row is gone.
        for (const Task& task : runTask(SupabaseTaskService::fetchTasks(_client.get()))) {
            if (task.id() == id)
                return task;
        }
        return std::nullopt;
    }

    // Answers the pickers the way a user would: each entry is the value
    // the next dialog closes with (an empty value is a cancel).
    void answerDialogs(const QVariantList& answers) {
        // Each queued copy of the lambda shares this one list, so successive dialogs take
        // successive answers. Once the list is empty, further dialogs are left open.
        auto remaining = std::make_shared<QVariantList>(answers);
        // Queued, so each dialog is closed from the event loop after the request has been emitted,
        // not inside the emit. cleanup() removes this connection.
        connect(
            Navigator::instance(), &Navigator::dialogRequested, this,
            [remaining](const QUrl&, const QVariantMap& properties) {
                if (remaining->isEmpty())
                    return;
                // Closes the exact request by the id the navigator put in the dialog's properties.
                Navigator::instance()->closeDialog(
                    properties.value(u"navigatorRequestId"_s).toInt(), remaining->takeFirst());
            },
            Qt::QueuedConnection);
    }

private slots:
    void initTestCase() {
        // Test mode sends any files the code writes to test locations, away from the user's own.
        QStandardPaths::setTestModeEnabled(true);
        _backend = std::make_unique<TestBackend>();
        _client = _backend->newClient(&_network);
        _userId = TestBackend::signUp(*_client, u"editor@example.com"_s);
        _notifications =
            std::make_unique<NotificationService>(std::make_unique<RecordingNotifier>());
        runTask(_notifications->init());
    }

    // Every test starts with an empty list and a quiet network log.
    void init() {
        // Restarts only after a test that stopped the backend, so the common case pays nothing.
        if (_stopped)
            _backend->restart();
        _stopped = false;
        // Deletes this user's rows on the backend, so the new provider below loads an empty list.
        runTask(_client->from(u"tasks"_s).deleteRows().eq(u"user_id"_s, _userId).execute());
        _provider = std::make_unique<TaskProvider>(_client.get(), _notifications.get());
        runTask(_provider->loadFromSupabase());
        // Drops the setup requests so that only the test's own writes are counted.
        _network.clear();
    }

    void cleanup() {
        // Removes the dialog answerers connected by answerDialogs(), so answers from one test
        // never close another test's dialogs.
        disconnect(Navigator::instance(), nullptr, this, nullptr);
        Clock::instance().unfreeze();
        _provider.reset();
        // Hides any message left by a failed save, so the next isShown() check starts from
        // nothing.
        Messenger::instance()->dismiss();
    }

    void cleanupTestCase() {
        // The client goes first because it was made by the backend.
        _client.reset();
        _backend.reset();
    }

    // Stored priority 9 opens as 5, with five marks and the red colour. The heading counts done
    // over total, so one of two subtasks done gives (1/2). The deadline shows as day/month/year
    // hours:minutes.
    void opensWithTheTaskOrANewTasksValues() {
        runTask(_provider->addCategory(u"Casa"_s));
        const Task task =
            add(u"Relatório"_s, 9,
                {.subtasks = {Subtask(u"s1"_s, u"um"_s, true), Subtask(u"s2"_s, u"dois"_s)},
                 .reminderMinutesBefore = {60},
                 .syncToGoogleCalendar = false},
                QDateTime(QDate(2025, 3, 12), QTime(15, 30)));
        auto existing = editor(task.id(), true);
        QVERIFY(existing->isEditing());
        QCOMPARE(existing->title(), u"Editar tarefa"_s);
        QCOMPARE(existing->saveLabel(), u"Salvar alterações"_s);
        QCOMPARE(existing->name(), u"Relatório"_s);
        QCOMPARE(existing->notes(), u"notas"_s);
        QCOMPARE(existing->priority(), 5);
        QCOMPARE(existing->priorityLabel(), u"!!!!!"_s);
        QCOMPARE(existing->priorityColor(), QColor(0xFFD32F2F));
        QCOMPARE(existing->deadlineText(), u"12/03/2025 15:30"_s);
        QCOMPARE(existing->subtaskHeading(), u"Subtarefas (1/2)"_s);
        QCOMPARE(existing->reminderMinutesBefore(), QList<int>{60});
        QVERIFY(!existing->syncToGoogleCalendar());
        QVERIFY(existing->createdText().startsWith(u"Criada em "_s));

        auto fresh = editor({}, true, u"Casa"_s);
        QVERIFY(!fresh->isEditing());
        QCOMPARE(fresh->title(), u"Nova tarefa"_s);
        QCOMPARE(fresh->saveLabel(), u"Adicionar tarefa"_s);
        QCOMPARE(fresh->category(), u"Casa"_s);
        QCOMPARE(fresh->priority(), 2);
        QCOMPARE(fresh->priorityLabel(), u"!!"_s);
        QCOMPARE(fresh->status(), TaskStatus::Pending);
        QCOMPARE(fresh->deadlineText(), u"Selecionar data e hora"_s);
        QCOMPARE(fresh->subtaskHeading(), u"Subtarefas (0/0)"_s);
        QVERIFY(fresh->createdText().isEmpty());
        // A full-screen new task with no category given starts in "Geral".
        QCOMPARE(editor({}, false)->category(), u"Geral"_s);
    }

    // The form shows priorities from 1 to 5. 0 becomes 1, 9 becomes 5, and values in range stay as
    // they are.
    void storedPriorityIsClampedAndSavedClamped_data() {
        QTest::addColumn<int>("storedPriority");
        QTest::addColumn<int>("shown");
        QTest::newRow("0") << 0 << 1;
        QTest::newRow("9") << 9 << 5;
        QTest::newRow("3") << 3 << 3;
    }

    void storedPriorityIsClampedAndSavedClamped() {
        QFETCH(int, storedPriority);
        QFETCH(int, shown);
        const Task task = add(u"x"_s, storedPriority);
        auto state = editor(task.id(), false);
        QCOMPARE(state->priority(), shown);
        // An explicit save writes the clamped value, so an out-of-range stored priority is
        // corrected on the backend.
        runTask(state->_save(false));
        QCOMPARE(stored(task.id())->priority(), shown);
    }

    // Names and notes are trimmed, and a blank subtask title adds nothing. A chosen priority of
    // 3.6 is stored as 4. Status 2 was chosen, yet a new task is stored Pending.
    void newTaskIsStoredPendingWithEverythingEntered() {
        runTask(_provider->addCategory(u"Casa"_s));
        auto state = editor({}, true, u"Casa"_s);
        QSignalSpy closed(state.get(), &TaskEditScreenState::closeRequested);
        state->setName(u"  Relatório mensal  "_s);
        state->setNotes(u" detalhes "_s);
        state->chooseStatus(2);
        state->choosePriority(3.6);
        for (const QString& title : {u" um "_s, u"   "_s, u"dois"_s}) {
            state->setSubtaskInput(title);
            state->addSubtask();
        }
        // Ticks "dois", the second of the two subtasks that were added, which gives the (1/2)
        // heading.
        state->toggleSubtask(1);
        QCOMPARE(state->subtaskInput(), QString());
        QCOMPARE(state->subtaskHeading(), u"Subtarefas (1/2)"_s);
        // A new task never saves by itself.
        QVERIFY(!state->saveTimerPending());

        runTask(state->_save(false));
        // A successful save of a new task closes the form once, with a single POST.
        QCOMPARE(closed.count(), 1);
        QCOMPARE(taskWrites(), 1);
        const QList<Task> all = _provider->tasks();
        QCOMPARE(all.size(), 1);
        const std::optional<Task> row = stored(all.first().id());
        QVERIFY(row);
        QCOMPARE(row->name(), u"Relatório mensal"_s);
        QCOMPARE(row->notes(), u"detalhes"_s);
        QCOMPARE(row->status(), TaskStatus::Pending);
        QCOMPARE(row->priority(), 4);
        QCOMPARE(row->category(), u"Casa"_s);
        QCOMPARE(row->subtasks().size(), 2);
        QCOMPARE(row->subtasks()[0].title(), u"um"_s);
        QVERIFY(!row->subtasks()[0].done());
        QVERIFY(row->subtasks()[1].done());
    }

    // A blank name is refused whether it is empty, spaces or a tab, for new and existing tasks,
    // and for explicit and automatic saves.
    void blankNameIsRefused_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("automatic");
        QTest::newRow("new task, empty") << QString() << false << false;
        QTest::newRow("new task, spaces") << u"   "_s << false << false;
        QTest::newRow("existing task, explicit") << u" \t "_s << true << false;
        QTest::newRow("existing task, auto-save") << u"  "_s << true << true;
    }

    void blankNameIsRefused() {
        QFETCH(QString, name);
        QFETCH(bool, existing);
        QFETCH(bool, automatic);
        Clock::instance().freeze(_now);
        const QString id = existing ? add(u"antes"_s).id() : QString();
        _network.clear();
        auto state = editor(id, true);
        QSignalSpy closed(state.get(), &TaskEditScreenState::closeRequested);
        // An edit to "a" comes first, so the blank value is itself a change and, in the auto-save
        // row, there is a pause to wait out.
        state->setName(u"a"_s);
        state->setName(name);
        if (automatic)
            Clock::instance().advance(800ms);
        else
            runTask(state->_save(false));
        // QTRY because the automatic save only runs from the event loop once the clock passes the
        // pause.
        QTRY_COMPARE(state->nameError(), u"Informe o nome"_s);
        QVERIFY(!state->saving());
        QCOMPARE(closed.count(), 0);
        QCOMPARE(taskWrites(), 0);
        // The refused save adds nothing and keeps the existing task.
        QCOMPARE(_provider->tasks().size(), existing ? 1 : 0);
    }

    // Only an existing task in the side panel saves by itself. The full screen and a new task wait
    // for an explicit save.
    void autoSaveComesAfterTheLastEditInTheSidePanelOnly_data() {
        QTest::addColumn<bool>("embedded");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<int>("expectedWrites");
        QTest::newRow("side panel, existing task") << true << true << 1;
        QTest::newRow("full screen, existing task") << false << true << 0;
        QTest::newRow("side panel, new task") << true << false << 0;
    }

    void autoSaveComesAfterTheLastEditInTheSidePanelOnly() {
        QFETCH(bool, embedded);
        QFETCH(bool, existing);
        QFETCH(int, expectedWrites);
        Clock::instance().freeze(_now);
        const QString id = existing ? add(u"R"_s).id() : QString();
        _network.clear();
        auto state = editor(id, embedded);
        QSignalSpy closed(state.get(), &TaskEditScreenState::closeRequested);
        // Typing steadily, a key every 500 ms, never saves.
        for (const QString& typed : {u"Re"_s, u"Rel"_s, u"Rela"_s, u"Relat"_s}) {
            state->setName(typed);
            Clock::instance().advance(500ms);
        }
        state->choosePriority(5);
        // The pause is counted from the last edit, the priority change. 799 ms later nothing is
        // written, and the 800th ms starts the save.
        Clock::instance().advance(799ms);
        QCOMPARE(taskWrites(), 0);
        Clock::instance().advance(1ms);
        if (expectedWrites > 0)
            QTRY_VERIFY(!state->saving() && _provider->taskById(id)->name() == u"Relat"_s);
        else
            QTest::qWait(50);
        QCOMPARE(taskWrites(), expectedWrites);
        QCOMPARE(closed.count(), 0);
        if (existing)
            QCOMPARE(stored(id)->priority(), expectedWrites > 0 ? 5 : 2);
    }

    // save() starts the write and returns while it is still running. A second save() during that
    // time sends nothing more and does not close the form a second time.
    void savingTwiceQuicklyStoresOnce() {
        const Task task = add(u"a"_s);
        auto state = editor(task.id(), false);
        QSignalSpy closed(state.get(), &TaskEditScreenState::closeRequested);
        state->setName(u"b"_s);
        _network.clear();
        state->save();
        QVERIFY(state->saving());
        state->save();
        QTRY_VERIFY(!state->saving());
        QCOMPARE(taskWrites(), 1);
        QCOMPARE(closed.count(), 1);
    }

    // saveNow() waits for the running save, then sends the notes typed meanwhile as a second
    // write. With nothing changed since then, it sends nothing.
    void saveNowWaitsForARunningSaveAndSkipsAnUnchangedForm() {
        const Task task = add(u"a"_s);
        auto state = editor(task.id(), true);
        state->setName(u"b"_s);
        _network.clear();
        state->save();
        state->setNotes(u"digitado durante o salvamento"_s);
        runTask(state->saveNow());
        QVERIFY(!state->saving());
        QCOMPARE(taskWrites(), 2);
        QCOMPARE(stored(task.id())->notes(), u"digitado durante o salvamento"_s);
        _network.clear();
        runTask(state->saveNow());
        QCOMPARE(taskWrites(), 0);
    }

    // The form has no fields for reminders or the calendar flag, yet a save that changes the
    // deadline sends them back as they were.
    void remindersAndCalendarFlagTravelWithEverySave() {
        const Task task =
            add(u"a"_s, 2, {.reminderMinutesBefore = {60, 1440}, .syncToGoogleCalendar = false},
                QDateTime(QDate(2030, 1, 1), QTime(12, 0)));
        auto state = editor(task.id(), false);
        state->clearDeadline();
        QVERIFY(!state->hasDeadline());
        runTask(state->_save(false));
        const std::optional<Task> row = stored(task.id());
        QVERIFY(!row->deadline());
        QCOMPARE(row->reminderMinutesBefore(), (QList<int>{60, 1440}));
        QVERIFY(!row->syncToGoogleCalendar());
    }

    // A task whose category is missing from the list keeps that category as its value, while the
    // picker shows "Geral". Choosing an empty category sets "Geral".
    void unlistedCategoryShowsGeralButIsKept() {
        const Task task = runTask(_provider->addTask(u"a"_s, u"Sumida"_s, std::nullopt, {}, 2, {}));
        // The list may have learned the new category; take it away again.
        runTask(_provider->removeCategory(u"Sumida"_s));
        // The copy carries the removed category, and takeIn() hands it to the form directly.
        const Task orphan = _provider->taskById(task.id())->copyWith({.category = u"Sumida"_s});
        auto state = editor(task.id(), false);
        state->takeIn(orphan);
        QCOMPARE(state->category(), u"Sumida"_s);
        QCOMPARE(state->categoryChoice(), u"Geral"_s);
        state->chooseCategory(QString());
        QCOMPARE(state->category(), u"Geral"_s);
    }

    // Another version of the open task arrives (saved elsewhere, or the
    // echo of our own save) while the form is in various states.
    void newerVersionIsTakenIn_data() {
        // Rows: typing within the pause keeps the whole form. An idle form takes in everything. A
        // selection in the name field keeps only the name. A change to subtasks alone changes
        // nothing on the form.
        QTest::addColumn<bool>("typedJustNow");
        QTest::addColumn<bool>("rangeSelected");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("expectedName");
        QTest::addColumn<QString>("expectedNotes");
        QTest::addColumn<int>("expectedPriority");
        QTest::addColumn<int>("expectedSubtasks");

        QTest::newRow("typing within the pause wins") << true << false << "all"
                                                      << "digitando"
                                                      << "notas" << 2 << 0;
        QTest::newRow("idle form follows everything") << false << false << "all"
                                                      << "remoto"
                                                      << "remotas" << 4 << 1;
        QTest::newRow("a selected range keeps the name") << false << true << "all"
                                                         << "meu"
                                                         << "remotas" << 4 << 1;
        QTest::newRow("subtasks alone are not taken in") << false << false << "subtasks"
                                                         << "meu"
                                                         << "notas" << 2 << 0;
    }

    // The newer version reaches the editor only through the provider's update, as a save from
    // elsewhere would.
    void newerVersionIsTakenIn() {
        QFETCH(bool, typedJustNow);
        QFETCH(bool, rangeSelected);
        QFETCH(QString, change);
        QFETCH(QString, expectedName);
        QFETCH(QString, expectedNotes);
        QFETCH(int, expectedPriority);
        QFETCH(int, expectedSubtasks);
        Clock::instance().freeze(_now);
        const Task task = add(u"meu"_s);
        auto state = editor(task.id(), true);
        if (typedJustNow)
            state->setName(u"digitando"_s);
        // Set in every row, so the rows without a selection state it as false rather than relying
        // on the default.
        state->setNameHasSelection(rangeSelected);

        const QList<Subtask> subtasks{Subtask(u"s"_s, u"nova"_s)};
        const Task newer = change == u"subtasks"_s ? task.copyWith({.subtasks = subtasks})
                                                   : task.copyWith({.name = u"remoto"_s,
                                                                    .priority = 4,
                                                                    .notes = u"remotas"_s,
                                                                    .subtasks = subtasks});
        // After this update the form is checked against the expected values in each row.
        runTask(_provider->updateTask(newer));
        QCOMPARE(state->name(), expectedName);
        QCOMPARE(state->notes(), expectedNotes);
        QCOMPARE(state->priority(), expectedPriority);
        QCOMPARE(state->subtaskList().size(), expectedSubtasks);
        if (typedJustNow) {
            // The pause ends and the user's text is stored over the other one.
            Clock::instance().advance(800ms);
            // The provider shows that the typed name was saved over the remote one.
            QTRY_COMPARE(_provider->taskById(task.id())->name(), u"digitando"_s);
        }
    }

    // Opening another task cancels the pending auto-save of the first, so the first is never
    // written. Opening a new task resets the form to defaults in the given category. Showing the
    // new-task form again keeps the draft and its earlier category, ignoring the category passed
    // the second time.
    void switchingTheOpenTaskDropsThePendingSave() {
        Clock::instance().freeze(_now);
        const Task first = add(u"primeira"_s);
        const Task second = add(u"segunda"_s, 4);
        auto state = editor(first.id(), true, u"Geral"_s);
        state->setName(u"não salvar"_s);
        QVERIFY(state->saveTimerPending());
        _network.clear();

        state->show(second.id());
        QVERIFY(!state->saveTimerPending());
        QCOMPARE(state->name(), u"segunda"_s);
        QCOMPARE(state->priority(), 4);

        runTask(_provider->addCategory(u"Casa"_s));
        state->show({}, u"Casa"_s);
        QVERIFY(!state->isEditing());
        QCOMPARE(state->name(), QString());
        QCOMPARE(state->category(), u"Casa"_s);
        QCOMPARE(state->priority(), 2);
        // The same new-task panel shown again keeps what was typed.
        state->setName(u"rascunho"_s);
        state->show({}, u"Geral"_s);
        QCOMPARE(state->name(), u"rascunho"_s);
        QCOMPARE(state->category(), u"Casa"_s);

        // Well past the pause, plus a real wait, shows that no cancelled save fires late.
        Clock::instance().advance(2s);
        QTest::qWait(50);
        QCOMPARE(taskWrites(), 0);
        QCOMPARE(_provider->taskById(first.id())->name(), u"primeira"_s);
    }

    // explicit uses _save(false), and silent uses saveNow().
    void failedSaveKeepsTheEdits_data() {
        QTest::addColumn<bool>("silent");
        QTest::newRow("explicit") << false;
        QTest::newRow("silent") << true;
    }

    void failedSaveKeepsTheEdits() {
        QFETCH(bool, silent);
        const Task task = add(u"a"_s);
        auto state = editor(task.id(), true);
        QSignalSpy closed(state.get(), &TaskEditScreenState::closeRequested);
        state->setName(u"b"_s);
        // Stopping the backend makes the save fail. _stopped lets init() restart the backend if
        // the test ends early.
        _backend->stop();
        _stopped = true;
        if (silent)
            runTask(state->saveNow());
        else
            runTask(state->_save(false));
        QVERIFY(!state->saving());
        QCOMPARE(state->name(), u"b"_s);
        QCOMPARE(closed.count(), 0);
        // Only the explicit save reports the failure. The silent one shows no message.
        QCOMPARE(Messenger::instance()->isShown(), !silent);
        if (!silent) {
            QVERIFY(Messenger::instance()->text().startsWith(u"Erro ao salvar tarefa: "_s));
            // The prefix alone is 23 characters, so a longer text means a reason follows it.
            QVERIFY(Messenger::instance()->text().size() > 23);
            QVERIFY(Messenger::instance()->isError());
        }

        // Back online, the next save sends the same edits.
        _backend->restart();
        _stopped = false;
        runTask(state->saveNow());
        QCOMPARE(stored(task.id())->name(), u"b"_s);
    }

    // The date comes back as an ISO string and the time as minutes since midnight, so 10 * 60 + 5
    // = 605 is 10:05. A skipped time gives midnight. A cancelled day asks no time and keeps the
    // old deadline.
    void deadlineComesFromThePickers_data() {
        QTest::addColumn<QVariantList>("answers");
        QTest::addColumn<QDateTime>("expected");
        const QDateTime old(QDate(2025, 3, 12), QTime(15, 30));
        QTest::newRow("day and time") << QVariantList{u"2025-04-01"_s, 10 * 60 + 5}
                                      << QDateTime(QDate(2025, 4, 1), QTime(10, 5));
        QTest::newRow("time skipped") << QVariantList{u"2025-04-01"_s, QVariant()}
                                      << QDateTime(QDate(2025, 4, 1), QTime(0, 0));
        QTest::newRow("day cancelled") << QVariantList{QVariant()} << old;
    }

    void deadlineComesFromThePickers() {
        QFETCH(QVariantList, answers);
        QFETCH(QDateTime, expected);
        Clock::instance().freeze(_now);
        const Task task = add(u"a"_s, 2, {}, QDateTime(QDate(2025, 3, 12), QTime(15, 30)));
        auto state = editor(task.id(), true);
        QSignalSpy asked(Navigator::instance(), &Navigator::dialogRequested);
        answerDialogs(answers);
        runTask(state->_pickDeadline());
        // The time picker is asked only when a day was chosen.
        QCOMPARE(asked.count(), answers.size() == 1 ? 1 : 2);
        const QVariantMap datePicker = asked.first().at(1).toMap();
        // The date picker opens at the current deadline's day, within a fixed range from 2020 to
        // 2100. The time picker opens at the deadline's hour, 15.
        QCOMPARE(datePicker.value(u"initialDate"_s), QVariant(u"2025-03-12"_s));
        QCOMPARE(datePicker.value(u"firstDate"_s), QVariant(u"2020-01-01"_s));
        QCOMPARE(datePicker.value(u"lastDate"_s), QVariant(u"2100-01-01"_s));
        if (asked.count() == 2)
            QCOMPARE(asked.last().at(1).toMap().value(u"initialHour"_s), QVariant(15));
        QCOMPARE(state->deadline().value_or(QDateTime()), expected);
        // A new deadline starts the auto-save pause, and a cancelled picker does not.
        QCOMPARE(state->saveTimerPending(), answers.size() > 1);
    }

    // A blank name creates nothing. A valid name is trimmed and selected at once, and the
    // provider's list gains it later. Creating a category does not start the pause, but the next
    // saveNow() still stores it.
    void newCategoryIsSelectedWithoutStartingTheAutoSave() {
        const Task task = add(u"a"_s);
        auto state = editor(task.id(), true);
        state->createCategory(u"   "_s);
        QCOMPARE(state->category(), u"Geral"_s);
        state->createCategory(u"  Viagem "_s);
        QCOMPARE(state->category(), u"Viagem"_s);
        QVERIFY(!state->saveTimerPending());
        QTRY_VERIFY(_provider->categories().contains(u"Viagem"_s));
        QCOMPARE(state->categoryChoice(), u"Viagem"_s);
        // It goes with the next save.
        runTask(state->saveNow());
        QCOMPARE(stored(task.id())->category(), u"Viagem"_s);
    }

    // Deleting closes the form at once and cancels the pause started by the name edit. The removal
    // reaches the provider and the backend afterwards.
    void deletingRemovesTheTaskAndCloses() {
        const Task task = add(u"a"_s);
        auto state = editor(task.id(), true);
        QSignalSpy closed(state.get(), &TaskEditScreenState::closeRequested);
        state->setName(u"pendente"_s);
        state->deleteTask();
        QCOMPARE(closed.count(), 1);
        QVERIFY(!state->saveTimerPending());
        QTRY_VERIFY(!_provider->taskById(task.id()));
        QVERIFY(!stored(task.id()));
    }
};

QTEST_GUILESS_MAIN(TstTaskEditScreenState)
#include "tst_task_edit_screen_state.moc"
