#pragma once

// A signed-in user on a fresh local backend, the task list loaded, and the
// real root window showing the home screen.

#include "app/main/AppEntry.h"
#include "app/providers/TaskProvider.h"
#include "app/services/AuthService.h"
#include "common/AuthTestBackend.h"
#include "common/AuthTestWindow.h"
#include "common/RunTask.h"

#include <QAccessible>
#include <QStandardPaths>
#include <QTest>

#include <memory>

class HomeTestSession {
public:
    static constexpr const char* kPassword = "segredo1";

    /// Starts the backend, the task list and the window; check `ok()`.
    HomeTestSession() {
        _server = std::make_unique<AuthTestBackend>();
        if (!_server->ok())
            return;
        _provider = std::make_unique<TaskProvider>();
        _ui = std::make_unique<AuthTestWindow>();
        _ok = _ui->window() != nullptr;
    }

    ~HomeTestSession() {
        _ui.reset();
        _provider.reset();
        _server.reset();
    }

    /// Signs up `email` (which signs in), loads its tasks and shows a fresh
    /// home screen at `width` × `height`.
    bool signInAndShowHome(const QString& email, int width = 1280, int height = 720) {
        _email = email;
        runTask(AuthService::signUp(email, QString::fromLatin1(kPassword)));
        runTask(_provider->loadFromSupabase());
        _ui->window()->resize(width, height);
        Navigator::instance()->replace(QStringLiteral("screens/HomeScreen.qml"));
        return _ui->waitForPage(QStringLiteral("screens/HomeScreen.qml"));
    }

    [[nodiscard]] bool ok() const { return _ok; }
    [[nodiscard]] TaskProvider& tasks() { return *_provider; }
    [[nodiscard]] AuthTestWindow& ui() { return *_ui; }
    [[nodiscard]] AuthTestBackend& server() { return *_server; }
    [[nodiscard]] QString email() const { return _email; }

private:
    std::unique_ptr<AuthTestBackend> _server;
    std::unique_ptr<TaskProvider> _provider;
    std::unique_ptr<AuthTestWindow> _ui;
    QString _email;
    bool _ok = false;
};
