/*
 * Runs a private PostgreSQL server for tests. start() creates a data folder with initdb inside a
 * temporary directory. It then launches postgres, listening only on a Unix socket in that
 * directory, and polls the server log until the server reports it is ready. psql() pipes scripts
 * to that socket, while stop() and the destructor shut the server down. Every child process runs
 * prepareChild, which drops root to the server account and ties the child's life to the test
 * process; failures leave their reason in _error.
 */
#include "PostgresCluster.h"

#include <QFile>
#include <QTest>

#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Upper bound in milliseconds for every wait here: setup steps, readiness, psql runs and shutdown.
constexpr int setupTimeoutMs = 120'000;
// Text postgres logs once it accepts connections; start() polls the log file for it.
constexpr auto readyLine = "database system is ready to accept connections";

struct Account {
    uid_t uid = 0;
    gid_t gid = 0;
};

// Root runs the server as "nobody"; anyone else runs it as themselves.
Account serverAccount() {
    // Not root: the current effective ids are used unchanged.
    if (::geteuid() != 0)
        return {::geteuid(), ::getegid()};
    const passwd* nobody = ::getpwnam("nobody");
    // Without a nobody account a zero Account comes back, which start() rejects because uid 0 is
    // root.
    if (!nobody)
        return {};
    return {nobody->pw_uid, nobody->pw_gid};
}

// Runs in the forked child before exec: drop to the server account, and ask
// the kernel to stop the child when the test process goes away, so a crashed
// or killed test never leaves a server behind.
void prepareChild(Account account) {
    // Only root can change user. Groups and gid are set before setuid because the process cannot
    // change them afterwards. Any failure exits with 127 before exec, so the server never starts
    // as root.
    if (::geteuid() == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(account.gid) != 0 ||
            ::setuid(account.uid) != 0)
            ::_exit(127);
    }
    // Set after the user change, which would clear it.
    ::prctl(PR_SET_PDEATHSIG, SIGQUIT);
}

} // namespace

PostgresCluster::PostgresCluster(QString binDir)
    : _binDir(std::move(binDir)) {}

// stop() returns at once when there is no running server, so the destructor also works after an
// explicit stop or a failed start.
PostgresCluster::~PostgresCluster() {
    stop();
}

bool PostgresCluster::start(const QStringList& settings) {
    // QTemporaryDir creates its folder on construction; if that failed, nothing below can work.
    if (!_dir.isValid()) {
        _error = QStringLiteral("cannot create a temporary folder: %1").arg(_dir.errorString());
        return false;
    }
    const Account account = serverAccount();
    if (account.uid == 0) {
        _error =
            QStringLiteral("running as root and there is no user \"nobody\" to run the server");
        return false;
    }
    // The server account must own the folder so initdb and postgres, running as that account, can
    // create files in it; when not root this is a chown to oneself.
    if (::chown(QFile::encodeName(_dir.path()).constData(), account.uid, account.gid) != 0) {
        _error = QStringLiteral("cannot hand %1 to the server account").arg(_dir.path());
        return false;
    }

    const QString data = _dir.filePath(QStringLiteral("data"));
    // Trust authentication lets psql connect without a password, and --no-sync skips flushing
    // files that are thrown away after the run.
    if (!runSetupStep(_binDir + QStringLiteral("/initdb"),
                      {QStringLiteral("-D"), data, QStringLiteral("-U"), QStringLiteral("postgres"),
                       QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-E"),
                       QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"),
                       QStringLiteral("--no-sync")}))
        return false;

    // An empty listen_addresses turns TCP off, leaving only the socket in the temporary folder;
    // fsync is off because the data is discarded.
    QStringList arguments{
        QStringLiteral("-D"), data,
        QStringLiteral("-c"), QStringLiteral("listen_addresses="),
        QStringLiteral("-c"), QStringLiteral("unix_socket_directories=") + _dir.path(),
        QStringLiteral("-c"), QStringLiteral("fsync=off")};
    // Each caller setting becomes its own -c pair; wal_level=logical becomes -c wal_level=logical.
    for (const QString& setting : settings)
        arguments << QStringLiteral("-c") << setting;

    _server = std::make_unique<QProcess>();
    _server->setProgram(_binDir + QStringLiteral("/postgres"));
    _server->setArguments(arguments);
    // A file, not a pipe: nobody drains a pipe while the tests run, and a
    // full pipe would stall the server.
    _server->setStandardOutputFile(_dir.filePath(QStringLiteral("server.log")));
    // Append mode lets stderr share the log file with stdout without truncating it.
    _server->setStandardErrorFile(_dir.filePath(QStringLiteral("server.log")), QIODevice::Append);
    _server->setChildProcessModifier([account] { prepareChild(account); });
    _server->start();
    if (!_server->waitForStarted(setupTimeoutMs)) {
        _error = QStringLiteral("cannot start postgres: %1").arg(_server->errorString());
        return false;
    }
    // The wait ends either on the ready line or on the server exiting, so a server that dies early
    // does not hold the test for the full timeout.
    const bool ready = QTest::qWaitFor(
        [this] {
            return _server->state() == QProcess::NotRunning || serverLog().contains(readyLine);
        },
        setupTimeoutMs);
    // An exited server also ends the wait, so its state is checked again; the whole log goes into
    // the error text.
    if (!ready || _server->state() == QProcess::NotRunning) {
        _error = QStringLiteral("postgres did not become ready:\n%1").arg(serverLog());
        return false;
    }
    return true;
}

void PostgresCluster::stop() {
    // Nothing to do when start() never launched the server or it has already exited.
    if (!_server || _server->state() == QProcess::NotRunning)
        return;
    // SIGINT is the server's fast shutdown: it ends open sessions and exits.
    ::kill(static_cast<pid_t>(_server->processId()), SIGINT);
    // Falls back to SIGKILL if the fast shutdown does not finish in time.
    if (!_server->waitForFinished(setupTimeoutMs)) {
        _server->kill();
        _server->waitForFinished(setupTimeoutMs);
    }
}

PostgresCluster::Result PostgresCluster::psql(const QString& script) const {
    QProcess process;
    // -X skips psqlrc, -q drops command tags, and -A -t leave only the values, unaligned with |
    // between columns. "-f -" reads the script from stdin.
    process.start(_binDir + QStringLiteral("/psql"),
                  {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"),
                   QStringLiteral("-t"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                   QStringLiteral("-v"), QStringLiteral("VERBOSITY=verbose"), QStringLiteral("-h"),
                   _dir.path(), QStringLiteral("-U"), QStringLiteral("postgres"),
                   QStringLiteral("-d"), QStringLiteral("postgres"), QStringLiteral("-f"),
                   QStringLiteral("-")});
    Result result;
    if (!process.waitForStarted(setupTimeoutMs)) {
        result.err = process.errorString();
        return result;
    }
    // Closing the write channel gives psql end of input, so it exits after the last statement.
    process.write(script.toUtf8());
    process.closeWriteChannel();
    if (!process.waitForFinished(setupTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        result.err = QStringLiteral("psql did not finish");
        return result;
    }
    // A crashed psql gets -1, so ok() is false even when the reported exit code is 0.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    result.err = QString::fromUtf8(process.readAllStandardError()).trimmed();
    return result;
}

bool PostgresCluster::runSetupStep(const QString& program, const QStringList& arguments) {
    QProcess process;
    // Merged channels let the failure message carry both outputs through one readAll.
    process.setProcessChannelMode(QProcess::MergedChannels);
    const Account account = serverAccount();
    process.setChildProcessModifier([account] { prepareChild(account); });
    process.start(program, arguments);
    // Fails on a timeout, a crash or a nonzero exit code, keeping the program's output in the
    // error.
    if (!process.waitForFinished(setupTimeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        _error =
            QStringLiteral("%1 failed: %2\n%3")
                .arg(program, process.errorString(), QString::fromLocal8Bit(process.readAll()));
        return false;
    }
    return true;
}

QString PostgresCluster::serverLog() const {
    QFile log(_dir.filePath(QStringLiteral("server.log")));
    // A log not yet created reads as empty, so the readiness poll just tries again.
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(log.readAll());
}
