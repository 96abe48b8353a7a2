/*
 * Turns a ScheduledNotification into a transient timer of the user's systemd manager. detect looks
 * up the needed programs on PATH and checks, through "systemctl --user show-environment", that the
 * manager uses this process's session bus; it is the only path to the private constructor.
 * runArguments assembles a systemd-run command line whose service shows the notification with
 * notify-send or else gdbus, and whose ExecStartPost removes the marker file. start launches that
 * command detached, and stopAll stops the live timers that share a prefix built by unitPrefix.
 * Every text passes through escaping helpers, so systemd's expansion and the tools' own parsers
 * see it unchanged.
 */
#include "platform/notifications/SystemdTimers.h"

#include "platform/notifications/DesktopNotificationBus.h"

#include <QCoroProcess>
#include <QCryptographicHash>
#include <QProcess>
#include <QStandardPaths>

using namespace std::chrono_literals;

namespace {

// Applies separately to starting and to finishing a command, so a stuck systemctl is given up
// after about ten seconds at most.
constexpr auto commandTimeout = 5s;

// systemd expands "$NAME" in a service's command line when it runs it; "$$"
// stands for a plain dollar sign.
QString withoutExpansion(QString text) {
    // For example "cost $5" becomes "cost $$5", which systemd turns back into "cost $5" when it
    // runs the service.
    return text.replace(QLatin1Char('$'), QStringLiteral("$$"));
}

// A GVariant text literal, as `gdbus call` parses its arguments.
QString gvariantString(const QString& text) {
    QString quoted = QStringLiteral("'");
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('\''))
            quoted += QLatin1Char('\\') + c;
        else if (c.unicode() < 0x20)
            quoted += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            quoted += c;
    }
    return quoted + QLatin1Char('\'');
}

// A double-quoted word of a unit-file command line.
QString unitFileWord(const QString& text) {
    QString word = text;
    // Backslashes are doubled first, so the backslashes added before quotes are not doubled again;
    // for example a"b becomes "a\"b", and /tmp/$x becomes "/tmp/$$x".
    word.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    word.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + withoutExpansion(word) + QLatin1Char('"');
}

QStringList notificationCommand(const SystemdTimers::Tools& tools,
                                const ScheduledNotification& notification, const QString& appName) {
    // notify-send is used whenever it was found; gdbus is used only without it, which detect
    // allows as long as one of the two exists.
    if (!tools.notifySend.isEmpty()) {
        // "--" keeps a title or body that starts with "-" from reading as an option.
        return {tools.notifySend,
                QStringLiteral("--app-name=") + appName,
                QStringLiteral("--icon=appointment-soon"),
                QStringLiteral("--"),
                notification.title,
                notification.body};
    }
    // Calls Notify on the desktop notification service directly, with the app name, 0 for the id
    // it replaces, the icon, title and body, no actions, no hints, and -1 for the server's default
    // expiry. gdbus parses each argument as a GVariant literal, hence gvariantString.
    return {
        tools.gdbus,
        QStringLiteral("call"),
        QStringLiteral("--session"),
        QStringLiteral("--dest=") + QLatin1String(DesktopNotificationBus::service),
        QStringLiteral("--object-path=") + QLatin1String(DesktopNotificationBus::path),
        QStringLiteral("--method=%1.Notify").arg(QLatin1String(DesktopNotificationBus::service)),
        gvariantString(appName),
        QStringLiteral("0"),
        gvariantString(QStringLiteral("appointment-soon")),
        gvariantString(notification.title),
        gvariantString(notification.body),
        QStringLiteral("[]"),
        QStringLiteral("{}"),
        QStringLiteral("-1")};
}

// Runs a short command; its standard output, or none when it failed.
QCoro::Task<std::optional<QByteArray>> runCommand(QString program, QStringList arguments) {
    // Standard error goes to the null device; only standard output is returned to the caller.
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardErrorFile(QProcess::nullDevice());
    // Opened read-only because nothing is written to the command. A failure to start, a time-out,
    // a crash and a non-zero exit all give nullopt, so callers cannot tell them apart.
    if (!co_await qCoro(process).start(QIODevice::ReadOnly, commandTimeout))
        co_return std::nullopt;
    if (!co_await qCoro(process).waitForFinished(commandTimeout)) {
        // A command still running after the time-out is killed, not left behind.
        process.kill();
        co_return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        co_return std::nullopt;
    co_return process.readAllStandardOutput();
}

// Each path is empty when that program is not on PATH; the order follows the fields of Tools.
SystemdTimers::Tools findTools() {
    return {QStandardPaths::findExecutable(QStringLiteral("systemd-run")),
            QStandardPaths::findExecutable(QStringLiteral("systemctl")),
            QStandardPaths::findExecutable(QStringLiteral("notify-send")),
            QStandardPaths::findExecutable(QStringLiteral("gdbus")),
            QStandardPaths::findExecutable(QStringLiteral("rm"))};
}

QStringList userCommand(const char* command) {
    return {QStringLiteral("--user"), QString::fromLatin1(command)};
}

// A timer's notification must reach the bus this program talks to. The
// manager's environment is the output of "systemctl --user show-environment".
bool reachesOurBus(const QByteArray& managerEnvironment) {
    const QByteArray prefix = QByteArrayLiteral("DBUS_SESSION_BUS_ADDRESS=");
    QByteArray managerBus;
    // When the variable appears more than once, the last line wins.
    for (const QByteArray& line : managerEnvironment.split('\n')) {
        if (line.startsWith(prefix))
            managerBus = line.mid(prefix.size());
    }
    const QByteArray ourBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // Fails when the manager has no bus address. Passes when this process has none, since there is
    // nothing to compare, or when both are byte-equal; two different addresses give false.
    return !managerBus.isEmpty() && (ourBus.isEmpty() || ourBus == managerBus);
}

} // namespace

SystemdTimers::SystemdTimers(Tools tools, QString unitPrefix)
    : _tools(std::move(tools))
    , _unitPrefix(std::move(unitPrefix)) {}

// The first 8 hex characters of the SHA-1 of the scope's UTF-8 bytes give a short, fixed-length
// name part. It is the same on every start for the same scope, whatever characters the scope
// holds.
QString SystemdTimers::unitPrefix(const QString& scope) {
    const QByteArray digest = QCryptographicHash::hash(scope.toUtf8(), QCryptographicHash::Sha1);
    return QStringLiteral("velmar-reminder-%1-").arg(QString::fromLatin1(digest.toHex().left(8)));
}

QCoro::Task<std::optional<SystemdTimers>> SystemdTimers::detect(QString unitPrefix) {
    // systemd-run, systemctl and rm are all required, plus at least one of notify-send and gdbus.
    Tools tools = findTools();
    if (tools.systemdRun.isEmpty() || tools.systemctl.isEmpty() || tools.rm.isEmpty() ||
        (tools.notifySend.isEmpty() && tools.gdbus.isEmpty()))
        co_return std::nullopt;
    // A user manager that does not answer within the time-out also means no timers.
    const auto environment = co_await runCommand(tools.systemctl, userCommand("show-environment"));
    if (!environment || !reachesOurBus(*environment))
        co_return std::nullopt;
    co_return SystemdTimers(std::move(tools), std::move(unitPrefix));
}

QCoro::Task<> SystemdTimers::stopAll(QString unitPrefix) {
    // Looked up again because stopAll is static and can run without a detected instance.
    const QString systemctl = findTools().systemctl;
    if (systemctl.isEmpty())
        co_return;
    // A pattern matches only loaded units, which are exactly the live timers.
    co_await runCommand(systemctl, userCommand("stop") << unitPrefix + QLatin1String("*.timer"));
}

QStringList SystemdTimers::runArguments(const Tools& tools, const QString& unit,
                                        const ScheduledNotification& notification,
                                        const QString& appName, const QString& markerPath) {
    // Written in UTC with an explicit suffix, so the calendar spec does not depend on the
    // manager's time zone; milliseconds are dropped, so 15:30:00.700+01:00 becomes "14:30:00 UTC".
    const QString moment =
        notification.when.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
        QStringLiteral(" UTC");
    // --collect lets systemd unload the units even after a failure. ExecStartPost runs rm after
    // the main command has been started, removing the marker, and the words after "--" are the
    // notification command itself.
    QStringList arguments{
        QStringLiteral("--user"),
        QStringLiteral("--quiet"),
        QStringLiteral("--collect"),
        QStringLiteral("--unit=") + unit,
        QStringLiteral("--description=Velmar reminder"),
        QStringLiteral("--on-calendar=") + moment,
        // Timers are otherwise allowed to be up to a minute late.
        QStringLiteral("--timer-property=AccuracySec=1s"),
        QStringLiteral("--property=ExecStartPost=") + unitFileWord(tools.rm) +
            QStringLiteral(" -f -- ") + unitFileWord(markerPath),
        QStringLiteral("--"),
    };
    // Only these words are escaped here, because the ExecStartPost words were already passed
    // through unitFileWord; systemd-run puts them into ExecStart, where systemd would expand "$".
    for (const QString& word : notificationCommand(tools, notification, appName))
        arguments << withoutExpansion(word);
    return arguments;
}

QString SystemdTimers::unitName(int notificationId) const {
    // The prefix plus the decimal id; systemd-run names the .timer and .service units after it,
    // which is what the "*.timer" pattern in stopAll matches.
    return _unitPrefix + QString::number(notificationId);
}

bool SystemdTimers::start(const QString& unit, const ScheduledNotification& notification,
                          const QString& appName, const QString& markerPath) const {
    // Returns as soon as systemd-run is launched; whether systemd accepted the timer is not
    // learned here.
    return QProcess::startDetached(_tools.systemdRun,
                                   runArguments(_tools, unit, notification, appName, markerPath));
}
