#include "localbackend/TableCatalog.h"

namespace localbackend {

const char* Column::typeName() const {
    switch (type) {
    case ColumnType::Uuid:
        return "uuid";
    case ColumnType::Text:
        return "text";
    case ColumnType::Integer:
        return "int4";
    case ColumnType::Boolean:
        return "bool";
    case ColumnType::Timestamp:
        return "timestamptz";
    case ColumnType::Jsonb:
        return "jsonb";
    }
    return "text";
}

const Column* Table::column(const QString& columnName) const {
    for (const Column& c : columns) {
        if (c.name == columnName)
            return &c;
    }
    return nullptr;
}

namespace TableCatalog {

namespace {
Column key() {
    return {QStringLiteral("id"), ColumnType::Uuid, true, ColumnDefault::NewUuid, {}};
}
Column owner() {
    return {QStringLiteral("user_id"), ColumnType::Uuid, true, ColumnDefault::Null, {}};
}
Column stamp(const char* name) {
    return {QString::fromLatin1(name), ColumnType::Timestamp, true, ColumnDefault::Now, {}};
}
Column plain(const char* name, ColumnType type, bool notNull = false) {
    return {QString::fromLatin1(name), type, notNull, ColumnDefault::Null, {}};
}
Column fixed(const char* name, ColumnType type, QVariant value) {
    return {QString::fromLatin1(name), type, false, ColumnDefault::Fixed, std::move(value)};
}

QList<Table> buildCatalog() {
    Table tasks{
        QStringLiteral("tasks"),
        {key(), owner(), plain("title", ColumnType::Text, true), plain("notes", ColumnType::Text),
         plain("deadline", ColumnType::Timestamp), fixed("priority", ColumnType::Integer, 2),
         fixed("category", ColumnType::Text, QStringLiteral("Geral")),
         fixed("completed", ColumnType::Boolean, 0), plain("completed_at", ColumnType::Timestamp),
         fixed("sort_order", ColumnType::Integer, 0), stamp("created_at"), stamp("updated_at"),
         fixed("subtasks", ColumnType::Jsonb, QStringLiteral("[]")),
         plain("linked_conversation_id", ColumnType::Uuid),
         fixed("reminder_minutes_before", ColumnType::Jsonb, QStringLiteral("[]")),
         plain("google_calendar_event_id", ColumnType::Text),
         fixed("sync_to_google_calendar", ColumnType::Boolean, 1)},
        Ownership::UserColumn,
        {}};
    Table categories{QStringLiteral("categories"),
                     {key(), owner(), plain("name", ColumnType::Text, true),
                      fixed("sort_order", ColumnType::Integer, 0)},
                     Ownership::UserColumn,
                     {QStringLiteral("user_id"), QStringLiteral("name")}};
    Table conversations{
        QStringLiteral("conversations"),
        {key(), owner(), fixed("title", ColumnType::Text, QStringLiteral("Nova conversa")),
         stamp("created_at"), stamp("updated_at"), plain("last_message_preview", ColumnType::Text),
         plain("linked_task_id", ColumnType::Uuid)},
        Ownership::UserColumn,
        {}};
    Table messages{QStringLiteral("conversation_messages"),
                   {key(), plain("conversation_id", ColumnType::Uuid, true),
                    plain("role", ColumnType::Text, true), plain("content", ColumnType::Text, true),
                    stamp("created_at"),
                    fixed("mentioned_task_ids", ColumnType::Text, QStringLiteral("[]"))},
                   Ownership::OwnConversation,
                   {}};
    return {tasks, categories, conversations, messages};
}
} // namespace

const QList<Table>& all() {
    static const QList<Table> tables = buildCatalog();
    return tables;
}

const Table* find(const QString& name) {
    for (const Table& table : all()) {
        if (table.name == name)
            return &table;
    }
    return nullptr;
}

} // namespace TableCatalog
} // namespace localbackend
