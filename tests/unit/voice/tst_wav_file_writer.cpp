/*
 * Tests WavFileWriter at 16 kHz mono. Bytes fed in chunks of any size must reach the file in order
 * as whole 2-byte samples, after a 44-byte header that states the real sizes. headerFields then
 * checks each header field for a 1000-byte payload.
 */
#include "platform/audio/WavFileWriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

// Samples arrive in chunks of any length; the file must hold them in order,
// whole samples only, under a header that states the true sizes.
class TestWavFileWriter : public QObject {
    Q_OBJECT

private slots:
    void chunksAreJoinedOnSampleBoundaries_data() {
        QTest::addColumn<QList<int>>("chunkSizes");
        QTest::addColumn<int>("expectedDataBytes");
        // Mono 16-bit audio has 2 bytes per sample, so even chunk sizes fall on sample boundaries.
        QTest::newRow("even chunks") << QList<int>{4, 6, 2} << 12;
        // 3+5+1+3 is 12 bytes. The samples split across chunks must rejoin whole.
        QTest::newRow("split inside a sample") << QList<int>{3, 5, 1, 3} << 12;
        // 3+4 is 7 bytes. The odd last byte is not a whole sample, so only 6 reach the file.
        QTest::newRow("trailing half sample dropped") << QList<int>{3, 4} << 6;
        // With no writes the file holds only a header that states 0 data bytes.
        QTest::newRow("nothing recorded") << QList<int>{} << 0;
    }

    void chunksAreJoinedOnSampleBoundaries() {
        QFETCH(QList<int>, chunkSizes);
        QFETCH(int, expectedDataBytes);
        QTemporaryDir dir;
        const QString path = dir.filePath("out.wav");

        QByteArray all;
        // Bytes 0 to 63 make any reordering or skipped byte show in the data comparison.
        for (int i = 0; i < 64; ++i)
            all.append(char(i));
        WavFileWriter writer(16000, 1);
        QVERIFY(writer.open(path));
        int offset = 0;
        for (int size : chunkSizes) {
            QVERIFY(writer.write(all.mid(offset, size)));
            offset += size;
        }
        QVERIFY(writer.finish());

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The header built for the expected size must match the file's first 44 bytes exactly.
        QCOMPARE(bytes.left(44), WavFileWriter::header(16000, 1, expectedDataBytes));
        QCOMPARE(bytes.mid(44), all.left(expectedDataBytes));
    }

    void headerFields() {
        const QByteArray header = WavFileWriter::header(16000, 1, 1000);
        QCOMPARE(header.size(), 44);
        const char* h = header.constData();
        QCOMPARE(header.left(4), QByteArray("RIFF"));
        // The RIFF size is the 1000 data bytes plus the 36 header bytes after this field: 44 - 8 =
        // 36.
        QCOMPARE(qFromLittleEndian<quint32>(h + 4), 1036u);
        QCOMPARE(header.mid(8, 8), QByteArray("WAVEfmt "));
        // Format 1 is PCM, and the next field holds the channel count of 1.
        QCOMPARE(qFromLittleEndian<quint16>(h + 20), quint16(1));
        QCOMPARE(qFromLittleEndian<quint16>(h + 22), quint16(1));
        QCOMPARE(qFromLittleEndian<quint32>(h + 24), 16000u);
        // Byte rate is 16000 samples × 1 channel × 2 bytes, so 32000.
        QCOMPARE(qFromLittleEndian<quint32>(h + 28), 32000u);
        // Block align is 2 bytes per frame, and bits per sample is 16.
        QCOMPARE(qFromLittleEndian<quint16>(h + 32), quint16(2));
        QCOMPARE(qFromLittleEndian<quint16>(h + 34), quint16(16));
        QCOMPARE(header.mid(36, 4), QByteArray("data"));
        QCOMPARE(qFromLittleEndian<quint32>(h + 40), 1000u);
    }
};

QTEST_GUILESS_MAIN(TestWavFileWriter)
#include "tst_wav_file_writer.moc"
