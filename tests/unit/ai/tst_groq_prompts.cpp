/*
 * Checks GroqPrompts against golden files, using one fixed moment so the date and time written
 * into each prompt are the same on every run. A table also checks the date format used inside the
 * prompts on its own.
 */
#include "GoldenFile.h"
#include "app/services/GroqPrompts.h"

#include <QTest>

class TestGroqPrompts : public QObject {
    Q_OBJECT

    const QDateTime promptTime{QDate(2025, 3, 5), QTime(9, 7, 42)};

private slots:
    void assistantPromptIsTheFixedText() {
        const QString prompt = GroqPrompts::assistantPrompt(promptTime);
        QVERIFY(golden::matches(QStringLiteral("assistant_prompt.txt"), prompt));
        // 60 lines, each ended by a line feed.
        QCOMPARE(prompt.count(u'\n'), 60);
    }

    void freeChatPrompt_data() {
        QTest::addColumn<QString>("extraContext");
        QTest::addColumn<QString>("goldenFile");
        // A null QString and an empty one must yield the same text, since both rows point at the
        // same golden file.
        QTest::newRow("no context") << QString() << "free_prompt.txt";
        QTest::newRow("empty context counts as none") << QString("") << "free_prompt.txt";
        QTest::newRow("injected context")
            << QStringLiteral(R"([{"id":"a1","n":"Relatório"}])") << "free_prompt_with_context.txt";
    }

    void freeChatPrompt() {
        QFETCH(QString, extraContext);
        QFETCH(QString, goldenFile);
        QVERIFY(golden::matches(goldenFile, GroqPrompts::freeChatPrompt(promptTime, extraContext)));
    }

    void formatDateTime_data() {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("expected");
        // Day, month, hour and minute are zero-padded to two digits. Seconds are dropped, not
        // rounded: 23:59:59 gives 23:59.
        QTest::newRow("padded") << QDateTime(QDate(2025, 3, 5), QTime(9, 7)) << "05/03/2025 09:07";
        QTest::newRow("end of year")
            << QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59)) << "31/12/2025 23:59";
        QTest::newRow("midnight") << QDateTime(QDate(2026, 1, 1), QTime(0, 0))
                                  << "01/01/2026 00:00";
    }

    void formatDateTime() {
        QFETCH(QDateTime, at);
        QFETCH(QString, expected);
        QCOMPARE(GroqPrompts::formatDateTime(at), expected);
    }
};

QTEST_GUILESS_MAIN(TestGroqPrompts)
#include "tst_groq_prompts.moc"
