#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHttpServer>
#include <QHttpServerResponder>
#include <QList>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QUrl>

#include <deque>
#include <map>
#include <nlohmann/json.hpp>
#include <vector>

/// A stand-in for the AI service on 127.0.0.1: chat completions and
/// transcriptions. It records every request and answers each with the next
/// scripted reply of its endpoint (a 500 saying so when none is left).
class FakeAiServer : public QObject {
    Q_OBJECT

public:
    enum class Endpoint { Chat, Transcription };

    struct Request {
        QByteArray method;
        QString path;
        /// In the order the client sent them.
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        /// The Clock's time when the request arrived.
        QDateTime at;

        [[nodiscard]] QByteArray header(const QByteArray& name) const;
        /// The body as JSON (discarded when it is not JSON).
        [[nodiscard]] nlohmann::ordered_json json() const;
    };

    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        /// Never answer: the connection stays open without a response head.
        bool hold = false;
    };

    explicit FakeAiServer(QObject* parent = nullptr);
    ~FakeAiServer() override;

    /// The base address to configure as the AI service.
    [[nodiscard]] QUrl url() const;
    /// Environment with the AI settings pointing here, added to `base`.
    [[nodiscard]] QProcessEnvironment
    environment(const QString& key, QProcessEnvironment base = QProcessEnvironment()) const;
    /// Makes the process settings point at this server with `key`.
    void useAsAiService(const QString& key) const;

    void enqueue(Endpoint endpoint, Reply reply);
    [[nodiscard]] const QList<Request>& requests(Endpoint endpoint) const;

    /// A chat completion whose reply text is `content`.
    static Reply completion(const QString& content);
    /// 429 whose error message is `message` (the wait hint reads "try again in 2.5s").
    static Reply rateLimited(const QString& message);
    /// 429 with an empty body.
    static Reply rateLimitedWithoutHint();
    static Reply status(int code, QByteArray body = {});
    /// 200 whose body is cut off in the middle of the JSON.
    static Reply malformedCompletion();
    /// A completion made only of action blocks: two creations, a deletion and an edit.
    static Reply actionBlocksOnly();
    /// A transcription answer (plain text).
    static Reply transcript(const QString& text);
    static Reply held();

signals:
    void requestReceived(FakeAiServer::Endpoint endpoint);

private:
    void handle(Endpoint endpoint, const QHttpServerRequest& request,
                QHttpServerResponder&& responder);

    QHttpServer _server;
    quint16 _port = 0;
    std::map<Endpoint, std::deque<Reply>> _replies;
    std::map<Endpoint, QList<Request>> _requests;
    std::vector<QHttpServerResponder> _held;
};

Q_DECLARE_METATYPE(FakeAiServer::Reply)
