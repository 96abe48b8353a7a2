/*
 * Passes 429 response bodies to GroqService::retryDelay and compares the result in milliseconds
 * with a table. Rows cover a readable hint, the first of two hints, a hint in minutes, a malformed
 * number, an oversized value, and bodies that are empty, not JSON, or lack a text message.
 */
#include "app/services/GroqService.h"

#include <QTest>

// How long a 429 answer makes the client wait before its next attempt.
class TestGroqRetryDelay : public QObject {
    Q_OBJECT

private slots:
    void retryDelay_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("expectedMs");
        // The hinted seconds plus 500 ms: 2.5 s gives 3000, 1.234 s gives 1734, and 7 s gives
        // 7500.
        QTest::newRow("hint")
            << QByteArray(
                   R"({"error":{"message":"Rate limit reached. Please try again in 2.5s. Visit ..."}})")
            << qint64(3000);
        QTest::newRow("fraction cut off")
            << QByteArray(R"({"error":{"message":"try again in 1.234s"}})") << qint64(1734);
        QTest::newRow("first match wins")
            << QByteArray(R"({"error":{"message":"try again in 7s or try again in 1s"}})")
            << qint64(7500);
        // When no seconds hint can be read, the delay falls back to 25000 ms.
        QTest::newRow("minutes are no hint")
            << QByteArray(R"({"error":{"message":"try again in 1m30s"}})") << qint64(25000);
        QTest::newRow("group that is not a number")
            << QByteArray(R"({"error":{"message":"try again in 1.2.3s"}})") << qint64(25000);
        // A hint far beyond range is held at 86,400,000 ms, one day.
        QTest::newRow("absurd hint is held below a day")
            << QByteArray(R"({"error":{"message":"try again in 99999999999999999999s"}})")
            << qint64(86'400'000);
        QTest::newRow("empty body") << QByteArray() << qint64(25000);
        QTest::newRow("not JSON") << QByteArray("try again in 2s") << qint64(25000);
        QTest::newRow("no message") << QByteArray(R"({"error":{}})") << qint64(25000);
        QTest::newRow("message not text")
            << QByteArray(R"({"error":{"message":2}})") << qint64(25000);
    }

    void retryDelay() {
        QFETCH(QByteArray, body);
        QFETCH(qint64, expectedMs);
        QCOMPARE(qint64(GroqService::retryDelay(body).count()), expectedMs);
    }
};

QTEST_GUILESS_MAIN(TestGroqRetryDelay)
#include "tst_groq_retry_delay.moc"
