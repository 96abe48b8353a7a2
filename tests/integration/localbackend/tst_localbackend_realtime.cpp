/*
 * Exercises the local backend's realtime change feed over real WebSockets, in both the object
 * (1.0.0) and the array (2.0.0) frame serializers. FeedClient opens a socket from the harness URL
 * and queues every incoming text message in a QSignalSpy. Its next() turns the oldest queued
 * message into a Frame, whichever shape it had; send builds outgoing frames, and join wraps a
 * phx_join carrying a postgres_changes config and returns the frame that follows. The tests write
 * rows through the harness's REST calls and then read frames strictly in arrival order, so every
 * next() call must line up with the order in which the server emits them.
 */
#include "BackendHarness.h"

#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>

namespace {
// Returns the string stored at key, or a null QString when the key is absent or holds a
// non-string, so a missing field makes a comparison fail instead of being read as a string.
QString text(const Json& json, const char* key) {
    return json.contains(key) && json[key].is_string()
               ? QString::fromStdString(json[key].get<std::string>())
               : QString();
}

/// One frame, whichever serializer carried it.
struct Frame {
    // Left null for object-form frames, because next() never fills it from that shape.
    Json joinRef;
    // A reply echoes the ref of the client message it answers; pushed change events carry null
    // here, as the owner test checks.
    Json ref;
    QString topic;
    QString event;
    Json payload;
};

/// A change-feed client speaking either serializer over a real WebSocket.
class FeedClient {
public:
    // Blocks for up to 10 s on the connected signal. A refused handshake therefore shows up as
    // isOpen() returning false rather than as an error.
    FeedClient(const BackendHarness& harness, const QString& vsn, const QString& apikey = {})
        : _v2(vsn == QLatin1String("2.0.0"))
        , _received(&_socket, &QWebSocket::textMessageReceived) {
        QString url =
            harness.url().replace("http://", "ws://") + "/realtime/v1/websocket?vsn=" + vsn;
        // An empty apikey falls back to the harness's own key; a non-empty one replaces it, as
        // socketNeedsAProjectKey does.
        url += "&apikey=" + (apikey.isEmpty() ? harness.key() : apikey);
        QSignalSpy connected(&_socket, &QWebSocket::connected);
        _socket.open(QUrl(url));
        _open = connected.wait(10000);
    }

    [[nodiscard]] bool isOpen() const { return _open; }

    void send(const QString& topic, const QString& event, const Json& payload, const QString& ref,
              const QString& joinRef = {}) {
        // An empty joinRef is sent as JSON null, not as an empty string.
        const Json join = joinRef.isEmpty() ? Json(nullptr) : Json(joinRef.toStdString());
        Json frame;
        // The 2.0.0 form is a positional array [join_ref, ref, topic, event, payload]; the 1.0.0
        // form is an object keyed by field name.
        if (_v2)
            frame = Json::array(
                {join, ref.toStdString(), topic.toStdString(), event.toStdString(), payload});
        else
            frame = {{"topic", topic.toStdString()},
                     {"event", event.toStdString()},
                     {"payload", payload},
                     {"ref", ref.toStdString()},
                     {"join_ref", join}};
        _socket.sendTextMessage(QString::fromStdString(frame.dump()));
    }

    /// The next frame from the server.
    Frame next() {
        // Queued messages are consumed first, and the method waits (up to 10 s) only when none is
        // queued. A timeout yields a default Frame, whose empty event and topic make the caller's
        // comparisons fail.
        if (_received.isEmpty() && !_received.wait(10000))
            return {};
        // Removes the oldest signal emission and takes its single argument, the message text.
        const Json raw = Json::parse(_received.takeFirst().first().toString().toStdString());
        if (_v2)
            return {raw[0], raw[1], QString::fromStdString(raw[2]), QString::fromStdString(raw[3]),
                    raw[4]};
        // The object form never carries join_ref from the server.
        if (raw.contains("join_ref"))
            return {};
        // An object-form frame has no join_ref, so joinRef stays null.
        return {nullptr, raw["ref"], QString::fromStdString(raw["topic"]),
                QString::fromStdString(raw["event"]), raw["payload"]};
    }

    /// Joins `topic` for changes of `tables` ("table" or "table:EVENT") and
    /// returns the reply.
    Frame join(const QString& topic, const QStringList& tables, const QString& token,
               const QString& ref, const QString& filter = {}) {
        // Each entry becomes one binding in schema public: "categories:DELETE" gives event DELETE
        // on table categories, while "tasks" gives event "*". The same filter, when given, is
        // added to every binding.
        Json changes = Json::array();
        for (const QString& entry : tables) {
            Json binding = {{"event", entry.section(':', 1, 1).isEmpty()
                                          ? "*"
                                          : entry.section(':', 1, 1).toStdString()},
                            {"schema", "public"},
                            {"table", entry.section(':', 0, 0).toStdString()}};
            if (!filter.isEmpty())
                binding["filter"] = filter.toStdString();
            changes.push_back(binding);
        }
        // The ref is also sent as the join ref, so later leave and access_token messages on this
        // channel must name it, as channelLifecycle does with "6". Only the phx_reply is returned;
        // the "system" notice that may follow stays queued for the caller's next().
        send(topic, "phx_join",
             {{"config",
               {{"broadcast", {{"ack", false}, {"self", false}}},
                {"presence", {{"key", ""}, {"enabled", false}}},
                {"postgres_changes", changes},
                {"private", false}}},
              {"access_token", token.toStdString()}},
             ref, ref);
        return next();
    }

private:
    // Only "2.0.0" selects the array form; any other version string uses the object form.
    bool _v2;
    QWebSocket _socket;
    // Members are built in declaration order, so _socket already exists when this spy attaches to
    // its textMessageReceived signal.
    QSignalSpy _received;
    bool _open = false;
};
} // namespace

class TestLocalBackendRealtime : public QObject {
    Q_OBJECT

private slots:
    // Runs the owner test once per serializer.
    void changesReachOnlyTheOwner_data() {
        QTest::addColumn<QString>("vsn");
        QTest::newRow("objects (1.0.0)") << "1.0.0";
        QTest::newRow("arrays (2.0.0)") << "2.0.0";
    }

    void changesReachOnlyTheOwner() {
        QFETCH(QString, vsn);
        BackendHarness harness;
        const Json ana = harness.signUp(QStringLiteral("ana@example.org"));
        const Json bruno = harness.signUp(QStringLiteral("bruno@example.org"));
        const QString anaToken = BackendHarness::accessToken(ana);
        const QString brunoToken = BackendHarness::accessToken(bruno);
        const std::string anaId = BackendHarness::userId(ana).toStdString();
        const std::string brunoId = BackendHarness::userId(bruno).toStdString();

        FeedClient anaFeed(harness, vsn);
        FeedClient brunoFeed(harness, vsn);
        QVERIFY(anaFeed.isOpen() && brunoFeed.isOpen());
        // The topic is only a channel name; which changes reach the channel depends on the token
        // and the bindings.
        const QString tasksTopic = "realtime:tasks:" + QString::fromStdString(anaId);
        const Frame joined = anaFeed.join(tasksTopic, {"tasks"}, anaToken, "1");
        QCOMPARE(joined.event, QStringLiteral("phx_reply"));
        COMPARE_JSON(joined.ref, Json("1"));
        QCOMPARE(text(joined.payload, "status"), QStringLiteral("ok"));
        // The reply echoes each binding with an integer id. Change frames later list that id under
        // "ids", which is how a change is matched to its binding.
        const Json echoed = joined.payload["response"]["postgres_changes"];
        QCOMPARE(echoed.size(), 1u);
        QVERIFY(echoed[0]["id"].is_number_integer());
        QCOMPARE(text(echoed[0], "table"), QStringLiteral("tasks"));
        QVERIFY(!echoed[0].contains("filter"));
        const Frame subscribed = anaFeed.next();
        QCOMPARE(subscribed.event, QStringLiteral("system"));
        QCOMPARE(text(subscribed.payload, "message"), QStringLiteral("Subscribed to PostgreSQL"));
        // This second channel asks only for category deletions, so the category insert made later
        // must not reach it.
        QCOMPARE(
            text(
                anaFeed.join("realtime:categories:x", {"categories:DELETE"}, anaToken, "2").payload,
                "status"),
            QStringLiteral("ok"));
        // Discards the "system" notice so that the next frame read is a change.
        anaFeed.next(); // subscribed
        // Bruno watches the same tables, one of them with an owner filter.
        brunoFeed.join("realtime:tasks:b", {"tasks"}, brunoToken, "1",
                       "user_id=eq." + QString::fromStdString(brunoId));
        QCOMPARE(text(brunoFeed.next().payload, "message"),
                 QStringLiteral("Subscribed to PostgreSQL"));
        // This channel has no filter, yet it still must not receive the other user's category
        // changes.
        brunoFeed.join("realtime:categories:b", {"categories"}, brunoToken, "2");
        brunoFeed.next();

        // Five writes in a fixed order: task insert, update and delete, then category insert and
        // delete. anaFeed should receive four frames, because the category insert matches none of
        // its bindings.
        const Json task =
            harness.insert("tasks", {{"user_id", anaId}, {"title", "Comprar pão"}}, anaToken);
        const QString byId = "/rest/v1/tasks?id=eq." + text(task, "id");
        harness.send("PATCH", byId, BackendHarness::body({{"completed", true}}), anaToken);
        harness.send("DELETE", byId, {}, anaToken);
        const Json category =
            harness.insert("categories", {{"user_id", anaId}, {"name", "Trabalho"}}, anaToken);
        harness.send("DELETE", "/rest/v1/categories?id=eq." + text(category, "id"), {}, anaToken);

        // The change body sits under payload.data.
        const auto change = [](const Frame& frame) { return frame.payload["data"]; };
        const Frame inserted = anaFeed.next();
        QCOMPARE(inserted.event, QStringLiteral("postgres_changes"));
        QCOMPARE(inserted.topic, tasksTopic);
        // Pushes carry null ref and join ref, unlike replies.
        QVERIFY(inserted.ref.is_null() && inserted.joinRef.is_null());
        COMPARE_JSON(inserted.payload["ids"], Json::array({echoed[0]["id"]}));
        QCOMPARE(text(change(inserted), "type"), QStringLiteral("INSERT"));
        QCOMPARE(text(change(inserted)["record"], "title"), QStringLiteral("Comprar pão"));
        // An insert omits old_record and a delete omits record; an update carries both, so
        // completed can be seen going from false to true.
        QVERIFY(!change(inserted).contains("old_record"));
        QVERIFY(text(change(inserted), "commit_timestamp").endsWith('Z'));
        const Frame updated = anaFeed.next();
        QCOMPARE(text(change(updated), "type"), QStringLiteral("UPDATE"));
        COMPARE_JSON(change(updated)["record"]["completed"], Json(true));
        COMPARE_JSON(change(updated)["old_record"]["completed"], Json(false));
        const Frame deleted = anaFeed.next();
        QCOMPARE(text(change(deleted), "type"), QStringLiteral("DELETE"));
        QVERIFY(!change(deleted).contains("record"));
        COMPARE_JSON(change(deleted)["old_record"]["id"], task["id"]);
        // Only the category's deletion was asked for, and it names the category.
        const Frame categoryGone = anaFeed.next();
        QCOMPARE(categoryGone.topic, QStringLiteral("realtime:categories:x"));
        QCOMPARE(text(change(categoryGone), "type"), QStringLiteral("DELETE"));
        QCOMPARE(text(change(categoryGone)["old_record"], "name"), QStringLiteral("Trabalho"));

        // Bruno heard none of it: his first event is his own.
        harness.insert("tasks", {{"user_id", brunoId}, {"title", "Meu"}}, brunoToken);
        // Had any of the first user's changes reached brunoFeed, they would be queued ahead of
        // this frame and its title would not match.
        const Frame own = brunoFeed.next();
        QCOMPARE(text(change(own)["record"], "title"), QStringLiteral("Meu"));
    }

    // Takes one socket through a heartbeat, a rejected join, a bad filter, a failed token refresh
    // and a leave. Refs 1 to 8 rise so that each reply can be told apart.
    void channelLifecycle() {
        BackendHarness harness;
        const Json ana = harness.signUp(QStringLiteral("ana@example.org"));
        FeedClient feed(harness, "1.0.0");
        QVERIFY(feed.isOpen());
        feed.send("phoenix", "heartbeat", Json::object(), "1");
        const Frame beat = feed.next();
        QCOMPARE(beat.topic, QStringLiteral("phoenix"));
        COMPARE_JSON(beat.payload, Json({{"status", "ok"}, {"response", Json::object()}}));

        // A malformed token is refused in the join reply itself.
        const Frame forged = feed.join("realtime:x", {"tasks"}, "not.a.token", "2");
        QCOMPARE(text(forged.payload, "status"), QStringLiteral("error"));
        QVERIFY(text(forged.payload["response"], "reason").startsWith("InvalidJWTToken"));

        // A bad filter still gets an "ok" join reply; the refusal arrives as a separate frame
        // right after it.
        const Frame badFilter = feed.join("realtime:y", {"tasks"}, BackendHarness::accessToken(ana),
                                          "3", "user_id=almost.1");
        QCOMPARE(text(badFilter.payload, "status"), QStringLiteral("ok"));
        const Frame refused = feed.next();
        QCOMPARE(text(refused.payload, "status"), QStringLiteral("error"));
        QVERIFY(text(refused.payload, "message").startsWith("Error parsing `filter` params"));

        feed.join("realtime:z", {"tasks"}, BackendHarness::accessToken(ana), "4");
        feed.next(); // subscribed
        // Refreshing a joined channel with an unusable token yields a system error frame and then
        // a phx_close.
        feed.send("realtime:z", "access_token", {{"access_token", "garbage.in.here"}}, "5", "4");
        const Frame error = feed.next();
        QCOMPARE(error.event, QStringLiteral("system"));
        QCOMPARE(text(error.payload, "status"), QStringLiteral("error"));
        QCOMPARE(feed.next().event, QStringLiteral("phx_close"));

        feed.join("realtime:w", {"tasks"}, BackendHarness::accessToken(ana), "6");
        feed.next(); // subscribed
        // The leave is answered with a phx_reply under the leave's ref "7", followed by a
        // phx_close under the join ref "6".
        feed.send("realtime:w", "phx_leave", Json::object(), "7", "6");
        const Frame left = feed.next();
        QCOMPARE(left.event, QStringLiteral("phx_reply"));
        COMPARE_JSON(left.ref, Json("7"));
        const Frame closed = feed.next();
        QCOMPARE(closed.event, QStringLiteral("phx_close"));
        COMPARE_JSON(closed.ref, Json("6"));
        // Once closed, the topic is no longer joined, so a message to it is answered with the
        // reason "unmatched topic".
        feed.send("realtime:w", "access_token", {{"access_token", "x"}}, "8", "6");
        QCOMPARE(text(feed.next().payload["response"], "reason"),
                 QStringLiteral("unmatched topic"));
    }

    // A wrong key keeps the handshake from completing, while the harness's own key opens the
    // socket, here with the array serializer.
    void socketNeedsAProjectKey() {
        BackendHarness harness;
        FeedClient stranger(harness, "1.0.0", "sb_publishable_wrong");
        QVERIFY(!stranger.isOpen());
        FeedClient member(harness, "2.0.0");
        QVERIFY(member.isOpen());
    }
};

QTEST_GUILESS_MAIN(TestLocalBackendRealtime)
#include "tst_localbackend_realtime.moc"
