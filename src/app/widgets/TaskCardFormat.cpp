/*
 * Turns task fields into what a card shows: deadline text and urgency colour, the added date, the
 * priority badge, the priority cycle and the drag check. Every function is static and keeps no
 * state, and callers pass the current moment in, so results can be recomputed as time passes.
 */
#include "app/widgets/TaskCardFormat.h"

#include <QLocale>

#include <algorithm>
#include <array>

namespace {

constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;

} // namespace

QString TaskCardFormat::deadlineText(const QDateTime& deadline) {
    const QDateTime local = deadline.toLocalTime();
    if (local.time().hour() == 0 && local.time().minute() == 0)
        return local.toString(QStringLiteral("dd/MM/yyyy"));
    return local.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QColor TaskCardFormat::deadlineColor(const QDateTime& deadline, const QDateTime& now) {
    const qint64 leftMs = now.msecsTo(deadline);
    if (leftMs < 0)
        return QColor::fromRgba(kOverdueColor);
    // Integer division rounds down for the non-negative leftMs, so 47 hours left gives 1 whole day
    // (soon) and 49 hours gives 2 (near).
    const qint64 wholeDays = leftMs / kDayMs;
    if (wholeDays < 2)
        return QColor::fromRgba(kSoonColor);
    if (wholeDays < 4)
        return QColor::fromRgba(kNearColor);
    return QColor::fromRgba(kLaterColor);
}

bool TaskCardFormat::isPast(const QDateTime& deadline, const QDateTime& now) {
    return deadline < now;
}

QString TaskCardFormat::dateAddedText(const QDateTime& dateAdded) {
    return dateAdded.toLocalTime().toString(QStringLiteral("dd/MM/yy"));
}

int TaskCardFormat::shownPriority(int priority) {
    return std::clamp(priority, 1, 5);
}

QString TaskCardFormat::priorityLabel(int priority) {
    return QString(shownPriority(priority), QLatin1Char('!'));
}

QColor TaskCardFormat::priorityColor(int priority) {
    static constexpr std::array<QRgb, 5> colors{0xFFBDBDBD, 0xFF42A5F5, 0xFFFF9800, 0xFFF4511E,
                                                0xFFD32F2F};
    return QColor::fromRgba(colors[static_cast<size_t>(shownPriority(priority) - 1)]);
}

// For 5: (0+5)%5+1 = 1. For -3: C++ % keeps the sign, so -3+5 = 2 and 2%5+1 = 3. For 7: 2+1 = 3.
int TaskCardFormat::nextPriority(int priority) {
    // A stored priority outside 1..5 still lands inside it.
    return ((priority % 5) + 5) % 5 + 1;
}

// newIndex may equal openCount, the slot just after the last open card. With 3 open tasks a drop
// at 3 is accepted, but one at 4 is not.
bool TaskCardFormat::acceptsDrop(int openCount, int oldIndex, int newIndex) {
    return oldIndex >= 0 && oldIndex < openCount && newIndex >= 0 && newIndex <= openCount;
}
