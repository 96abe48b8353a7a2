#pragma once

#include <QString>

#include <exception>
#include <string>

/// Base of every failure the backend client reports. `message()` is the
/// backend's own text (or a plain English description for local failures).
class SupabaseException : public std::exception {
public:
    explicit SupabaseException(QString message)
        : _message(std::move(message))
        , _what(_message.toStdString()) {}

    [[nodiscard]] const QString& message() const { return _message; }
    [[nodiscard]] const char* what() const noexcept override { return _what.c_str(); }

private:
    QString _message;
    std::string _what;
};
