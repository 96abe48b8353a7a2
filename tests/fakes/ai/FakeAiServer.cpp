/*
 * Serves the AI endpoints on a local HTTP port so tests can script answers and inspect what the
 * client sent. Each route funnels into `handle`, which records the request with the Clock's time,
 * takes the next `Reply` from that endpoint's queue, and writes it or parks the responder when the
 * reply is held. Tests queue replies with `enqueue` before triggering the client, and read the log
 * with `requests`. The static factories build the reply shapes the tests need. `environment` and
 * `useAsAiService` point the application settings at `url`.
 */
#include "fakes/ai/FakeAiServer.h"

#include "app/main/Config.h"
#include "platform/Clock.h"

#include <QHostAddress>
#include <QHttpServerRequest>

FakeAiServer::FakeAiServer(QObject* parent)
    : QObject(parent) {
    _server.route("/openai/v1/chat/completions",
                  [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                      handle(Endpoint::Chat, request, std::move(responder));
                  });
    _server.route("/openai/v1/audio/transcriptions",
                  [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                      handle(Endpoint::Transcription, request, std::move(responder));
                  });
    // Port 0 lets the system pick a free port. `listen` returns the chosen one, or 0 on failure,
    // which the assertion catches in debug builds.
    _port = _server.listen(QHostAddress::LocalHost, 0);
    Q_ASSERT(_port != 0);
}

FakeAiServer::~FakeAiServer() = default;

QUrl FakeAiServer::url() const {
    // The address matches the loopback interface the server listens on.
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(_port));
}

QProcessEnvironment FakeAiServer::environment(const QString& key, QProcessEnvironment base) const {
    // `base` arrives by value, so the caller's environment is never modified.
    base.insert(QStringLiteral("VELMAR_AI_URL"), url().toString());
    base.insert(QStringLiteral("VELMAR_AI_KEY"), key);
    return base;
}

void FakeAiServer::useAsAiService(const QString& key) const {
    // The process-wide settings are rebuilt from just these two variables, replacing whatever was
    // current.
    Config::setCurrent(Config::load(environment(key), QString()));
}

void FakeAiServer::enqueue(Endpoint endpoint, Reply reply) {
    // Replies are consumed first in, first out, with a separate queue per endpoint.
    _replies[endpoint].push_back(std::move(reply));
}

const QList<FakeAiServer::Request>& FakeAiServer::requests(Endpoint endpoint) const {
    // The static empty list gives a valid reference for an endpoint that was never hit; `find` is
    // used because `operator[]` cannot be used on a const map.
    static const QList<Request> none;
    const auto it = _requests.find(endpoint);
    return it == _requests.end() ? none : it->second;
}

void FakeAiServer::handle(Endpoint endpoint, const QHttpServerRequest& request,
                          QHttpServerResponder&& responder) {
    // Methods outside this table are recorded as "OTHER".
    static const std::map<QHttpServerRequest::Method, QByteArray> methods = {
        {QHttpServerRequest::Method::Get, "GET"},
        {QHttpServerRequest::Method::Post, "POST"},
        {QHttpServerRequest::Method::Put, "PUT"},
        {QHttpServerRequest::Method::Delete, "DELETE"},
    };
    const auto method = methods.find(request.method());
    // Recording happens before a reply is chosen, so requests that get the fallback 500 or a held
    // reply still appear in `requests`.
    _requests[endpoint].append({method == methods.end() ? QByteArray("OTHER") : method->second,
                                request.url().path(), request.headers(), request.body(),
                                Clock::instance().now()});

    Reply reply;
    auto& queue = _replies[endpoint];
    // An exhausted queue yields a 500 with a JSON error, so an unscripted request shows up as a
    // failure in the test.
    if (queue.empty()) {
        reply = status(500, R"({"error":{"message":"no scripted reply left"}})");
    } else {
        reply = std::move(queue.front());
        queue.pop_front();
    }
    // A held responder is kept in `_held` for the server's lifetime, so nothing is ever written to
    // that connection.
    if (reply.hold) {
        _held.push_back(std::move(responder));
    } else {
        // The status is sent as is. With an empty body only the status line goes out; otherwise
        // the body is sent with the reply's content type.
        const auto code = static_cast<QHttpServerResponder::StatusCode>(reply.status);
        if (reply.body.isEmpty())
            responder.write(code);
        else
            responder.write(reply.body, reply.contentType, code);
    }
    // The signal is emitted after the request is logged and answered, so a listener already finds
    // it in `requests`.
    emit requestReceived(endpoint);
}

// Header names are compared case-insensitively and the first match wins; an absent header gives an
// empty array.
QByteArray FakeAiServer::Request::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

nlohmann::ordered_json FakeAiServer::Request::json() const {
    // Parsing with exceptions off returns a discarded value instead of throwing on non-JSON
    // bodies.
    return nlohmann::ordered_json::parse(body.toStdString(), nullptr, false);
}

// The body has the chat-completion shape: one choice whose assistant message carries `content` and
// finishes with "stop".
FakeAiServer::Reply FakeAiServer::completion(const QString& content) {
    const nlohmann::ordered_json body = {
        {"id", "chatcmpl-fake"},
        {"object", "chat.completion"},
        {"model", "llama-3.3-70b-versatile"},
        {"choices",
         {{{"index", 0},
           {"message", {{"role", "assistant"}, {"content", content.toStdString()}}},
           {"finish_reason", "stop"}}}},
    };
    return {200, QByteArray::fromStdString(body.dump())};
}

FakeAiServer::Reply FakeAiServer::rateLimited(const QString& message) {
    // The error carries the message, a type and the code "rate_limit_exceeded" under "error".
    const nlohmann::ordered_json body = {{"error",
                                          {{"message", message.toStdString()},
                                           {"type", "tokens"},
                                           {"code", "rate_limit_exceeded"}}}};
    return {429, QByteArray::fromStdString(body.dump())};
}

FakeAiServer::Reply FakeAiServer::rateLimitedWithoutHint() {
    return {429, {}};
}

FakeAiServer::Reply FakeAiServer::status(int code, QByteArray body) {
    return {code, std::move(body)};
}

FakeAiServer::Reply FakeAiServer::malformedCompletion() {
    // The body stops in the middle of a string value, so no JSON parser accepts it.
    return {200, R"({"id":"chatcmpl-fake","choices":[{"message":{"role":"assis)"};
}

FakeAiServer::Reply FakeAiServer::actionBlocksOnly() {
    // Four blocks with no text around them. The second creation has only a name, and the update
    // sets the deadline to null.
    return completion(QStringLiteral(
        "<CREATE_TASK>\n{\"name\": \"Comprar pão\", \"category\": \"Casa\", \"deadline\": "
        "\"2025-03-06T08:00\", \"priority\": 2}\n</CREATE_TASK>\n"
        "<CREATE_TASK>\n{\"name\": \"Ligar para o banco\"}\n</CREATE_TASK>\n"
        "<DELETE_TASK>\n{\"id\": \"task-old\"}\n</DELETE_TASK>\n"
        "<UPDATE_TASK>\n{\"id\": \"task-report\", \"priority\": 5, \"deadline\": null}\n"
        "</UPDATE_TASK>"));
}

FakeAiServer::Reply FakeAiServer::transcript(const QString& text) {
    // The body is the raw text with a plain-text content type instead of JSON.
    return {200, text.toUtf8(), "text/plain; charset=utf-8"};
}

FakeAiServer::Reply FakeAiServer::held() {
    // The default status is irrelevant here, since a held reply is never written.
    Reply reply;
    reply.hold = true;
    return reply;
}
