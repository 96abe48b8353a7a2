/*
 * Builds the fixed catalog of the four tables the table routes serve. For each it lists the
 * columns with type, NOT NULL, default and check, plus the primary key, ownership, publishing and
 * updatability settings. all() builds the list once on first use. find and Table::column search it
 * linearly and return pointers into that static list.
 */
#include "localbackend/TableCatalog.h"

namespace localbackend {

// Gives the type name shown in error messages, e.g. "int4" for an Integer column; a value outside
// the enum falls back to "text".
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

// A linear, case-sensitive search by name. It returns nullptr for an unknown column, which
// RowFilter::parse reports as 42703.
const Column* Table::column(const QString& columnName) const {
    for (const Column& c : columns) {
        if (c.name == columnName)
            return &c;
    }
    return nullptr;
}

namespace TableCatalog {

namespace {
// The tables mirror the hosted schema (supabase/migrations): the same types,
// defaults, NOT NULLs and checks, so clients meet the same answers here.
Column key() {
    // These helpers fill the Column fields in order: name, type, NOT NULL, default kind, default
    // value and check.
    return {QStringLiteral("id"), ColumnType::Uuid, true, ColumnDefault::NewUuid, {}};
}
Column owner() {
    return {QStringLiteral("user_id"), ColumnType::Uuid, true, ColumnDefault::CallingUser, {}};
}
Column stamp(const char* name) {
    return {QString::fromLatin1(name), ColumnType::Timestamp, true, ColumnDefault::Now, {}};
}
Column plain(const char* name, ColumnType type, bool notNull = false,
             ColumnCheck check = ColumnCheck::None) {
    return {QString::fromLatin1(name), type, notNull, ColumnDefault::Null, {}, check};
}
// Columns with a fixed default are NOT NULL unless told otherwise; conversations' title passes
// false, so it may be null while still having its default.
Column fixed(const char* name, ColumnType type, QVariant value, bool notNull = true,
             ColumnCheck check = ColumnCheck::None) {
    return {QString::fromLatin1(name), type, notNull, ColumnDefault::Fixed,
            std::move(value),          check};
}

// Boolean defaults are written as the integers 0 and 1, and JSON defaults as the text "[]".
QList<Table> buildCatalog() {
    Table tasks;
    tasks.name = QStringLiteral("tasks");
    tasks.columns = {
        key(),
        owner(),
        plain("title", ColumnType::Text, true),
        plain("notes", ColumnType::Text),
        plain("deadline", ColumnType::Timestamp),
        fixed("priority", ColumnType::Integer, 2),
        fixed("category", ColumnType::Text, QStringLiteral("Geral")),
        fixed("completed", ColumnType::Boolean, 0),
        plain("completed_at", ColumnType::Timestamp),
        fixed("sort_order", ColumnType::Integer, 0),
        stamp("created_at"),
        stamp("updated_at"),
        fixed("subtasks", ColumnType::Jsonb, QStringLiteral("[]"), true, ColumnCheck::JsonArray),
        plain("linked_conversation_id", ColumnType::Uuid),
        fixed("reminder_minutes_before", ColumnType::Jsonb, QStringLiteral("[]"), true,
              ColumnCheck::JsonArray),
        plain("google_calendar_event_id", ColumnType::Text),
        fixed("sync_to_google_calendar", ColumnType::Boolean, 1),
    };
    tasks.published = true;

    Table categories;
    categories.name = QStringLiteral("categories");
    categories.columns = {key(), owner(),
                          plain("name", ColumnType::Text, true, ColumnCheck::NotBlank),
                          fixed("sort_order", ColumnType::Integer, 0)};
    // Categories carry a two-column primary key, owner and name, alongside the generated id.
    categories.primaryKey = {QStringLiteral("user_id"), QStringLiteral("name")};
    categories.published = true;

    // Conversations set no published flag here, unlike tasks and categories.
    Table conversations;
    conversations.name = QStringLiteral("conversations");
    conversations.columns = {
        key(),
        owner(),
        fixed("title", ColumnType::Text, QStringLiteral("Nova conversa"), false),
        stamp("created_at"),
        stamp("updated_at"),
        plain("last_message_preview", ColumnType::Text),
        plain("linked_task_id", ColumnType::Uuid)};

    Table messages;
    messages.name = QStringLiteral("conversation_messages");
    messages.columns = {key(),
                        plain("conversation_id", ColumnType::Uuid, true),
                        plain("role", ColumnType::Text, true, ColumnCheck::MessageRole),
                        plain("content", ColumnType::Text, true),
                        stamp("created_at"),
                        fixed("mentioned_task_ids", ColumnType::Text, QStringLiteral("[]"), true,
                              ColumnCheck::JsonArray)};
    // Messages have no user_id column; their ownership is marked as going through the conversation
    // instead.
    messages.ownership = Ownership::OwnConversation;
    // Messages are written once and never edited.
    messages.updatable = false;

    return {tasks, categories, conversations, messages};
}
} // namespace

// Built on the first call and never changed afterwards, so pointers handed out by find and
// Table::column stay valid.
const QList<Table>& all() {
    static const QList<Table> tables = buildCatalog();
    return tables;
}

// An exact name lookup that returns nullptr for a table not in the catalog.
const Table* find(const QString& name) {
    for (const Table& table : all()) {
        if (table.name == name)
            return &table;
    }
    return nullptr;
}

} // namespace TableCatalog
} // namespace localbackend
