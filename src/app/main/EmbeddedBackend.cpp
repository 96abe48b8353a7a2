#include "app/main/EmbeddedBackend.h"

#include "localbackend/LocalBackend.h"

#include <QStandardPaths>

EmbeddedBackend::EmbeddedBackend() {
    localbackend::LocalBackendOptions options;
    options.dataDir = dataFolder();
    // A backend of one's own has no mail to confirm addresses with.
    options.requireEmailConfirmation = false;
    // Browser sign-ins come back to the program through its own link scheme.
    options.redirectAllowList = {QStringLiteral("velmar://auth-callback")};
    _backend = std::make_unique<localbackend::LocalBackend>(options);
}

EmbeddedBackend::~EmbeddedBackend() = default;

QString EmbeddedBackend::dataFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/local-backend");
}

bool EmbeddedBackend::start() {
    return _backend->start();
}

QString EmbeddedBackend::url() const {
    return _backend->url();
}

QString EmbeddedBackend::publishableKey() const {
    return _backend->publishableKey();
}

QString EmbeddedBackend::errorString() const {
    return _backend->errorString();
}
