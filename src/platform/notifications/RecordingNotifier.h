#pragma once

#include "platform/notifications/LocalNotifier.h"

#include <QMap>
#include <QStringList>

/// A notifier that shows nothing: it keeps what is scheduled and writes every
/// request to a log, so tests can see what the program asked the desktop for.
class RecordingNotifier : public LocalNotifier {
    Q_OBJECT

public:
    using LocalNotifier::LocalNotifier;

    QCoro::Task<> initialize(QString appName) override;
    QCoro::Task<> schedule(int id, QString title, QString body, QDateTime when) override;
    QCoro::Task<> cancel(int id) override;
    QCoro::Task<> cancelAll() override;
    QCoro::Task<QList<ScheduledNotification>> pending() override;

    /// Every request in order: "initialize <app>", "schedule <id> <when, ISO
    /// with offset>", "cancel <id>", "cancelAll".
    [[nodiscard]] const QStringList& requests() const { return _requests; }
    void clearRequests() { _requests.clear(); }
    /// What is scheduled now, by id.
    [[nodiscard]] const QMap<int, ScheduledNotification>& scheduled() const { return _scheduled; }

private:
    QStringList _requests;
    QMap<int, ScheduledNotification> _scheduled;
};
