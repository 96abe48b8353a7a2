/*
 * Tests Config::load. The backend URL comes from the first place that has it: the environment,
 * then the file named by VELMAR_CONFIG, then the user file. Bad lines are gathered as problems
 * marked with file and line, and readable values are still used. write places every fixture file
 * in one temporary directory that lives as long as the test object.
 */
#include "app/main/Config.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestConfig : public QObject {
    Q_OBJECT

private:
    QTemporaryDir _dir;

    // Writes the file afresh on each call, so every data row can reuse the same file names.
    QString write(const QString& name, const QByteArray& text) {
        const QString path = _dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(text);
        return path;
    }

private slots:
    void precedence_data() {
        QTest::addColumn<QString>("envValue");
        QTest::addColumn<QByteArray>("namedFile");
        QTest::addColumn<QByteArray>("userFile");
        QTest::addColumn<QString>("expected");
        // The environment value wins over both files.
        QTest::newRow("environment wins")
            << "https://env" << QByteArray("backend_url = https://named")
            << QByteArray("backend_url=https://user") << "https://env";
        // Spaces around the equals sign and quotes around the value are accepted.
        QTest::newRow("named file before user file")
            << "" << QByteArray("backend_url = \"https://named\"")
            << QByteArray("backend_url=https://user") << "https://named";
        // A comment line starting with ";" and a [General] section header are both read without
        // problems.
        QTest::newRow("user file last")
            << "" << QByteArray("; nothing here\n")
            << QByteArray("[General]\nbackend_url=https://user") << "https://user";
        // Empty files and no environment value give an empty value, has() false and no problems.
        QTest::newRow("nothing built in") << "" << QByteArray() << QByteArray() << "";
    }

    void precedence() {
        QFETCH(QString, envValue);
        QFETCH(QByteArray, namedFile);
        QFETCH(QByteArray, userFile);
        QFETCH(QString, expected);
        QProcessEnvironment env;
        if (!envValue.isEmpty())
            env.insert("VELMAR_BACKEND_URL", envValue);
        // The named file is always set, even when empty, so each row also checks the lookup falls
        // through it.
        env.insert("VELMAR_CONFIG", write("named.ini", namedFile));
        const Config config = Config::load(env, write("velmar.ini", userFile));
        QCOMPARE(config.value(Config::Key::BackendUrl), expected);
        QCOMPARE(config.has(Config::Key::BackendUrl), !expected.isEmpty());
        QVERIFY(config.problems().isEmpty());
    }

    void malformedFileIsReportedWithFileAndLine() {
        QProcessEnvironment env;
        const QString named =
            write("bad.ini", "ai_key = k\nthis line has no equals sign\n[broken\n");
        env.insert("VELMAR_CONFIG", named);
        const Config config = Config::load(env, _dir.filePath("absent.ini"));
        QCOMPARE(config.problems().size(), 2);
        QVERIFY(config.problems()[0].startsWith(named + ":2: "));
        QVERIFY(config.problems()[1].startsWith(named + ":3: "));
        // What could be read is still used.
        QCOMPARE(config.value(Config::Key::AiKey), QString("k"));
    }

    // A missing named file is one problem. A missing user file, as in the test above, adds none.
    void missingNamedFileIsReported() {
        QProcessEnvironment env;
        env.insert("VELMAR_CONFIG", _dir.filePath("nope.ini"));
        const Config config = Config::load(env, _dir.filePath("absent.ini"));
        QCOMPARE(config.problems().size(), 1);
        QVERIFY(config.problems()[0].contains("nope.ini"));
    }
};

QTEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
