#include "app/services/HttpClient.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <memory>

QNetworkAccessManager& HttpClient::network() {
    // Parented to the application so it is gone before Qt shuts down, and
    // made again should a later application object ask for it.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

QCoro::Task<HttpClient::Response> HttpClient::finish(QNetworkReply* reply) {
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owned(
        reply, [](QNetworkReply* r) { r->deleteLater(); });
    if (!reply->isFinished())
        co_await qCoro(reply).waitForFinished();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    // Errors below 200 are those of the connection itself (refused, closed,
    // timed out, proxy); higher ones only describe the HTTP status.
    const bool connectionFailed = error != QNetworkReply::NoError && error < 200;
    if (!status.isValid() || connectionFailed)
        throw TransportError(reply->errorString().toStdString());
    co_return Response{status.toInt(), reply->readAll()};
}
