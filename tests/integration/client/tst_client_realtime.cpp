// Change-feed channels of the backend client against the local backend:
// changes made by one client reach another, and only their owner.
#include "ClientTestKit.h"
#include "LocalBackendFixture.h"
#include "common/RunTask.h"
#include "platform/Clock.h"
#include "platform/SecureStorage.h"
#include "platform/supabase/RealtimeChannel.h"
#include "platform/supabase/RealtimeClient.h"
#include "platform/supabase/SupabaseAuth.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QtTest>

using Json = nlohmann::ordered_json;

namespace {

// Collects the changes one channel delivers.
class ChangeLog : public QObject {
    Q_OBJECT

public:
    // Changes are kept in the order the channel delivered them.
    QList<RealtimeChange> changes;
    RealtimeChannel::Handler handler() {
        return [this](const RealtimeChange& change) {
            changes.append(change);
            // `arrived` lets a test wait on a spy instead of polling.
            emit arrived();
        };
    }
    [[nodiscard]] QStringList titles() const {
        QStringList out;
        for (const auto& change : changes) {
            const Json& row =
                change.type == ChangeEvent::Delete ? change.oldRecord : change.newRecord;
            out.append(
                QString::fromStdString(row.value("title", row.value("name", std::string("?")))));
        }
        return out;
    }

signals:
    void arrived();
};

Json categoryRow(const QString& userId, const QString& name) {
    return Json{{"user_id", userId.toStdString()}, {"name", name.toStdString()}, {"sort_order", 0}};
}

bool waitSubscribed(RealtimeChannel& channel) {
    // The status is checked first, because `subscribed` may have been emitted before the spy
    // existed. In that case waiting would time out.
    if (channel.status() == RealtimeChannel::Status::Subscribed)
        return true;
    QSignalSpy subscribed(&channel, &RealtimeChannel::subscribed);
    // Returns false if no subscription arrives within 10 s.
    return subscribed.wait(10000);
}

} // namespace

class TestClientRealtime : public QObject {
    Q_OBJECT

private:
    LocalBackendFixture _backend;
    std::unique_ptr<ClientTestKit> _kit;

    // Inserts a category through `client`, waiting for the stored row.
    static QString insertCategory(SupabaseClient& client, const QString& name) {
        // `single()` makes `execute` return one row object instead of an array, so the generated
        // id can be read from it.
        const Json row = runTask(client.from("categories")
                                     .insert(categoryRow(*client.currentUserId(), name))
                                     .single()
                                     .execute());
        return QString::fromStdString(row.at("id").get<std::string>());
    }

private slots:
    void initTestCase() {
        SecureStorage::disableKeychain();
        QVERIFY(_backend.start());
        _kit = std::make_unique<ClientTestKit>(_backend.url(), _backend.key());
    }

    // Only `deadConnectionIsReplaced` freezes the clock. It is unfrozen here so the freeze does
    // not reach later tests.
    void cleanup() { Clock::instance().unfreeze(); }

    void changesReachTheOtherDevice() {
        auto laptop = _kit->signedUpClient(QStringLiteral("devices"));
        const QString email = laptop->auth().currentUser()->email;
        const QString uid = *laptop->currentUserId();
        // The storage key includes the uid, so the desktop keeps its own session apart from the
        // laptop's.
        auto desktop = _kit->client(QStringLiteral("desktop-") + uid);
        runTask(desktop->auth().signInWithPassword(email, ClientTestKit::password));

        ChangeLog log;
        RealtimeChannel& channel =
            desktop->channel(QStringLiteral("realtime:categories:") + uid)
                .on(ChangeEvent::Insert | ChangeEvent::Update | ChangeEvent::Delete,
                    QStringLiteral("public"), QStringLiteral("categories"), log.handler())
                .subscribe();
        // The channel must be subscribed before the laptop writes; otherwise the first change
        // could be missed.
        QVERIFY(waitSubscribed(channel));
        QCOMPARE(channel.topic(), QStringLiteral("realtime:categories:") + uid);

        const QString id = insertCategory(*laptop, QStringLiteral("Casa"));
        runTask(laptop->from("categories").update(Json{{"name", "Lar"}}).eq("id", id).execute());
        runTask(laptop->from("categories").deleteRows().eq("id", id).execute());
        // All three changes come from the laptop's session and must arrive at the desktop's
        // channel.
        QTRY_COMPARE(log.changes.size(), 3);

        QCOMPARE(log.changes.at(0).type, ChangeEvent::Insert);
        QCOMPARE(log.changes.at(1).type, ChangeEvent::Update);
        QCOMPARE(log.changes.at(2).type, ChangeEvent::Delete);
        QCOMPARE(log.changes.at(0).table, QStringLiteral("categories"));
        QCOMPARE(log.changes.at(0).schema, QStringLiteral("public"));
        QCOMPARE(log.changes.at(0).newRecord.at("user_id").get<std::string>(), uid.toStdString());
        // An insert carries the new row only.
        QCOMPARE(log.changes.at(0).oldRecord, Json::object());
        // A delete names the row it removed by id and by name.
        QCOMPARE(log.changes.at(2).oldRecord.at("id").get<std::string>(), id.toStdString());
        QCOMPARE(log.changes.at(2).oldRecord.at("name"), "Lar");
        QCOMPARE(log.changes.at(2).newRecord, Json::object());
        // The delete's title comes from its old record, so it repeats "Lar".
        QCOMPARE(log.titles(), (QStringList{"Casa", "Lar", "Lar"}));

        // Once removed, the channel delivers nothing more.
        runTask(desktop->removeChannel(&channel));
        // The barrier channel is subscribed after the first one was removed. Once the barrier has
        // seen the new insert, the removed channel would have seen it too, so a count still at 3
        // shows it got nothing.
        ChangeLog barrier;
        RealtimeChannel& other = desktop->channel(QStringLiteral("realtime:barrier:") + uid)
                                     .on(ChangeEvent::All, QStringLiteral("public"),
                                         QStringLiteral("categories"), barrier.handler())
                                     .subscribe();
        QVERIFY(waitSubscribed(other));
        insertCategory(*laptop, QStringLiteral("Depois"));
        QTRY_COMPARE(barrier.changes.size(), 1);
        QCOMPARE(log.changes.size(), 3);
    }

    void otherUsersChangesStayAway() {
        auto alice = _kit->signedUpClient(QStringLiteral("alice"));
        auto bob = _kit->signedUpClient(QStringLiteral("bob"));
        ChangeLog bobsLog;
        RealtimeChannel& channel =
            bob->channel(QStringLiteral("realtime:categories:") + *bob->currentUserId())
                .on(ChangeEvent::All, QStringLiteral("public"), QStringLiteral("categories"),
                    bobsLog.handler())
                .subscribe();
        QVERIFY(waitSubscribed(channel));
        const QString aliceRow = insertCategory(*alice, QStringLiteral("da Alice"));
        // Alice's insert and delete are both on the feed ahead of Bob's insert.
        runTask(alice->from("categories").deleteRows().eq("id", aliceRow).execute());
        // Bob's own change comes after Alice's on the same feed: once it is
        // here, anything of hers would have been too.
        insertCategory(*bob, QStringLiteral("do Bob"));
        QTRY_COMPARE(bobsLog.changes.size(), 1);
        // Only Bob's own row arrives, with none of Alice's.
        QCOMPARE(bobsLog.titles(), QStringList{"do Bob"});
    }

    // A heartbeat left unanswered means a dead connection: the client
    // reconnects and joins its channel again, and changes flow once more.
    void deadConnectionIsReplaced() {
        // Frozen from the start, so that every heartbeat waits on it.
        Clock::instance().freeze(QDateTime::currentDateTime());
        // The clock is frozen before the client exists, so its heartbeat timer is driven only by
        // `advance`.
        auto client = _kit->signedUpClient(QStringLiteral("heartbeat"));
        ChangeLog log;
        RealtimeChannel& channel =
            client->channel(QStringLiteral("realtime:categories:") + *client->currentUserId())
                .on(ChangeEvent::All, QStringLiteral("public"), QStringLiteral("categories"),
                    log.handler())
                .subscribe();
        QVERIFY(waitSubscribed(channel));
        QSignalSpy disconnected(&client->realtime(), &RealtimeClient::disconnected);
        QSignalSpy acknowledged(&client->realtime(), &RealtimeClient::heartbeatAcknowledged);
        QSignalSpy subscribedAgain(&channel, &RealtimeChannel::subscribed);

        const auto interval = client->options().heartbeatInterval;
        Clock::instance().advance(interval); // heartbeat sent...
        QVERIFY(acknowledged.wait(10000));   // ...and answered
        Clock::instance().advance(interval);
        QCOMPARE(disconnected.size(), 0);
        QVERIFY(acknowledged.wait(10000));
        // The two advances happen with no event loop in between, so the answer to this heartbeat
        // cannot be processed.
        Clock::instance().advance(interval); // sent; no time for an answer
        Clock::instance().advance(interval); // still unanswered: dead
        // The heartbeat is still pending when the next interval ends, and that counts as a dead
        // connection.
        QCOMPARE(disconnected.size(), 1);
        QCOMPARE(channel.status(), RealtimeChannel::Status::Errored);
        // Reconnecting waits for the first delay in `reconnectDelays`, which is measured on the
        // frozen clock.
        Clock::instance().advance(client->options().reconnectDelays.first());
        QVERIFY(subscribedAgain.wait(10000));

        insertCategory(*client, QStringLiteral("depois"));
        QTRY_COMPARE(log.titles(), QStringList{"depois"});
    }

    void rejoinAfterTheBackendRestarts() {
        auto client = _kit->signedUpClient(QStringLiteral("restart"));
        ChangeLog log;
        RealtimeChannel& channel =
            client->channel(QStringLiteral("realtime:categories:") + *client->currentUserId())
                .on(ChangeEvent::All, QStringLiteral("public"), QStringLiteral("categories"),
                    log.handler())
                .subscribe();
        QVERIFY(waitSubscribed(channel));
        QSignalSpy subscribedAgain(&channel, &RealtimeChannel::subscribed);
        QSignalSpy disconnected(&client->realtime(), &RealtimeClient::disconnected);

        QVERIFY(_backend.restart());
        // The disconnect may already have been recorded while `restart` ran, so a count of one
        // also passes.
        QVERIFY(disconnected.wait(10000) || disconnected.size() == 1);
        // The longer wait leaves room for reconnect attempts while the backend comes back up.
        QVERIFY(subscribedAgain.wait(30000));
        insertCategory(*client, QStringLiteral("de volta"));
        QTRY_COMPARE(log.titles(), QStringList{"de volta"});
    }

    void joinedChannelsOutliveARefresh() {
        auto client = _kit->signedUpClient(QStringLiteral("token"));
        ChangeLog log;
        RealtimeChannel& channel =
            client->channel(QStringLiteral("realtime:categories:") + *client->currentUserId())
                .on(ChangeEvent::All, QStringLiteral("public"), QStringLiteral("categories"),
                    log.handler())
                .subscribe();
        QVERIFY(waitSubscribed(channel));
        const QString before = client->auth().currentSession()->refreshToken;
        // Refreshing replaces the session while the channel is joined. The channel must stay
        // subscribed and keep delivering changes.
        runTask(client->auth().refreshSession());
        QVERIFY(client->auth().currentSession()->refreshToken != before);
        insertCategory(*client, QStringLiteral("com o novo"));
        QTRY_COMPARE(log.titles(), QStringList{"com o novo"});
        QCOMPARE(channel.status(), RealtimeChannel::Status::Subscribed);
    }
};

QTEST_GUILESS_MAIN(TestClientRealtime)
#include "tst_client_realtime.moc"
