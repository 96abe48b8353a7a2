/*
 * Builds started backend clients for the tests and signs up throwaway users. Every client made by
 * `client` stores its session under the "VelmarTest" service in this kit's temporary folder, so
 * two clients with the same storage key share one stored session. `runTask` waits for each step,
 * so callers get a client that has already started or already signed up. `AuthEventRecorder` keeps
 * every auth state a client reports, in order.
 */
#include "ClientTestKit.h"

#include "common/RunTask.h"
#include "platform/supabase/SupabaseAuth.h"

#include <QCoroTask>
#include <QUuid>

ClientTestKit::ClientTestKit(QUrl url, QString key)
    : _url(std::move(url))
    , _key(std::move(key)) {}

std::unique_ptr<SupabaseClient> ClientTestKit::client(const QString& storageKey,
                                                      SupabaseOptions options) {
    options.storageService = QStringLiteral("VelmarTest");
    options.storageKey = storageKey;
    options.storageDir = _storage.path();
    auto client = std::make_unique<SupabaseClient>(_url, _key, std::move(options));
    runTask(client->start());
    return client;
}

QString ClientTestKit::freshEmail(const QString& name) {
    // `Id128` gives 32 hex digits with no braces or hyphens, and the first 12 are kept. For
    // example, "rita" becomes "rita.<12 hex digits>@example.org".
    return name + QLatin1Char('.') + QUuid::createUuid().toString(QUuid::Id128).left(12) +
           QStringLiteral("@example.org");
}

std::unique_ptr<SupabaseClient> ClientTestKit::signedUpClient(const QString& name) {
    // The storage key gets a whole uuid, so each signed-up client starts with an empty session
    // entry.
    auto signedUp = client(name + QUuid::createUuid().toString(QUuid::Id128));
    runTask(signedUp->auth().signUp(freshEmail(name), QString::fromLatin1(password)));
    return signedUp;
}

AuthEventRecorder::AuthEventRecorder(SupabaseAuth& auth) {
    auth.onAuthStateChange(this, [this](const AuthState& state) {
        events.append(state.event);
        states.append(state);
        emit recorded();
    });
}
