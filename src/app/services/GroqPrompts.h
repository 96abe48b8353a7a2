#pragma once

#include <QDateTime>
#include <QString>

/// The system prompts sent ahead of a conversation with the chat-completion service.
class GroqPrompts {
public:
    /// Local date and time as the prompts write it: "05/03/2025 09:07".
    [[nodiscard]] static QString formatDateTime(const QDateTime& at);

    /// The task assistant's prompt: its role, the task context legend and the
    /// tagged blocks it may answer with. Ends with a line feed.
    [[nodiscard]] static QString assistantPrompt(const QDateTime& now);

    /// The prompt of a free conversation, with `extraContext` (the data of the
    /// tasks the user cited) between markers when it is not empty. Ends with
    /// a line feed.
    [[nodiscard]] static QString freeChatPrompt(const QDateTime& now, const QString& extraContext);
};
