/*
 * Persists the session and the proof-key verifier in secure storage, the session under the
 * configured key and the verifier under that key plus "-code-verifier". Each operation does
 * nothing when storage is disabled. Each also catches any std::exception from storage and logs it,
 * so callers get an empty result instead of an error.
 */
#include "platform/supabase/SessionStore.h"

#include "platform/SecureStorage.h"

#include <QDebug>

namespace {

// Appended to a verifier to mark it as belonging to a recovery e-mail; takeVerifier strips it
// again.
const QString recoverySuffix = QStringLiteral("/recovery");

void logFailure(const std::exception& error) {
    qDebug().noquote() << "Supabase session storage:" << error.what();
}

} // namespace

SessionStore::SessionStore(SecureStorage& storage, QString key, bool enabled)
    : _storage(storage)
    , _key(std::move(key))
    , _enabled(enabled) {}

// A read failure is logged and yields nothing, the same as when no session is stored.
QCoro::Task<std::optional<QString>> SessionStore::load() {
    if (!_enabled)
        co_return std::nullopt;
    std::optional<QString> stored;
    try {
        stored = co_await _storage.read(_key);
    } catch (const std::exception& error) {
        logFailure(error);
    }
    co_return stored;
}

QCoro::Task<> SessionStore::save(Session session) {
    if (!_enabled)
        co_return;
    try {
        // Stored as compact JSON text, which load hands back unparsed.
        co_await _storage.write(_key, QString::fromStdString(session.toJson().dump()));
    } catch (const std::exception& error) {
        logFailure(error);
    }
}

QCoro::Task<> SessionStore::clear() {
    if (!_enabled)
        co_return;
    try {
        co_await _storage.remove(_key);
    } catch (const std::exception& error) {
        logFailure(error);
    }
}

QCoro::Task<> SessionStore::saveVerifier(QString verifier, bool forRecovery) {
    if (!_enabled)
        co_return;
    try {
        // A recovery verifier "abc" is stored as "abc/recovery".
        co_await _storage.write(verifierKey(),
                                verifier + (forRecovery ? recoverySuffix : QString()));
    } catch (const std::exception& error) {
        logFailure(error);
    }
}

// Reads and then removes the verifier so it can be used only once; if the read throws, the remove
// is skipped and an empty string comes back.
QCoro::Task<std::pair<QString, bool>> SessionStore::takeVerifier() {
    if (!_enabled)
        co_return std::pair{QString(), false};
    QString stored;
    try {
        const auto read = co_await _storage.read(verifierKey());
        stored = read.value_or(QString());
        // If only the remove throws, the value already read is still returned.
        co_await _storage.remove(verifierKey());
    } catch (const std::exception& error) {
        logFailure(error);
    }
    // An empty string (nothing stored, or storage disabled) gives false; "abc/recovery" gives the
    // pair ("abc", true).
    const bool forRecovery = stored.endsWith(recoverySuffix);
    if (forRecovery)
        stored.chop(recoverySuffix.size());
    co_return std::pair{stored, forRecovery};
}
