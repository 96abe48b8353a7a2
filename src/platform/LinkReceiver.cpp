/*
 * Keeps one link-receiving instance per user through a named local socket. claim first connects as
 * a client. If a listener answers, it sends the command-line links as one encoded URL per line,
 * then an empty line, and returns false. Otherwise this process becomes the server and delivers
 * its own links. Later connections are read line by line in onNewConnection, filtered by linksIn
 * and passed to deliver, which queues each link in _pending and emits linkReceived.
 */
#include "platform/LinkReceiver.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <QSettings>
#else
#include <unistd.h>
#endif

namespace {

// Keeps one stray or hostile peer from holding the receiver's attention.
constexpr int maxMessageBytes = 16 * 1024;
// Limits, in milliseconds, both the connect and the flush on the client side of claim.
constexpr int peerTimeoutMs = 2000;

} // namespace

LinkReceiver::LinkReceiver(QString serverName, QObject* parent)
    : QObject(parent)
    , _serverName(std::move(serverName)) {}

LinkReceiver::~LinkReceiver() = default;

LinkReceiver& LinkReceiver::instance() {
    // Never deleted, and it uses the default server name.
    static LinkReceiver* receiver = new LinkReceiver();
    return *receiver;
}

QString LinkReceiver::defaultServerName() {
#ifdef Q_OS_WIN
    const QString user = qEnvironmentVariable("USERNAME");
#else
    const QString user = QString::number(getuid());
#endif
    // The name is per user: the user name on Windows and the numeric user id elsewhere, so each
    // user on a machine gets their own instance.
    return QStringLiteral("velmar-links-") + user;
}

QList<QUrl> LinkReceiver::linksIn(const QStringList& arguments) {
    QList<QUrl> links;
    for (const QString& argument : arguments) {
        // StrictMode rejects malformed text, and the scheme is compared without regard to case, so
        // ordinary file paths among the arguments are skipped.
        const QUrl url(argument, QUrl::StrictMode);
        if (url.isValid() && url.scheme().compare(QLatin1String(scheme), Qt::CaseInsensitive) == 0)
            links << url;
    }
    return links;
}

bool LinkReceiver::claim(const QStringList& arguments) {
    const QList<QUrl> links = linksIn(arguments);

    // Another instance already listening gets our links and the focus.
    QLocalSocket peer;
    peer.connectToServer(_serverName);
    // A connection within the timeout means another instance is already listening.
    if (peer.waitForConnected(peerTimeoutMs)) {
        QByteArray message;
        for (const QUrl& link : links)
            message += link.toEncoded() + '\n';
        message += '\n'; // An empty line ends the message and asks for activation.
        peer.write(message);
        // Waits for the message to leave before disconnecting; the result of the wait is not
        // checked.
        peer.waitForBytesWritten(peerTimeoutMs);
        peer.disconnectFromServer();
        return false;
    }

    // No one listens: a socket left by a crashed instance is removed first.
    QLocalServer::removeServer(_serverName);
    _server = new QLocalServer(this);
    // Only this user's processes may hand us links.
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    // A failed listen is only logged. claim still returns true, and this process then receives no
    // links from later starts.
    if (!_server->listen(_serverName))
        qWarning().noquote() << "LinkReceiver: cannot listen:" << _server->errorString();
    connect(_server, &QLocalServer::newConnection, this, &LinkReceiver::onNewConnection);
    // Own links are delivered after the server is set up. Their linkReceived signals fire before
    // the caller can connect, so _pending keeps them for pendingLinks and takePendingLinks.
    for (const QUrl& link : links)
        deliver(link);
    return true;
}

void LinkReceiver::onNewConnection() {
    while (QLocalSocket* socket = _server->nextPendingConnection()) {
        // Each socket deletes itself after its peer disconnects.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Counts only bytes still unread in the buffer. A peer that has more than 16 KiB
            // waiting at one readyRead is cut off.
            if (socket->bytesAvailable() > maxMessageBytes) {
                socket->abort();
                return;
            }
            // A partial line without its newline stays buffered until the next readyRead.
            while (socket->canReadLine()) {
                const QByteArray line = socket->readLine().trimmed();
                // The empty line ends the exchange: activation is requested and the connection is
                // closed, leaving any later lines unread.
                if (line.isEmpty()) {
                    emit activationRequested();
                    socket->disconnectFromServer();
                    return;
                }
                // Only our own scheme is accepted; anything else is ignored.
                const QList<QUrl> links = linksIn({QString::fromUtf8(line)});
                for (const QUrl& link : links)
                    deliver(link);
            }
        });
    }
}

void LinkReceiver::deliver(const QUrl& link) {
    _pending << link;
    emit linkReceived(link);
}

QList<QUrl> LinkReceiver::takePendingLinks() {
    // Copies and then clears, so links that arrive after this call wait for the next take.
    QList<QUrl> links = _pending;
    _pending.clear();
    return links;
}

bool LinkReceiver::registerScheme(const QString& executable) {
#ifdef Q_OS_WIN
    // Writes the per-user URL handler keys. The "%1" passed to arg is inserted literally, and the
    // shell replaces it with the link when it runs the command.
    QSettings classes(QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes\\velmar"),
                      QSettings::NativeFormat);
    classes.setValue(QStringLiteral("Default"), QStringLiteral("URL:Velmar"));
    classes.setValue(QStringLiteral("URL Protocol"), QString());
    classes.setValue(QStringLiteral("shell/open/command/Default"),
                     QStringLiteral("\"%1\" \"%2\"")
                         .arg(QDir::toNativeSeparators(executable), QStringLiteral("%1")));
    classes.sync();
    // sync flushes the writes, and its status becomes the result.
    return classes.status() == QSettings::NoError;
#else
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    // Fails when no applications folder is known or it cannot be created.
    if (dir.isEmpty() || !QDir().mkpath(dir))
        return false;
    const QString path = dir + QStringLiteral("/velmar-links.desktop");
    // Desktop entries quote arguments with double quotes and escape these characters.
    QString quoted = executable;
    // The backslash is escaped first, so the backslashes added for the later characters are not
    // escaped a second time.
    for (const char* special : {"\\", "\"", "`", "$"})
        quoted.replace(QLatin1String(special), QLatin1String("\\") + QLatin1String(special));
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Velmar\n"
                                         "Exec=\"%1\" %u\n"
                                         "NoDisplay=true\n"
                                         "MimeType=x-scheme-handler/velmar;\n")
                              .arg(quoted);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(entry.toUtf8());
    file.close();
    // Make it the user's handler; without xdg-mime the entry still serves.
    QProcess::startDetached(QStringLiteral("xdg-mime"),
                            {QStringLiteral("default"), QStringLiteral("velmar-links.desktop"),
                             QStringLiteral("x-scheme-handler/velmar")});
    return true;
#endif
}
