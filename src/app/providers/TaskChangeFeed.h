#pragma once

#include <QPointer>
#include <QString>

#include <functional>

class RealtimeChannel;
class SupabaseClient;
struct RealtimeChange;

/// The two change-feed channels that keep one user's tasks and categories
/// current: "realtime:tasks:<user>" and "realtime:categories:<user>", each
/// listening to inserts, updates and deletes of its table. Leaving removes
/// both from the backend client; destroying the feed leaves it.
class TaskChangeFeed {
public:
    using Handler = std::function<void(const RealtimeChange&)>;

    TaskChangeFeed() = default;
    ~TaskChangeFeed();
    TaskChangeFeed(const TaskChangeFeed&) = delete;
    TaskChangeFeed& operator=(const TaskChangeFeed&) = delete;

    /// Leaves any channels first, then opens and joins both channels of
    /// `userId` on `client`.
    void subscribe(SupabaseClient& client, const QString& userId, Handler onTask,
                   Handler onCategory);
    /// Removes both channels from the client they were opened on.
    void leave();

    /// The user whose channels are open; empty when none are.
    [[nodiscard]] const QString& userId() const { return _userId; }

private:
    QPointer<SupabaseClient> _client;
    QPointer<RealtimeChannel> _taskChannel;
    QPointer<RealtimeChannel> _categoryChannel;
    QString _userId;
};
