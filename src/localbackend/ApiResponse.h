#pragma once

#include "localbackend/Json.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace localbackend {

struct ApiRequest;

/// One HTTP answer, built by the handlers and written by the server.
struct ApiResponse {
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;

    ApiResponse& withHeader(QByteArray name, QByteArray value) {
        headers.append({std::move(name), std::move(value)});
        return *this;
    }

    static ApiResponse json(int status, const Json& body,
                            QByteArray contentType = "application/json; charset=utf-8");
    static ApiResponse empty(int status);
    static ApiResponse redirect(const QString& location);

    /// The hosted gateway's own refusals (missing or unknown key).
    static ApiResponse gatewayError(const QString& message, const QString& hint);

    /// An error of the tables service: {code, message, details, hint}.
    static ApiResponse tableError(int status, const QString& code, const QString& message,
                                  const Json& details = nullptr, const Json& hint = nullptr);

    /// An error of the auth service. The body's shape follows the request: the
    /// versioned shape when the client sent a recent X-Supabase-Api-Version,
    /// the older one otherwise. `extra` keys are merged into the body.
    static ApiResponse authError(const ApiRequest& request, int status, const QString& code,
                                 const QString& message, const Json& extra = Json::object());

    /// The unversioned auth error shape, which some routes always use.
    static ApiResponse authErrorUnversioned(int status, const QString& code,
                                            const QString& message);
};

} // namespace localbackend
