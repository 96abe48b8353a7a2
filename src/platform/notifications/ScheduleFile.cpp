/*
 * Reads and writes the list of waiting reminders as a JSON object with a version number and a
 * "notifications" array. save turns each Entry into an object holding the id, the texts, the
 * instant in milliseconds since the epoch, the time zone id and the timer unit, then replaces the
 * file through QSaveFile. load reverses this: it gives up on the whole file only when the file is
 * not an object with a notifications array, and otherwise drops just the entries whose fields are
 * wrong. The path given at construction is the only shared state, and each call opens the file
 * afresh.
 */
#include "platform/notifications/ScheduleFile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimeZone>

#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;

namespace {

// Written into every saved document; load does not read it back.
constexpr int formatVersion = 1;

json toJson(const ScheduleFile::Entry& entry) {
    const ScheduledNotification& n = entry.notification;
    // Only a QDateTime with a real zone gives an id. Local, UTC and offset times store an empty
    // zone, and fromJson rebuilds them in local time at the same instant.
    const QByteArray zone =
        n.when.timeSpec() == Qt::TimeZone ? n.when.timeZone().id() : QByteArray();
    // Storing milliseconds since the epoch means no wall-clock text is ever parsed back, so a
    // stored instant and zone id return the same moment in that zone.
    return json{{"id", n.id},
                {"title", n.title.toStdString()},
                {"body", n.body.toStdString()},
                {"at", n.when.toMSecsSinceEpoch()},
                {"zone", zone.toStdString()},
                {"timer", entry.timerUnit.toStdString()}};
}

// Throws json::exception on a wrong or missing field.
ScheduleFile::Entry fromJson(const json& object) {
    const QByteArray zoneId = QByteArray::fromStdString(object.at("zone").get<std::string>());
    const qint64 at = object.at("at").get<qint64>();
    const QTimeZone zone(zoneId);
    // Without a known zone the moment is kept as local time: the instant is what matters.
    const QDateTime when = zone.isValid() ? QDateTime::fromMSecsSinceEpoch(at, zone)
                                          : QDateTime::fromMSecsSinceEpoch(at);
    ScheduleFile::Entry entry;
    entry.notification.id = object.at("id").get<int>();
    entry.notification.title = QString::fromStdString(object.at("title").get<std::string>());
    entry.notification.body = QString::fromStdString(object.at("body").get<std::string>());
    entry.notification.when = when;
    // Unlike the other fields, a missing "timer" gives an empty unit instead of an exception.
    entry.timerUnit = QString::fromStdString(object.value("timer", std::string()));
    return entry;
}

} // namespace

ScheduleFile::ScheduleFile(QString path)
    : _path(std::move(path)) {}

QList<ScheduleFile::Entry> ScheduleFile::load() const {
    QFile file(_path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Notifications: cannot read the reminder schedule" << _path;
        return {};
    }
    // With exceptions turned off, bad JSON gives a discarded value, which is_object rejects, so a
    // damaged file is reported instead of throwing.
    const json document = json::parse(file.readAll().toStdString(), nullptr, false);
    if (!document.is_object() || !document.contains("notifications") ||
        !document["notifications"].is_array()) {
        qWarning().noquote() << "Notifications: the reminder schedule is damaged, starting empty:"
                             << _path;
        return {};
    }
    QList<Entry> entries;
    // The check above guarantees the key exists, which a const operator[] lookup needs.
    for (const json& item : document["notifications"]) {
        // One damaged entry is skipped and the rest are still returned.
        try {
            entries << fromJson(item);
        } catch (const json::exception& e) {
            qWarning().noquote() << "Notifications: skipping a damaged reminder:" << e.what();
        }
    }
    return entries;
}

bool ScheduleFile::save(const QList<Entry>& entries) const {
    json list = json::array();
    for (const Entry& entry : entries)
        list.push_back(toJson(entry));
    const json document{{"version", formatVersion}, {"notifications", list}};

    // Creates every missing directory level on the first save; a failure here shows up when the
    // file is opened below.
    QDir().mkpath(QFileInfo(_path).absolutePath());
    QSaveFile file(_path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning().noquote() << "Notifications: cannot write the reminder schedule" << _path;
        return false;
    }
    // The permissions are set before any text is written.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QByteArray::fromStdString(document.dump(2)));
    // commit puts the finished temporary file in place of the old one; until then, and on failure,
    // the old file stays as it was.
    if (!file.commit()) {
        qWarning().noquote() << "Notifications: cannot write the reminder schedule" << _path;
        return false;
    }
    return true;
}
