#include "AiChatTestWindow.h"
#include "app/main/Theme.h"
#include "common/AiChatTestBed.h"
#include "common/Screenshots.h"
#include "platform/Clock.h"

#include <QDir>

#include <memory>

using namespace Qt::StringLiterals;
using Endpoint = FakeAiServer::Endpoint;

namespace {

// A conversation with every kind of row: user and assistant bubbles, a
// failed request and the notices of applied changes.
const QString kSavedMessages = uR"([
 {"role":"assistant","text":"Olá! Sou sua IA de produtividade. Posso ajudar com suas tarefas: consultar prazos, prioridades, criar novas tarefas e muito mais. O que deseja?","isError":false},
 {"role":"user","text":"Quais tarefas vencem esta semana?","isError":false},
 {"role":"assistant","text":"Esta semana vencem 2 tarefas:\n• Relatório trimestral — sexta, 07/03 às 18:00 (P4)\n• Consulta no dentista — quinta, 06/03","isError":false},
 {"role":"user","text":"Apague a tarefa antiga e crie uma para comprar pão","isError":false},
 {"role":"assistant","text":"Não foi possível conectar à IA. Verifique sua internet e tente novamente.","isError":true},
 {"role":"system","text":"✅ 2 tarefa(s) criada(s) com sucesso!","isError":false},
 {"role":"system","text":"🗑️ 1 tarefa(s) deletada(s).","isError":false},
 {"role":"system","text":"⚠️ 1 criada(s), 1 falhou(aram). Verifique sua conexão.","isError":false},
 {"role":"system","text":"📁 3 tarefa(s) movida(s) com sucesso!","isError":false},
 {"role":"system","text":"☑️ 4 subtarefa(s) adicionada(s)!","isError":false},
 {"role":"system","text":"✏️ 1 tarefa(s) editada(s) com sucesso!","isError":false}
])"_s;

} // namespace

// The assistant chat in both themes, saved as PNG files to be looked at:
// the conversation, and the same with a confirmation dialog open.
class TestAiChatScreenshots : public QObject {
    Q_OBJECT

    std::unique_ptr<AiChatTestBed> _bed;

    void save(QQuickWindow* window, const QString& name) {
        QTest::qWait(400); // let the scroll and the dialog's entrance finish
        QVERIFY(Screenshots::save(window, name));
    }

private slots:
    void initTestCase() {
        _bed = std::make_unique<AiChatTestBed>();
        AppEntry::prepareProcess();
    }

    void cleanupTestCase() {
        Clock::instance().unfreeze();
        _bed.reset();
    }

    void chat_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void chat() {
        QFETCH(bool, dark);
        _bed->reset();
        const Task old = _bed->addTask(u"Tarefa antiga"_s);
        // The splash waits on the clock before it leaves: frozen, it stays
        // below the pushed screen instead of replacing it.
        Clock::instance().freeze(QDateTime(QDate(2025, 3, 5), QTime(9, 0)));
        Theme::instance()->setMode(dark ? Theme::Mode::Dark : Theme::Mode::Light);
        PreferenceStore::instance().setString(AiChatScreenState::kMessagesKey, kSavedMessages);
        PreferenceStore::instance().setString(AiChatScreenState::kHistoryKey, u"[]"_s);

        AiChatTestWindow window;
        QVERIFY(window.chat());
        save(window.window(), u"ai-chat-%1"_s.arg(dark ? "dark" : "light"));

        _bed->ai().enqueue(
            Endpoint::Chat,
            FakeAiServer::completion(
                u"Certo! Vou criar as tarefas e apagar a antiga.\n"
                u"<CREATE_TASK>{\"name\": \"Comprar pão\", \"category\": \"Casa\", "
                u"\"deadline\": \"2025-03-06T08:00\", \"priority\": 2}</CREATE_TASK>\n"
                u"<CREATE_TASK>{\"name\": \"Ligar para o banco\", \"priority\": 4}</CREATE_TASK>\n"
                u"<DELETE_TASK>{\"id\": \"%1\"}</DELETE_TASK>"_s.arg(old.id())));
        QVERIFY(AiChatTestBed::send(*window.chat(), u"Crie duas tarefas e apague a antiga"_s));
        QCOMPARE(window.chat()->confirmations().size(), 2);
        // The delete dialog lies over the create dialog; answer it to show the other.
        QTRY_VERIFY(window.byAccessibleName(u"Deletar"_s));
        save(window.window(), u"ai-chat-delete-dialog-%1"_s.arg(dark ? "dark" : "light"));
        QQuickItem* cancel = window.inDialog(u"Deletar tarefas?"_s, u"Cancelar"_s);
        QVERIFY(cancel);
        QuickDriver::click(cancel);
        QTRY_COMPARE(window.chat()->confirmations().size(), 1);
        QTRY_VERIFY(!window.byAccessibleName(u"Deletar"_s));
        QTRY_VERIFY(window.byAccessibleName(u"Criar todas"_s));
        save(window.window(), u"ai-chat-create-dialog-%1"_s.arg(dark ? "dark" : "light"));
        Clock::instance().unfreeze();
    }
};

QTEST_MAIN(TestAiChatScreenshots)
#include "tst_ai_chat_screenshots.moc"
