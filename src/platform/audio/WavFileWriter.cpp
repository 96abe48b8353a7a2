/*
 * Writes a 44-byte PCM WAV header with zero sizes on open, appends whole sample frames as they
 * come, and on finish seeks back to rewrite the header with the real sizes. Odd bytes at the end
 * of a chunk wait in _partial until the next chunk completes the frame. Data beyond what the
 * 32-bit size fields can state is dropped.
 */
#include "platform/audio/WavFileWriter.h"

#include <QFileInfo>
#include <QtEndian>

#include <limits>

namespace {

constexpr int bitsPerSample = 16;
// The RIFF size field counts everything after itself, header included.
constexpr qint64 maxDataBytes =
    std::numeric_limits<std::uint32_t>::max() - (WavFileWriter::headerBytes - 8);

void appendLe32(QByteArray& out, std::uint32_t value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void appendLe16(QByteArray& out, std::uint16_t value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

} // namespace

WavFileWriter::WavFileWriter(int sampleRate, int channels)
    : _sampleRate(sampleRate)
    , _channels(channels) {}

WavFileWriter::~WavFileWriter() {
    if (_file.isOpen())
        finish();
}

QByteArray WavFileWriter::header(int sampleRate, int channels, std::uint32_t dataBytes) {
    // Bytes per frame are one 16-bit value per channel, so 2 for mono; at 16000 samples per second
    // the byte rate written below is 32000.
    const int blockAlign = channels * bitsPerSample / 8;
    QByteArray out;
    out.reserve(headerBytes);
    out.append("RIFF");
    // The RIFF size is the data plus the 36 header bytes after this field; for example, 32000 data
    // bytes give 32036.
    appendLe32(out, dataBytes + (headerBytes - 8));
    out.append("WAVE");
    out.append("fmt ");
    appendLe32(out, 16); // size of the PCM format block
    appendLe16(out, 1);  // PCM
    appendLe16(out, static_cast<std::uint16_t>(channels));
    appendLe32(out, static_cast<std::uint32_t>(sampleRate));
    appendLe32(out, static_cast<std::uint32_t>(sampleRate * blockAlign));
    appendLe16(out, static_cast<std::uint16_t>(blockAlign));
    appendLe16(out, bitsPerSample);
    out.append("data");
    appendLe32(out, dataBytes);
    return out;
}

bool WavFileWriter::open(const QString& path) {
    if (_file.isOpen())
        finish();
    _dataBytes = 0;
    _partial.clear();
    _file.setFileName(path);
    // Remove first and then create exclusively: the folder may be shared, and
    // a link planted at this name must not redirect the recording elsewhere.
    if (QFile::exists(path) || QFileInfo(path).isSymLink())
        QFile::remove(path);
    // NewOnly fails if anything still exists at the path, so the removal above has to succeed; the
    // new file is readable and writable by its owner only.
    if (!_file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                    QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    if (_file.write(header(_sampleRate, _channels, 0)) != headerBytes) {
        discard();
        return false;
    }
    return true;
}

bool WavFileWriter::write(const QByteArray& samples) {
    if (!_file.isOpen())
        return false;
    // A chunk may end inside a sample: hold the odd bytes back for the next
    // one, so every sample stays aligned.
    _partial.append(samples);
    const qint64 frameBytes = _channels * bitsPerSample / 8;
    const qint64 room = maxDataBytes - _dataBytes;
    // Example with mono: one byte held over plus a chunk of 5 makes 6, all of which are written; a
    // fresh chunk of 5 gives 4 written and 1 held.
    qint64 length = std::min<qint64>(_partial.size(), room);
    length -= length % frameBytes;
    if (length <= 0) {
        // Once the remaining room is under one frame the file is full, so the held bytes are
        // dropped for good.
        if (room < frameBytes)
            _partial.clear();
        return true;
    }
    const qint64 written = _file.write(_partial.constData(), length);
    if (written > 0)
        _dataBytes += written;
    _partial.remove(0, length);
    if (room - length < frameBytes)
        _partial.clear();
    return written == length;
}

bool WavFileWriter::finish() {
    if (!_file.isOpen())
        return false;
    bool ok = _file.seek(0);
    ok = ok && _file.write(header(_sampleRate, _channels,
                                  static_cast<std::uint32_t>(_dataBytes))) == headerBytes;
    // The flush runs even when the header write failed, and the file is closed either way.
    ok = _file.flush() && ok;
    _file.close();
    return ok;
}

void WavFileWriter::discard() {
    if (_file.isOpen())
        _file.close();
    _file.remove();
    _dataBytes = 0;
    _partial.clear();
}
