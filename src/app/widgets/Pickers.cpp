/*
 * Opens the date and time picker dialogs and waits for the user's choice. Each method normalizes
 * its arguments, passes them as text or number properties to a QML dialog through
 * Navigator::showDialog, and awaits its result. The answer is then checked, and anything that does
 * not parse or fits no allowed value, including a cancelled dialog, completes with nothing.
 */
#include "app/widgets/Pickers.h"

#include "app/main/Navigator.h"
#include "platform/Clock.h"

#include <QVariantMap>

#include <algorithm>

namespace {

// Days cross into QML as plain text: a QDate becomes a JavaScript Date at a
// time of day that depends on the time zone, text does not.
const QString dateFormat = QStringLiteral("yyyy-MM-dd");

} // namespace

QCoro::Task<std::optional<QDate>> Pickers::pickDate(QDate initial, QDate first, QDate last,
                                                    QString helpText) {
    // An invalid bound widens that side to the picker's widest range.
    if (!first.isValid())
        first = earliestDate();
    if (!last.isValid())
        last = latestDate();
    // A reversed pair is swapped rather than rejected.
    if (first > last)
        std::swap(first, last);
    if (!initial.isValid())
        initial = Clock::instance().now().date();
    // For example, 2030-05-01 with a last bound of 2025-12-31 starts on 2025-12-31.
    initial = std::clamp(initial, first, last);

    QVariantMap properties{
        {QStringLiteral("initialDate"), initial.toString(dateFormat)},
        {QStringLiteral("firstDate"), first.toString(dateFormat)},
        {QStringLiteral("lastDate"), last.toString(dateFormat)},
    };
    // Left out when empty, so the dialog's own default text applies.
    if (!helpText.isEmpty())
        properties.insert(QStringLiteral("helpText"), helpText);

    const QVariant result = co_await Navigator::instance()->showDialog(
        QStringLiteral("widgets/DatePicker.qml"), properties);
    const QDate picked = QDate::fromString(result.toString(), dateFormat);
    // Only a parseable day inside the normalized range counts as a choice.
    if (!picked.isValid() || picked < first || picked > last)
        co_return std::nullopt;
    co_return picked;
}

QCoro::Task<std::optional<QTime>> Pickers::pickTime(QTime initial, QString helpText,
                                                    QString cancelText) {
    if (!initial.isValid())
        initial = QTime(0, 0);
    QVariantMap properties{{QStringLiteral("initialHour"), initial.hour()},
                           {QStringLiteral("initialMinute"), initial.minute()}};
    if (!helpText.isEmpty())
        properties.insert(QStringLiteral("helpText"), helpText);
    if (!cancelText.isEmpty())
        properties.insert(QStringLiteral("cancelText"), cancelText);

    const QVariant result = co_await Navigator::instance()->showDialog(
        QStringLiteral("widgets/TimePicker.qml"), properties);
    // The picker answers with the minutes since midnight.
    bool isNumber = false;
    // For example, 570 gives 09:30. Non-numbers and values outside 0 to 1439 give nothing.
    const int minutes = result.toInt(&isNumber);
    if (!isNumber || minutes < 0 || minutes >= 24 * 60)
        co_return std::nullopt;
    co_return QTime(minutes / 60, minutes % 60);
}
