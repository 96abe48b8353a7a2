/*
 * Sends chat-completion requests for the two GroqService operations and retries the rate-limited
 * ones. chat and chatFree put a system prompt in front of the history and hand it to a retry
 * helper, which calls send once per attempt. send builds the JSON request and posts it through the
 * shared HttpClient. It then returns the reply text, returns an empty Attempt with a wait after a
 * 429, or throws. Each empty Attempt makes the helper wait on the Clock and call itself with the
 * next attempt number, so at most maxAttempts requests go out.
 */
#include "app/services/GroqService.h"

#include "app/services/AiEndpoint.h"
#include "app/services/FriendlyAiException.h"
#include "app/services/GroqPrompts.h"
#include "app/services/GroqResponseParser.h"
#include "app/services/HttpClient.h"
#include "platform/Clock.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

using Json = nlohmann::ordered_json;

// Attempts are numbered from 0, so a 429 on attempts 0 and 1 is retried and one on attempt 2
// becomes a FriendlyAiException.
constexpr int maxAttempts = 3;
// Used when a 429 body carries no readable "try again in …s" hint.
constexpr auto defaultRetryDelay = 25000ms;

// The outcome of one request: the reply text, or nothing when a 429 asks for another try.
struct Attempt {
    std::optional<QString> content;
    std::chrono::milliseconds retryAfter{0};
};

QCoro::Task<Attempt> send(int attempt, QList<ChatMessage> messages) {
    // Checked before anything is sent, so a missing setting fails at once.
    const AiEndpoint endpoint = AiEndpoint::fromConfig();

    QNetworkRequest request(endpoint.url(QString::fromLatin1(GroqService::chatPath)));
    request.setRawHeader("Authorization", endpoint.authorization());
    request.setRawHeader("Content-Type", "application/json");
    // Redirects are answers like any other, not something to follow.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);

    Json body;
    body["model"] = GroqService::model;
    body["messages"] = Json::array();
    for (const ChatMessage& message : messages)
        body["messages"].push_back(message.toMap());
    body["temperature"] = 0.7;
    body["max_tokens"] = 4096;
    // The replace handler turns invalid UTF-8 in any message into U+FFFD instead of making dump
    // throw.
    const QByteArray payload =
        QByteArray::fromStdString(body.dump(-1, ' ', false, Json::error_handler_t::replace));

    const HttpClient::Response response =
        co_await HttpClient::finish(HttpClient::network().post(request, payload));

    if (response.status == 200) {
        // Parsing without exceptions yields a discarded value on bad JSON, which fails the object
        // check below and surfaces as std::runtime_error.
        const Json reply = Json::parse(response.body.toStdString(), nullptr, false);
        if (!reply.is_object())
            throw std::runtime_error("chat completion reply is not a JSON object");
        try {
            const Json& content = reply.at("choices").at(0).at("message").at("content");
            co_return Attempt{QString::fromStdString(content.get<std::string>()), 0ms};
        } catch (const Json::exception& e) {
            throw std::runtime_error(std::string("unexpected chat completion reply: ") + e.what());
        }
    }
    if (response.status == 429 && attempt < maxAttempts - 1)
        co_return Attempt{std::nullopt, GroqService::retryDelay(response.body)};
    // Every other status, and a 429 on the last attempt, ends here with a sentence for the user;
    // the body is not read.
    throw FriendlyAiException(GroqService::errorText(response.status));
}

} // namespace

QCoro::Task<GroqResponse> GroqService::chat(QList<ChatMessage> messages) {
    const QString reply = co_await _chatWithRetry(0, std::move(messages));
    co_return GroqResponseParser::parse(reply);
}

QCoro::Task<QString> GroqService::chatFree(QList<ChatMessage> messages, QString extraContext) {
    messages.prepend({QStringLiteral("system"),
                      GroqPrompts::freeChatPrompt(Clock::instance().now(), extraContext)});
    const QString reply = co_await _chatFreeWithRetry(0, std::move(messages));
    co_return reply.trimmed();
}

QCoro::Task<QString> GroqService::_chatWithRetry(int attempt, QList<ChatMessage> messages) {
    QList<ChatMessage> withPrompt = messages;
    withPrompt.prepend(
        {QStringLiteral("system"), GroqPrompts::assistantPrompt(Clock::instance().now())});
    const Attempt result = co_await send(attempt, std::move(withPrompt));
    if (result.content)
        co_return *result.content;
    co_await Clock::instance().wait(result.retryAfter);
    // The messages without the prompt are passed on, so the next attempt prepends a single fresh
    // prompt.
    co_return co_await _chatWithRetry(attempt + 1, std::move(messages));
}

QCoro::Task<QString> GroqService::_chatFreeWithRetry(int attempt, QList<ChatMessage> messages) {
    // messages is copied into send, so the same list, prompt included, serves the next attempt.
    const Attempt result = co_await send(attempt, messages);
    if (result.content)
        co_return *result.content;
    co_await Clock::instance().wait(result.retryAfter);
    co_return co_await _chatFreeWithRetry(attempt + 1, std::move(messages));
}

std::chrono::milliseconds GroqService::retryDelay(const QByteArray& body) {
    // The hint lives in {"error": {"message": ...}}; anything else waits the default.
    QString message;
    const Json json = Json::parse(body.toStdString(), nullptr, false);
    if (json.is_object() && json.contains("error") && json["error"].is_object()) {
        const Json& error = json["error"];
        if (error.contains("message") && error["message"].is_string())
            message = QString::fromStdString(error["message"].get<std::string>());
    }
    static const QRegularExpression hint(QStringLiteral("try again in ([0-9.]+)s"));
    const QRegularExpressionMatch match = hint.match(message);
    if (!match.hasMatch())
        return defaultRetryDelay;
    bool ok = false;
    // A capture such as 1.2.3 matches the pattern but fails to convert, and falls back to the
    // default.
    const double seconds = match.captured(1).toDouble(&ok);
    if (!ok)
        return defaultRetryDelay;
    // Held below a day so that an absurd hint cannot overflow the wait.
    const double ms = std::min(seconds * 1000 + 500, 86'400'000.0);
    return std::chrono::milliseconds(static_cast<long long>(ms));
}

QString GroqService::errorText(int status) {
    if (status == 429)
        return QStringLiteral(
            "Muitas solicitações simultâneas. Aguarde alguns segundos e tente novamente.");
    if (status == 401 || status == 403)
        return QStringLiteral("Erro de autenticação com a IA. Tente novamente mais tarde.");
    // Statuses below 500 other than 401, 403 and 429, redirects included, are reported as a
    // connection problem; 500 and above as server trouble.
    if (status < 500)
        return QStringLiteral(
            "Não foi possível conectar à IA. Verifique sua internet e tente novamente.");
    return QStringLiteral("O servidor da IA está instável. Tente novamente em instantes.");
}
