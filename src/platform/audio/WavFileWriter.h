#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>

/// Writes 16-bit PCM samples into a WAV file: a header with placeholder
/// sizes first, the samples as they arrive, the real sizes on `finish`.
class WavFileWriter {
public:
    static constexpr int headerBytes = 44;

    WavFileWriter(int sampleRate, int channels);
    ~WavFileWriter();
    WavFileWriter(const WavFileWriter&) = delete;
    WavFileWriter& operator=(const WavFileWriter&) = delete;

    /// Replaces any file at `path` by a new one readable only by the user.
    /// Returns false (see `errorString`) when it cannot be created.
    bool open(const QString& path);
    /// Appends samples. Data past the largest size a WAV header can state is
    /// dropped, so the header never lies about the file.
    bool write(const QByteArray& samples);
    /// Writes the final sizes into the header and closes the file.
    bool finish();
    /// Closes the file and deletes it.
    void discard();

    [[nodiscard]] bool isOpen() const { return _file.isOpen(); }
    [[nodiscard]] qint64 dataBytes() const { return _dataBytes; }
    [[nodiscard]] QString errorString() const { return _file.errorString(); }

    /// The 44-byte header of a PCM file holding `dataBytes` of samples.
    [[nodiscard]] static QByteArray header(int sampleRate, int channels, std::uint32_t dataBytes);

private:
    int _sampleRate;
    int _channels;
    QFile _file;
    qint64 _dataBytes = 0;
    QByteArray _partial;
};
