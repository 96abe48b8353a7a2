/*
 * Keeps secrets in the system keychain through QtKeychain and falls back to user-only files when
 * no keychain answers. A process-wide flag starts unknown. The first keychain job that succeeds or
 * reports not-found sets it to true; any other failure or a timeout sets it to false for good,
 * after which read, write and remove go straight to the files. Each keychain call runs one job
 * through runJob, which turns the job's finished signal or a timeout into an error number.
 */
#include "platform/SecureStorage.h"

#include <QCoroSignal>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <qt6keychain/keychain.h>

#include <chrono>
#include <memory>
#include <stdexcept>

namespace {

// Unknown until the first keychain job answers; then fixed for the process.
std::optional<bool> keychainWorks;

// A keychain prompt that nobody answers must not hold the start-up forever.
constexpr std::chrono::seconds keychainTimeout{10};

// Owner read and write only; the folder below also needs owner execute so that its files can be
// opened.
constexpr QFileDevice::Permissions userOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions userOnlyDir =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

void markKeychainUnavailable(const QString& reason, const QString& fallbackDir) {
    // Logs only on the first switch to files; every later call returns here.
    if (keychainWorks == false)
        return;
    keychainWorks = false;
    qDebug().noquote() << "SecureStorage: no keychain service (" + reason +
                              "); secrets go to user-only files in " + fallbackDir;
}

using JobPtr = std::unique_ptr<QKeychain::Job, void (*)(QKeychain::Job*)>;

JobPtr ownJob(QKeychain::Job* job) {
    // Auto-delete is off, so the job stays valid for reading its result after finished. The
    // returned pointer later frees it through deleteLater.
    job->setAutoDelete(false);
    return JobPtr(job, [](QKeychain::Job* j) { j->deleteLater(); });
}

} // namespace

SecureStorage::SecureStorage(QString service, QString fallbackDir)
    : _service(std::move(service))
    , _fallbackDir(std::move(fallbackDir)) {
    // With no folder given, the secrets go to a "secure" folder under the application's data
    // location.
    if (_fallbackDir.isEmpty())
        _fallbackDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                       QStringLiteral("/secure");
}

void SecureStorage::disableKeychain() {
    // Forces the file path for the whole process and every instance, since the flag is shared.
    keychainWorks = false;
}

// Runs one keychain job and sorts its outcome into done, not found, or "no
// keychain here" (no service, no prompt possible, no answer in time).
static QCoro::Task<int> runJob(QKeychain::Job* job) {
    job->start();
    // With the timeout, qCoro gives an empty optional when finished has not arrived within 10
    // seconds.
    const auto finished = co_await qCoro(job, &QKeychain::Job::finished, keychainTimeout);
    // -1 is the only negative result here, and callers read any negative result as "no answer".
    if (!finished)
        co_return -1;
    co_return static_cast<int>(job->error());
}

QCoro::Task<SecureStorage::KeychainResult> SecureStorage::keychainRead(QString key,
                                                                       QString* value) {
    auto job = ownJob(new QKeychain::ReadPasswordJob(_service));
    job->setKey(key);
    const int error = co_await runJob(job.get());
    if (error == QKeychain::NoError) {
        *value = static_cast<QKeychain::ReadPasswordJob*>(job.get())->textData();
        co_return KeychainResult::Done;
    }
    if (error == QKeychain::EntryNotFound)
        co_return KeychainResult::NotFound;
    // Any other error, a timeout included, switches the whole process to files.
    markKeychainUnavailable(error < 0 ? QStringLiteral("no answer") : job->errorString(),
                            _fallbackDir);
    co_return KeychainResult::Unavailable;
}

QCoro::Task<SecureStorage::KeychainResult> SecureStorage::keychainWrite(QString key,
                                                                        QString value) {
    auto job = ownJob(new QKeychain::WritePasswordJob(_service));
    job->setKey(key);
    static_cast<QKeychain::WritePasswordJob*>(job.get())->setTextData(value);
    const int error = co_await runJob(job.get());
    // A write has no not-found case, so every result other than success counts as unavailable.
    if (error == QKeychain::NoError)
        co_return KeychainResult::Done;
    markKeychainUnavailable(error < 0 ? QStringLiteral("no answer") : job->errorString(),
                            _fallbackDir);
    co_return KeychainResult::Unavailable;
}

QCoro::Task<SecureStorage::KeychainResult> SecureStorage::keychainRemove(QString key) {
    auto job = ownJob(new QKeychain::DeletePasswordJob(_service));
    job->setKey(key);
    const int error = co_await runJob(job.get());
    if (error == QKeychain::NoError)
        co_return KeychainResult::Done;
    if (error == QKeychain::EntryNotFound)
        co_return KeychainResult::NotFound;
    markKeychainUnavailable(error < 0 ? QStringLiteral("no answer") : job->errorString(),
                            _fallbackDir);
    co_return KeychainResult::Unavailable;
}

QCoro::Task<std::optional<QString>> SecureStorage::read(QString key) {
    // Both an unknown and a working keychain are tried first.
    if (keychainWorks != false) {
        QString value;
        const auto result = co_await keychainRead(key, &value);
        // Not-found also shows that the keychain works, so the flag becomes true and the files are
        // not consulted.
        if (result != KeychainResult::Unavailable) {
            keychainWorks = true;
            co_return result == KeychainResult::Done ? std::optional<QString>(value) : std::nullopt;
        }
    }
    // Reached when the keychain was already known to be absent or has just failed.
    co_return fileRead(key);
}

QCoro::Task<> SecureStorage::write(QString key, QString value) {
    if (keychainWorks != false) {
        const auto result = co_await keychainWrite(key, value);
        if (result == KeychainResult::Done) {
            keychainWorks = true;
            co_return;
        }
    }
    // After a failed keychain write the value goes to a file; keychainWrite has already marked the
    // keychain unavailable.
    fileWrite(key, value);
}

QCoro::Task<> SecureStorage::remove(QString key) {
    if (keychainWorks != false) {
        const auto result = co_await keychainRemove(key);
        // Not-found counts as done: no file is removed for it.
        if (result != KeychainResult::Unavailable) {
            keychainWorks = true;
            co_return;
        }
    }
    fileRemove(key);
}

QString SecureStorage::filePath(const QString& key) const {
    // Keys are ours, but a key must never name a file outside the folder.
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    QString name = key;
    // Any character other than letters, digits, dot, underscore and dash becomes "_", so "../x"
    // turns into "___x".
    name.replace(unsafe, QStringLiteral("_"));
    return _fallbackDir + QLatin1Char('/') + _service + QLatin1Char('-') + name +
           QStringLiteral(".secret");
}

std::optional<QString> SecureStorage::fileRead(const QString& key) const {
    QFile file(filePath(key));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A file that is missing or cannot be opened reads as no value.
    return QString::fromUtf8(file.readAll());
}

void SecureStorage::fileWrite(const QString& key, const QString& value) const {
    QDir dir(_fallbackDir);
    if (!dir.exists() && !dir.mkpath(QStringLiteral(".")))
        throw std::runtime_error("SecureStorage: cannot create " + _fallbackDir.toStdString());
    // The folder is restricted on every write, also when it already existed; the result is not
    // checked.
    QFile::setPermissions(_fallbackDir, userOnlyDir);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the previous secret in place.
    QSaveFile file(filePath(key));
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("SecureStorage: cannot write " + file.fileName().toStdString());
    // Restricted before the secret is written, so it is never readable by others.
    file.setPermissions(userOnlyFile);
    file.write(value.toUtf8());
    if (!file.commit())
        throw std::runtime_error("SecureStorage: cannot write " + file.fileName().toStdString());
}

void SecureStorage::fileRemove(const QString& key) const {
    // A missing file is not an error, and the result is ignored.
    QFile::remove(filePath(key));
}
