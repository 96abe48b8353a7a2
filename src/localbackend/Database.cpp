#include "localbackend/Database.h"

#include <array>

namespace localbackend {

namespace {

// Each entry moves the schema one version forward; never edit a released one,
// append a new one instead.
const std::array<const char*, 1> migrations = {
    R"sql(
CREATE TABLE users (
    id TEXT PRIMARY KEY,
    email TEXT NOT NULL UNIQUE,
    password_hash TEXT,
    email_confirmed_at TEXT,
    confirmation_sent_at TEXT,
    recovery_sent_at TEXT,
    last_sign_in_at TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    user_metadata TEXT NOT NULL DEFAULT '{}',
    banned INTEGER NOT NULL DEFAULT 0,
    is_admin INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE identities (
    identity_id TEXT PRIMARY KEY,
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    provider TEXT NOT NULL,
    provider_id TEXT NOT NULL,
    identity_data TEXT NOT NULL,
    last_sign_in_at TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    UNIQUE (provider, provider_id)
);
CREATE TABLE sessions (
    id TEXT PRIMARY KEY,
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    amr_method TEXT NOT NULL,
    amr_at INTEGER NOT NULL,
    created_at TEXT NOT NULL
);
CREATE TABLE refresh_tokens (
    token_digest TEXT PRIMARY KEY,
    session_id TEXT NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,
    revoked INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL
);
CREATE TABLE flow_states (
    id TEXT PRIMARY KEY,
    code_digest TEXT UNIQUE,
    user_id TEXT REFERENCES users(id) ON DELETE CASCADE,
    code_challenge TEXT NOT NULL,
    code_challenge_method TEXT NOT NULL,
    authentication_method TEXT NOT NULL,
    issued_at TEXT,
    created_at TEXT NOT NULL
);
CREATE TABLE one_time_tokens (
    token_digest TEXT PRIMARY KEY,
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    kind TEXT NOT NULL,
    redirect_to TEXT NOT NULL,
    flow_state_id TEXT REFERENCES flow_states(id) ON DELETE SET NULL,
    created_at TEXT NOT NULL
);
CREATE TABLE tasks (
    id TEXT PRIMARY KEY,
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    title TEXT NOT NULL,
    notes TEXT,
    deadline TEXT,
    priority INTEGER,
    category TEXT,
    completed INTEGER,
    completed_at TEXT,
    sort_order INTEGER,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    subtasks TEXT,
    linked_conversation_id TEXT,
    reminder_minutes_before TEXT,
    google_calendar_event_id TEXT,
    sync_to_google_calendar INTEGER
);
CREATE INDEX tasks_owner ON tasks (user_id, sort_order);
CREATE TABLE categories (
    id TEXT PRIMARY KEY,
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    sort_order INTEGER,
    UNIQUE (user_id, name)
);
CREATE TABLE conversations (
    id TEXT PRIMARY KEY,
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    title TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    last_message_preview TEXT,
    linked_task_id TEXT
);
CREATE INDEX conversations_owner ON conversations (user_id, updated_at);
CREATE TABLE conversation_messages (
    id TEXT PRIMARY KEY,
    conversation_id TEXT NOT NULL REFERENCES conversations(id) ON DELETE CASCADE,
    role TEXT NOT NULL,
    content TEXT NOT NULL,
    created_at TEXT NOT NULL,
    mentioned_task_ids TEXT
);
CREATE INDEX conversation_messages_owner ON conversation_messages (conversation_id, created_at);
)sql",
};

} // namespace

// Keeps the whole QSqlError next to its text, so the native error code can be checked after the
// exception is caught.
SqlFailure::SqlFailure(const QSqlError& error)
    : std::runtime_error(error.text().toStdString())
    , _error(error) {}

bool SqlFailure::isUniqueViolation() const {
    // SQLITE_CONSTRAINT_UNIQUE and SQLITE_CONSTRAINT_PRIMARYKEY
    const QString code = _error.nativeErrorCode();
    return code == QLatin1String("2067") || code == QLatin1String("1555");
}

bool SqlFailure::isForeignKeyViolation() const {
    return _error.nativeErrorCode() == QLatin1String("787");
}

Database::Database(QString connectionName)
    : _connectionName(std::move(connectionName)) {}

Database::~Database() {
    close();
}

bool Database::open(const QString& path, QString* error) {
    // The SQLite driver creates the file when it is missing; the name links this handle to Qt's
    // registry until close.
    _db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _connectionName);
    _db.setDatabaseName(path);
    if (!_db.open()) {
        *error = _db.lastError().text();
        return false;
    }
    try {
        // SQLite leaves foreign keys off on each connection unless told otherwise; without this,
        // the schema's ON DELETE CASCADE and SET NULL clauses would not run.
        run(QStringLiteral("PRAGMA foreign_keys = ON"));
        // WAL lets readers continue while a write transaction is open.
        run(QStringLiteral("PRAGMA journal_mode = WAL"));
        // With this on, LIKE compares case-sensitively, so 'A%' no longer matches 'abc'.
        run(QStringLiteral("PRAGMA case_sensitive_like = ON"));
    } catch (const SqlFailure& failure) {
        *error = failure.error().text();
        return false;
    }
    return migrate(error);
}

void Database::close() {
    // A Database that was never opened, or was already closed, has an invalid handle and returns
    // here, so the destructor can follow an explicit close.
    if (!_db.isValid())
        return;
    _db.close();
    // The handle is released before removeDatabase, because Qt will not remove a connection that a
    // QSqlDatabase copy still uses.
    _db = QSqlDatabase();
    QSqlDatabase::removeDatabase(_connectionName);
}

bool Database::migrate(QString* error) {
    try {
        QSqlQuery version = run(QStringLiteral("PRAGMA user_version"));
        // An empty result counts as version 0, a fresh file; with the single migration, a file
        // already at version 1 skips the loop.
        int current = version.next() ? version.value(0).toInt() : 0;
        for (; current < static_cast<int>(migrations.size()); ++current) {
            // Each step commits together with its version bump, so a failure inside a step rolls
            // back to the previous version and the next open tries that step again.
            Transaction transaction(*this);
            const QStringList statements =
                QString::fromUtf8(migrations[static_cast<size_t>(current)])
                    .split(QLatin1Char(';'), Qt::SkipEmptyParts);
            for (const QString& statement : statements) {
                if (!statement.trimmed().isEmpty())
                    run(statement);
            }
            run(QStringLiteral("PRAGMA user_version = %1").arg(current + 1));
            transaction.commit();
        }
    } catch (const SqlFailure& failure) {
        *error = QStringLiteral("cannot prepare the database: ") + failure.error().text();
        return false;
    }
    return true;
}

QSqlQuery Database::run(const QString& sql, const QVariantList& values) {
    QSqlQuery query(_db);
    // Forward-only lets the driver skip caching rows; callers read each result once, with next().
    query.setForwardOnly(true);
    // Preparing before binding keeps every value out of the SQL text; binding is positional and
    // follows the order of `values`.
    if (!query.prepare(sql))
        throw SqlFailure(query.lastError());
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw SqlFailure(query.lastError());
    // The returned query is still positioned before its first row.
    return query;
}

void Database::begin() {
    if (!_db.transaction())
        throw SqlFailure(_db.lastError());
}

void Database::commit() {
    if (!_db.commit())
        throw SqlFailure(_db.lastError());
}

void Database::rollback() {
    // Errors are ignored here because rollback runs from the Transaction destructor, where
    // throwing would end the program.
    _db.rollback();
}

Transaction::Transaction(Database& db)
    : _db(db) {
    // Beginning in the constructor means a failed begin throws before the object exists, so no
    // destructor rolls back a transaction that never started.
    _db.begin();
}

Transaction::~Transaction() {
    // Any exit without commit, including one caused by an exception, undoes every statement since
    // begin.
    if (!_done)
        _db.rollback();
}

void Transaction::commit() {
    // _done is set only after commit succeeds; a throwing commit leaves it false, so the
    // destructor rolls back.
    _db.commit();
    _done = true;
}

} // namespace localbackend
