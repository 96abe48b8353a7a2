/*
 * Sends a recording for transcription and returns the text. The whole file is read into memory and
 * posted with model, language and response format as a multipart form to the configured AI
 * endpoint. A detached watchdog coroutine aborts the reply when no HTTP status has arrived within
 * headTimeout. It sets a shared flag, so the sender can report that abort as a timeout rather than
 * a plain transport failure. Any status other than 200 becomes a runtime_error carrying the status
 * and body.
 */
#include "app/services/WhisperService.h"

#include "app/services/AiEndpoint.h"
#include "app/services/HttpClient.h"
#include "platform/Clock.h"

#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <memory>
#include <stdexcept>

namespace {

// One form-data field with a fixed name and a raw value.
QHttpPart textPart(const QByteArray& name, const QByteArray& value) {
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QByteArray("form-data; name=\"" + name + "\""));
    part.setBody(value);
    return part;
}

// The file name goes into a quoted header parameter: keep it on one line and inside its quotes.
QByteArray headerSafeFileName(const QString& fileName) {
    // For example, rec"1.m4a becomes rec%221.m4a, and CR and LF characters are dropped.
    QByteArray safe = fileName.toUtf8();
    safe.replace('"', "%22").replace('\r', "").replace('\n', "");
    return safe;
}

// Aborts `reply` when its head has not arrived within the time limit.
QCoro::Task<> abortWithoutHead(QPointer<QNetworkReply> reply, std::shared_ptr<bool> timedOut) {
    // Checks only once, after the wait. A reply that was deleted, has finished, or already carries
    // a status code is left alone.
    co_await Clock::instance().wait(WhisperService::headTimeout);
    if (!reply || reply->isFinished() ||
        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        co_return;
    *timedOut = true;
    reply->abort();
}

} // namespace

QCoro::Task<QString> WhisperService::transcribe(QString filePath) {
    // An open failure is reported with Qt's own error text.
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the recording: " + file.errorString().toStdString());
    QByteArray bytes = file.readAll();
    file.close();
    // Keeps the text after the last slash or backslash, e.g. "C:\rec\a.wav" gives "a.wav".
    const QString fileName = filePath.split(u'/').last().split(u'\\').last();
    co_return co_await _sendBytes(std::move(bytes), fileName);
}

QCoro::Task<QString> WhisperService::_sendBytes(QByteArray bytes, QString fileName) {
    const AiEndpoint endpoint = AiEndpoint::fromConfig();

    QNetworkRequest request(endpoint.url(QString::fromLatin1(transcriptionPath)));
    request.setRawHeader("Authorization", endpoint.authorization());
    // A redirect is not followed; its 3xx answer comes back as is and fails the 200 check below.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);

    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    form->append(textPart("model", model));
    form->append(textPart("language", "pt"));
    form->append(textPart("response_format", "text"));
    QHttpPart filePart;
    filePart.setHeader(
        QNetworkRequest::ContentDispositionHeader,
        QByteArray("form-data; name=\"file\"; filename=\"" + headerSafeFileName(fileName) + "\""));
    filePart.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
    filePart.setBody(bytes);
    form->append(filePart);

    QNetworkReply* reply = HttpClient::network().post(request, form);
    // The form must live while the upload runs, so it is handed to the reply, which deletes it
    // along with itself.
    form->setParent(reply);
    auto timedOut = std::make_shared<bool>(false);
    // Not awaited, so it runs on its own. The QPointer notices if the reply is deleted first, and
    // the shared flag outlives whichever coroutine ends first.
    abortWithoutHead(reply, timedOut);

    HttpClient::Response response;
    try {
        response = co_await HttpClient::finish(reply);
    } catch (const HttpClient::TransportError&) {
        // The watchdog's abort surfaces as a transport error; the flag turns it into a timeout
        // message, and any other transport error is rethrown unchanged.
        if (*timedOut)
            throw HttpClient::TransportError("the transcription service did not answer in time");
        throw;
    }
    const QString body = QString::fromUtf8(response.body);
    if (response.status != 200)
        throw std::runtime_error("Whisper API error " + std::to_string(response.status) + ": " +
                                 body.toStdString());
    // The text response format gives the transcript as the plain body; surrounding whitespace is
    // dropped.
    co_return body.trimmed();
}
