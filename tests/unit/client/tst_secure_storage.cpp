// The user-only file that keeps secrets where no keychain service runs.
#include "platform/SecureStorage.h"

#include <QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

class TestSecureStorage : public QObject {
    Q_OBJECT

private slots:
    // Turns the keychain off for every test, so reads and writes go to files under the folder
    // given to each storage.
    void initTestCase() { SecureStorage::disableKeychain(); }

    void roundTripInUserOnlyFiles() {
        // The temporary root and all in it is deleted when root goes out of scope; "secure" does
        // not exist yet, so the storage must create it.
        QTemporaryDir root;
        const QString dir = root.filePath(QStringLiteral("secure"));
        SecureStorage storage(QStringLiteral("VelmarTest"), dir);

        // Reading a key that was never written gives nullopt, not an empty string.
        QCOMPARE(QCoro::waitFor(storage.read(QStringLiteral("session"))), std::nullopt);
        QCoro::waitFor(storage.write(QStringLiteral("session"), QStringLiteral("{\"a\":\"ã\"}")));
        QCOMPARE(QCoro::waitFor(storage.read(QStringLiteral("session"))),
                 std::optional<QString>(QStringLiteral("{\"a\":\"ã\"}")));

        const QStringList files = QDir(dir).entryList(QDir::Files);
        // One key yields exactly one file in the folder.
        QCOMPARE(files.size(), 1);
        // Owner bits as set; no bit at all for the group or others.
        const auto ownerAndOthers = QFileDevice::Permissions(0x7077);
        QCOMPARE(QFileInfo(dir + QLatin1Char('/') + files.first()).permissions() & ownerAndOthers,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The folder itself is owner-only: read, write and execute for the owner, nothing for the
        // group or others.
        QCOMPARE(QFileInfo(dir).permissions() & ownerAndOthers,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        QCoro::waitFor(storage.write(QStringLiteral("session"), QStringLiteral("second")));
        QCOMPARE(QCoro::waitFor(storage.read(QStringLiteral("session"))),
                 std::optional<QString>(QStringLiteral("second")));
        QCoro::waitFor(storage.remove(QStringLiteral("session")));
        // Removing a key that is already gone must not fail.
        QCoro::waitFor(storage.remove(QStringLiteral("session")));
        QCOMPARE(QCoro::waitFor(storage.read(QStringLiteral("session"))), std::nullopt);
    }

    void keysStayInsideTheFolder() {
        QTemporaryDir root;
        const QString dir = root.filePath(QStringLiteral("secure"));
        SecureStorage storage(QStringLiteral("VelmarTest"), dir);
        // A key with "../" segments is stored as one file inside the folder, not resolved as a
        // path, and the same key reads it back.
        QCoro::waitFor(storage.write(QStringLiteral("../../escape"), QStringLiteral("x")));
        QCOMPARE(QDir(root.path()).entryList(QDir::Files), QStringList());
        QCOMPARE(QDir(dir).entryList(QDir::Files).size(), 1);
        QCOMPARE(QCoro::waitFor(storage.read(QStringLiteral("../../escape"))),
                 std::optional<QString>(QStringLiteral("x")));
    }
};

QTEST_GUILESS_MAIN(TestSecureStorage)
#include "tst_secure_storage.moc"
