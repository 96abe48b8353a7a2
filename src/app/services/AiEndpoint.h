#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

/// Where the AI services live and how to authorise with them, from the
/// settings shared by the chat and transcription clients.
class AiEndpoint {
public:
    /// Reads the AI address and key of the current settings. Throws
    /// `FriendlyAiException` when either is missing or unusable, so nothing
    /// is sent without them.
    [[nodiscard]] static AiEndpoint fromConfig();

    /// The address of `path` below the service's base address.
    [[nodiscard]] QUrl url(const QString& path) const;
    /// The value of the "Authorization" header.
    [[nodiscard]] QByteArray authorization() const;

private:
    AiEndpoint(QString base, QString key);

    QString _base;
    QString _key;
};
