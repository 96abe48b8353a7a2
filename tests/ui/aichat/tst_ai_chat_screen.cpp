/*
 * Drives the assistant chat page in the real root window through accessible names and real key and
 * mouse input, over the fake AI service of an AiChatTestBed. Each test queues the fake service's
 * reply first, then opens its own AiChatTestWindow on the stack, whose destructor pops the chat
 * again when the test returns. initTestCase builds the bed and freezes the clock so the splash
 * stays under the pushed chat; init resets the bed before every test, and cleanupTestCase
 * unfreezes the clock before dropping the bed.
 */
#include "AiChatTestWindow.h"
#include "common/AiChatTestBed.h"
#include "platform/Clock.h"

#include <memory>

using namespace Qt::StringLiterals;
using Endpoint = FakeAiServer::Endpoint;

// The assistant chat page driven through its controls, the way a user or a
// screen reader reaches them, over the fake AI service and a local backend.
class TestAiChatScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<AiChatTestBed> _bed;

    // Sends one key click per character, through its Latin-1 code; every text typed with it here
    // is plain ASCII.
    static void typeText(QQuickWindow* window, const QString& text) {
        for (const QChar c : text)
            QTest::keyClick(window, c.toLatin1());
    }

private slots:
    void initTestCase() {
        _bed = std::make_unique<AiChatTestBed>();
        AppEntry::prepareProcess();
        // Keeps the splash screen below the chat instead of replacing itself.
        Clock::instance().freeze(QDateTime(QDate(2025, 3, 5), QTime(9, 0)));
    }

    void cleanupTestCase() {
        Clock::instance().unfreeze();
        _bed.reset();
    }

    void init() { _bed->reset(); }

    // The reply is queued before the window exists, since the chat sends its initial message as
    // soon as it is pushed.
    void initialMessageIsSentOnOpening() {
        _bed->ai().enqueue(Endpoint::Chat, FakeAiServer::completion(u"Nenhuma."_s));
        AiChatTestWindow window(u"Quais tarefas vencem hoje?"_s);
        QVERIFY(window.chat());
        QTRY_VERIFY(window.byAccessibleName(u"Assistente: Nenhuma."_s));
        QVERIFY(window.byAccessibleName(u"Você: Quais tarefas vencem hoje?"_s));
    }

    void enterSendsAndAltEnterStartsALine() {
        _bed->ai().enqueue(Endpoint::Chat, FakeAiServer::completion(u"Tudo certo."_s));
        AiChatTestWindow window;
        QVERIFY(window.chat());
        QQuickItem* input = window.byAccessibleName(u"Pergunte algo…"_s);
        QVERIFY(input);
        QuickDriver::click(input);
        // Typing only reaches the input once it holds active focus, so the test waits for it after
        // the click.
        QTRY_VERIFY(input->hasActiveFocus());

        typeText(window.window(), u"Oi"_s);
        // Alt+Return starts a new line inside the input instead of sending.
        QTest::keyClick(window.window(), Qt::Key_Return, Qt::AltModifier);
        typeText(window.window(), u"tudo bem"_s);
        QCOMPARE(input->property("text").toString(), u"Oi\ntudo bem"_s);
        // Still only the message the chat opened with; Alt+Return sent nothing.
        QVERIFY(window.chat()->messages().size() == 1);

        QTest::keyClick(window.window(), Qt::Key_Return);
        QTRY_VERIFY(window.byAccessibleName(u"Assistente: Tudo certo."_s));
        QCOMPARE(input->property("text").toString(), QString());
        // Index 1 is the user's message, after the one present on opening, with the line break
        // kept.
        QCOMPARE(window.chat()->messages()[1].text, u"Oi\ntudo bem"_s);
    }

    void dialogButtonsDecide() {
        const Task old = _bed->addTask(u"Tarefa antiga"_s);
        // One reply proposes creating a task and deleting the pre-existing one, so two
        // confirmation dialogs open together.
        _bed->ai().enqueue(
            Endpoint::Chat,
            FakeAiServer::completion(
                u"Pronto.<CREATE_TASK>{\"name\": \"Comprar pao\"}"
                u"</CREATE_TASK><DELETE_TASK>{\"id\": \"%1\"}</DELETE_TASK>"_s.arg(old.id())));
        AiChatTestWindow window;
        QVERIFY(window.chat());
        QVERIFY(AiChatTestBed::send(*window.chat(), u"Organize"_s));

        // The delete dialog is on top: cancelling it keeps the task.
        QTRY_VERIFY(window.byAccessibleName(u"Deletar tarefas?"_s));
        QQuickItem* cancel = window.inDialog(u"Deletar tarefas?"_s, u"Cancelar"_s);
        QVERIFY(cancel);
        QuickDriver::click(cancel);
        QTRY_VERIFY(!window.byAccessibleName(u"Deletar tarefas?"_s));

        QTRY_VERIFY(window.byAccessibleName(u"Criar todas"_s));
        QQuickItem* createAll = window.inDialog(u"Criar tarefas?"_s, u"Criar todas"_s);
        QVERIFY(createAll);
        QuickDriver::click(createAll);
        // The creation goes through the backend, so the notice is given up to 20 s.
        QTRY_VERIFY_WITH_TIMEOUT(window.byAccessibleName(u"✅ 1 tarefa(s) criada(s) com sucesso!"_s),
                                 20000);
        // The create dialog closes once the notice has appeared.
        QTRY_VERIFY(!window.byAccessibleName(u"Criar todas"_s));

        QStringList names;
        for (const Task& task : _bed->storedTasks())
            names.append(task.name());
        // Sorted so the comparison does not depend on the order in which the backend returns
        // tasks.
        names.sort();
        // The cancelled deletion leaves the old task, and Create all adds the new one.
        QCOMPARE(names, (QStringList{u"Comprar pao"_s, u"Tarefa antiga"_s}));
    }

    void clearButtonStartsOver() {
        _bed->ai().enqueue(Endpoint::Chat, FakeAiServer::completion(u"Oi!"_s));
        AiChatTestWindow window;
        QVERIFY(window.chat());
        QVERIFY(AiChatTestBed::send(*window.chat(), u"Oi"_s));
        QTRY_VERIFY(window.byAccessibleName(u"Assistente: Oi!"_s));

        // Clearing replaces every bubble with the assistant's restart greeting.
        QuickDriver::click(window.byAccessibleName(u"Limpar conversa"_s));

        QTRY_VERIFY(window.byAccessibleName(u"Assistente: Conversa limpa! Como posso ajudar?"_s));
        QVERIFY(!window.byAccessibleName(u"Assistente: Oi!"_s));
        // The saved conversation is removed from the preference store too, not only the bubbles on
        // screen.
        QVERIFY(!PreferenceStore::instance().contains(AiChatScreenState::kMessagesKey));
    }
};

QTEST_MAIN(TestAiChatScreen)
#include "tst_ai_chat_screen.moc"
