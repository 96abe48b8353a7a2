#include "app/screens/HomeTaskFilter.h"

#include <QCoreApplication>

namespace {

// Unicode lower case that does not depend on the user's language, so the
// same search finds the same tasks everywhere.
QString folded(const QString& text) {
    return text.toLower();
}

} // namespace

QStringList HomeTaskFilter::deadlineLabels() {
    return {
        QCoreApplication::translate("HomeTaskFilter", "Atrasadas"),
        QCoreApplication::translate("HomeTaskFilter", "Ontem"),
        QCoreApplication::translate("HomeTaskFilter", "Últimos 7 dias"),
        QCoreApplication::translate("HomeTaskFilter", "Hoje"),
        QCoreApplication::translate("HomeTaskFilter", "Amanhã"),
        QCoreApplication::translate("HomeTaskFilter", "Esta semana"),
        QCoreApplication::translate("HomeTaskFilter", "Este mês"),
    };
}

std::optional<HomeTaskFilter::Deadline> HomeTaskFilter::deadlineFromIndex(int index) {
    if (index < 0 || index >= kDeadlineCount)
        return std::nullopt;
    return static_cast<Deadline>(index);
}

bool HomeTaskFilter::matches(Deadline range, const QDateTime& deadline, const QDateTime& now) {
    // Calendar days rather than 24-hour steps: a day that gains or loses an
    // hour is still one day.
    const QDate today = now.date();
    const QDate day = deadline.toLocalTime().date();
    switch (range) {
    case Deadline::Overdue:
        return day < today;
    case Deadline::Yesterday:
        return day == today.addDays(-1);
    case Deadline::Last7Days:
        return day < today && day >= today.addDays(-7);
    case Deadline::Today:
        return day == today;
    case Deadline::Tomorrow:
        return day == today.addDays(1);
    case Deadline::ThisWeek:
        // From today to the coming Sunday (Monday is day 1, Sunday day 7).
        return day >= today && day <= today.addDays(7 - today.dayOfWeek());
    case Deadline::ThisMonth:
        return day.year() == today.year() && day.month() == today.month();
    }
    return false;
}

QList<Task> HomeTaskFilter::apply(const QList<Task>& tasks, const QString& search,
                                  std::optional<Deadline> range, const QDateTime& now) {
    const QString query = folded(search.trimmed());
    if (query.isEmpty() && !range)
        return tasks;
    QList<Task> shown;
    for (const Task& task : tasks) {
        if (!query.isEmpty() && !folded(task.name()).contains(query) &&
            !folded(task.category()).contains(query) && !folded(task.notes()).contains(query))
            continue;
        if (range && (!task.deadline() || !matches(*range, *task.deadline(), now)))
            continue;
        shown.append(task);
    }
    return shown;
}
