#pragma once

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class EmbeddedBackend;
class SelectionProvider;
class TaskProvider;
class QQmlApplicationEngine;
class QQuickWindow;

/// The application's entry point: prepares the services that must exist
/// before the first screen, in a fixed order, then shows the root window.
class AppEntry : public QObject {
    Q_OBJECT

public:
    /// Handed the root window once it exists; the host decides how to show it.
    using WindowReady = std::function<void(QQuickWindow*)>;

    /// Runs the whole application and returns the process's exit code.
    /// `arguments` are the command line without the program path; the
    /// application itself does not read them.
    static int run(const QStringList& arguments, const WindowReady& windowReady);

    /// Process-wide set-up that must precede the UI engine: message pattern,
    /// locale and translations, fonts, style. Tests call it too.
    static void prepareProcess();

    /// Makes the engine find the Velmar module compiled into the library.
    static void configureEngine(QQmlApplicationEngine& engine);

private:
    explicit AppEntry(const WindowReady& windowReady);
    ~AppEntry() override;
    QCoro::Task<bool> start();
    QCoro::Task<bool> initializeBackendClient();

    WindowReady _windowReady;
    std::unique_ptr<EmbeddedBackend> _embeddedBackend;
    // Outlives the engine, whose pages read it until they are gone.
    std::unique_ptr<TaskProvider> _taskProvider;
    std::unique_ptr<SelectionProvider> _selectionProvider;
    std::unique_ptr<QQmlApplicationEngine> _engine;
};
