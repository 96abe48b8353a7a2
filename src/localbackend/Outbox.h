#pragma once

#include <QString>

namespace localbackend {

/// Where the backend "sends" e-mail: one JSON object a line in a file of the
/// data folder ({"sent_at", "to", "kind", "subject", "link"}), so a developer
/// or a test can follow confirmation and recovery links without a mail server.
class Outbox {
public:
    explicit Outbox(QString path);

    /// Appends one message; false when the file cannot be written.
    bool send(const QString& to, const QString& kind, const QString& subject,
              const QString& link) const;

    [[nodiscard]] QString path() const { return _path; }

private:
    QString _path;
};

} // namespace localbackend
