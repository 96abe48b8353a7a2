#pragma once

#include "localbackend/Json.h"
#include "localbackend/LocalBackend.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <utility>

using localbackend::Json;

/// QCOMPARE for JSON values, printing both documents on a mismatch.
#define COMPARE_JSON(actual, expected)                                                             \
    do {                                                                                           \
        const Json actualJson_ = (actual);                                                         \
        const Json expectedJson_ = (expected);                                                     \
        QVERIFY2(actualJson_ == expectedJson_,                                                     \
                 ("got " + actualJson_.dump() + ", expected " + expectedJson_.dump()).c_str());    \
    } while (false)
using localbackend::LocalBackend;

/// One HTTP answer as the tests look at it.
struct HttpResult {
    int status = 0;
    QByteArray body;
    QHash<QByteArray, QByteArray> headers;

    /// The body as JSON (null when it is empty or not JSON).
    [[nodiscard]] Json json() const;
    /// A response header; `name` in lower case.
    [[nodiscard]] QByteArray header(const QByteArray& name) const { return headers.value(name); }
};

/// A local backend in a temporary folder, and a small HTTP client for it that
/// speaks over real sockets.
class BackendHarness {
public:
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    explicit BackendHarness(LocalBackend::Options options = {});
    ~BackendHarness();

    LocalBackend& backend() { return *_backend; }
    [[nodiscard]] QString url() const { return _backend->url(); }
    [[nodiscard]] QString key() const { return _backend->publishableKey(); }

    /// Sends `method` to `pathAndQuery` (already encoded) with the project key,
    /// `token` as bearer when given, and `headers`. Redirects are not followed.
    HttpResult send(const QByteArray& method, const QString& pathAndQuery,
                    const QByteArray& body = {}, const QString& token = {},
                    const Headers& headers = {});
    /// As send(), with no project key at all.
    HttpResult sendWithoutKey(const QByteArray& method, const QString& pathAndQuery,
                              const QByteArray& body = {}, const Headers& headers = {});

    /// Signs up (confirmation off) and returns the session.
    Json signUp(const QString& email, const QString& password = QStringLiteral("s3cret-pw"));
    /// Inserts `row` into `table` as the session's user; returns the stored row.
    Json insert(const QString& table, const Json& row, const QString& token);
    /// Rows of `table` the token's user sees, with `query` appended.
    Json select(const QString& table, const QString& token, const QString& query = {});

    /// Lines of the outbox, parsed.
    [[nodiscard]] QList<Json> outbox() const;

    static QString accessToken(const Json& session);
    static QString userId(const Json& session);
    static QByteArray body(const Json& json) { return QByteArray::fromStdString(json.dump()); }

private:
    HttpResult exchange(const QByteArray& method, const QString& pathAndQuery,
                        const QByteArray& body, const Headers& headers);

    QTemporaryDir _dir;
    std::unique_ptr<LocalBackend> _backend;
    QNetworkAccessManager _network;
};
