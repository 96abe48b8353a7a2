/*
 * Opens and closes the pair of change-feed channels for one user. Because `subscribe` always
 * leaves first, at most one pair is open at a time. `leave` removes each live channel from the
 * client that opened it, then forgets that client and the user.
 */
#include "app/providers/TaskChangeFeed.h"

#include "platform/supabase/RealtimeChannel.h"
#include "platform/supabase/SupabaseClient.h"

using namespace Qt::StringLiterals;

TaskChangeFeed::~TaskChangeFeed() {
    leave();
}

void TaskChangeFeed::subscribe(SupabaseClient& client, const QString& userId, Handler onTask,
                               Handler onCategory) {
    leave();
    _client = &client;
    _userId = userId;
    // No filter on the server: the handlers check each row's owner.
    _taskChannel = &client.channel(u"realtime:tasks:"_s + userId)
                        .on(ChangeEvent::All, u"public"_s, u"tasks"_s, std::move(onTask))
                        .subscribe();
    _categoryChannel =
        &client.channel(u"realtime:categories:"_s + userId)
             .on(ChangeEvent::All, u"public"_s, u"categories"_s, std::move(onCategory))
             .subscribe();
}

void TaskChangeFeed::leave() {
    // The QPointers read as null once the client or a channel has been destroyed, so such a
    // channel is skipped rather than removed through a dangling pointer.
    for (QPointer<RealtimeChannel>* channel : {&_taskChannel, &_categoryChannel}) {
        // Removing completes at once; nothing waits for the backend's answer.
        if (*channel && _client)
            _client->removeChannel(channel->data());
        *channel = nullptr;
    }
    _client = nullptr;
    _userId.clear();
}
