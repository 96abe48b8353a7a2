/*
 * Runs one local backend in a private temporary data folder for a test program. It enables the
 * test sign-in provider and allows callbacks to loopback URLs on any port and to the app's
 * callback link. `start` makes a new backend from `options`, so changes to `options` only take
 * effect on the next start. `url`, `key`, `grantAdmin` and `outboxMentions` need a backend that
 * has been started.
 */
#include "LocalBackendFixture.h"

#include <QDebug>
#include <QFile>

LocalBackendFixture::LocalBackendFixture() {
    options.dataDir = _dataDir.filePath(QStringLiteral("backend"));
    options.testOAuthProvider = true;
    options.redirectAllowList = {QStringLiteral("http://127.0.0.1:*/**"),
                                 QStringLiteral("velmar://auth-callback")};
}

LocalBackendFixture::~LocalBackendFixture() {
    if (_backend)
        _backend->stop();
}

bool LocalBackendFixture::start() {
    _backend = std::make_unique<localbackend::LocalBackend>(options);
    if (!_backend->start()) {
        qWarning().noquote() << "Local backend did not start:" << _backend->errorString();
        return false;
    }
    return true;
}

bool LocalBackendFixture::restart() {
    // The port is saved before the stop because `url()` reads it from `_backend`, which is gone
    // after the reset. `start` then binds the same port, so existing clients can reconnect to the
    // same address.
    options.port = static_cast<quint16>(url().port());
    _backend->stop();
    _backend.reset();
    return start();
}

QUrl LocalBackendFixture::url() const {
    return QUrl(_backend->url());
}

QString LocalBackendFixture::key() const {
    return _backend->publishableKey();
}

bool LocalBackendFixture::grantAdmin(const QString& email) {
    return _backend->grantAdmin(email);
}

bool LocalBackendFixture::outboxMentions(const QString& email) const {
    QFile outbox(_backend->outboxPath());
    if (!outbox.open(QIODevice::ReadOnly))
        return false;
    // This is a plain byte search of the whole outbox file, so any mention of the address counts,
    // whatever field it is in.
    return outbox.readAll().contains(email.toUtf8());
}
