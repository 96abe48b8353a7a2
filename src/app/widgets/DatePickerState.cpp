/*
 * Keeps the date picker's range, selected day and shown month consistent. Text setters parse
 * "yyyy-MM-dd", ignore invalid input, and then go through applySelection(). That method clamps the
 * day into the range and then calls applyShownMonth(), so a change to the range can move both the
 * selection and the shown month. Signals fire only on actual changes. Months are converted between
 * Qt's 1-based and QML's 0-based counting in select(), dayName() and shownMonth().
 */
#include "app/widgets/DatePickerState.h"

#include "app/widgets/Pickers.h"
#include "platform/Clock.h"

#include <QLocale>

#include <algorithm>

namespace {

const QString isoFormat = QStringLiteral("yyyy-MM-dd");

// Fixed to Brazilian Portuguese whatever the system locale is.
QLocale calendarLocale() {
    return QLocale(QLocale::Portuguese, QLocale::Brazil);
}

QDate firstOfMonth(QDate date) {
    return {date.year(), date.month(), 1};
}

} // namespace

DatePickerState::DatePickerState(QObject* parent)
    : QObject(parent)
    , _first(Pickers::earliestDate())
    , _last(Pickers::latestDate()) {
    // Read once, so todayKey does not move if the date changes while the object lives.
    const QDate today = Clock::instance().now().date();
    _todayKey = keyOf(today);
    // The default range is the picker's widest one, so today is normally inside it; the shown
    // month follows the selection.
    _selected = std::clamp(today, first(), last());
    _shown = firstOfMonth(_selected);
}

QString DatePickerState::firstDate() const {
    return first().toString(isoFormat);
}

void DatePickerState::setFirstDate(const QString& date) {
    const QDate parsed = QDate::fromString(date, isoFormat);
    // Compares with the raw field, so setting the same bound again emits nothing.
    if (!parsed.isValid() || parsed == _first)
        return;
    _first = parsed;
    emit rangeChanged();
    emit navigationChanged();
    // Reclamps the selection, e.g. 2025-03-14 becomes 2025-04-01 after setFirstDate("2025-04-01"),
    // and March's view moves to April.
    applySelection(_selected);
}

QString DatePickerState::lastDate() const {
    return last().toString(isoFormat);
}

void DatePickerState::setLastDate(const QString& date) {
    const QDate parsed = QDate::fromString(date, isoFormat);
    if (!parsed.isValid() || parsed == _last)
        return;
    _last = parsed;
    emit rangeChanged();
    emit navigationChanged();
    applySelection(_selected);
}

QString DatePickerState::selectedDate() const {
    return _selected.toString(isoFormat);
}

void DatePickerState::setSelectedDate(const QString& date) {
    const QDate parsed = QDate::fromString(date, isoFormat);
    if (parsed.isValid())
        applySelection(parsed);
}

QString DatePickerState::headline() const {
    return calendarLocale().toString(_selected, QStringLiteral("ddd, d 'de' MMM"));
}

QString DatePickerState::shownTitle() const {
    return calendarLocale().toString(_shown, QStringLiteral("MMMM 'de' yyyy"));
}

bool DatePickerState::canShowPrevious() const {
    // Month starts are compared, e.g. shown 2025-03-01 with first 2025-03-20 gives false, because
    // the earlier month has no allowed days.
    return _shown > firstOfMonth(first());
}

bool DatePickerState::canShowNext() const {
    return _shown < firstOfMonth(last());
}

void DatePickerState::select(int year, int month, int day) {
    // Converts QML's 0-based month. Impossible days such as February 30, or days outside the
    // range, are ignored rather than clamped.
    const QDate date(year, month + 1, day);
    if (date.isValid() && date >= first() && date <= last())
        applySelection(date);
}

void DatePickerState::moveSelection(int days) {
    // The clamp in applySelection stops the move at the range's ends, e.g. +1 on the last day
    // changes nothing.
    applySelection(_selected.addDays(days));
}

void DatePickerState::showMonthsAhead(int months) {
    // The upper clamp is last() itself; applyShownMonth then takes that month's first day. E.g.
    // last 2199-12-31, shown 2199-11-01 and +3 gives 2200-02-01, which clamps to 2199-12-31 and
    // shows December 2199.
    applyShownMonth(std::clamp(_shown.addMonths(months), firstOfMonth(first()), last()));
}

void DatePickerState::showYear(int year) {
    // Keeps the month, e.g. March with year 1899 and first 1900-01-01 clamps to January 1900.
    const QDate wanted(year, _shown.month(), 1);
    if (wanted.isValid())
        applyShownMonth(std::clamp(wanted, firstOfMonth(first()), last()));
}

QString DatePickerState::dayName(int year, int month, int day) const {
    return calendarLocale().toString(QDate(year, month + 1, day),
                                     QStringLiteral("d 'de' MMMM 'de' yyyy"));
}

void DatePickerState::applySelection(QDate date) {
    // The shown month is realigned even when the day is unchanged, so any selection attempt brings
    // its month into view.
    date = std::clamp(date, first(), last());
    if (date != _selected) {
        _selected = date;
        emit selectionChanged();
    }
    applyShownMonth(_selected);
}

void DatePickerState::applyShownMonth(QDate anyDayOfMonth) {
    // Normalizing to day 1 keeps _shown's invariant, and an unchanged month emits nothing.
    const QDate month = firstOfMonth(anyDayOfMonth);
    if (month == _shown)
        return;
    _shown = month;
    emit shownMonthChanged();
    emit navigationChanged();
}
