#pragma once

#include "platform/supabase/SupabaseException.h"

/// A refusal by the table or remote-procedure service, with the fields of its
/// error body: code ("PGRST116", "42501", ...), message, details and hint.
class PostgrestException : public SupabaseException {
public:
    PostgrestException(QString code, QString message, QString details, QString hint, int status)
        : SupabaseException(std::move(message))
        , _code(std::move(code))
        , _details(std::move(details))
        , _hint(std::move(hint))
        , _status(status) {}

    [[nodiscard]] const QString& code() const { return _code; }
    [[nodiscard]] const QString& details() const { return _details; }
    [[nodiscard]] const QString& hint() const { return _hint; }
    /// HTTP status of the answer.
    [[nodiscard]] int status() const { return _status; }

private:
    QString _code;
    QString _details;
    QString _hint;
    int _status;
};
