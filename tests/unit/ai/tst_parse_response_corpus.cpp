#include <QDir>
#include <QFile>
#include <QTest>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// Replays the fuzzer's seed corpus through its entry function, so the fuzz
// target keeps compiling and its checks hold for every input kept there.
class TestParseResponseCorpus : public QObject {
    Q_OBJECT

private slots:
    void everySeedPasses() {
        const QDir corpus(QStringLiteral(VELMAR_FUZZ_CORPUS));
        const QStringList seeds = corpus.entryList(QDir::Files, QDir::Name);
        QVERIFY(!seeds.isEmpty());
        for (const QString& seed : seeds) {
            QFile file(corpus.filePath(seed));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            QCOMPARE(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                            static_cast<std::size_t>(bytes.size())),
                     0);
        }
    }
};

QTEST_GUILESS_MAIN(TestParseResponseCorpus)
#include "tst_parse_response_corpus.moc"
