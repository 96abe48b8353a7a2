#pragma once

#include "platform/supabase/SupabaseException.h"

/// A refusal by the authentication service, or an auth step that cannot run
/// (no session, no stored code verifier, an error in a callback link).
class AuthException : public SupabaseException {
public:
    /// `status` is the HTTP status (0 when nothing was sent); `code` the
    /// service's error code ("invalid_credentials", ...), empty when it gave none.
    AuthException(QString message, int status = 0, QString code = {})
        : SupabaseException(std::move(message))
        , _status(status)
        , _code(std::move(code)) {}

    [[nodiscard]] int status() const { return _status; }
    [[nodiscard]] const QString& code() const { return _code; }

private:
    int _status;
    QString _code;
};
