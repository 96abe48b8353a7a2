#pragma once

#include <QMap>
#include <QString>
#include <QUrl>

/// What an incoming link says about a browser sign-in.
///
/// A link is an auth callback when its query holds "code", or when its query
/// or fragment holds "error_description", or its fragment holds
/// "access_token". Fragment and query are both read as form-encoded pairs; a
/// key in both takes the query's value.
class AuthCallbackLink {
public:
    enum class Kind {
        /// Not an auth callback: leave the link to others.
        None,
        /// A one-time code to exchange with the stored verifier.
        Code,
        /// The tokens themselves.
        Tokens,
        /// The service reports a failure ("error", "error_code", "error_description").
        Error,
    };

    static AuthCallbackLink parse(const QUrl& link);

    [[nodiscard]] Kind kind() const { return _kind; }
    /// A parameter of the link, empty when absent.
    [[nodiscard]] QString value(const QString& key) const { return _params.value(key); }
    [[nodiscard]] bool has(const QString& key) const { return _params.contains(key); }

private:
    Kind _kind = Kind::None;
    QMap<QString, QString> _params;
};
