#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>

/// How a task card presents its task: deadline text and colours, the
/// priority badge, and the rules of its quick edits and drag handles.
class TaskCardFormat {
public:
    /// Colours of a deadline by the whole days left until it.
    static constexpr QRgb kOverdueColor = 0xFFEF5350;
    static constexpr QRgb kSoonColor = 0xFFFB8C00;
    static constexpr QRgb kNearColor = 0xFFFBC02D;
    static constexpr QRgb kLaterColor = 0xFF43A047;

    /// "dd/MM/yyyy HH:mm", or "dd/MM/yyyy" for a deadline at midnight.
    [[nodiscard]] static QString deadlineText(const QDateTime& deadline);
    /// Red once past, orange under two whole days left, dark yellow at two
    /// or three, green from four on.
    [[nodiscard]] static QColor deadlineColor(const QDateTime& deadline, const QDateTime& now);
    /// True once the deadline lies before `now`.
    [[nodiscard]] static bool isPast(const QDateTime& deadline, const QDateTime& now);
    /// "dd/MM/yy", as shown after "Criada em ".
    [[nodiscard]] static QString dateAddedText(const QDateTime& dateAdded);

    /// The priority the badge shows: `priority` held to 1..5.
    [[nodiscard]] static int shownPriority(int priority);
    /// One "!" per level of the shown priority.
    [[nodiscard]] static QString priorityLabel(int priority);
    [[nodiscard]] static QColor priorityColor(int priority);
    /// The priority after a tap on the badge: 1→2→3→4→5→1.
    [[nodiscard]] static int nextPriority(int priority);

    /// Whether a drag from `oldIndex` dropped at `newIndex` (counted before
    /// the dragged card is taken out) may reorder a list whose first
    /// `openCount` cards are the open tasks: only open tasks move, and only
    /// among themselves.
    [[nodiscard]] static bool acceptsDrop(int openCount, int oldIndex, int newIndex);
};
