#pragma once

#include "app/services/ChatMessage.h"
#include "app/services/GroqResponse.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <chrono>

/// The client of the chat-completion service. Stateless: every operation is
/// static and independent of the others.
///
/// Failures reach the caller as `FriendlyAiException` for the service's HTTP
/// answers (and for missing settings), as `HttpClient::TransportError` when
/// the service cannot be reached, and as a `std::runtime_error` when a
/// successful answer is not a chat completion.
class GroqService {
public:
    static constexpr const char* chatPath = "/openai/v1/chat/completions";
    static constexpr const char* model = "llama-3.3-70b-versatile";

    /// Asks the task assistant: sends its prompt followed by `messages` and
    /// returns the parsed reply with its proposed task changes.
    static QCoro::Task<GroqResponse> chat(QList<ChatMessage> messages);

    /// A free conversation: sends the general prompt (with `extraContext`
    /// when given) followed by `messages`, and returns the reply trimmed.
    static QCoro::Task<QString> chatFree(QList<ChatMessage> messages, QString extraContext = {});

    /// How long to wait after a 429 answer with `body` before the next attempt.
    [[nodiscard]] static std::chrono::milliseconds retryDelay(const QByteArray& body);

    /// The sentence shown for a final answer with `status`.
    [[nodiscard]] static QString errorText(int status);

private:
    // The assistant's prompt is rebuilt on every attempt, so a retry carries
    // the time of the retry.
    static QCoro::Task<QString> _chatWithRetry(int attempt, QList<ChatMessage> messages);
    // `messages` already starts with the prompt, built once for all attempts.
    static QCoro::Task<QString> _chatFreeWithRetry(int attempt, QList<ChatMessage> messages);
};
