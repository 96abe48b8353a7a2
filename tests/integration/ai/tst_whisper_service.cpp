/*
 * Drives WhisperService::transcribe against a FakeAiServer that init makes the AI service, queuing
 * one transcription reply per test and then inspecting the requests it captured. formParts parses
 * the captured multipart body again, so tests can check field order, part headers and the uploaded
 * bytes. recording writes a patterned file of a chosen size into a temporary folder and returns
 * its path. cleanup unfreezes the global Clock, drops the server and sets Config back to a default
 * Config, so every test starts with a new server. Failures are read through failureOf and compared
 * as text such as "transport", "none" or an "error:" or "friendly:" message.
 */
#include "AiFailure.h"
#include "app/main/Config.h"
#include "app/services/WhisperService.h"
#include "fakes/ai/FakeAiServer.h"
#include "platform/Clock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using Endpoint = FakeAiServer::Endpoint;

namespace {

// One multipart section: headers holds the raw header lines before the first blank line, and body
// holds the bytes after it, without the CRLF that precedes the next delimiter.
struct FormPart {
    QByteArray headers;
    QByteArray body;
};

// Splits a multipart/form-data body at the boundary named in its Content-Type.
QList<FormPart> formParts(const FakeAiServer::Request& request) {
    // The +9 skips the nine characters of "boundary=", so "multipart/form-data; boundary=abc"
    // yields "abc".
    QByteArray boundary = request.header("Content-Type");
    boundary = boundary.mid(boundary.indexOf("boundary=") + 9);
    // A quoted boundary loses its first and last characters, which removes the surrounding quotes.
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    QList<FormPart> parts;
    qsizetype at = request.body.indexOf("--" + boundary);
    while (at >= 0) {
        // start points just past "--" plus the boundary; the next two bytes are either CRLF,
        // opening another part, or "--", closing the body.
        const qsizetype start = at + boundary.size() + 2;
        if (request.body.mid(start, 2) == "--")
            break;
        const qsizetype next = request.body.indexOf("--" + boundary, start);
        // The chunk skips the CRLF after the delimiter (start + 2), and the -4 also drops the CRLF
        // before the next one; with start 10 and next 30 it takes bytes 12 to 27.
        const QByteArray chunk = request.body.mid(start + 2, next - start - 4);
        // The first blank line splits headers from body, so CRLFs later inside the body stay in
        // it.
        const qsizetype split = chunk.indexOf("\r\n\r\n");
        parts.append({chunk.left(split), chunk.mid(split + 4)});
        at = next;
    }
    return parts;
}

} // namespace

class TestWhisperService : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeAiServer> server;
    // Holds every generated recording; the files stay until the test object is destroyed.
    QTemporaryDir folder;

    const QList<FakeAiServer::Request>& requests() const {
        return server->requests(Endpoint::Transcription);
    }

    // Fills the file with the pattern i*7 truncated to char and returns its path, or an empty
    // string if it cannot be opened, so the upload can be compared byte for byte with the file.
    QString recording(const QString& name, qsizetype size) {
        const QString path = folder.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        QByteArray bytes(size, '\0');
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = char(i * 7);
        file.write(bytes);
        return path;
    }

private slots:
    // A new server per test keeps queued replies and captured requests from reaching another test;
    // the key set here is the one the Authorization check expects.
    void init() {
        server = std::make_unique<FakeAiServer>();
        server->useAsAiService(QStringLiteral("gsk_test_key"));
    }

    // The Clock is unfrozen so that a timeout test that failed early does not leave time frozen
    // for later tests.
    void cleanup() {
        Clock::instance().unfreeze();
        server.reset();
        Config::setCurrent(Config());
    }

    void formIsSentInOrderAndTranscriptTrimmed() {
        const QString path = recording(QStringLiteral("voice_input.wav"), 6000);
        server->enqueue(Endpoint::Transcription,
                        FakeAiServer::transcript(QStringLiteral("  Comprar pão amanhã \n")));

        QCOMPARE(QCoro::waitFor(WhisperService::transcribe(path)),
                 QStringLiteral("Comprar pão amanhã"));

        QCOMPARE(requests().size(), 1);
        const FakeAiServer::Request& request = requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QStringLiteral("/openai/v1/audio/transcriptions"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer gsk_test_key"));
        QVERIFY(request.header("Content-Type").startsWith("multipart/form-data; boundary="));

        const QList<FormPart> parts = formParts(request);
        // Three text fields in a fixed order, then the file as the last part.
        QCOMPARE(parts.size(), 4);
        const QList<QPair<QByteArray, QByteArray>> fields = {
            {"model", "whisper-large-v3-turbo"}, {"language", "pt"}, {"response_format", "text"}};
        // Each text field has exactly one Content-Disposition header line and the bare value as
        // its body.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(parts[i].headers,
                     "Content-Disposition: form-data; name=\"" + fields[i].first + "\"");
            QCOMPARE(parts[i].body, fields[i].second);
        }
        QVERIFY(parts[3].headers.contains(
            "Content-Disposition: form-data; name=\"file\"; filename=\"voice_input.wav\""));
        QVERIFY(parts[3].headers.contains("Content-Type: application/octet-stream"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file part must carry the recording's bytes unchanged.
        QCOMPARE(parts[3].body, file.readAll());
    }

    void fileNameIsTheLastPathSegment_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("plain") << "voice_input.wav" << QByteArray("voice_input.wav");
        // Backslashes count as separators on every host, so only "voz.wav" is sent.
        QTest::newRow("backslash counts as a separator")
            << "C:\\Temp\\voz.wav" << QByteArray("voz.wav");
        // The quote is percent-encoded as %22 so it cannot close the filename="..." parameter
        // early.
        QTest::newRow("quote cannot end the parameter") << "a\"b.wav" << QByteArray("a%22b.wav");
    }

    void fileNameIsTheLastPathSegment() {
        QFETCH(QString, name);
        QFETCH(QByteArray, sent);
        server->enqueue(Endpoint::Transcription, FakeAiServer::transcript("ok"));
        QCOMPARE(QCoro::waitFor(WhisperService::transcribe(recording(name, 5000))), "ok");
        // Index 3 is the file part, following the order checked in the first test.
        QVERIFY(formParts(requests().first())[3].headers.contains("filename=\"" + sent + "\""));
    }

    void failures_data() {
        QTest::addColumn<FakeAiServer::Reply>("reply");
        QTest::addColumn<QString>("expected");
        QTest::newRow("401") << FakeAiServer::status(401, "Invalid API Key")
                             << "error: Whisper API error 401: Invalid API Key";
        // A 503 with no body still gets the error prefix, ending in ": " with an empty message.
        QTest::newRow("503 without body")
            << FakeAiServer::status(503) << "error: Whisper API error 503: ";
        // Whitespace-only text trims to empty and is reported as "none", not as an empty success.
        QTest::newRow("only spaces is an empty transcript")
            << FakeAiServer::transcript("  \n ") << "none";
    }

    void failures() {
        QFETCH(FakeAiServer::Reply, reply);
        QFETCH(QString, expected);
        server->enqueue(Endpoint::Transcription, reply);
        QCOMPARE(failureOf(WhisperService::transcribe(recording("voice_input.wav", 5000))),
                 expected);
    }

    // A path that does not exist fails before any request is made.
    void missingRecordingSendsNothing() {
        QVERIFY(failureOf(WhisperService::transcribe(folder.filePath("absent.wav")))
                    .startsWith("error: cannot read the recording"));
        QCOMPARE(requests().size(), 0);
    }

    void missingSettingsSendNothing() {
        // A default Config has no address or key, so the service refuses before sending and
        // returns the friendly configuration message.
        Config::setCurrent(Config());
        QCOMPARE(failureOf(WhisperService::transcribe(recording("voice_input.wav", 5000))),
                 "friendly: O assistente não está configurado. Defina o endereço e a chave do "
                 "serviço de IA nas configurações.");
        QCOMPARE(requests().size(), 0);
    }

    void noAnswerHeadWithinThirtySecondsFails() {
        Clock& clock = Clock::instance();
        // With the Clock frozen, the 30 s wait advances only when the test calls advance.
        clock.freeze(QDateTime(QDate(2025, 3, 5), QTime(9, 0)));
        // held() leaves the request unanswered, so only the timeout can end the task.
        server->enqueue(Endpoint::Transcription, FakeAiServer::held());

        auto task = WhisperService::transcribe(recording("voice_input.wav", 5000));
        // Waits for the request to arrive; one pending wait confirms the timer is registered
        // before time moves.
        QTRY_COMPARE(requests().size(), 1);
        QCOMPARE(clock.pendingWaits(), 1);
        // At 29999 ms the task is still pending; one more millisecond reaches 30 s and it fails
        // with "transport".
        clock.advance(29999ms);
        QVERIFY(!task.isReady());
        clock.advance(1ms);
        QCOMPARE(failureOf(std::move(task)), QStringLiteral("transport"));
    }
};

QTEST_GUILESS_MAIN(TestWhisperService)
#include "tst_whisper_service.moc"
