#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

class QLocalServer;

/// Receives the sign-in callback links ("velmar://...") the browser hands to
/// the program. Only one instance of the program runs per user: a second
/// start passes the links on its command line to the first and ends.
class LinkReceiver : public QObject {
    Q_OBJECT

public:
    static constexpr const char* scheme = "velmar";

    /// The process-wide receiver; `serverName` is overridable for tests.
    explicit LinkReceiver(QString serverName = defaultServerName(), QObject* parent = nullptr);
    ~LinkReceiver() override;

    static LinkReceiver& instance();
    static QString defaultServerName();

    /// Becomes the instance that receives links. When another instance of
    /// the user already runs, hands it the links found in `arguments` and
    /// returns false: the caller should end.
    bool claim(const QStringList& arguments);

    /// Links received since start, from the own command line or from later starts.
    [[nodiscard]] QList<QUrl> pendingLinks() const { return _pending; }
    /// Takes the links not yet handled.
    QList<QUrl> takePendingLinks();

    /// The "velmar:" links among command-line arguments.
    static QList<QUrl> linksIn(const QStringList& arguments);

    /// Registers the "velmar:" scheme for the current user so browsers hand
    /// such links to `executable`. Returns false when that failed.
    static bool registerScheme(const QString& executable);

signals:
    /// A link arrived; also emitted for links found on the own command line
    /// when a listener connects before `claim`.
    void linkReceived(const QUrl& link);
    /// Another start asked this instance to come to the front.
    void activationRequested();

private:
    void onNewConnection();
    void deliver(const QUrl& link);

    QString _serverName;
    QLocalServer* _server = nullptr;
    QList<QUrl> _pending;
};
