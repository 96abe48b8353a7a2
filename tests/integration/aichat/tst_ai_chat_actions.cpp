/*
 * Checks, through AiChatScreenState and the backend that AiChatTestBed runs, what confirming or
 * cancelling the assistant's proposed task actions actually stores. ask queues one chat completion
 * with tagged action blocks on the bed's AI server and sends a user message; the screen turns
 * those blocks into confirmation dialogs, one per kind. confirm answers a single dialog and
 * returns the first notice the screen appends. init resets the bed, seeds two tasks and the
 * category "Casa", then opens a new chat; the bed itself lives for the whole test case. Results
 * are read back through storedTasks and storedCategories, and eventually polls for changes the
 * screen does not wait for.
 */
#include "common/AiChatTestBed.h"

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;
using Endpoint = FakeAiServer::Endpoint;

namespace {

// Linear search that returns a copy of the first task whose name matches exactly, or nullopt.
std::optional<Task> named(const QList<Task>& tasks, const QString& name) {
    const auto it = std::find_if(tasks.cbegin(), tasks.cend(),
                                 [&](const Task& task) { return task.name() == name; });
    return it == tasks.cend() ? std::nullopt : std::optional(*it);
}

// Sorting makes the comparison independent of the order in which storage returns tasks.
QStringList sortedNames(const QList<Task>& tasks) {
    QStringList names;
    for (const Task& task : tasks)
        names.append(task.name());
    names.sort();
    return names;
}

// Id of the first pending dialog of this kind; 0 means none is shown, which confirm reports as "no
// dialog".
int confirmationId(const AiChatScreenState& chat, AiChatConfirmation::Kind kind) {
    for (const AiChatConfirmation& confirmation : chat.confirmations()) {
        if (confirmation.kind == kind)
            return confirmation.id;
    }
    return 0;
}

} // namespace

// What confirming or cancelling the assistant's proposals does to the
// user's tasks, checked in the backend itself.
class TestAiChatActions : public QObject {
    Q_OBJECT

    std::unique_ptr<AiChatTestBed> _bed;
    std::unique_ptr<AiChatScreenState> _chat;
    // Seeded in init; ask puts its id in place of %1, and the update test compares ids to show the
    // edit kept the same task.
    Task _report;
    Task _old;

    // Sends one message answered with `reply`, where %1 and %2 stand for the
    // identifiers of the report and the old task.
    void ask(const QString& reply) {
        QString text = reply;
        // Both placeholders are replaced in every reply, so a reply may use either, both or
        // neither.
        text.replace(u"%1"_s, _report.id()).replace(u"%2"_s, _old.id());
        _bed->ai().enqueue(Endpoint::Chat, FakeAiServer::completion(text));
        QVERIFY(AiChatTestBed::send(*_chat, u"Organize minhas tarefas"_s));
    }

    // Confirms the dialog of `kind` and waits for its notice.
    QString confirm(AiChatConfirmation::Kind kind) {
        // The spy exists before confirm is called, so a notice emitted synchronously inside it is
        // still caught; hence the isEmpty check before waiting.
        QSignalSpy notices(_chat.get(), &AiChatScreenState::noticeAppended);
        const int id = confirmationId(*_chat, kind);
        if (id == 0)
            return u"no dialog"_s;
        _chat->confirm(id);
        // Waits up to 20 s for a notice that only comes after the backend answers.
        if (notices.isEmpty() && !notices.wait(20000))
            return u"no notice"_s;
        // Returns the first notice only, as the text of its first signal argument.
        return notices.first().first().toString();
    }

private slots:
    // One bed for the whole case; reset in init clears its data between tests.
    void initTestCase() { _bed = std::make_unique<AiChatTestBed>(); }
    void cleanupTestCase() { _bed.reset(); }

    void init() {
        _bed->reset();
        // The report starts in "Geral" with priority 2 and a deadline, which the first test's
        // update replaces with priority 5 and no deadline.
        _report = runTask(_bed->provider().addTask(
            u"Relatório"_s, u"Geral"_s, QDateTime(QDate(2025, 3, 7), QTime(18, 0)), {}, 2));
        _old = _bed->addTask(u"Tarefa antiga"_s);
        // "Casa" exists beforehand so the move test can show that "casa" becomes a separate
        // category.
        runTask(_bed->provider().addCategory(u"Casa"_s));
        // A new screen per test, created after seeding, so dialogs and messages never carry over
        // between tests.
        _chat = std::make_unique<AiChatScreenState>();
        _chat->open();
    }

    void cleanup() { _chat.reset(); }

    void confirmedProposalsReachTheBackend() {
        // The blocks give three dialogs: create (two tasks), delete (the old task plus the unknown
        // id "sem-tarefa") and edit; only the prose line stays as message text.
        ask(u"Vou organizar.\n"
            u"<CREATE_TASK>{\"name\": \"Comprar pão\", \"category\": \"Mercado\", "
            u"\"deadline\": \"2025-03-06T08:00\", \"priority\": 1, \"notes\": \"Integral\"}"
            u"</CREATE_TASK>\n"
            u"<CREATE_TASK>{\"name\": \"Ligar para o banco\"}</CREATE_TASK>\n"
            u"<DELETE_TASK>{\"id\": \"%2\"}</DELETE_TASK>\n"
            u"<DELETE_TASK>{\"id\": \"sem-tarefa\"}</DELETE_TASK>\n"
            u"<UPDATE_TASK>{\"id\": \"%1\", \"name\": \"Relatório final\", \"priority\": 5, "
            u"\"deadline\": null}</UPDATE_TASK>"_s);
        QCOMPARE(_chat->messages().last().text, u"Vou organizar."_s);
        QCOMPARE(_chat->confirmations().size(), 3);

        // The user answers the dialog on top first.
        QCOMPARE(confirm(AiChatConfirmation::Kind::Edit),
                 u"✏️ 1 tarefa(s) editada(s) com sucesso!"_s);
        // The count is 1, so the block with the unknown id adds nothing to the deletions.
        QCOMPARE(confirm(AiChatConfirmation::Kind::Delete), u"🗑️ 1 tarefa(s) deletada(s)."_s);
        QCOMPARE(confirm(AiChatConfirmation::Kind::Create),
                 u"✅ 2 tarefa(s) criada(s) com sucesso!"_s);
        QVERIFY(_chat->confirmations().isEmpty());
        // Once all dialogs are answered, the last message is a system notice.
        QCOMPARE(_chat->messages().last().role, u"system"_s);

        // The deletion is not waited for: its result shows in time.
        QVERIFY(eventually([&] {
            return sortedNames(_bed->storedTasks()) ==
                   QStringList({u"Comprar pão"_s, u"Ligar para o banco"_s, u"Relatório final"_s});
        }));
        const QList<Task> stored = _bed->storedTasks();
        const Task report = *named(stored, u"Relatório final"_s);
        QCOMPARE(report.id(), _report.id());
        QCOMPARE(report.priority(), 5);
        // "deadline": null in the update clears the deadline instead of leaving it as it was.
        QVERIFY(!report.deadline());
        const Task bread = *named(stored, u"Comprar pão"_s);
        QCOMPARE(bread.category(), u"Mercado"_s);
        QCOMPARE(bread.deadline(), QDateTime(QDate(2025, 3, 6), QTime(8, 0)));
        QCOMPARE(bread.priority(), 1);
        QCOMPARE(bread.notes(), u"Integral"_s);
        const Task bank = *named(stored, u"Ligar para o banco"_s);
        // Fields left out take defaults: category "Geral", priority 3 and empty notes.
        QCOMPARE(bank.category(), u"Geral"_s);
        QCOMPARE(bank.priority(), 3);
        QCOMPARE(bank.notes(), QString());
        // Creating a task in the unknown category "Mercado" adds that category as well.
        QVERIFY(_bed->storedCategories().contains(u"Mercado"_s));
    }

    void cancellingChangesNothing() {
        const QList<Task> before = _bed->storedTasks();
        const QStringList categoriesBefore = _bed->storedCategories();
        // Five blocks of five different kinds give five dialogs.
        ask(u"<CREATE_TASK>{\"name\": \"Nova\", \"category\": \"Outra\"}</CREATE_TASK>"
            u"<DELETE_TASK>{\"id\": \"%2\"}</DELETE_TASK>"
            u"<MOVE_TASK>{\"id\": \"%1\", \"newCategory\": \"Trabalho\"}</MOVE_TASK>"
            u"<UPDATE_TASK>{\"id\": \"%1\", \"deadline\": null}</UPDATE_TASK>"
            u"<ADD_SUBTASKS>{\"id\": \"%1\", \"subtasks\": [\"a\"]}</ADD_SUBTASKS>"_s);
        const qsizetype shown = _chat->messages().size();
        QCOMPARE(_chat->confirmations().size(), 5);

        // Cancels from the last dialog back to the first until none remain.
        while (!_chat->confirmations().isEmpty())
            _chat->cancel(_chat->confirmations().last().id);

        // Cancelling adds no message and changes neither storage, categories nor the provider's
        // two tasks.
        QCOMPARE(_chat->messages().size(), shown);
        QCOMPARE(_bed->storedTasks(), before);
        QCOMPARE(_bed->storedCategories(), categoriesBefore);
        QCOMPARE(_bed->provider().tasks().size(), 2);
    }

    void movesAndSubtasks() {
        // "casa" is not "Casa": the new category is created, once.
        ask(u"<MOVE_TASK>{\"id\": \"%1\", \"newCategory\": \"casa\"}</MOVE_TASK>"
            u"<MOVE_TASK>{\"id\": \"%2\", \"newCategory\": \"casa\"}</MOVE_TASK>"
            u"<ADD_SUBTASKS>{\"id\": \"%1\", \"subtasks\": [\"Rascunho\", \"Revisão\"]}"
            u"</ADD_SUBTASKS>"_s);

        // Subtasks are confirmed before the move, which must then keep them.
        QCOMPARE(confirm(AiChatConfirmation::Kind::Subtasks),
                 u"☑️ 2 subtarefa(s) adicionada(s)!"_s);
        QCOMPARE(confirm(AiChatConfirmation::Kind::Move),
                 u"📁 2 tarefa(s) movida(s) com sucesso!"_s);

        QVERIFY(eventually([&] {
            const QList<Task> stored = _bed->storedTasks();
            return stored.size() == 2 &&
                   std::all_of(stored.cbegin(), stored.cend(),
                               [](const Task& t) { return t.category() == u"casa"_s; });
        }));
        // Both moves name "casa", yet it appears once in the categories, next to the untouched
        // "Casa".
        QCOMPARE(_bed->storedCategories().count(u"casa"_s), 1);
        QVERIFY(_bed->storedCategories().contains(u"Casa"_s));
        const Task report = *named(_bed->storedTasks(), u"Relatório"_s);
        QCOMPARE(report.subtasks().size(), 2);
        QCOMPARE(report.subtasks()[0].title(), u"Rascunho"_s);
        QCOMPARE(report.subtasks()[1].title(), u"Revisão"_s);
        // The move kept the subtasks added just before it.
        QVERIFY(eventually([&] {
            // The provider's copy of the report, not only storage, must show both the new category
            // and the two subtasks.
            const std::optional<Task> held = _bed->provider().taskById(_report.id());
            return held && held->category() == u"casa"_s && held->subtasks().size() == 2;
        }));
    }

    void failuresAreCounted_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("notice");
        // With the backend stopped every action fails; the creation notice adds a hint to check
        // the connection, the edit notice does not.
        QTest::newRow("creations")
            << u"<CREATE_TASK>{\"name\": \"A\"}</CREATE_TASK><CREATE_TASK>{\"name\": \"B\"}"
               u"</CREATE_TASK>"_s
            << int(AiChatConfirmation::Kind::Create)
            << u"⚠️ 0 criada(s), 2 falhou(aram). Verifique sua conexão."_s;
        QTest::newRow("edits") << u"<UPDATE_TASK>{\"id\": \"%1\", \"priority\": 4}</UPDATE_TASK>"_s
                               << int(AiChatConfirmation::Kind::Edit)
                               << u"⚠️ 0 editada(s), 1 falhou(aram)."_s;
    }

    void failuresAreCounted() {
        QFETCH(QString, reply);
        QFETCH(int, kind);
        QFETCH(QString, notice);
        ask(reply);
        // Stopped before confirming so every backend call fails; restart runs before any QCOMPARE,
        // because a failing comparison returns at once and would leave the backend down for later
        // tests.
        _bed->backend().stop();
        const QString shown = confirm(AiChatConfirmation::Kind(kind));
        _bed->backend().restart();
        QCOMPARE(shown, notice);
        // Only the two seeded tasks remain.
        QCOMPARE(_bed->storedTasks().size(), 2);
    }
};

QTEST_MAIN(TestAiChatActions)
#include "tst_ai_chat_actions.moc"
