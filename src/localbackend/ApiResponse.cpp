/*
 * Builds ApiResponse values for the handlers: a JSON body, an empty body, a redirect, and the
 * error shapes of the gateway, the tables service and the auth service. Every error helper goes
 * through json(), so status, content type and serialised body are set in one place, and extra
 * headers are appended with withHeader. authError reads the request's API-version header to choose
 * between two body shapes. authErrorUnversioned always uses the older shape.
 */
#include "localbackend/ApiResponse.h"

#include "localbackend/ApiRequest.h"

#include <QDate>

namespace localbackend {

namespace {
// The first dated version of the auth error shape.
const QDate firstVersionedApi(2024, 1, 1);

// The header is trimmed and parsed as an ISO date. A missing, malformed or earlier date gives an
// invalid or smaller QDate, and so the older error shape.
bool wantsVersionedErrors(const ApiRequest& request) {
    const QDate asked = QDate::fromString(
        QString::fromLatin1(request.header("x-supabase-api-version")).trimmed(), Qt::ISODate);
    return asked.isValid() && asked >= firstVersionedApi;
}
} // namespace

// The body is serialised compactly by the Json library. The default content type comes from the
// declaration.
ApiResponse ApiResponse::json(int status, const Json& body, QByteArray contentType) {
    ApiResponse response;
    response.status = status;
    response.contentType = std::move(contentType);
    response.body = QByteArray::fromStdString(body.dump());
    return response;
}

// Leaves contentType and body empty, as used for the 204 answer of logout.
ApiResponse ApiResponse::empty(int status) {
    ApiResponse response;
    response.status = status;
    return response;
}

ApiResponse ApiResponse::redirect(const QString& location) {
    ApiResponse response;
    response.status = 302;
    response.withHeader("Location", location.toUtf8());
    return response;
}

// Always 401, with a message and a hint. Unlike the auth helpers, it adds no error-code header.
ApiResponse ApiResponse::gatewayError(const QString& message, const QString& hint) {
    return json(401, {{"message", message.toStdString()}, {"hint", hint.toStdString()}});
}

ApiResponse ApiResponse::tableError(int status, const QString& code, const QString& message,
                                    const Json& details, const Json& hint) {
    ApiResponse response = json(status, {{"code", code.toStdString()},
                                         {"details", details},
                                         {"hint", hint},
                                         {"message", message.toStdString()}});
    // Only 401 answers carry the Bearer challenge header.
    if (status == 401)
        response.withHeader("WWW-Authenticate", "Bearer");
    return response;
}

ApiResponse ApiResponse::authError(const ApiRequest& request, int status, const QString& code,
                                   const QString& message, const Json& extra) {
    Json body;
    // A versioned body carries only code and message. The older body carries the numeric status as
    // "code", the text code as "error_code" and the text as "msg". For example, a 400
    // invalid_credentials becomes {"code":400,"error_code":"invalid_credentials","msg":...}.
    if (wantsVersionedErrors(request)) {
        body = {{"code", code.toStdString()}, {"message", message.toStdString()}};
    } else {
        body = {
            {"code", status}, {"error_code", code.toStdString()}, {"msg", message.toStdString()}};
    }
    // Extra keys are merged last, so they overwrite any base key of the same name.
    for (const auto& [key, value] : extra.items())
        body[key] = value;
    ApiResponse response = json(status, body);
    // The error-code header is sent with both shapes, so clients can read the code without parsing
    // the body.
    response.withHeader("x-sb-error-code", code.toUtf8());
    // The version header is echoed only when the versioned shape was chosen.
    if (wantsVersionedErrors(request))
        response.withHeader("X-Supabase-Api-Version", "2024-01-01");
    return response;
}

ApiResponse ApiResponse::authErrorUnversioned(int status, const QString& code,
                                              const QString& message) {
    ApiResponse response = json(
        status,
        {{"code", status}, {"error_code", code.toStdString()}, {"msg", message.toStdString()}});
    response.withHeader("x-sb-error-code", code.toUtf8());
    return response;
}

} // namespace localbackend
