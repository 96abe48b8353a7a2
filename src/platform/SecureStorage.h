#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

/// Secrets (the backend session, OAuth verifiers and tokens) kept out of the
/// plain preference file.
///
/// They go to the operating system's keychain. Where no keychain service runs
/// (headless machines, bare X servers) they go to one file per key that only
/// the user may read, in a folder only the user may enter; the switch is
/// logged once per process.
class SecureStorage {
public:
    /// `service` groups our entries in the keychain; `fallbackDir` holds the
    /// user-only files (default: a "secure" folder in the app's data folder).
    explicit SecureStorage(QString service, QString fallbackDir = {});

    /// The stored value, or nothing when the key has none.
    QCoro::Task<std::optional<QString>> read(QString key);
    /// Stores `value` under `key`; throws std::runtime_error when neither the
    /// keychain nor the file can take it.
    QCoro::Task<> write(QString key, QString value);
    /// Forgets `key`; removing a missing key is not an error.
    QCoro::Task<> remove(QString key);

    /// Where the user-only files go.
    [[nodiscard]] QString fallbackDir() const { return _fallbackDir; }

    /// Skips the keychain for the rest of the process, as if none ran.
    static void disableKeychain();

private:
    enum class KeychainResult { Done, NotFound, Unavailable };

    QCoro::Task<KeychainResult> keychainRead(QString key, QString* value);
    QCoro::Task<KeychainResult> keychainWrite(QString key, QString value);
    QCoro::Task<KeychainResult> keychainRemove(QString key);

    [[nodiscard]] QString filePath(const QString& key) const;
    [[nodiscard]] std::optional<QString> fileRead(const QString& key) const;
    void fileWrite(const QString& key, const QString& value) const;
    void fileRemove(const QString& key) const;

    QString _service;
    QString _fallbackDir;
};
