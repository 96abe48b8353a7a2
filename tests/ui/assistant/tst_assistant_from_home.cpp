// The assistant as a user reaches it: the home screen's microphone, a real
// recording of speech, the transcript sent to the assistant, its proposal
// confirmed, and the new tasks on the home screen and in the backend.
#include "app/screens/AiChatScreenState.h"
#include "app/services/SupabaseTaskService.h"
#include "common/PulseAudioServer.h"
#include "fakes/ai/FakeAiServer.h"
#include "platform/PreferenceStore.h"
#include "ui/home/HomeTestSession.h"

#include <QAccessible>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using Endpoint = FakeAiServer::Endpoint;

class TestAssistantFromHome : public QObject {
    Q_OBJECT

    PulseAudioServer _sound;
    QString _speech;
    QTemporaryDir _temp;
    std::unique_ptr<HomeTestSession> _session;
    std::unique_ptr<FakeAiServer> _ai;
    int _users = 0;

    AuthTestWindow& ui() { return _session->ui(); }

    // Starts dictation from the home screen and lets the microphone hear the
    // speech until the recording is running.
    void startDictation() {
        _session->clickNamed(u"Falar com IA"_s);
        QTRY_VERIFY_WITH_TIMEOUT(ui().byAccessibleName(u"Parar gravação"_s), 20000);
        // Past the page's entrance, so clicks land where things are drawn.
        QQuickItem* stack = ui().byObjectName(u"navigationStack"_s);
        QVERIFY(stack);
        QTRY_VERIFY(!stack->property("busy").toBool());
    }

private slots:
    void initTestCase() {
        const QString problem = _sound.start();
        if (!problem.isEmpty())
            QSKIP(qPrintable("no sound server for recording: " + problem));
        _speech = _sound.synthesizeSpeech(u"Crie duas tarefas para amanhã."_s);
        if (_speech.isEmpty())
            QSKIP("espeak-ng is not installed or cannot speak Brazilian Portuguese");
        // The recording goes to the temporary folder: make it this test's own.
        QVERIFY(_temp.isValid());
        qputenv("TMPDIR", QFile::encodeName(_temp.path()));
        _session = HomeTestSession::startForTests();
        QVERIFY(_session->ok());
    }

    void init() {
        // A conversation saved by an earlier run would show the same bubbles.
        PreferenceStore::instance().remove(AiChatScreenState::kMessagesKey);
        PreferenceStore::instance().remove(AiChatScreenState::kHistoryKey);
        _ai = std::make_unique<FakeAiServer>();
        _ai->useAsAiService(u"gsk_walkthrough"_s);
        QVERIFY(_session->signInAndShowHome(u"voz%1@example.com"_s.arg(++_users), 1000, 720));
    }

    void cleanup() {
        // A failed test may leave the voice screen or the assistant open.
        while (Navigator::instance()->depth() > 1)
            Navigator::instance()->pop();
        _session->tasks().clear();
        runTask(AuthService::signOut());
        _ai.reset();
    }

    void cleanupTestCase() { _session.reset(); }

    void dictatedRequestCreatesTasks() {
        _ai->enqueue(
            Endpoint::Transcription,
            FakeAiServer::transcript("Crie duas tarefas: comprar pão e ligar para o banco."));
        _ai->enqueue(Endpoint::Chat,
                     FakeAiServer::completion(
                         u"Vou criar as duas tarefas."
                         u"<CREATE_TASK>{\"name\": \"Comprar pão\", \"category\": \"Casa\"}"
                         u"</CREATE_TASK><CREATE_TASK>{\"name\": \"Ligar para o banco\", "
                         u"\"priority\": 4}</CREATE_TASK>"_s));

        startDictation();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(_sound.play(_speech));
        _session->clickNamed(u"Parar gravação"_s);

        // The assistant opens with the transcript already sent.
        QTRY_VERIFY_WITH_TIMEOUT(
            ui().byAccessibleName(u"Você: Crie duas tarefas: comprar pão e ligar para o banco."_s),
            60000);
        QTRY_VERIFY_WITH_TIMEOUT(ui().byAccessibleName(u"Assistente: Vou criar as duas tarefas."_s),
                                 20000);
        QCOMPARE(_ai->requests(Endpoint::Chat).size(), 1);
        QVERIFY(_ai->requests(Endpoint::Chat)
                    .first()
                    .body.contains("Crie duas tarefas: comprar p\xc3\xa3o e ligar para o banco."));

        QQuickItem* dialog = nullptr;
        QTRY_VERIFY((dialog = ui().byAccessibleName(u"Criar tarefas?"_s)));
        QQuickItem* createAll = QuickDriver::findItem(dialog, [](QQuickItem* item) {
            return QuickDriver::accessibleName(item) == u"Criar todas"_s;
        });
        QVERIFY(createAll);
        QVERIFY(HomeTestSession::settle(createAll));
        QuickDriver::click(createAll);
        QTRY_VERIFY_WITH_TIMEOUT(ui().byAccessibleName(u"✅ 2 tarefa(s) criada(s) com sucesso!"_s),
                                 20000);

        // The closing dialog's shade still takes clicks until it is gone.
        QTRY_VERIFY(!ui().byAccessibleName(u"Criar tarefas?"_s));
        _session->clickNamed(u"Voltar"_s);
        QVERIFY(ui().waitForPage(u"screens/HomeScreen.qml"_s));
        QTRY_VERIFY(ui().byAccessibleName(u"Comprar pão"_s));
        QTRY_VERIFY(ui().byAccessibleName(u"Ligar para o banco"_s));

        // And they are stored, not only shown.
        QStringList stored;
        for (const Task& task : runTask(SupabaseTaskService::fetchTasks()))
            stored.append(task.name() + u" / "_s + task.category() + u" / P"_s +
                          QString::number(task.priority()));
        stored.sort();
        QCOMPARE(stored,
                 (QStringList{u"Comprar pão / Casa / P3"_s, u"Ligar para o banco / Geral / P4"_s}));
    }

    void closingDictationStaysHome() {
        startDictation();
        if (QTest::currentTestFailed())
            return;
        _session->clickNamed(u"Fechar"_s);
        QVERIFY(ui().waitForPage(u"screens/HomeScreen.qml"_s));
        QCOMPARE(Navigator::instance()->depth(), 1);
        QVERIFY(_ai->requests(Endpoint::Chat).isEmpty());
        QVERIFY(_ai->requests(Endpoint::Transcription).isEmpty());
    }
};

QTEST_MAIN(TestAssistantFromHome)
#include "tst_assistant_from_home.moc"
