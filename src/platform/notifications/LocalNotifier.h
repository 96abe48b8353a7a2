#pragma once

#include "platform/notifications/ScheduledNotification.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <stdexcept>

/// A failure of the operating system's notification service.
class NotifierException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The operating system's service for notifications that appear at a given
/// instant, whether or not the program is in front.
///
/// Every operation completes once the service has accepted the request and
/// throws `NotifierException` when it refuses.
class LocalNotifier : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~LocalNotifier() override;

    /// Prepares the service; `appName` is the name the desktop shows as sender.
    virtual QCoro::Task<> initialize(QString appName) = 0;
    /// Shows `title` and `body` at `when`, replacing an earlier notification
    /// with the same `id`.
    virtual QCoro::Task<> schedule(int id, QString title, QString body, QDateTime when) = 0;
    /// Forgets the notification `id`; nothing happens when there is none.
    virtual QCoro::Task<> cancel(int id) = 0;
    /// Forgets every notification of this program.
    virtual QCoro::Task<> cancelAll() = 0;
    /// The notifications still waiting for their moment, earliest first.
    virtual QCoro::Task<QList<ScheduledNotification>> pending() = 0;
};
