/*
 * Sets up the backend's folder on disk and keeps it readable by its owner only. prepare creates or
 * checks the folder, narrows its permissions, makes sure the database and outbox files exist with
 * owner-only access, then loads the signing secret and project key from secrets.json or generates
 * and saves them. The first failing step stops the sequence and leaves a message in the error
 * field.
 */
#include "localbackend/DataFolder.h"

#include "localbackend/Json.h"
#include "localbackend/RandomToken.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace localbackend {

namespace {
constexpr auto ownerOnlyFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr auto ownerOnlyFile = QFile::ReadOwner | QFile::WriteOwner;
const char* const secretsFileName = "secrets.json";
} // namespace

DataFolder::DataFolder(QString path)
    : _path(std::move(path)) {}

QString DataFolder::databasePath() const {
    return QDir(_path).filePath(QStringLiteral("backend.sqlite3"));
}

QString DataFolder::outboxPath() const {
    return QDir(_path).filePath(QStringLiteral("outbox.jsonl"));
}

bool DataFolder::ensurePrivateFile(const QString& path) {
    QFile file(path);
    // NewOnly refuses a file that appeared in the meantime; an existing file skips creation and
    // only has its permissions reset below.
    if (!file.exists() && !file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnlyFile))
        return false;
    file.close();
    return QFile::setPermissions(path, ownerOnlyFile);
}

bool DataFolder::prepare() {
    if (_path.isEmpty()) {
        _error = QStringLiteral("no data folder given");
        return false;
    }
    const QFileInfo info(_path);
    if (!info.exists()) {
        const QString parent = info.absolutePath();
        // Only the last folder is created owner-only; any missing parents come from mkpath with
        // default permissions.
        if (!QDir().mkpath(parent) || !QDir(parent).mkdir(info.fileName(), ownerOnlyFolder)) {
            _error = QStringLiteral("cannot create the data folder %1").arg(_path);
            return false;
        }
    } else if (!info.isDir()) {
        _error = QStringLiteral("%1 is not a folder").arg(_path);
        return false;
    }
    // Runs for new and existing folders alike, so a folder left with wider permissions is narrowed
    // on every start.
    if (!QFile::setPermissions(_path, ownerOnlyFolder)) {
        _error = QStringLiteral("cannot restrict the data folder %1 to its owner").arg(_path);
        return false;
    }
    // Both files are created here, so they already exist with owner-only permissions before
    // anything else opens them.
    if (!ensurePrivateFile(databasePath()) || !ensurePrivateFile(outboxPath())) {
        _error = QStringLiteral("cannot create the files of the data folder %1").arg(_path);
        return false;
    }
    return loadOrCreateSecrets();
}

bool DataFolder::loadOrCreateSecrets() {
    const QString path = QDir(_path).filePath(QString::fromLatin1(secretsFileName));
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            _error = QStringLiteral("cannot read %1").arg(path);
            return false;
        }
        try {
            const Json saved = Json::parse(file.readAll().toStdString());
            // A missing key or a non-string value throws a Json exception, which is reported as a
            // damaged file.
            _secrets.jwtSecret = QString::fromStdString(saved.at("jwt_secret").get<std::string>());
            _secrets.publishableKey =
                QString::fromStdString(saved.at("publishable_key").get<std::string>());
        } catch (const Json::exception&) {
            _error = QStringLiteral("%1 is damaged; remove it to generate new secrets").arg(path);
            return false;
        }
        // Secrets read back must have the shape generation gives them: a signing secret of at
        // least 32 characters and a key starting with "sb_".
        if (_secrets.jwtSecret.size() < 32 || !_secrets.publishableKey.startsWith("sb_")) {
            _error = QStringLiteral("%1 holds unusable secrets").arg(path);
            return false;
        }
        // Permissions are reset on every start, including starts that only read the file.
        return QFile::setPermissions(path, ownerOnlyFile);
    }
    // On first start, fresh secrets are generated and written once; NewOnly keeps this from
    // overwriting a file created at the same moment.
    _secrets.jwtSecret = RandomToken::urlSafe(48);
    _secrets.publishableKey = QStringLiteral("sb_publishable_") + RandomToken::urlSafe(24);
    const Json saved = {{"jwt_secret", _secrets.jwtSecret.toStdString()},
                        {"publishable_key", _secrets.publishableKey.toStdString()}};
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnlyFile) ||
        file.write(QByteArray::fromStdString(saved.dump(2))) < 0 || !file.flush()) {
        _error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}

} // namespace localbackend
