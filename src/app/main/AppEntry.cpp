#include "app/main/AppEntry.h"

#include "app/main/Config.h"
#include "app/main/EmbeddedBackend.h"
#include "app/main/Theme.h"
#include "app/providers/SelectionProvider.h"
#include "app/providers/TaskProvider.h"
#include "app/services/HttpClient.h"
#include "app/services/NotificationService.h"
#include "platform/LinkReceiver.h"
#include "platform/supabase/SupabaseAuth.h"
#include "platform/supabase/SupabaseClient.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDirIterator>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <QTranslator>

namespace {

void loadFonts() {
    QDirIterator it(QStringLiteral(":/assets/fonts"), {QStringLiteral("*.ttf")});
    while (it.hasNext()) {
        if (QFontDatabase::addApplicationFont(it.next()) < 0)
            qWarning().noquote() << "Fonts: cannot load" << it.filePath();
    }
}

// Qt's own texts (standard buttons, text menus, calendars) in Portuguese.
void loadQtTranslations() {
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* catalogue : {"qtbase", "qtdeclarative"}) {
        auto* translator = new QTranslator(qApp);
        if (translator->load(QLocale(), QString::fromLatin1(catalogue), QStringLiteral("_"), dir))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
}

} // namespace

void AppEntry::prepareProcess() {
    // The debug log is one plain line per entry, without level or category.
    qSetMessagePattern(QStringLiteral("%{message}"));
    QCoreApplication::setApplicationName(QStringLiteral("Velmar"));
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    loadQtTranslations();
    loadFonts();
    QGuiApplication::setFont(QFont(Theme::instance()->fontFamily()));
    QQuickStyle::setStyle(QStringLiteral("Material"));
}

void AppEntry::configureEngine(QQmlApplicationEngine& engine) {
    engine.addImportPath(QStringLiteral("qrc:/"));
}

AppEntry::AppEntry(const WindowReady& windowReady)
    : _windowReady(windowReady) {}

AppEntry::~AppEntry() = default;

int AppEntry::run(const QStringList& arguments, const WindowReady& windowReady) {
    prepareProcess();

    // The application does not read its arguments; only the link receiver
    // looks among them for sign-in callback links. A second start hands its
    // links to the running instance and ends here. The self-test stays
    // independent of any running instance.
    if (qEnvironmentVariableIntValue("VELMAR_SELF_TEST") != 1) {
        if (!LinkReceiver::instance().claim(arguments))
            return 0;
        if (!LinkReceiver::registerScheme(QCoreApplication::applicationFilePath()))
            qWarning().noquote() << "LinkReceiver: the velmar: scheme could not be registered";
    }

    Config config = Config::load(QProcessEnvironment::systemEnvironment(), Config::userIniPath());
    for (const QString& problem : config.problems())
        qWarning().noquote() << "Config:" << problem;
    Config::setCurrent(config);
    Theme::instance()->setMode(Theme::modeFromSetting(config.value(Config::Key::Theme)));

    AppEntry entry(windowReady);
    bool finished = false;
    bool ok = false;
    auto startTask = entry.start();
    startTask.then([&](bool started) {
        finished = true;
        ok = started;
        if (!started)
            QCoreApplication::exit(1);
    });
    if (finished && !ok)
        return 1;
    return QCoreApplication::exec();
}

QCoro::Task<bool> AppEntry::initializeBackendClient() {
    const Config& config = Config::current();
    QString url = config.value(Config::Key::BackendUrl);
    QString key = config.value(Config::Key::BackendKey);
    if (url.isEmpty()) {
        // No hosted backend configured: run our own on loopback.
        _embeddedBackend = std::make_unique<EmbeddedBackend>();
        if (!_embeddedBackend->start()) {
            qWarning().noquote() << "Startup error: the local backend could not start:"
                                 << _embeddedBackend->errorString();
            co_return false;
        }
        url = _embeddedBackend->url();
        key = _embeddedBackend->publishableKey();
        qInfo().noquote() << "Local backend at" << url;
    } else if (key.isEmpty()) {
        qWarning().noquote() << "Startup error: VELMAR_BACKEND_URL is set but the backend key "
                                "(VELMAR_BACKEND_KEY) is not";
        co_return false;
    }
    try {
        // One network access for the whole program.
        SupabaseOptions options;
        options.network = &HttpClient::network();
        // Sign-in callbacks arrive as links, from our own command line or from later starts.
        options.linkReceiver = &LinkReceiver::instance();
        co_await SupabaseClient::initialize(QUrl(url), key, options);
    } catch (const std::exception& error) {
        qWarning().noquote() << "Startup error: the backend client could not be initialised:"
                             << error.what();
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> AppEntry::start() {
    // 1. The UI engine.
    _engine = std::make_unique<QQmlApplicationEngine>();
    configureEngine(*_engine);

    // 2. The backend client with its two settings; this restores a persisted session.
    if (!co_await initializeBackendClient())
        co_return false;

    // 3. Reminder notifications, before any screen can schedule one.
    co_await NotificationService::instance().init();

    // 5. The state holders every screen shares, then the root object.
    _taskProvider = std::make_unique<TaskProvider>();
    _selectionProvider = std::make_unique<SelectionProvider>(nullptr);
    _engine->load(QUrl(QStringLiteral("qrc:/Velmar/main/VelmarApp.qml")));
    if (_engine->rootObjects().isEmpty()) {
        qWarning().noquote() << "Startup error: the root window could not be loaded";
        co_return false;
    }
    auto* window = qobject_cast<QQuickWindow*>(_engine->rootObjects().constFirst());
    if (!window) {
        qWarning().noquote() << "Startup error: the root object is not a window";
        co_return false;
    }
    if (qEnvironmentVariableIntValue("VELMAR_SELF_TEST") == 1) {
        // The self-test ends once the first frame has been drawn.
        connect(
            window, &QQuickWindow::frameSwapped, qApp, [] { QCoreApplication::exit(0); },
            Qt::SingleShotConnection);
    }
    // A later start of the program brings this window to the front.
    connect(&LinkReceiver::instance(), &LinkReceiver::activationRequested, window, [window] {
        window->show();
        window->raise();
        window->requestActivate();
    });
    if (_windowReady)
        _windowReady(window);
    co_return true;
}
