#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <stdexcept>

namespace localbackend {

/// A statement the database refused; carries the driver's error so callers
/// can tell a constraint from a fault.
class SqlFailure : public std::runtime_error {
public:
    explicit SqlFailure(const QSqlError& error);
    [[nodiscard]] const QSqlError& error() const { return _error; }
    /// Whether a UNIQUE or PRIMARY KEY constraint refused the statement.
    [[nodiscard]] bool isUniqueViolation() const;
    [[nodiscard]] bool isForeignKeyViolation() const;

private:
    QSqlError _error;
};

/// The server's one SQLite connection. It belongs to the thread that opened
/// it; every statement binds its values, and only fixed identifiers from the
/// table catalog are ever written into SQL text.
class Database {
public:
    explicit Database(QString connectionName);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    /// Opens (creating if needed) the file and brings its schema up to date.
    bool open(const QString& path, QString* error);
    void close();

    /// Runs `sql` with `values` bound in order; throws SqlFailure on error.
    QSqlQuery run(const QString& sql, const QVariantList& values = {});

    void begin();
    void commit();
    void rollback();

private:
    bool migrate(QString* error);

    QString _connectionName;
    QSqlDatabase _db;
};

/// Rolls back unless committed: every request that writes runs in one.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Database& _db;
    bool _done = false;
};

} // namespace localbackend
