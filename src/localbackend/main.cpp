// velmar-backend: the local backend as a program of its own.

#include "localbackend/LocalBackend.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

using localbackend::LocalBackend;

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmar-backend"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Velmar's local backend: auth, tables, procedures and change feed on "
                       "loopback, stored in SQLite."));
    parser.addHelpOption();
    // Has no default; it is required, and the check below exits when it is missing.
    const QCommandLineOption data(QStringLiteral("data"),
                                  QStringLiteral("Folder for the database and secrets."),
                                  QStringLiteral("DIR"));
    // Defaults to "0", so leaving out --port asks for a free port.
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Loopback port (0 picks a free one)."),
                                  QStringLiteral("PORT"), QStringLiteral("0"));
    const QCommandLineOption confirm(QStringLiteral("require-email-confirmation"),
                                     QStringLiteral("New accounts must confirm their e-mail."));
    const QCommandLineOption testOAuth(
        QStringLiteral("test-oauth-provider"),
        QStringLiteral("Offer a stand-in \"google\" provider that redirects straight back."));
    const QCommandLineOption testOAuthEmail(
        QStringLiteral("test-oauth-email"),
        QStringLiteral("Account the stand-in provider signs in without a login_hint."),
        QStringLiteral("EMAIL"));
    const QCommandLineOption siteUrl(QStringLiteral("site-url"),
                                     QStringLiteral("Default target of e-mail links."),
                                     QStringLiteral("URL"));
    const QCommandLineOption allow(QStringLiteral("redirect-allow"),
                                   QStringLiteral("Further allowed redirect pattern (repeatable)."),
                                   QStringLiteral("PATTERN"));
    const QCommandLineOption grantAdmin(QStringLiteral("grant-admin"),
                                        QStringLiteral("Make the account an administrator, then "
                                                       "exit."),
                                        QStringLiteral("EMAIL"));
    parser.addOptions({data, port, confirm, testOAuth, testOAuthEmail, siteUrl, allow, grantAdmin});
    parser.process(app);

    // Exit code 2 marks bad arguments, and 1 marks a failed start or an unknown account.
    if (!parser.isSet(data)) {
        std::fprintf(stderr, "velmar-backend: --data DIR is required\n");
        return 2;
    }
    bool portOk = false;
    // toUInt rejects text and negative numbers. The range check then catches values such as 70000,
    // which fit a uint but not a port.
    const uint portNumber = parser.value(port).toUInt(&portOk);
    if (!portOk || portNumber > 65535) {
        std::fprintf(stderr, "velmar-backend: --port needs a number from 0 to 65535\n");
        return 2;
    }

    LocalBackend::Options options;
    options.dataDir = parser.value(data);
    // With --grant-admin the given port is ignored and 0 is used, so a one-off grant does not need
    // the chosen port to be free.
    options.port = static_cast<quint16>(parser.isSet(grantAdmin) ? 0 : portNumber);
    options.requireEmailConfirmation = parser.isSet(confirm);
    options.testOAuthProvider = parser.isSet(testOAuth);
    // Assigned only when the option is given, so otherwise the Options default stays.
    if (parser.isSet(testOAuthEmail))
        options.testOAuthEmail = parser.value(testOAuthEmail);
    // An empty string when --site-url is absent.
    options.siteUrl = parser.value(siteUrl);
    // Every repeated --redirect-allow value is kept, in command-line order.
    options.redirectAllowList = parser.values(allow);

    LocalBackend backend(options);
    // The backend must be started before grantAdmin can run against it.
    if (!backend.start()) {
        std::fprintf(stderr, "velmar-backend: %s\n", qPrintable(backend.errorString()));
        return 1;
    }
    if (parser.isSet(grantAdmin)) {
        const QString email = parser.value(grantAdmin);
        if (!backend.grantAdmin(email)) {
            std::fprintf(stderr, "velmar-backend: no account has the e-mail %s\n",
                         qPrintable(email));
            return 1;
        }
        std::printf("%s is now an administrator\n", qPrintable(email));
        // The grant path returns before the event loop, so the backend never serves requests in
        // that run.
        return 0;
    }
    // The URL and key are printed on one line and flushed at once, so a process reading the pipe
    // sees them before exec blocks.
    std::printf("VELMAR_BACKEND_URL=%s VELMAR_BACKEND_KEY=%s\n", qPrintable(backend.url()),
                qPrintable(backend.publishableKey()));
    std::fflush(stdout);
    // Serves until the application quits; the event loop's exit code becomes the program's.
    return QCoreApplication::exec();
}
