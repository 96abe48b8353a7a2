/*
 * Implements the test helpers. RecordingNetwork turns each outgoing request into one text line,
 * then lets the base manager send it. TestBackend owns a LocalBackend whose data lives in its
 * temporary folder. eventually spins the event loop until a condition holds. The backend first
 * starts on port 0, and restart reuses whatever port it got, so URLs already handed to clients
 * stay valid. newClient gives each client its own storage folder.
 */
#include "TestBackend.h"

#include "common/RunTask.h"
#include "platform/supabase/RealtimeChannel.h"
#include "platform/supabase/RealtimeClient.h"
#include "platform/supabase/SupabaseAuth.h"
#include "platform/supabase/SupabaseClient.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkRequest>
#include <QUrl>

#include <stdexcept>

using namespace Qt::StringLiterals;

QStringList RecordingNetwork::tableRequests() const {
    QStringList tables;
    for (const QString& request : _requests) {
        // Field 1 of the space-separated line is the path plus query, as in
        // "/rest/v1/tasks?select=*" from "GET /rest/v1/tasks?select=*". Auth and other paths are
        // left out.
        if (request.section(u' ', 1, 1).startsWith(u"/rest/v1/"_s))
            tables.append(request);
    }
    return tables;
}

QNetworkReply* RecordingNetwork::createRequest(Operation operation, const QNetworkRequest& request,
                                               QIODevice* body) {
    QString method;
    switch (operation) {
    case GetOperation:
        method = u"GET"_s;
        break;
    case PostOperation:
        method = u"POST"_s;
        break;
    case PutOperation:
        method = u"PUT"_s;
        break;
    case DeleteOperation:
        method = u"DELETE"_s;
        break;
    case HeadOperation:
        method = u"HEAD"_s;
        break;
    default:
        // Verbs without their own operation, such as PATCH, are read from the custom verb
        // attribute.
        method = QString::fromLatin1(
            request.attribute(QNetworkRequest::CustomVerbAttribute).toByteArray());
    }
    // The path and query are decoded, so tests can match them as written.
    QString line = method + u' ' + request.url().path(QUrl::FullyDecoded);
    if (request.url().hasQuery())
        line += u'?' + request.url().query(QUrl::FullyDecoded);
    if (body && body->size() > 0)
        line += u' ' + QString::fromUtf8(body->peek(body->size()));
    _requests.append(line);
    // The line is recorded before the request goes out, so it is there even when the request later
    // fails.
    return QNetworkAccessManager::createRequest(operation, request, body);
}

TestBackend::TestBackend() {
    if (!_dir.isValid())
        throw std::runtime_error("no temporary folder");
    // Port 0 leaves the choice of a free port to the backend.
    start(0);
}

void TestBackend::start(quint16 port) {
    localbackend::LocalBackend::Options options;
    options.dataDir = _dir.filePath(u"backend"_s);
    options.port = port;
    _server = std::make_unique<localbackend::LocalBackend>(options);
    if (!_server->start())
        throw std::runtime_error(_server->errorString().toStdString());
}

void TestBackend::stop() {
    _server->stop();
}

void TestBackend::restart() {
    // The port must be read before reset destroys the server. Resetting before start lets the old
    // server release the port and data folder before the new one takes them.
    const auto port = static_cast<quint16>(QUrl(_server->url()).port());
    _server.reset();
    start(port);
}

TestBackend::~TestBackend() = default;

std::unique_ptr<SupabaseClient> TestBackend::newClient(QNetworkAccessManager* network) {
    SupabaseOptions options;
    options.persistSession = false;
    // The pre-increment names the folders client-1, client-2 and so on, so clients never share
    // storage.
    options.storageDir = _dir.filePath(u"client-%1"_s.arg(++_clients));
    options.network = network;
    auto client =
        std::make_unique<SupabaseClient>(QUrl(_server->url()), _server->publishableKey(), options);
    runTask(client->start());
    return client;
}

QString TestBackend::signUp(SupabaseClient& client, const QString& email) {
    runTask(client.auth().signUp(email, kPassword));
    // Gives an empty string when the sign-up leaves no current user.
    return client.currentUserId().value_or(QString());
}

QString TestBackend::signIn(SupabaseClient& client, const QString& email) {
    runTask(client.auth().signInWithPassword(email, kPassword));
    return client.currentUserId().value_or(QString());
}

bool TestBackend::feedLive(SupabaseClient& client) {
    const QList<RealtimeChannel*> channels = client.realtime().channels();
    // A client without channels counts as not live, so an unsubscribed client never passes.
    return !channels.isEmpty() &&
           std::all_of(channels.cbegin(), channels.cend(), [](const RealtimeChannel* channel) {
               return channel->status() == RealtimeChannel::Status::Subscribed;
           });
}

bool eventually(const std::function<bool()>& condition, int seconds) {
    QDeadlineTimer deadline(std::chrono::seconds{seconds});
    // The condition is tested before the deadline, so one that already holds returns true at once,
    // even with 0 seconds.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // Waits up to 50 ms for events instead of spinning, then tests again.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}
