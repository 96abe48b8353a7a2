/*
 * Drives AiChatScreenState against the FakeAiServer and local backend that AiChatTestBed provides.
 * Each test queues replies per endpoint with enqueue, opens a chat, sends, and then inspects four
 * things: the visible messages (role, text, isError), the history sent to the AI (role, content),
 * the confirmation dialogs, and what PreferenceStore keeps under kMessagesKey and kHistoryKey. The
 * history sent to the AI begins with a system message that carries the task list. A later request
 * adds an update system message only when the tasks have changed. The tests also cover restoring a
 * saved conversation, trimming it to kSavedMessages and kSavedTurns, clearing it, and failed
 * replies.
 */
#include "app/services/GroqService.h"
#include "common/AiChatTestBed.h"

#include <QCoreApplication>

#include <memory>

using namespace Qt::StringLiterals;
using Endpoint = FakeAiServer::Endpoint;
using Json = nlohmann::ordered_json;

namespace {

// Shown whenever nothing restorable is saved.
const QString kGreeting =
    u"Olá! Sou sua IA de produtividade. Posso ajudar com suas tarefas: consultar prazos, "
    u"prioridades, criar novas tarefas e muito mais. O que deseja?"_s;
// The 204 row and the malformed-body row both end in this same text.
const QString kConnectionError =
    u"Não foi possível conectar à IA. Verifique sua internet e tente novamente."_s;

QStringList rolesOf(const QList<ChatMessage>& history) {
    QStringList roles;
    for (const ChatMessage& message : history)
        roles.append(message.role);
    return roles;
}

// confirmationsForView yields one map per dialog, and its "kind" value is the lowercase kind name.
QStringList kindsOf(const AiChatScreenState& chat) {
    QStringList kinds;
    for (const QVariant& confirmation : chat.confirmationsForView())
        kinds.append(confirmation.toMap()[u"kind"_s].toString());
    return kinds;
}

// The conversation part of what the AI service received: every message
// after the assistant's prompt.
QList<ChatMessage> sentHistory(const FakeAiServer::Request& request) {
    QList<ChatMessage> history;
    // Index 0 is the prompt and is skipped. fromMap returns an optional that is dereferenced on
    // the assumption that every sent message parses.
    const Json messages = request.json()["messages"];
    for (size_t i = 1; i < messages.size(); ++i)
        history.append(*ChatMessage::fromMap(messages[i]));
    return history;
}

// Gives nullopt when the key is unset, which lets the clearing tests see that a key was removed.
std::optional<QString> saved(const QString& key) {
    return PreferenceStore::instance().getString(key);
}

// value() throws if nothing is saved, so callers use this only after a send has stored the
// history.
QStringList savedHistoryRoles() {
    QStringList roles;
    for (const Json& turn :
         Json::parse(saved(AiChatScreenState::kHistoryKey).value().toStdString()))
        roles.append(QString::fromStdString(turn["role"].get<std::string>()));
    return roles;
}

} // namespace

// The assistant chat's state over a fake AI service and a real local backend:
// opening, sending, the task context, errors, saving and clearing.
class TestAiChatScreenState : public QObject {
    Q_OBJECT

    std::unique_ptr<AiChatTestBed> _bed;

    FakeAiServer& ai() { return _bed->ai(); }

private slots:
    // The bed lives across all tests, and init calls reset before every test function and every
    // data row.
    void initTestCase() { _bed = std::make_unique<AiChatTestBed>(); }
    void init() { _bed->reset(); }
    void cleanupTestCase() { _bed.reset(); }

    // Restoring happens only when both keys hold well-formed JSON. Any missing or malformed part
    // falls back to the greeting and an empty history.
    void opening_data() {
        QTest::addColumn<std::optional<QString>>("messages");
        QTest::addColumn<std::optional<QString>>("history");
        QTest::addColumn<QList<AiChatMessage>>("shown");
        QTest::addColumn<QList<ChatMessage>>("restored");

        const QList<AiChatMessage> greeting{{u"assistant"_s, kGreeting, false}};
        // The system entry has no isError field and still restores, as false, so that field is
        // optional.
        const QString messages =
            uR"([{"role":"user","text":"Oi","isError":false},{"role":"assistant","text":"Falhou","isError":true},{"role":"system","text":"✅ 1 tarefa(s) criada(s) com sucesso!"}])"_s;
        const QString history =
            uR"([{"role":"user","content":"Oi"},{"role":"assistant","content":"Olá"}])"_s;
        QTest::newRow("nothing saved") << std::optional<QString>() << std::optional<QString>()
                                       << greeting << QList<ChatMessage>();
        QTest::newRow("both saved")
            << std::optional(messages) << std::optional(history)
            << QList<AiChatMessage>{{u"user"_s, u"Oi"_s, false},
                                    {u"assistant"_s, u"Falhou"_s, true},
                                    {u"system"_s, u"✅ 1 tarefa(s) criada(s) com sucesso!"_s, false}}
            << QList<ChatMessage>{{u"user"_s, u"Oi"_s}, {u"assistant"_s, u"Olá"_s}};
        QTest::newRow("only messages") << std::optional(messages) << std::optional<QString>()
                                       << greeting << QList<ChatMessage>();
        QTest::newRow("only history") << std::optional<QString>() << std::optional(history)
                                      << greeting << QList<ChatMessage>();
        QTest::newRow("messages not JSON")
            << std::optional(u"[{"_s) << std::optional(history) << greeting << QList<ChatMessage>();
        // One bad history entry discards the saved messages as well, not only the history.
        QTest::newRow("history entry without content")
            << std::optional(messages) << std::optional(uR"([{"role":"user"}])"_s) << greeting
            << QList<ChatMessage>();
        // A non-string text fails the restore in the same way.
        QTest::newRow("message text not text")
            << std::optional(uR"([{"role":"user","text":5}])"_s) << std::optional(history)
            << greeting << QList<ChatMessage>();
    }

    // Opening never calls the AI, whatever was restored.
    void opening() {
        QFETCH(std::optional<QString>, messages);
        QFETCH(std::optional<QString>, history);
        QFETCH(QList<AiChatMessage>, shown);
        QFETCH(QList<ChatMessage>, restored);
        if (messages)
            PreferenceStore::instance().setString(AiChatScreenState::kMessagesKey, *messages);
        if (history)
            PreferenceStore::instance().setString(AiChatScreenState::kHistoryKey, *history);

        AiChatScreenState chat;
        chat.open();

        QCOMPARE(chat.messages(), shown);
        QCOMPARE(chat.history(), restored);
        QVERIFY(ai().requests(Endpoint::Chat).isEmpty());
    }

    // With a conversation saved, open(text) sends the text straight away. The sent history is a
    // fresh task context (the list is empty here, hence "[]"), then the restored "Antes", then the
    // question. The screen ends with 3 messages: the restored one, the question and the reply.
    void initialMessageIsSentAfterOpening() {
        PreferenceStore::instance().setString(AiChatScreenState::kMessagesKey,
                                              uR"([{"role":"user","text":"Antes"}])"_s);
        PreferenceStore::instance().setString(AiChatScreenState::kHistoryKey,
                                              uR"([{"role":"user","content":"Antes"}])"_s);
        ai().enqueue(Endpoint::Chat, FakeAiServer::completion(u"Nenhuma vence hoje."_s));
        AiChatScreenState chat;
        QSignalSpy finished(&chat, &AiChatScreenState::sendFinished);

        chat.open(u"Quais tarefas vencem hoje?"_s);
        QVERIFY(finished.wait(20000));

        QCOMPARE(ai().requests(Endpoint::Chat).size(), 1);
        const QList<ChatMessage> sent = sentHistory(ai().requests(Endpoint::Chat)[0]);
        QCOMPARE(rolesOf(sent), (QStringList{u"system"_s, u"user"_s, u"user"_s}));
        QCOMPARE(sent[0].content, u"TAREFAS ATUAIS (JSON compacto):\n[]"_s);
        QCOMPARE(sent[2].content, u"Quais tarefas vencem hoje?"_s);
        QCOMPARE(chat.messages().size(), 3);
        QCOMPARE(chat.messages().last().text, u"Nenhuma vence hoje."_s);
        QCOMPARE(chat.input(), QString());
    }

    // The two processEvents calls let any send queued by open run before the checks.
    void blankInputSendsNothing() {
        AiChatScreenState chat;
        chat.open(u"   "_s);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // The spaces stay in the input for the user to see.
        QCOMPARE(chat.input(), u"   "_s);
        // Input made only of spaces and line breaks is refused: it adds no message, does not start
        // loading and adds no history.
        chat.setInput(u" \n\t "_s);
        chat.send();
        QCOMPARE(chat.messages().size(), 1);
        QVERIFY(!chat.loading());
        QVERIFY(chat.history().isEmpty());
        QVERIFY(ai().requests(Endpoint::Chat).isEmpty());
    }

    // The held reply keeps the first request open, so loading stays true. The sent text is trimmed
    // to "Primeira" and the input is cleared.
    void aSecondSendWaitsForTheFirst() {
        ai().enqueue(Endpoint::Chat, FakeAiServer::held());
        QSignalSpy received(&ai(), &FakeAiServer::requestReceived);
        AiChatScreenState chat;
        chat.open();
        chat.setInput(u"  Primeira  "_s);
        chat.send();
        QVERIFY(chat.loading());
        QCOMPARE(chat.input(), QString());
        QCOMPARE(chat.messages().last().text, u"Primeira"_s);

        // A send while loading is refused and leaves its text in the input.
        chat.setInput(u"Segunda"_s);
        chat.send();
        // Waiting for the first request to arrive, then processing events, gives a wrongly sent
        // second request time to show up in the count.
        QVERIFY(received.wait(10000));
        QCoreApplication::processEvents();
        QCOMPARE(ai().requests(Endpoint::Chat).size(), 1);
        QCOMPARE(chat.input(), u"Segunda"_s);
        QCOMPARE(chat.messages().size(), 2);
    }

    void replies_data() {
        QTest::addColumn<FakeAiServer::Reply>("reply");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("isError");
        QTest::addColumn<QStringList>("historyRoles");
        QTest::addColumn<QStringList>("dialogs");

        // The system entry is the task context, followed by the user turn and the assistant turn.
        const QStringList answered{u"system"_s, u"user"_s, u"assistant"_s};
        // On failure the user turn is taken back; the task context stays.
        const QStringList failed{u"system"_s};
        QTest::newRow("plain answer")
            << FakeAiServer::completion(u"Você tem uma tarefa."_s) << u"Você tem uma tarefa."_s
            << false << answered << QStringList();
        // A reply made only of action blocks still adds an assistant turn, with empty text.
        QTest::newRow("blocks only: empty bubble, then the dialog")
            << FakeAiServer::actionBlocksOnly() << QString() << false << answered
            << QStringList{u"create"_s};
        // In replies(), %1 is replaced with the stored task's id, so the delete block matches a
        // real task.
        QTest::newRow("creation and deletion: delete lies on top")
            << FakeAiServer::completion(u"Feito.\n<CREATE_TASK>{\"name\": \"Nova\"}</CREATE_TASK>\n"
                                        u"<DELETE_TASK>{\"id\": \"%1\"}</DELETE_TASK>"_s)
            << u"Feito."_s << false << answered << QStringList{u"create"_s, u"delete"_s};
        // The blocks arrive in reverse order, yet the dialogs come out in the fixed order. An
        // empty CREATE_TASK object still yields a create dialog, and only the text outside the
        // blocks, "Ok", is shown.
        QTest::newRow("every kind")
            << FakeAiServer::completion(
                   u"<ADD_SUBTASKS>{\"id\": \"%1\", \"subtasks\": [\"a\"]}</ADD_SUBTASKS>"
                   u"<UPDATE_TASK>{\"id\": \"%1\", \"priority\": 5}</UPDATE_TASK>"
                   u"<MOVE_TASK>{\"id\": \"%1\", \"newCategory\": \"Casa\"}</MOVE_TASK>"
                   u"<DELETE_TASK>{\"id\": \"%1\"}</DELETE_TASK>"
                   u"<CREATE_TASK>{}</CREATE_TASK>Ok"_s)
            << u"Ok"_s << false << answered
            << QStringList{u"create"_s, u"delete"_s, u"move"_s, u"edit"_s, u"subtasks"_s};
        // An unknown id yields no dialog, but the reply text is still shown.
        QTest::newRow("deletion of an unknown task")
            << FakeAiServer::completion(u"Apagada.<DELETE_TASK>{\"id\": \"nope\"}</DELETE_TASK>"_s)
            << u"Apagada."_s << false << answered << QStringList();
        // 401 and 503 each have their own message. 204 and a malformed body fall back to the
        // connection error.
        QTest::newRow("401") << FakeAiServer::status(401)
                             << u"Erro de autenticação com a IA. Tente novamente mais tarde."_s
                             << true << failed << QStringList();
        QTest::newRow("503") << FakeAiServer::status(503)
                             << u"O servidor da IA está instável. Tente novamente em instantes."_s
                             << true << failed << QStringList();
        QTest::newRow("204") << FakeAiServer::status(204) << kConnectionError << true << failed
                             << QStringList();
        QTest::newRow("malformed body") << FakeAiServer::malformedCompletion() << kConnectionError
                                        << true << failed << QStringList();
    }

    void replies() {
        QFETCH(FakeAiServer::Reply, reply);
        QFETCH(QString, shown);
        QFETCH(bool, isError);
        QFETCH(QStringList, historyRoles);
        QFETCH(QStringList, dialogs);
        const Task report = _bed->addTask(u"Relatório"_s);
        // The id is generated by the backend, so it can only be put into the reply body here.
        reply.body.replace("%1", report.id().toUtf8());
        ai().enqueue(Endpoint::Chat, reply);
        AiChatScreenState chat;
        chat.open();

        QVERIFY(AiChatTestBed::send(chat, u"Olá"_s));

        QVERIFY(!chat.loading());
        QCOMPARE(chat.messages().size(), 3);
        QCOMPARE(chat.messages()[1], (AiChatMessage{u"user"_s, u"Olá"_s, false}));
        QCOMPARE(chat.messages()[2], (AiChatMessage{u"assistant"_s, shown, isError}));
        QCOMPARE(rolesOf(chat.history()), historyRoles);
        // The assistant turn stores the shown text with its blocks removed, not the raw reply.
        if (!isError)
            QCOMPARE(chat.history().last().content, shown);
        QCOMPARE(kindsOf(chat), dialogs);
        // Nothing changes before a confirmation.
        QCOMPARE(_bed->storedTasks().size(), 1);
        // Saved without the task context, which is rebuilt on reopening.
        QCOMPARE(savedHistoryRoles(), historyRoles.mid(1));
        // Three messages are saved: the greeting, the user's message and the reply. Error bubbles
        // are saved too.
        QCOMPARE(Json::parse(saved(AiChatScreenState::kMessagesKey).value().toStdString()).size(),
                 size_t(3));
    }

    void taskContextFollowsTheTasks() {
        _bed->addTask(u"Relatório"_s);
        AiChatScreenState chat;
        chat.open();

        ai().enqueue(Endpoint::Chat, FakeAiServer::completion(u"Ok"_s));
        QVERIFY(AiChatTestBed::send(chat, u"Um"_s));
        // The first request carries the full task list as JSON.
        QVERIFY(chat.history()[0].content.startsWith(u"TAREFAS ATUAIS (JSON compacto):\n[{"_s));

        // Nothing changed: no update message.
        ai().enqueue(Endpoint::Chat, FakeAiServer::completion(u"Ok"_s));
        QVERIFY(AiChatTestBed::send(chat, u"Dois"_s));
        QCOMPARE(rolesOf(chat.history()),
                 (QStringList{u"system"_s, u"user"_s, u"assistant"_s, u"user"_s, u"assistant"_s}));

        // A new task travels with the next request, after its user turn; a
        // failed request takes back only the user turn, since the update now
        // counts as sent.
        const Task added = _bed->addTask(u"Academia"_s);
        ai().enqueue(Endpoint::Chat, FakeAiServer::status(503));
        QVERIFY(AiChatTestBed::send(chat, u"Três"_s));
        const QList<ChatMessage> sent = sentHistory(ai().requests(Endpoint::Chat).last());
        // Seven messages: the context, two earlier exchanges (4 turns), "Três", and then the
        // update listing the added task.
        QCOMPARE(sent.size(), 7);
        QCOMPARE(sent[5].content, u"Três"_s);
        QCOMPARE(sent[6].content, u"ATUALIZAÇÃO DE TAREFAS: ADICIONADAS:["_s +
                                      GroqTaskContext::taskToJson(added) + u"]"_s);
        // The failed request removes "Três" but keeps the update, so the next request does not
        // send it again. The count of two system messages afterwards confirms this.
        QCOMPARE(rolesOf(chat.history()), (QStringList{u"system"_s, u"user"_s, u"assistant"_s,
                                                       u"user"_s, u"assistant"_s, u"system"_s}));
        QVERIFY(chat.history().last().content.startsWith(u"ATUALIZAÇÃO"_s));

        ai().enqueue(Endpoint::Chat, FakeAiServer::completion(u"Ok"_s));
        QVERIFY(AiChatTestBed::send(chat, u"Quatro"_s));
        QCOMPARE(rolesOf(chat.history()).count(u"system"_s), 2);
    }

    // Fifty exchanges plus the greeting make 101 messages. On reopening, "Pergunta 10" through
    // "Resposta 49" is 40 exchanges, which is 80 messages with the greeting dropped. The restored
    // history starts at "Pergunta 30": 20 exchanges, 40 turns, without a task context.
    void onlyTheLastMessagesAndTurnsComeBack() {
        AiChatScreenState chat;
        chat.open();
        for (int i = 0; i < 50; ++i) {
            ai().enqueue(Endpoint::Chat, FakeAiServer::completion(u"Resposta %1"_s.arg(i)));
            QVERIFY(AiChatTestBed::send(chat, u"Pergunta %1"_s.arg(i)));
        }
        QCOMPARE(chat.messages().size(), 101);

        AiChatScreenState reopened;
        reopened.open();
        QCOMPARE(reopened.messages().size(), AiChatScreenState::kSavedMessages);
        QCOMPARE(reopened.messages().first().text, u"Pergunta 10"_s);
        QCOMPARE(reopened.messages().last().text, u"Resposta 49"_s);
        QCOMPARE(reopened.history().size(), AiChatScreenState::kSavedTurns);
        QCOMPARE(reopened.history().first(), (ChatMessage{u"user"_s, u"Pergunta 30"_s}));
        QCOMPARE(reopened.history().last(), (ChatMessage{u"assistant"_s, u"Resposta 49"_s}));

        // The task context is built afresh and goes first.
        ai().enqueue(Endpoint::Chat, FakeAiServer::completion(u"Ok"_s));
        QVERIFY(AiChatTestBed::send(reopened, u"Mais uma"_s));
        QCOMPARE(reopened.history().first().content, u"TAREFAS ATUAIS (JSON compacto):\n[]"_s);
        // The three extra turns are the rebuilt context, "Mais uma" and its reply.
        QCOMPARE(reopened.history().size(), AiChatScreenState::kSavedTurns + 3);
    }

    // Clearing replaces the messages with a single "Conversa limpa" bubble, empties the history
    // and removes both saved keys.
    void clearingForgetsEverything() {
        AiChatScreenState chat;
        chat.open();
        ai().enqueue(Endpoint::Chat, FakeAiServer::completion(u"Ok"_s));
        QVERIFY(AiChatTestBed::send(chat, u"Um"_s));
        QVERIFY(saved(AiChatScreenState::kHistoryKey).has_value());

        chat.clearConversation();

        QCOMPARE(chat.messages(),
                 (QList<AiChatMessage>{
                     {u"assistant"_s, u"Conversa limpa! Como posso ajudar?"_s, false}}));
        QVERIFY(chat.history().isEmpty());
        QVERIFY(!saved(AiChatScreenState::kMessagesKey));
        QVERIFY(!saved(AiChatScreenState::kHistoryKey));

        // The whole task list is sent again, not an update.
        _bed->addTask(u"Relatório"_s);
        ai().enqueue(Endpoint::Chat, FakeAiServer::completion(u"Ok"_s));
        // Because the context was dropped, the task added after clearing goes out as a fresh full
        // list rather than as an update.
        QVERIFY(AiChatTestBed::send(chat, u"Dois"_s));
        QCOMPARE(rolesOf(chat.history()), (QStringList{u"system"_s, u"user"_s, u"assistant"_s}));
        QVERIFY(chat.history()[0].content.startsWith(u"TAREFAS ATUAIS"_s));
    }

    // The screen is destroyed while its request is still pending.
    void aReplyAfterClosingIsDropped() {
        ai().enqueue(Endpoint::Chat, FakeAiServer::completion(u"Tarde demais"_s));
        ai().enqueue(Endpoint::Chat, FakeAiServer::completion(u"Depois"_s));
        auto chat = std::make_unique<AiChatScreenState>();
        chat->open();
        chat->setInput(u"Olá"_s);
        chat->send();
        chat.reset();

        // A later request is answered after the first one, whose reply has
        // then reached the closed screen's send.
        QCOMPARE(runTask(GroqService::chat({{u"user"_s, u"Oi"_s}})).text, u"Depois"_s);
        QCOMPARE(ai().requests(Endpoint::Chat).size(), 2);
        QVERIFY(!saved(AiChatScreenState::kMessagesKey));
        QVERIFY(!saved(AiChatScreenState::kHistoryKey));
    }
};

QTEST_MAIN(TestAiChatScreenState)
#include "tst_ai_chat_screen_state.moc"
