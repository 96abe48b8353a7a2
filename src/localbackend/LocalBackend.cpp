/*
 * Runs the backend server on its own QThread and exposes it behind a mutex. start launches the
 * thread, builds and starts the BackendServer inside it, waits on a semaphore for the result, and
 * then caches the address, key and outbox path for the getters. stop and grantAdmin reach the
 * server through blocking queued calls onto its thread. Every public method takes the same mutex,
 * so a getter called during start waits until start has finished.
 */
#include "localbackend/LocalBackend.h"

#include "localbackend/BackendServer.h"
#include "platform/Clock.h"

#include <QAtomicInt>
#include <QMetaObject>
#include <QMutexLocker>
#include <QSemaphore>
#include <QThread>

#include <sodium.h>

namespace localbackend {

namespace {
QString nextConnectionName() {
    // A process-wide counter gives each server its own database connection name, so two backends
    // in one process never share one.
    static QAtomicInt counter;
    return QStringLiteral("velmar-local-backend-%1").arg(counter.fetchAndAddRelaxed(1));
}
} // namespace

LocalBackend::LocalBackend(Options options)
    : _options(std::move(options)) {}

LocalBackend::~LocalBackend() {
    stop();
}

bool LocalBackend::start() {
    QMutexLocker lock(&_mutex);
    if (_thread)
        return true;
    // sodium_init returns 0 on first use and 1 when already initialized, so only a negative result
    // counts as failure.
    if (sodium_init() < 0) {
        _error = QStringLiteral("the cryptography library cannot start");
        return false;
    }
    // The clock belongs to the caller's thread; make sure it exists there
    // before the server thread first reads it.
    Clock::instance();

    auto thread = std::make_unique<QThread>();
    thread->setObjectName(QStringLiteral("local backend"));

    // The server is made on its own thread: the HTTP server keeps helper
    // objects (its WebSocket acceptor) that are not its children, so they
    // would stay behind on this thread if the server were moved there.
    BackendServer* server = nullptr;
    bool started = false;
    QString error;
    QSemaphore ready;
    const auto onStart = QObject::connect(
        thread.get(), &QThread::started, thread.get(),
        [&] {
            // Qt::DirectConnection makes this run on the new thread as it starts, so the server
            // and everything it creates belong to that thread.
            server = new BackendServer(_options, nextConnectionName());
            started = server->start(&error);
            if (started) {
                // On success the server is deleted through deleteLater when its thread finishes,
                // which leaves the deletion to that thread.
                QObject::connect(QThread::currentThread(), &QThread::finished, server,
                                 &QObject::deleteLater);
            } else {
                server->shutdown();
                delete server;
                server = nullptr;
            }
            // Released on both paths, because start stays blocked on acquire until this has run.
            ready.release();
        },
        Qt::DirectConnection);
    thread->start();
    // The locals this lambda captures by reference stay alive because start blocks here until the
    // lambda has finished.
    ready.acquire();
    QObject::disconnect(onStart);
    if (!started) {
        // On failure the event loop is stopped and the thread joined before the unique_ptr drops
        // it, so the QThread is never destroyed while it runs.
        thread->quit();
        thread->wait();
        _error = error;
        return false;
    }
    _url = server->url();
    _key = server->publishableKey();
    _outboxPath = server->outboxPath();
    _server = server;
    _thread = std::move(thread);
    _error.clear();
    return true;
}

void LocalBackend::stop() {
    QMutexLocker lock(&_mutex);
    if (!_thread)
        return;
    BackendServer* server = _server;
    // Shutdown runs on the server's thread; BlockingQueuedConnection makes stop wait for it, so
    // stop must not be called from that thread.
    QMetaObject::invokeMethod(
        server, [server] { server->shutdown(); }, Qt::BlockingQueuedConnection);
    _thread->quit();
    _thread->wait();
    _thread.reset();
    // The cached address, key, outbox path and error text keep their last values after stop.
    _server = nullptr;
}

bool LocalBackend::isRunning() const {
    QMutexLocker lock(&_mutex);
    return _thread != nullptr;
}

QString LocalBackend::url() const {
    QMutexLocker lock(&_mutex);
    return _url;
}

QString LocalBackend::publishableKey() const {
    QMutexLocker lock(&_mutex);
    return _key;
}

QString LocalBackend::outboxPath() const {
    QMutexLocker lock(&_mutex);
    return _outboxPath;
}

QString LocalBackend::errorString() const {
    QMutexLocker lock(&_mutex);
    return _error;
}

bool LocalBackend::grantAdmin(const QString& email) {
    QMutexLocker lock(&_mutex);
    if (!_server)
        return false;
    bool granted = false;
    BackendServer* server = _server;
    QMetaObject::invokeMethod(
        server, [&] { granted = server->grantAdmin(email); }, Qt::BlockingQueuedConnection);
    return granted;
}

} // namespace localbackend
