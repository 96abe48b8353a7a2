/*
 * Builds the exception message by prefixing the problem with the quoted column name, or uses the
 * problem alone when the column is empty, and keeps the column for callers.
 */
#include "app/models/RowFormatError.h"

using namespace Qt::StringLiterals;

namespace {

std::string describe(const QString& column, const QString& problem) {
    if (column.isEmpty())
        return problem.toStdString();
    // For example, column "title" and problem "required text is missing" give: column "title":
    // required text is missing.
    return (u"column \""_s + column + u"\": "_s + problem).toStdString();
}

} // namespace

RowFormatError::RowFormatError(const QString& column, const QString& problem)
    : std::runtime_error(describe(column, problem))
    , _column(column) {}
