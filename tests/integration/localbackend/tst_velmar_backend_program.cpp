/*
 * Runs the standalone backend program named by VELMAR_BACKEND_PROGRAM as a child process and talks
 * to it over HTTP. start reads the base URL and publishable key from its first output line. call
 * posts JSON with that key and an optional bearer token, and stop terminates the process. The one
 * test runs starts, a sign-up and --grant-admin runs in sequence on a single temporary data
 * folder, so each step sees what the earlier ones stored.
 */
#include "localbackend/Json.h"

#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using localbackend::Json;

namespace {
// The unique_ptr owns the reply and deletes it when the coroutine ends; co_await resumes once the
// reply has finished.
QCoro::Task<QByteArray> post(QNetworkAccessManager& network, QNetworkRequest request,
                             QByteArray body) {
    std::unique_ptr<QNetworkReply> reply(network.post(request, body));
    co_await reply.get();
    co_return reply->readAll();
}
} // namespace

/// The standalone program: its first line, its data folder kept across
/// starts, and --grant-admin.
class TestVelmarBackendProgram : public QObject {
    Q_OBJECT

private:
    // The data folder lives inside this directory for the whole test, so later starts and the
    // --grant-admin runs see the same accounts and key.
    QTemporaryDir _dir;
    const QString _program = qEnvironmentVariable("VELMAR_BACKEND_PROGRAM");

    struct Started {
        std::unique_ptr<QProcess> process;
        QString url;
        QString key;
    };

    Started start() {
        Started started;
        started.process = std::make_unique<QProcess>();
        // Port 0 lets the program choose its port, and the address is then known only from the
        // printed line.
        started.process->start(_program, {"--data", _dir.filePath("data"), "--port", "0"});
        // If the start fails or nothing is printed within 30 seconds, url stays empty, and the
        // caller checks for that.
        if (!started.process->waitForStarted() || !started.process->waitForReadyRead(30000))
            return started;
        const QString line = QString::fromUtf8(started.process->readLine()).trimmed();
        // The whole first line must be exactly a loopback address and a key; any other line leaves
        // url and key empty.
        static const QRegularExpression shape("^VELMAR_BACKEND_URL=(http://127\\.0\\.0\\.1:\\d+) "
                                              "VELMAR_BACKEND_KEY=(sb_publishable_\\S+)$");
        const auto match = shape.match(line);
        if (match.hasMatch()) {
            started.url = match.captured(1);
            started.key = match.captured(2);
        }
        return started;
    }

    static void stop(Started& started) {
        started.process->terminate();
        started.process->waitForFinished();
    }

    Json call(const Started& started, const QString& path, const Json& body,
              const QString& token = {}) {
        QNetworkRequest request(QUrl(started.url + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        request.setRawHeader("apikey", started.key.toLatin1());
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        // QCoro::waitFor blocks until the post coroutine completes.
        const QByteArray answer =
            QCoro::waitFor(post(_network, request, QByteArray::fromStdString(body.dump())));
        return Json::parse(answer.toStdString(), nullptr, false);
    }

    QNetworkAccessManager _network;

private slots:
    void announcesItselfKeepsItsDataAndGrantsAdmin() {
        Started first = start();
        QVERIFY2(!first.url.isEmpty(), "first line is not the address and key");
        const Json session = call(first, "/auth/v1/signup",
                                  {{"email", "root@example.org"}, {"password", "s3cret-pw"}});
        QVERIFY(session.contains("access_token"));
        stop(first);

        QProcess grant;
        grant.start(_program,
                    {"--data", _dir.filePath("data"), "--grant-admin", "nobody@example.org"});
        QVERIFY(grant.waitForFinished(30000));
        // Exit code 1 for an address with no account, 0 once the account exists.
        QCOMPARE(grant.exitCode(), 1);
        grant.start(_program,
                    {"--data", _dir.filePath("data"), "--grant-admin", "root@example.org"});
        QVERIFY(grant.waitForFinished(30000));
        QCOMPARE(grant.exitCode(), 0);

        // Same key, same account, now an administrator.
        Started second = start();
        // The key matches the first start's, and the account made before stopping can still sign
        // in, so both were kept in the data folder.
        QCOMPARE(second.key, first.key);
        const Json signedIn = call(second, "/auth/v1/token?grant_type=password",
                                   {{"email", "root@example.org"}, {"password", "s3cret-pw"}});
        QVERIFY(signedIn.contains("access_token"));
        const Json admin =
            call(second, "/rest/v1/rpc/is_admin", Json::object(),
                 QString::fromStdString(signedIn["access_token"].get<std::string>()));
        QVERIFY(admin == Json(true));
        stop(second);

        QProcess missing;
        missing.start(_program, {"--port", "0"});
        QVERIFY(missing.waitForFinished(30000));
        // Without --data the program exits with code 2.
        QCOMPARE(missing.exitCode(), 2);
    }
};

QTEST_GUILESS_MAIN(TestVelmarBackendProgram)
#include "tst_velmar_backend_program.moc"
