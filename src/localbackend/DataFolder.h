#pragma once

#include <QString>

namespace localbackend {

/// The backend's folder on disk: the database, the signing secret and the
/// outbox. The folder is readable by its owner only, and so is every file in it
/// that holds a secret.
class DataFolder {
public:
    /// Secrets generated on the first start and kept for later ones.
    struct Secrets {
        QString jwtSecret;
        QString publishableKey;
    };

    explicit DataFolder(QString path);

    /// Creates the folder (or tightens an existing one) and loads the secrets,
    /// generating them on first use. Returns false with `error()` set on
    /// failure.
    bool prepare();

    [[nodiscard]] const Secrets& secrets() const { return _secrets; }
    [[nodiscard]] QString error() const { return _error; }
    [[nodiscard]] QString databasePath() const;
    [[nodiscard]] QString outboxPath() const;

    /// Creates `path` empty for its owner only, unless it exists; tightens
    /// its permissions either way.
    static bool ensurePrivateFile(const QString& path);

private:
    bool loadOrCreateSecrets();

    QString _path;
    Secrets _secrets;
    QString _error;
};

} // namespace localbackend
