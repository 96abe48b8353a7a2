#pragma once

#include "platform/supabase/Session.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <utility>

class SecureStorage;

/// Where the client keeps what must survive a restart: the session and the
/// proof-key verifier of a browser sign-in still under way. Both live in
/// secure storage; failures are logged and never stop a sign-in.
class SessionStore {
public:
    /// `enabled` false keeps nothing (every read finds nothing).
    SessionStore(SecureStorage& storage, QString key, bool enabled);

    /// The stored session text, or nothing.
    QCoro::Task<std::optional<QString>> load();
    QCoro::Task<> save(Session session);
    QCoro::Task<> clear();

    /// Keeps `verifier`; `forRecovery` marks a verifier sent with a recovery e-mail.
    QCoro::Task<> saveVerifier(QString verifier, bool forRecovery);
    /// The stored verifier and its recovery mark, removed from storage.
    QCoro::Task<std::pair<QString, bool>> takeVerifier();

private:
    [[nodiscard]] QString verifierKey() const { return _key + QStringLiteral("-code-verifier"); }

    SecureStorage& _storage;
    QString _key;
    bool _enabled;
};
