#pragma once

#include "platform/notifications/LocalNotifier.h"

#include <QString>

/// Scheduled toasts of the Windows notification centre: Windows keeps them
/// and shows them at their moment, whether or not the program still runs.
///
/// Windows shows toasts of a program that is not packaged only when a Start
/// menu shortcut carries the same application identity; the installer
/// creates it.
class WindowsToastNotifier : public LocalNotifier {
    Q_OBJECT

public:
    using LocalNotifier::LocalNotifier;

    QCoro::Task<> initialize(QString appName) override;
    QCoro::Task<> schedule(int id, QString title, QString body, QDateTime when) override;
    QCoro::Task<> cancel(int id) override;
    QCoro::Task<> cancelAll() override;
    QCoro::Task<QList<ScheduledNotification>> pending() override;

private:
    QString _appId;
};
