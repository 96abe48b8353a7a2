#pragma once

#include <QFlags>
#include <QString>

#include <nlohmann/json.hpp>

/// Kinds of row change a channel can listen to; combine them with "|".
enum class ChangeEvent {
    Insert = 0x1,
    Update = 0x2,
    Delete = 0x4,
    All = Insert | Update | Delete,
};
Q_DECLARE_FLAGS(ChangeEvents, ChangeEvent)
Q_DECLARE_OPERATORS_FOR_FLAGS(ChangeEvents)

/// One row change delivered by the change feed.
struct RealtimeChange {
    ChangeEvent type = ChangeEvent::Insert;
    QString schema;
    QString table;
    /// When the change was committed, UTC with milliseconds.
    QString commitTimestamp;
    /// The row after an insert or update; an empty object for a delete.
    nlohmann::ordered_json newRecord = nlohmann::ordered_json::object();
    /// The row before an update or delete (often only its key columns); an
    /// empty object for an insert.
    nlohmann::ordered_json oldRecord = nlohmann::ordered_json::object();
};
