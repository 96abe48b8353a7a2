#pragma once

#include <QString>

#include <stdexcept>

/// A backend row (or a map inside one) that cannot be read: a required column
/// is missing, or a column holds a value of the wrong kind. The message names
/// the column; `column()` gives it alone, so callers can tell faults apart.
class RowFormatError : public std::runtime_error {
public:
    RowFormatError(const QString& column, const QString& problem);

    /// The column (or map key) that could not be read; empty when the row
    /// itself is not an object.
    [[nodiscard]] const QString& column() const { return _column; }

private:
    QString _column;
};
