#pragma once

#include <QString>

#include <nlohmann/json.hpp>

/// One checklist item of a task. An immutable value: a change makes a new
/// subtask. Identifiers are made by the client and distinct within a task.
class Subtask {
public:
    Subtask() = default;
    Subtask(QString id, QString title, bool done = false);

    [[nodiscard]] const QString& id() const { return _id; }
    [[nodiscard]] const QString& title() const { return _title; }
    [[nodiscard]] bool done() const { return _done; }

    /// The same subtask with the given `done` flag.
    [[nodiscard]] Subtask copyWith(bool done) const;

    /// {"id", "title", "done"}, in this order.
    [[nodiscard]] nlohmann::ordered_json toMap() const;
    /// Reads the map form: "id" and "title" must be text; "done" a boolean,
    /// false when missing or null. Throws RowFormatError naming the key.
    [[nodiscard]] static Subtask fromMap(const nlohmann::ordered_json& map);

    bool operator==(const Subtask&) const = default;

private:
    QString _id;
    QString _title;
    bool _done = false;
};
