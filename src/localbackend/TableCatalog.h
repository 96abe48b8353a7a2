#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace localbackend {

/// The value kinds of our columns, named after the database types they stand for.
enum class ColumnType { Uuid, Text, Integer, Boolean, Timestamp, Jsonb };

/// What fills a column that an insert leaves out.
enum class ColumnDefault { Null, NewUuid, Now, Fixed, CallingUser };

/// A rule a column's value must meet (a CHECK constraint).
enum class ColumnCheck {
    None,
    /// JSON (or text holding JSON) whose top level is an array.
    JsonArray,
    /// Text that is not empty or blank.
    NotBlank,
    /// One of the roles of a chat message: "user", "assistant" or "system".
    MessageRole,
};

struct Column {
    QString name;
    ColumnType type = ColumnType::Text;
    bool notNull = false;
    ColumnDefault defaultKind = ColumnDefault::Null;
    /// The stored value for ColumnDefault::Fixed.
    QVariant fixedDefault;
    ColumnCheck check = ColumnCheck::None;

    /// The database type name, as the change feed reports it.
    [[nodiscard]] const char* typeName() const;
};

/// Who may reach a row of a table.
enum class Ownership {
    /// The row's "user_id" is the caller.
    UserColumn,
    /// The row's conversation belongs to the caller.
    OwnConversation,
};

/// One table that clients may reach, with its columns in their order.
struct Table {
    QString name;
    QList<Column> columns;
    Ownership ownership = Ownership::UserColumn;
    /// The columns of the primary key; "id" is unique in every table.
    QStringList primaryKey = {QStringLiteral("id")};
    /// Whether clients may change rows once written.
    bool updatable = true;
    /// Whether the change feed publishes the table's changes.
    bool published = false;

    [[nodiscard]] const Column* column(const QString& name) const;
};

/// The fixed allow-list of tables and columns. Only names found here are ever
/// written into SQL text.
namespace TableCatalog {
const Table* find(const QString& name);
const QList<Table>& all();
} // namespace TableCatalog

} // namespace localbackend
