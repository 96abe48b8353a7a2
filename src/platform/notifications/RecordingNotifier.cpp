/*
 * A notifier that shows nothing: each call appends a short text line to _requests in call order,
 * and the scheduled notifications stay in a map by id so that pending returns what a real service
 * would hold.
 */
#include "platform/notifications/RecordingNotifier.h"

#include <algorithm>

QCoro::Task<> RecordingNotifier::initialize(QString appName) {
    _requests << QStringLiteral("initialize ") + appName;
    co_return;
}

QCoro::Task<> RecordingNotifier::schedule(int id, QString title, QString body, QDateTime when) {
    // Only the id and the ISO moment go into the log line; the title and body do not.
    _requests << QStringLiteral("schedule %1 %2").arg(id).arg(when.toString(Qt::ISODate));
    _scheduled.insert(id, ScheduledNotification{id, title, body, when});
    co_return;
}

QCoro::Task<> RecordingNotifier::cancel(int id) {
    _requests << QStringLiteral("cancel %1").arg(id);
    _scheduled.remove(id);
    co_return;
}

QCoro::Task<> RecordingNotifier::cancelAll() {
    _requests << QStringLiteral("cancelAll");
    _scheduled.clear();
    co_return;
}

QCoro::Task<QList<ScheduledNotification>> RecordingNotifier::pending() {
    QList<ScheduledNotification> list = _scheduled.values();
    // Stable sort by moment, so equal moments keep the map's ascending id order.
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a.when < b.when; });
    co_return list;
}
