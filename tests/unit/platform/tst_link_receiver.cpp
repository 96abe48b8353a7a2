/*
 * Tests LinkReceiver in four areas. The first is picking links of the velmar scheme out of
 * command-line arguments. The second is the single-instance handoff, where a second receiver under
 * the same name passes its links to the first. The third is freeing that name when an instance is
 * destroyed. The fourth is writing a desktop entry that registers the scheme. Each handoff test
 * takes a fresh name from uniqueName, so tests and parallel runs never meet on one name.
 */
#include "platform/LinkReceiver.h"

#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

class TestLinkReceiver : public QObject {
    Q_OBJECT

private:
    // Joins the process id with a counter bumped per call, so each call yields a name that no
    // earlier test in this run has claimed.
    QString uniqueName() {
        return QStringLiteral("velmar-test-%1-%2")
            .arg(QCoreApplication::applicationPid())
            .arg(++_counter);
    }
    int _counter = 0;

private slots:
    // Test mode makes QStandardPaths return test locations, so the desktop entry written by
    // registerScheme lands there instead of in the user's real applications folder.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void linksIn_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("links");
        // Only the velmar link survives; flags, other schemes and plain file names are all
        // dropped.
        QTest::newRow("only our scheme") << QStringList{"--flag", "velmar://callback?code=abc",
                                                        "https://example.com", "file.txt"}
                                         << QStringList{"velmar://callback?code=abc"};
        // The scheme comes back lowercased because QUrl normalises schemes, while the rest of the
        // link is kept as given.
        QTest::newRow("scheme is case-insensitive")
            << QStringList{"VELMAR://callback#access_token=t"}
            << QStringList{"velmar://callback#access_token=t"};
        QTest::newRow("none") << QStringList{} << QStringList{};
    }

    void linksIn() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, links);
        QStringList found;
        for (const QUrl& url : LinkReceiver::linksIn(arguments))
            found << url.toString();
        QCOMPARE(found, links);
    }

    void secondStartHandsItsLinksToTheFirst() {
        const QString name = uniqueName();
        LinkReceiver first(name);
        // The first claim wins the name and keeps its own arguments pending, to be collected once
        // with takePendingLinks.
        QVERIFY(first.claim({"velmar://callback?code=own"}));
        QCOMPARE(first.takePendingLinks(), QList<QUrl>{QUrl("velmar://callback?code=own")});

        QSignalSpy received(&first, &LinkReceiver::linkReceived);
        QSignalSpy activated(&first, &LinkReceiver::activationRequested);
        LinkReceiver second(name);
        // A losing claim returns false and forwards only its velmar links. The https link is
        // filtered out, so exactly one linkReceived is expected.
        QVERIFY(!second.claim({"velmar://callback?code=second", "https://not-ours"}));
        // The handoff arrives through the event loop, so the count is polled until it reaches one.
        QTRY_COMPARE(activated.count(), 1);
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.first().first().toUrl(), QUrl("velmar://callback?code=second"));
    }

    void theNameIsFreeAgainOnceTheFirstInstanceEnds() {
        const QString name = uniqueName();
        {
            LinkReceiver ended(name);
            // Leaving this scope destroys the receiver, which must release the name for the next
            // claim.
            QVERIFY(ended.claim({}));
        }
        LinkReceiver next(name);
        QVERIFY(next.claim({}));
    }

    void registersTheSchemeForTheUser() {
#ifndef Q_OS_WIN
        // The path holds a space to check that the Exec line quotes it. %u is the desktop-entry
        // code for one URL argument.
        QVERIFY(LinkReceiver::registerScheme("/opt/Velmar dir/Velmar"));
        const QString path =
            QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) +
            "/velmar-links.desktop";
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray entry = file.readAll();
        QVERIFY(entry.contains("Exec=\"/opt/Velmar dir/Velmar\" %u\n"));
        QVERIFY(entry.contains("MimeType=x-scheme-handler/velmar;"));
#endif
    }
};

QTEST_GUILESS_MAIN(TestLinkReceiver)
#include "tst_link_receiver.moc"
