#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <chrono>

/// The client of the speech-to-text service. Stateless.
class WhisperService {
public:
    static constexpr const char* transcriptionPath = "/openai/v1/audio/transcriptions";
    static constexpr const char* model = "whisper-large-v3-turbo";
    /// The longest wait from sending until the answer's head arrives.
    static constexpr std::chrono::milliseconds headTimeout{30000};

    /// Sends the recording at `filePath` and returns its transcript trimmed.
    /// Fails with `FriendlyAiException` when the AI settings are missing,
    /// `HttpClient::TransportError` when the service cannot be reached or
    /// does not answer in time, and `std::runtime_error` for an unreadable
    /// file or an answer other than 200 ("Whisper API error <status>: <body>").
    static QCoro::Task<QString> transcribe(QString filePath);

private:
    static QCoro::Task<QString> _sendBytes(QByteArray bytes, QString fileName);
};
