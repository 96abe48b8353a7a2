/*
 * Holds one checklist item as a value. copyWith rebuilds it with a new done flag. toMap and
 * fromMap convert to and from the JSON map form; fromMap reads through RowReader, so a map that is
 * not an object, or a key of the wrong kind, throws RowFormatError.
 */
#include "app/models/Subtask.h"

#include "app/models/RowReader.h"

#include <utility>

Subtask::Subtask(QString id, QString title, bool done)
    : _id(std::move(id))
    , _title(std::move(title))
    , _done(done) {}

Subtask Subtask::copyWith(bool done) const {
    return Subtask(_id, _title, done);
}

nlohmann::ordered_json Subtask::toMap() const {
    return {{"id", _id.toStdString()}, {"title", _title.toStdString()}, {"done", _done}};
}

Subtask Subtask::fromMap(const nlohmann::ordered_json& map) {
    const RowReader reader(map);
    // Both id and title must be present text; a missing or null done counts as not done.
    return Subtask(reader.requiredText("id"), reader.requiredText("title"),
                   reader.optionalBool("done").value_or(false));
}
