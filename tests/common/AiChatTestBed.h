#pragma once

// What the assistant chat needs to run for real: a signed-in user on a local
// backend, a loaded task provider (the process-wide one), reminders going to
// a recording notifier, and the AI settings pointing at a fake AI service.

#include "TestBackend.h"
#include "app/main/Config.h"
#include "app/providers/TaskProvider.h"
#include "app/screens/AiChatScreenState.h"
#include "app/services/NotificationService.h"
#include "app/services/SupabaseTaskService.h"
#include "common/RunTask.h"
#include "fakes/ai/FakeAiServer.h"
#include "platform/PreferenceStore.h"
#include "platform/notifications/RecordingNotifier.h"
#include "platform/supabase/SupabaseClient.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>

class AiChatTestBed {
public:
    /// Starts the backend and signs a user up. Call once per test case.
    AiChatTestBed() {
        QStandardPaths::setTestModeEnabled(true);
        _backend = std::make_unique<TestBackend>();
        _client = _backend->newClient();
        _userId = TestBackend::signUp(*_client, QStringLiteral("assistant@example.com"));
        _notifications =
            std::make_unique<NotificationService>(std::make_unique<RecordingNotifier>());
        runTask(_notifications->init());
    }

    ~AiChatTestBed() {
        _provider.reset();
        Config::setCurrent(Config());
    }

    /// An empty account, nothing saved, a fresh provider and a fresh fake
    /// AI service. Call before each test.
    void reset() {
        _provider.reset();
        runTask(_client->from(QStringLiteral("tasks"))
                    .deleteRows()
                    .eq(QStringLiteral("user_id"), _userId)
                    .execute());
        runTask(_client->from(QStringLiteral("categories"))
                    .deleteRows()
                    .eq(QStringLiteral("user_id"), _userId)
                    .execute());
        PreferenceStore::instance().remove(AiChatScreenState::kMessagesKey);
        PreferenceStore::instance().remove(AiChatScreenState::kHistoryKey);
        _provider = std::make_unique<TaskProvider>(_client.get(), _notifications.get());
        runTask(_provider->loadFromSupabase());
        _ai = std::make_unique<FakeAiServer>();
        _ai->useAsAiService(QStringLiteral("gsk_test_key"));
    }

    [[nodiscard]] TestBackend& backend() { return *_backend; }
    [[nodiscard]] SupabaseClient& client() { return *_client; }
    [[nodiscard]] TaskProvider& provider() { return *_provider; }
    [[nodiscard]] FakeAiServer& ai() { return *_ai; }

    /// Adds a task through the provider and gives it back as stored.
    Task addTask(const QString& name, const QString& category = QStringLiteral("Geral")) {
        return runTask(_provider->addTask(name, category, std::nullopt, {}, 2));
    }

    /// The tasks as the backend holds them now.
    QList<Task> storedTasks() { return runTask(SupabaseTaskService::fetchTasks(_client.get())); }
    QStringList storedCategories() {
        return runTask(SupabaseTaskService::fetchCategories(_client.get()));
    }

    /// Types `text` into `chat`, sends it and waits until the send has ended.
    static bool send(AiChatScreenState& chat, const QString& text) {
        QSignalSpy finished(&chat, &AiChatScreenState::sendFinished);
        chat.setInput(text);
        chat.send();
        return finished.count() > 0 || finished.wait(20000);
    }

private:
    std::unique_ptr<TestBackend> _backend;
    std::unique_ptr<SupabaseClient> _client;
    std::unique_ptr<NotificationService> _notifications;
    std::unique_ptr<TaskProvider> _provider;
    std::unique_ptr<FakeAiServer> _ai;
    QString _userId;
};
