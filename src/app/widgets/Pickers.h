#pragma once

#include <QCoroTask>
#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

/// Opens the date and time pickers as modal dialogs and waits for the choice.
///
/// Both complete with nothing when the user cancels (the cancel button,
/// Escape or a click outside the dialog).
class Pickers {
public:
    /// Lets the user pick a day between `first` and `last` (inclusive),
    /// starting on `initial`. An invalid bound leaves that side open; an
    /// initial day outside the range starts on the nearest allowed one.
    /// `helpText` is the line on top; empty gives "Selecionar data".
    static QCoro::Task<std::optional<QDate>> pickDate(QDate initial, QDate first, QDate last,
                                                      QString helpText);

    /// Lets the user pick a time of day on a 24-hour dial, starting on
    /// `initial` (midnight when invalid). `helpText` is the line on top
    /// (empty gives "Selecionar horário"); `cancelText` labels the cancel
    /// button (empty gives "Cancelar"), e.g. "Sem horário".
    static QCoro::Task<std::optional<QTime>> pickTime(QTime initial, QString helpText,
                                                      QString cancelText);

    /// The widest range the date picker offers when a bound is left open.
    static QDate earliestDate() { return {1900, 1, 1}; }
    static QDate latestDate() { return {2199, 12, 31}; }
};
