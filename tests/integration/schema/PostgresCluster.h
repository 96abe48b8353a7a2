#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

/// A throwaway PostgreSQL server in a temporary folder, for tests.
///
/// It listens on a Unix socket inside its own folder only, so parallel runs
/// never compete for a TCP port. PostgreSQL refuses to run as root: when the
/// test runs as root the server runs as "nobody". The server is stopped by the
/// destructor, and the kernel stops it too if the test process dies first.
class PostgresCluster {
public:
    /// The outcome of one psql run.
    struct Result {
        int exitCode = -1;
        QString out;
        QString err;
        [[nodiscard]] bool ok() const { return exitCode == 0; }
    };

    /// `binDir` holds initdb, postgres and psql of one PostgreSQL version.
    explicit PostgresCluster(QString binDir);
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    /// Creates the cluster and starts the server with extra `name=value`
    /// settings. On failure `errorText()` says why.
    bool start(const QStringList& settings = {});
    /// Fast shutdown; safe to call twice.
    void stop();
    [[nodiscard]] QString errorText() const { return _error; }

    /// Runs `script` through psql as the superuser "postgres": unaligned,
    /// tuples only, stopping at the first error, errors with their SQLSTATE.
    [[nodiscard]] Result psql(const QString& script) const;

private:
    bool runSetupStep(const QString& program, const QStringList& arguments);
    [[nodiscard]] QString serverLog() const;

    QString _binDir;
    QTemporaryDir _dir;
    std::unique_ptr<QProcess> _server;
    QString _error;
};
