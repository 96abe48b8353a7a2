#pragma once

#include "platform/notifications/ScheduledNotification.h"

#include <QList>
#include <QString>

/// The waiting notifications kept on disk, so that they still appear after
/// the program has been closed and started again.
///
/// The file holds the texts of the user's reminders, so it is readable by the
/// user only, and it is replaced atomically: a crash never leaves half a file.
class ScheduleFile {
public:
    struct Entry {
        ScheduledNotification notification;
        /// The systemd timer that shows it while the program is not running,
        /// or empty while the program itself is responsible.
        QString timerUnit;

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    explicit ScheduleFile(QString path);

    /// The stored entries. A missing file gives none; an unreadable file or
    /// entry is reported in the debug log and left out.
    [[nodiscard]] QList<Entry> load() const;
    /// Replaces the file with `entries`; false (and a line in the debug log)
    /// when it cannot be written.
    bool save(const QList<Entry>& entries) const;

    [[nodiscard]] const QString& path() const { return _path; }

private:
    QString _path;
};
