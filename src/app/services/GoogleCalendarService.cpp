#include "app/services/GoogleCalendarService.h"

GoogleCalendarService& GoogleCalendarService::instance() {
    // Lives as long as the process, like the connection it stands for.
    static GoogleCalendarService* service = new GoogleCalendarService();
    return *service;
}

QCoro::Task<std::optional<QString>> GoogleCalendarService::createEvent(Task) {
    co_return std::nullopt;
}

QCoro::Task<> GoogleCalendarService::updateEvent(Task) {
    co_return;
}

QCoro::Task<> GoogleCalendarService::deleteEvent(std::optional<QString>) {
    co_return;
}

QCoro::Task<QHash<QString, QString>> GoogleCalendarService::syncAllTasks(QList<Task>) {
    co_return {};
}
