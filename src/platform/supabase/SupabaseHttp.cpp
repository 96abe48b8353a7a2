/*
 * Sends one request through Qt's network access manager and turns the reply into a plain Response.
 * Headers are copied as given, redirects are not followed so a 3xx comes back as an answer, and
 * the caller's time-out limits the transfer. Only a missing HTTP status or a transport-level error
 * becomes a NetworkException; every status, successful or not, is returned with its body and
 * headers.
 */
#include "platform/supabase/SupabaseHttp.h"

#include "platform/supabase/NetworkException.h"

#include <QBuffer>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

QByteArray SupabaseHttp::Response::header(const QByteArray& name) const {
    // Returns the first match only; an absent header and one present but empty both give an empty
    // array.
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QCoro::Task<SupabaseHttp::Response> SupabaseHttp::send(QNetworkAccessManager* network,
                                                       Request request,
                                                       std::chrono::milliseconds timeout) {
    QNetworkRequest networkRequest(request.url);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    networkRequest.setTransferTimeout(static_cast<int>(timeout.count()));
    // Redirects from the backend are answers in their own right (the OAuth
    // routes redirect on purpose); never follow them with our headers.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::ManualRedirectPolicy);

    // The buffer is created even without a body; parenting it to the reply below makes the reply
    // delete it either way.
    auto* body = new QBuffer();
    body->setData(request.body);
    body->open(QIODevice::ReadOnly);
    // deleteLater rather than delete, since the reply may still be delivering signals; the
    // unique_ptr releases it on every exit, including the throw below.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        network->sendCustomRequest(networkRequest, request.method,
                                   request.hasBody ? body : nullptr),
        [](QNetworkReply* r) { r->deleteLater(); });
    body->setParent(reply.get());

    co_await reply.get();

    Response response;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Errors below the proxy range are transport failures (refused, reset,
    // timed out); HTTP error statuses are ordinary answers.
    const bool transportFailed = reply->error() != QNetworkReply::NoError &&
                                 reply->error() < QNetworkReply::ProxyConnectionRefusedError;
    if (!status.isValid() || transportFailed) {
        throw NetworkException(
            QStringLiteral("Cannot reach the backend at %1: %2")
                .arg(request.url.adjusted(QUrl::RemoveQuery).toString(), reply->errorString()));
    }
    response.status = status.toInt();
    response.body = reply->readAll();
    for (const auto& pair : reply->rawHeaderPairs())
        response.headers.append({pair.first, pair.second});
    co_return response;
}
