#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <qqmlintegration.h>

#include <algorithm>

/// The state of the date picker: the allowed range, the picked day and the
/// month on show, with the rules that keep them consistent.
///
/// Days cross to QML as numbers and "yyyy-MM-dd" text; months count from 0,
/// as MonthGrid counts them. A day is identified by its key yyyymmdd, so the
/// calendar can compare days in plain bindings.
class DatePickerState : public QObject {
    Q_OBJECT
    QML_ELEMENT

    /// Bounds of the range, inclusive, as "yyyy-MM-dd"; bad text is ignored.
    Q_PROPERTY(QString firstDate READ firstDate WRITE setFirstDate NOTIFY rangeChanged)
    Q_PROPERTY(QString lastDate READ lastDate WRITE setLastDate NOTIFY rangeChanged)
    Q_PROPERTY(int firstKey READ firstKey NOTIFY rangeChanged)
    Q_PROPERTY(int lastKey READ lastKey NOTIFY rangeChanged)
    Q_PROPERTY(int firstYear READ firstYear NOTIFY rangeChanged)
    Q_PROPERTY(int lastYear READ lastYear NOTIFY rangeChanged)
    Q_PROPERTY(int todayKey READ todayKey CONSTANT)

    /// The picked day, always inside the range.
    Q_PROPERTY(QString selectedDate READ selectedDate WRITE setSelectedDate NOTIFY selectionChanged)
    Q_PROPERTY(int selectedKey READ selectedKey NOTIFY selectionChanged)
    /// The picked day as the dialog's headline, e.g. "sex., 14 de mar.".
    Q_PROPERTY(QString headline READ headline NOTIFY selectionChanged)

    Q_PROPERTY(int shownYear READ shownYear NOTIFY shownMonthChanged)
    Q_PROPERTY(int shownMonth READ shownMonth NOTIFY shownMonthChanged)
    /// The month on show, e.g. "março de 2025".
    Q_PROPERTY(QString shownTitle READ shownTitle NOTIFY shownMonthChanged)
    /// Whether the month before or after the one on show has allowed days.
    Q_PROPERTY(bool canShowPrevious READ canShowPrevious NOTIFY navigationChanged)
    Q_PROPERTY(bool canShowNext READ canShowNext NOTIFY navigationChanged)

public:
    explicit DatePickerState(QObject* parent = nullptr);

    [[nodiscard]] QString firstDate() const;
    void setFirstDate(const QString& date);
    [[nodiscard]] QString lastDate() const;
    void setLastDate(const QString& date);
    [[nodiscard]] int firstKey() const { return keyOf(first()); }
    [[nodiscard]] int lastKey() const { return keyOf(last()); }
    [[nodiscard]] int firstYear() const { return first().year(); }
    [[nodiscard]] int lastYear() const { return last().year(); }
    [[nodiscard]] int todayKey() const { return _todayKey; }

    [[nodiscard]] QString selectedDate() const;
    void setSelectedDate(const QString& date);
    [[nodiscard]] int selectedKey() const { return keyOf(_selected); }
    [[nodiscard]] QString headline() const;

    [[nodiscard]] int shownYear() const { return _shown.year(); }
    [[nodiscard]] int shownMonth() const { return _shown.month() - 1; }
    [[nodiscard]] QString shownTitle() const;
    [[nodiscard]] bool canShowPrevious() const;
    [[nodiscard]] bool canShowNext() const;

    /// Picks the day if it is allowed; `month` counts from 0.
    Q_INVOKABLE void select(int year, int month, int day);
    /// Moves the pick by whole days, stopping at the range's ends, and shows
    /// the month it lands in.
    Q_INVOKABLE void moveSelection(int days);
    /// Shows an earlier (negative) or later month, never one outside the range.
    Q_INVOKABLE void showMonthsAhead(int months);
    /// Shows the same month in another year, or the nearest allowed month.
    Q_INVOKABLE void showYear(int year);
    /// A day spelled out for screen readers, e.g. "14 de março de 2025".
    Q_INVOKABLE QString dayName(int year, int month, int day) const;

    static int keyOf(QDate date) { return date.year() * 10000 + date.month() * 100 + date.day(); }

signals:
    void rangeChanged();
    void selectionChanged();
    void shownMonthChanged();
    /// The range or the month on show changed.
    void navigationChanged();

private:
    // The bounds may be set in any order, so a reversed pair counts as swapped.
    [[nodiscard]] QDate first() const { return std::min(_first, _last); }
    [[nodiscard]] QDate last() const { return std::max(_first, _last); }
    void applySelection(QDate date);
    void applyShownMonth(QDate anyDayOfMonth);

    QDate _first;
    QDate _last;
    QDate _selected;
    QDate _shown; // always the first day of the month on show
    int _todayKey = 0;
};
