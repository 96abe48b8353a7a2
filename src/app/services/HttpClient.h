#pragma once

#include <QByteArray>
#include <QCoroTask>

#include <stdexcept>

class QNetworkAccessManager;
class QNetworkReply;

/// The process-wide HTTP client: one network access manager on the UI thread,
/// shared by every service that talks to an outside HTTP API.
class HttpClient {
public:
    /// Status and body of a finished reply.
    struct Response {
        int status = 0;
        QByteArray body;
    };

    /// The service could not be reached, or the transfer broke off.
    class TransportError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    /// The one network access manager of the process.
    static QNetworkAccessManager& network();

    /// Takes ownership of `reply`, waits for it to finish and returns its
    /// status and whole body, whatever the status. Throws `TransportError`
    /// when no HTTP status arrived or the connection failed mid-way.
    static QCoro::Task<Response> finish(QNetworkReply* reply);
};
