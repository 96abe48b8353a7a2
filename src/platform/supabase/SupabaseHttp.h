#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QUrl>

#include <chrono>
#include <utility>

class QNetworkAccessManager;

/// Sends one HTTP request to the backend and hands back whatever it answered.
///
/// Every header is set by the caller; nothing is added implicitly, so the
/// request on the wire is exactly the one that was built.
class SupabaseHttp {
public:
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    struct Request {
        QByteArray method;
        QUrl url;
        Headers headers;
        /// Sent only when `hasBody` is true (a DELETE carries a content type but no body).
        QByteArray body;
        bool hasBody = false;
    };

    struct Response {
        int status = 0;
        QByteArray body;
        Headers headers;

        /// The first header of that name (case-insensitive), empty when absent.
        [[nodiscard]] QByteArray header(const QByteArray& name) const;
        [[nodiscard]] bool isSuccess() const { return status >= 200 && status < 300; }
    };

    /// Sends `request` and waits for the answer. Any HTTP status is a normal
    /// result; throws NetworkException when no HTTP answer arrived (refused
    /// connection, time-out after `timeout`, broken transfer).
    static QCoro::Task<Response> send(QNetworkAccessManager* network, Request request,
                                      std::chrono::milliseconds timeout);
};
