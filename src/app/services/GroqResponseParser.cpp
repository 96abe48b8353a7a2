/*
 * Turns an assistant reply into the text to show plus the task changes it proposes. For each of
 * the five block kinds in table order, findBlocks locates every tagged block, which is cut from
 * the visible text. Its body is parsed as JSON, and the kind's reader pulls typed values through a
 * Fields reader and appends one action only when no field had the wrong type. Bad JSON,
 * non-objects and wrongly typed fields drop that block's action without any error, but the block
 * still leaves the text.
 */
#include "app/services/GroqResponseParser.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

// whole is the block with its tags, used to cut it out of the text; content is what lies between
// the tags.
struct Block {
    QString whole;
    QString content;
};

// Every "<TAG>...</TAG>" of the reply, shortest match, in order of position.
QList<Block> findBlocks(const QString& reply, const QString& tag) {
    const QString open = u'<' + tag + u'>';
    const QString close = QStringLiteral("</") + tag + u'>';
    QList<Block> blocks;
    qsizetype from = 0;
    for (;;) {
        const qsizetype start = reply.indexOf(open, from);
        if (start < 0)
            break;
        const qsizetype contentStart = start + open.size();
        // The closing tag is searched only after the opening one, so "<X>1<X>2</X>" gives the
        // content "1<X>2", and "<X></X>" gives empty content.
        const qsizetype end = reply.indexOf(close, contentStart);
        // Without a closing tag after the first opening one, none follows a later one either.
        if (end < 0)
            break;
        const qsizetype after = end + close.size();
        blocks.append(
            {reply.mid(start, after - start), reply.mid(contentStart, end - contentStart)});
        // Searching resumes after the closing tag, so blocks never overlap.
        from = after;
    }
    return blocks;
}

// An ISO-8601 calendar date, optionally with a time of day and a zone; local
// time without a zone. Nothing for text that does not read so.
std::optional<QDateTime> readDateTime(const QString& text) {
    // Dashes and colons are optional, so both 2025-03-05T09:07 and 20250305T0907 match; seconds, a
    // fraction and a zone can follow only after a time of day.
    static const QRegularExpression pattern(
        QStringLiteral("^([0-9]{4})-?([0-9]{2})-?([0-9]{2})"
                       "(?:[T ]([0-9]{2})(?::?([0-9]{2})(?::?([0-9]{2})(?:[.,]([0-9]+))?)?)?"
                       "(Z|z|[+-][0-9]{2}(?::?[0-9]{2})?)?)?$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // Groups that did not match capture empty text, which toInt reads as 0, so a date on its own
    // becomes midnight.
    auto number = [&](int group) { return m.captured(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    // The fraction is cut or padded to milliseconds: ".5" gives 500 and ".12345" gives 123.
    const QString fraction = m.captured(7).left(3).leftJustified(3, u'0');
    const QTime time(number(4), number(5), number(6), fraction.toInt());
    // Out-of-range parts such as month 13 or hour 24 make an invalid date or time and give
    // nothing.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;

    const QString zone = m.captured(8);
    QDateTime result;
    if (zone.isEmpty()) {
        result = QDateTime(date, time);
    } else if (zone.compare(u"Z", Qt::CaseInsensitive) == 0) {
        result = QDateTime(date, time, QTimeZone::utc());
    } else {
        // Offsets may be written +HH, +HHMM or +HH:MM; "-03:00" gives the digits "0300", hours 3,
        // minutes 0 and an offset of -10800 seconds.
        const QString digits = zone.mid(1).remove(u':');
        const int hours = digits.left(2).toInt();
        const int minutes = digits.size() > 2 ? digits.mid(2).toInt() : 0;
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        const int sign = zone.startsWith(u'-') ? -1 : 1;
        result = QDateTime(date, time, Qt::OffsetFromUTC, sign * (hours * 3600 + minutes * 60));
    }
    if (!result.isValid())
        return std::nullopt;
    // Zoned times are converted, so every result is in local time.
    return result.toLocalTime();
}

// A JSON number cut toward zero; numbers beyond the range of int are held at its ends.
int truncatedInt(const Json& value) {
    constexpr auto low = std::numeric_limits<int>::min();
    constexpr auto high = std::numeric_limits<int>::max();
    // Unsigned values are checked first because they can exceed the int64 range: 3000000000
    // becomes INT_MAX, -5 stays -5, 4.9 becomes 4 and -4.9 becomes -4.
    if (value.is_number_unsigned())
        return static_cast<int>(std::min<std::uint64_t>(value.get<std::uint64_t>(), high));
    if (value.is_number_integer())
        return static_cast<int>(std::clamp<std::int64_t>(value.get<std::int64_t>(), low, high));
    return static_cast<int>(std::clamp(std::trunc(value.get<double>()), double(low), double(high)));
}

// Reads the fields of one block's object and remembers whether any had the wrong type.
class Fields {
public:
    // Holds only a reference, so the JSON object must outlive the Fields; parse keeps both within
    // one loop pass.
    explicit Fields(const Json& object)
        : _object(object) {}

    [[nodiscard]] bool valid() const { return _valid; }

    // Unlike the getters, this reports a present JSON null rather than folding it into absence.
    [[nodiscard]] bool isNull(const char* key) const {
        const auto it = _object.find(key);
        return it != _object.end() && it->is_null();
    }

    // Absent and JSON null both read as nothing.
    std::optional<QString> text(const char* key) {
        const Json* value = find(key);
        if (!value)
            return std::nullopt;
        // A wrong type marks the whole block invalid rather than just skipping this field.
        if (!value->is_string()) {
            _valid = false;
            return std::nullopt;
        }
        return QString::fromStdString(value->get<std::string>());
    }

    QString nonEmptyText(const char* key) {
        const auto value = text(key);
        // Missing, null and empty text all invalidate the block; this is used for fields the
        // action cannot do without.
        if (!value || value->isEmpty())
            _valid = false;
        return value.value_or(QString());
    }

    std::optional<int> number(const char* key) {
        const Json* value = find(key);
        if (!value)
            return std::nullopt;
        if (!value->is_number()) {
            _valid = false;
            return std::nullopt;
        }
        return truncatedInt(*value);
    }

    // A deadline text that does not read as a date gives no deadline.
    std::optional<QDateTime> dateTime(const char* key) {
        const auto value = text(key);
        // A non-string deadline still invalidates the block through text, but text that does not
        // read as a date only gives no deadline.
        if (!value || value->isEmpty())
            return std::nullopt;
        return readDateTime(*value);
    }

    QStringList nonEmptyTextList(const char* key) {
        const Json* value = find(key);
        QStringList list;
        // A missing value, a non-array and an empty array all invalidate the block; one non-string
        // element discards the whole list.
        if (!value || !value->is_array() || value->empty()) {
            _valid = false;
            return list;
        }
        for (const Json& element : *value) {
            if (!element.is_string()) {
                _valid = false;
                return {};
            }
            list << QString::fromStdString(element.get<std::string>());
        }
        return list;
    }

private:
    const Json* find(const char* key) const {
        const auto it = _object.find(key);
        // Null counts as absent here, so optional fields accept either.
        if (it == _object.end() || it->is_null())
            return nullptr;
        return &*it;
    }

    const Json& _object;
    bool _valid = true;
};

void readCreate(Fields& f, GroqResponse& response) {
    TaskAction action;
    // Defaults fill in a missing name and priority: a block holding only {} creates "Nova tarefa"
    // with priority 3.
    action.name = f.text("name").value_or(QStringLiteral("Nova tarefa"));
    action.category = f.text("category");
    action.notes = f.text("notes");
    action.deadline = f.dateTime("deadline");
    action.priority = f.number("priority").value_or(3);
    // One wrongly typed field drops the whole create action.
    if (f.valid())
        response.taskActions.append(action);
}

void readDelete(Fields& f, GroqResponse& response) {
    const QString id = f.nonEmptyText("id");
    if (f.valid())
        response.deleteIds.append(id);
}

void readMove(Fields& f, GroqResponse& response) {
    MoveAction action;
    action.id = f.nonEmptyText("id");
    action.newCategory = f.nonEmptyText("newCategory");
    if (f.valid())
        response.moveActions.append(action);
}

void readUpdate(Fields& f, GroqResponse& response) {
    EditAction action;
    action.id = f.nonEmptyText("id");
    action.name = f.text("name");
    action.category = f.text("category");
    action.notes = f.text("notes");
    // JSON null asks to remove the deadline; an absent or unreadable one keeps it.
    action.clearDeadline = f.isNull("deadline");
    // For a null deadline dateTime finds nothing, so only clearDeadline carries the request.
    action.deadline = f.dateTime("deadline");
    action.priority = f.number("priority");
    if (f.valid())
        response.editActions.append(action);
}

void readSubtasks(Fields& f, GroqResponse& response) {
    SubtaskAction action;
    action.id = f.nonEmptyText("id");
    action.subtasks = f.nonEmptyTextList("subtasks");
    if (f.valid())
        response.subtaskActions.append(action);
}

struct Kind {
    const char16_t* tag;
    void (*read)(Fields&, GroqResponse&);
};

// Table order sets processing order: every create block is read before any delete block, wherever
// each sits in the reply.
constexpr Kind kinds[] = {
    {u"CREATE_TASK", readCreate}, {u"DELETE_TASK", readDelete},    {u"MOVE_TASK", readMove},
    {u"UPDATE_TASK", readUpdate}, {u"ADD_SUBTASKS", readSubtasks},
};

} // namespace

GroqResponse GroqResponseParser::parse(const QString& reply) {
    GroqResponse response;
    QString visible = reply;
    for (const Kind& kind : kinds) {
        // Blocks are searched in the original reply, not in the shrinking visible text; identical
        // blocks are each read even though the first remove deletes every copy.
        for (const Block& block : findBlocks(reply, QString::fromUtf16(kind.tag))) {
            // The block leaves the visible text even when it cannot be understood.
            visible.remove(block.whole);
            visible = visible.trimmed();
            // The non-throwing parse returns a discarded value for bad JSON, which is not an
            // object and is skipped.
            const Json object = Json::parse(block.content.trimmed().toStdString(), nullptr, false);
            if (!object.is_object())
                continue;
            Fields fields(object);
            kind.read(fields, response);
        }
    }
    // Trimmed here as well for replies without blocks, where the loop never ran a trim.
    response.text = visible.trimmed();
    return response;
}
