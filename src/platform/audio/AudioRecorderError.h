#pragma once

#include <QString>

#include <stdexcept>

/// A recording could not be started: no microphone, a format it cannot
/// deliver, a device that refused to open, or a file that cannot be written.
class AudioRecorderError : public std::runtime_error {
public:
    explicit AudioRecorderError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
};
