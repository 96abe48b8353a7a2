/*
 * Checks GroqService's chat calls against FakeAiServer, with the Clock frozen. Each test builds a
 * fresh server and points the settings at it in `init`, and `cleanup` restores the clock and
 * default settings. The cases cover the exact wire format of the request, and the retry schedule
 * after 429 answers as driven by advancing the frozen clock. They also cover how HTTP answers and
 * bad settings map to friendly messages, and parsing of a reply made only of action blocks. `run`
 * switches between the assistant chat and the free chat, so tables can check both with one body.
 */
#include "AiFailure.h"
#include "app/main/Config.h"
#include "app/services/GroqPrompts.h"
#include "app/services/GroqService.h"
#include "fakes/ai/FakeAiServer.h"
#include "platform/Clock.h"

#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using Endpoint = FakeAiServer::Endpoint;
using Json = nlohmann::ordered_json;

namespace {

// The "friendly: " prefix matches the form `failureOf` gives its outcomes.
const QString notConfigured = QStringLiteral(
    "friendly: O assistente não está configurado. Defina o endereço e a chave do serviço de IA "
    "nas configurações.");

// Three caller messages; with the system prompt in front, a request carries four, which the retry
// test checks.
QList<ChatMessage> conversation() {
    return {{"user", "Quais tarefas vencem amanhã?"}, {"assistant", "Nenhuma."}, {"user", "Ok"}};
}

// The system prompt is the first entry of the request's "messages" array.
QString systemPromptOf(const FakeAiServer::Request& request) {
    return QString::fromStdString(request.json()["messages"][0]["content"].get<std::string>());
}

} // namespace

class TestGroqService : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeAiServer> server;
    // Frozen at 59 seconds past the minute, so any wait of at least one second moves the clock
    // into the next minute.
    const QDateTime start{QDate(2025, 3, 5), QTime(9, 6, 59)};

    // Only chat requests are inspected; transcription is never used here.
    const QList<FakeAiServer::Request>& requests() const {
        return server->requests(Endpoint::Chat);
    }

    // `chat` returns a whole response, of which only the text is compared, while `chatFree`
    // returns text directly.
    QCoro::Task<QString> run(bool free, QList<ChatMessage> messages, QString extraContext = {}) {
        if (free)
            co_return co_await GroqService::chatFree(std::move(messages), std::move(extraContext));
        co_return (co_await GroqService::chat(std::move(messages))).text;
    }

private slots:
    void init() {
        server = std::make_unique<FakeAiServer>();
        server->useAsAiService(QStringLiteral("gsk_test_key"));
        // Freezing the clock fixes the time written into the prompts and the arrival times the
        // server records.
        Clock::instance().freeze(start);
    }

    void cleanup() {
        Clock::instance().unfreeze();
        server.reset();
        // Restoring default settings keeps the next test from reaching a server that no longer
        // exists.
        Config::setCurrent(Config());
    }

    void requestIsSentExactly_data() {
        QTest::addColumn<bool>("free");
        QTest::addColumn<QString>("extraContext");
        QTest::addColumn<QString>("expectedPrompt");
        // The expected prompt comes from the same GroqPrompts functions at the frozen time, so
        // only the surrounding request format is under test.
        QTest::newRow("assistant") << false << QString() << GroqPrompts::assistantPrompt(start);
        QTest::newRow("free") << true << QString() << GroqPrompts::freeChatPrompt(start, {});
        QTest::newRow("free with context")
            << true << QStringLiteral("[{\"id\":\"t1\"}]")
            << GroqPrompts::freeChatPrompt(start, "[{\"id\":\"t1\"}]");
    }

    void requestIsSentExactly() {
        QFETCH(bool, free);
        QFETCH(QString, extraContext);
        QFETCH(QString, expectedPrompt);
        server->enqueue(Endpoint::Chat, FakeAiServer::completion("Olá"));

        QCOMPARE(QCoro::waitFor(run(free, conversation(), extraContext)), QStringLiteral("Olá"));

        QCOMPARE(requests().size(), 1);
        const FakeAiServer::Request& request = requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QStringLiteral("/openai/v1/chat/completions"));
        QByteArrayList names;
        // Only these two headers are collected, in arrival order, so the test checks their order
        // while other headers may be present.
        for (const auto& header : request.headers)
            if (header.first.compare("Authorization", Qt::CaseInsensitive) == 0 ||
                header.first.compare("Content-Type", Qt::CaseInsensitive) == 0)
                names << header.first.toLower();
        QCOMPARE(names, QByteArrayList({"authorization", "content-type"}));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer gsk_test_key"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));

        // The body is compared byte for byte, so key order, number formatting and escaping all
        // count. The prompt is encoded as a JSON string to match the client's escaping.
        const QByteArray expected =
            R"({"model":"llama-3.3-70b-versatile","messages":[{"role":"system","content":)" +
            QByteArray::fromStdString(Json(expectedPrompt.toStdString()).dump()) +
            R"(},{"role":"user","content":"Quais tarefas vencem amanhã?"},)"
            R"({"role":"assistant","content":"Nenhuma."},{"role":"user","content":"Ok"}],)"
            R"("temperature":0.7,"max_tokens":4096})";
        QCOMPARE(request.body, expected);
    }

    // The wait follows the hint of a 429 (plus half a second) or defaults to
    // 25 s; the assistant's retry carries the time of the retry, the free
    // chat's the time of its first attempt.
    void rateLimitWaitsThenRetries_data() {
        QTest::addColumn<bool>("free");
        QTest::addColumn<FakeAiServer::Reply>("tooMany");
        QTest::addColumn<int>("waitMs");
        QTest::addColumn<QString>("retriedTime");
        const auto hint = FakeAiServer::rateLimited(
            "Rate limit reached for model llama-3.3-70b-versatile. Please try again in 2.5s.");
        // The hint says 2.5 s, plus half a second gives 3000 ms. The frozen start plus 3 s falls
        // in the next minute, which the assistant's retry prompt shows, while the free chat keeps
        // its first-attempt minute.
        QTest::newRow("assistant, hint") << false << hint << 3000 << "05/03/2025 09:07";
        QTest::newRow("free, hint") << true << hint << 3000 << "05/03/2025 09:06";
        // Without a hint in the body, the wait falls back to 25000 ms.
        QTest::newRow("assistant, empty body")
            << false << FakeAiServer::rateLimitedWithoutHint() << 25000 << "05/03/2025 09:07";
    }

    void rateLimitWaitsThenRetries() {
        QFETCH(bool, free);
        QFETCH(FakeAiServer::Reply, tooMany);
        QFETCH(int, waitMs);
        QFETCH(QString, retriedTime);
        server->enqueue(Endpoint::Chat, tooMany);
        // The padding around "feito" checks that the returned text is trimmed.
        server->enqueue(Endpoint::Chat, FakeAiServer::completion("  feito \n"));
        Clock& clock = Clock::instance();

        auto task = run(free, conversation());
        // `QTRY_COMPARE` spins the event loop until the client has received the 429 and registered
        // its wait with the Clock.
        QTRY_COMPARE(clock.pendingWaits(), 1);
        QCOMPARE(requests().size(), 1);
        // One millisecond short of the wait, the retry must still be pending; the last millisecond
        // releases it.
        clock.advance(std::chrono::milliseconds(waitMs - 1));
        QCOMPARE(clock.pendingWaits(), 1);
        clock.advance(1ms);
        QCOMPARE(clock.pendingWaits(), 0);
        QCOMPARE(QCoro::waitFor(std::move(task)), QStringLiteral("feito"));

        QCOMPARE(requests().size(), 2);
        // The clock moves only through `advance`, so the two arrival times differ by exactly the
        // wait.
        QCOMPARE(requests()[0].at.msecsTo(requests()[1].at), waitMs);
        QVERIFY(systemPromptOf(requests()[0]).contains("05/03/2025 09:06"));
        QVERIFY(systemPromptOf(requests()[1]).contains(retriedTime));
        // The caller's messages follow the prompt unchanged on the retry.
        QCOMPARE(requests()[1].json()["messages"].size(), std::size_t(4));
    }

    void threeRateLimitsGiveUp() {
        // Four 429s are queued, but the client must give up after the third.
        for (int i = 0; i < 4; ++i)
            server->enqueue(Endpoint::Chat, FakeAiServer::rateLimitedWithoutHint());
        Clock& clock = Clock::instance();

        auto task = run(false, conversation());
        // Two waits of 25 s are released. The third 429 ends the task without a further wait,
        // which the last checks confirm with three requests and no pending wait.
        for (int attempt = 1; attempt < 3; ++attempt) {
            QTRY_COMPARE(clock.pendingWaits(), 1);
            QCOMPARE(requests().size(), attempt);
            clock.advance(25s);
        }
        QCOMPARE(failureOf(std::move(task)),
                 "friendly: Muitas solicitações simultâneas. Aguarde alguns segundos e tente "
                 "novamente.");
        QCOMPARE(requests().size(), 3);
        QCOMPARE(clock.pendingWaits(), 0);
    }

    void answersBecomeSentences_data() {
        QTest::addColumn<FakeAiServer::Reply>("reply");
        QTest::addColumn<QString>("expected");
        const QString auth =
            QStringLiteral("friendly: Erro de autenticação com a IA. Tente novamente mais tarde.");
        const QString connect = QStringLiteral(
            "friendly: Não foi possível conectar à IA. Verifique sua internet e tente novamente.");
        const QString unstable = QStringLiteral(
            "friendly: O servidor da IA está instável. Tente novamente em instantes.");
        // 401 and 403 both map to the authentication sentence, whatever the body says.
        QTest::newRow("401") << FakeAiServer::status(401,
                                                     R"({"error":{"message":"Invalid API Key"}})")
                             << auth;
        QTest::newRow("403") << FakeAiServer::status(403) << auth;
        QTest::newRow("204") << FakeAiServer::status(204) << connect;
        // A redirect is reported as a connection failure, and the request count below shows it was
        // not followed.
        QTest::newRow("302 is not followed") << FakeAiServer::status(302) << connect;
        QTest::newRow("404") << FakeAiServer::status(404) << connect;
        QTest::newRow("500") << FakeAiServer::status(500) << unstable;
        QTest::newRow("503") << FakeAiServer::status(503, "Service Unavailable") << unstable;
        // Replies the client cannot read fail with a plain error rather than a friendly sentence.
        QTest::newRow("malformed 200 is no sentence")
            << FakeAiServer::malformedCompletion()
            << "error: chat completion reply is not a JSON object";
        QTest::newRow("200 without choices")
            << FakeAiServer::status(200, R"({"choices":[]})") << "error: unexpected";
        QTest::newRow("200 whose content is not text")
            << FakeAiServer::status(200, R"({"choices":[{"message":{"content":null}}]})")
            << "error: unexpected";
    }

    void answersBecomeSentences() {
        QFETCH(FakeAiServer::Reply, reply);
        QFETCH(QString, expected);
        server->enqueue(Endpoint::Chat, reply);
        const QString failure = failureOf(run(false, conversation()));
        // `startsWith` accepts error texts that carry more detail after the expected part.
        QVERIFY2(failure.startsWith(expected), qPrintable(failure));
        QCOMPARE(requests().size(), 1);
    }

    void unreachableServiceFailsWithTheTransportError() {
        const QUrl url = server->url();
        // Destroying the server leaves nothing listening at its address, so connecting fails below
        // the HTTP level.
        server.reset();
        QProcessEnvironment env;
        env.insert("VELMAR_AI_URL", url.toString());
        env.insert("VELMAR_AI_KEY", "k");
        Config::setCurrent(Config::load(env, QString()));
        QCOMPARE(failureOf(run(false, conversation())), QStringLiteral("transport"));
    }

    void unusableSettingsFailBeforeSending_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no address") << QString() << "k" << notConfigured;
        QTest::newRow("no key") << "http://127.0.0.1:9" << QString() << notConfigured;
        QTest::newRow("not a web address")
            << "ftp://127.0.0.1"
            << "k"
            << "friendly: O endereço do serviço de IA nas configurações não é válido. Corrija-o e "
               "tente novamente.";
        // A key with CR LF would add a header line if it were sent, so it must be rejected before
        // any request is made.
        QTest::newRow("key that would break the header")
            << "http://127.0.0.1:9"
            << "k\r\nX-Injected: 1"
            << "friendly: A chave do serviço de IA nas configurações não é válida. Corrija-a e "
               "tente novamente.";
    }

    void unusableSettingsFailBeforeSending() {
        QFETCH(QString, url);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QProcessEnvironment env;
        env.insert("VELMAR_AI_URL", url);
        env.insert("VELMAR_AI_KEY", key);
        Config::setCurrent(Config::load(env, QString()));
        QCOMPARE(failureOf(run(false, conversation())), expected);
        // The free chat path validates the same settings and gives the same sentences.
        QCOMPARE(failureOf(run(true, conversation())), expected);
        // The server from `init` is still listening, so zero requests shows nothing was sent.
        QCOMPARE(requests().size(), 0);
    }

    void assistantReplyOfOnlyBlocksIsParsed() {
        server->enqueue(Endpoint::Chat, FakeAiServer::actionBlocksOnly());
        const GroqResponse response = QCoro::waitFor(GroqService::chat(conversation()));
        // Once the blocks are taken out, nothing remains, so the text is empty.
        QCOMPARE(response.text, QString());
        // Two creations become task actions; the deletion and the edit land in their own lists.
        QCOMPARE(response.taskActions.size(), 2);
        QCOMPARE(response.taskActions[0].name, QStringLiteral("Comprar pão"));
        QCOMPARE(response.taskActions[0].deadline, QDateTime(QDate(2025, 3, 6), QTime(8, 0)));
        QCOMPARE(response.deleteIds, QStringList({"task-old"}));
        QCOMPARE(response.editActions.size(), 1);
        // The null deadline in the update block becomes a request to clear it.
        QVERIFY(response.editActions[0].clearDeadline);
    }
};

// The GUI-less main suffices because these tests show no window.
QTEST_GUILESS_MAIN(TestGroqService)
#include "tst_groq_service.moc"
