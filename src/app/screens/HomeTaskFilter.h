#pragma once

#include "app/models/Task.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/// What the home screen shows of a view: the free-text search and the
/// deadline ranges.
class HomeTaskFilter {
public:
    /// Deadline ranges, in the order their chips are shown.
    enum class Deadline {
        Overdue,
        Yesterday,
        Last7Days,
        Today,
        Tomorrow,
        ThisWeek,
        ThisMonth,
    };
    static constexpr int kDeadlineCount = 7;

    /// The chip labels, in the order of `Deadline`.
    [[nodiscard]] static QStringList deadlineLabels();
    /// The range at `index` in chip order, or none outside it.
    [[nodiscard]] static std::optional<Deadline> deadlineFromIndex(int index);

    /// True when a task due at `deadline` belongs to `range` on the day of
    /// `now`. Only the calendar days count, not the times of day.
    [[nodiscard]] static bool matches(Deadline range, const QDateTime& deadline,
                                      const QDateTime& now);

    /// The tasks of `tasks` that contain `search` (trimmed, lower-cased, no
    /// accent folding) in their name, category or notes and, with a `range`,
    /// that are due within it; the order stays.
    [[nodiscard]] static QList<Task> apply(const QList<Task>& tasks, const QString& search,
                                           std::optional<Deadline> range, const QDateTime& now);
};
