#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <utility>

class QHttpServerRequest;

namespace localbackend {

/// One HTTP request, read once into plain values.
struct ApiRequest {
    QString method;
    /// The path, percent-decoded.
    QString path;
    /// Query parameters in order, decoded the way the hosted services decode
    /// them: "+" is a space and percent escapes are undone.
    QList<std::pair<QString, QString>> query;
    /// Header names in lower case; repeated headers joined with ", ".
    QHash<QByteArray, QByteArray> headers;
    QByteArray body;

    static ApiRequest from(const QHttpServerRequest& request);

    /// Splits a raw (still encoded) query string into decoded pairs.
    static QList<std::pair<QString, QString>> parseQuery(const QByteArray& rawQuery);

    [[nodiscard]] QByteArray header(const QByteArray& lowerCaseName) const {
        return headers.value(lowerCaseName);
    }
    [[nodiscard]] bool hasQuery(const QString& name) const;
    /// First value of the query parameter `name`, or empty.
    [[nodiscard]] QString queryValue(const QString& name) const;
};

} // namespace localbackend
