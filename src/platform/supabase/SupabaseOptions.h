#pragma once

#include <QList>
#include <QString>

#include <chrono>

class LinkReceiver;
class QNetworkAccessManager;

/// How the backend client signs users in through the browser.
enum class AuthFlow {
    /// Authorisation code with a proof key: the browser returns a one-time
    /// code that only this client, holding the verifier, can exchange.
    Pkce,
    /// The browser returns the tokens themselves in the link's fragment.
    Implicit,
};

/// Choices made when the backend client is created.
struct SupabaseOptions {
    AuthFlow flow = AuthFlow::Pkce;
    /// Renew the access token shortly before it expires.
    bool autoRefreshToken = true;
    /// Keep the session in secure storage and restore it at start.
    bool persistSession = true;
    /// Keychain service and entry under which the session is kept.
    QString storageService = QStringLiteral("Velmar");
    QString storageKey = QStringLiteral("backend-session");
    /// Folder for the user-only fallback files; empty: the app's data folder.
    QString storageDir;
    /// Sent as "X-Client-Info" with every request.
    QString clientInfo = QStringLiteral("velmar-backend-client/1");
    /// Longest wait for one HTTP answer.
    std::chrono::milliseconds requestTimeout{30000};
    /// Change-feed keep-alive period; a heartbeat still unanswered when the
    /// next is due means the connection is dead.
    std::chrono::milliseconds heartbeatInterval{25000};
    /// Waits before the change feed's successive reconnects (and rejoins);
    /// the last one repeats.
    QList<std::chrono::milliseconds> reconnectDelays{
        std::chrono::milliseconds(1000), std::chrono::milliseconds(2000),
        std::chrono::milliseconds(5000), std::chrono::milliseconds(10000)};
    /// Where sign-in links from the browser arrive; null: links are not watched.
    LinkReceiver* linkReceiver = nullptr;
    /// Network access to use; null: the client creates its own.
    QNetworkAccessManager* network = nullptr;
};
