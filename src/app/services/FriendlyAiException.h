#pragma once

#include <QString>

#include <exception>
#include <string>

/// A failed AI request whose message is a complete Portuguese sentence that
/// screens show to the user unchanged.
class FriendlyAiException : public std::exception {
public:
    explicit FriendlyAiException(QString message);

    [[nodiscard]] const QString& message() const { return _message; }
    [[nodiscard]] const char* what() const noexcept override { return _utf8.c_str(); }

private:
    QString _message;
    std::string _utf8;
};
