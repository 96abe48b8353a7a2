/*
 * Appends each message as one JSON line to the file named at construction. The file is opened
 * afresh on every send, so no handle is held between calls.
 */
#include "localbackend/Outbox.h"

#include "localbackend/Json.h"
#include "localbackend/Timestamp.h"

#include <QFile>

namespace localbackend {

Outbox::Outbox(QString path)
    : _path(std::move(path)) {}

bool Outbox::send(const QString& to, const QString& kind, const QString& subject,
                  const QString& link) const {
    QFile file(_path);
    // A file that does not exist yet is created readable and writable by its owner only.
    if (!file.open(QIODevice::Append | QIODevice::WriteOnly, QFile::ReadOwner | QFile::WriteOwner))
        return false;
    const Json message = {{"sent_at", Timestamp::toWire(Timestamp::now()).toStdString()},
                          {"to", to.toStdString()},
                          {"kind", kind.toStdString()},
                          {"subject", subject.toStdString()},
                          {"link", link.toStdString()}};
    // Success means at least one byte was written; write returns -1 on error.
    return file.write(QByteArray::fromStdString(message.dump()) + '\n') > 0;
}

} // namespace localbackend
