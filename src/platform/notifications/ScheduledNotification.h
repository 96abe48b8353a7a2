#pragma once

#include <QDateTime>
#include <QString>

/// One notification waiting for its moment.
struct ScheduledNotification {
    /// Chosen by the caller; scheduling the same id again replaces the old one.
    int id = 0;
    QString title;
    QString body;
    /// The instant it appears, carrying the time zone it was scheduled in.
    QDateTime when;

    friend bool operator==(const ScheduledNotification&, const ScheduledNotification&) = default;
};
