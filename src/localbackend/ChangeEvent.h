#pragma once

#include "localbackend/Json.h"

#include <QString>

namespace localbackend {

/// One committed row change, as the change feed publishes it.
struct ChangeEvent {
    QString table;
    /// "INSERT", "UPDATE" or "DELETE".
    QString type;
    /// The row after the change (inserts and updates).
    Json record;
    /// The row before the change (updates and deletes).
    Json oldRecord;
    /// The account that owns the row: only its channels hear of the change.
    QString ownerId;
    /// When it was committed, UTC with milliseconds.
    QString commitTimestamp;
};

} // namespace localbackend
