#pragma once

#include "platform/supabase/AuthState.h"
#include "platform/supabase/SupabaseClient.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

/// Builds backend clients for the tests: each client keeps its session in
/// its own entry of a temporary folder, so several clients act as several
/// devices or users at once.
class ClientTestKit {
public:
    ClientTestKit(QUrl url, QString key);

    /// A started client whose session is stored under `storageKey`.
    std::unique_ptr<SupabaseClient> client(const QString& storageKey, SupabaseOptions options = {});
    /// A new e-mail address no other test has used.
    static QString freshEmail(const QString& name);
    /// A client signed up (and thereby signed in) as a new user.
    std::unique_ptr<SupabaseClient> signedUpClient(const QString& name);

    [[nodiscard]] QUrl url() const { return _url; }
    [[nodiscard]] QString key() const { return _key; }
    [[nodiscard]] QString storageDir() const { return _storage.path(); }

    static constexpr const char* password = "s3cret-pw";

private:
    QUrl _url;
    QString _key;
    QTemporaryDir _storage;
};

/// Records the auth state stream of one client.
class AuthEventRecorder : public QObject {
    Q_OBJECT

public:
    explicit AuthEventRecorder(SupabaseAuth& auth);
    QList<AuthChangeEvent> events;
    QList<AuthState> states;

signals:
    void recorded();
};
