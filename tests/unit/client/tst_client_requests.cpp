// How table and procedure requests look on the wire, and how answers are read.
#include "platform/supabase/NetworkException.h"
#include "platform/supabase/PostgrestException.h"
#include "platform/supabase/QueryString.h"
#include "platform/supabase/SupabaseClient.h"

#include <QtTest>

#include <stdexcept>

using Json = nlohmann::ordered_json;

// Registers Request as a metatype so the data table can hold requests built in tableRequests_data.
Q_DECLARE_METATYPE(SupabaseHttp::Request)

class TestClientRequests : public QObject {
    Q_OBJECT

private:
    // Every request built from this client must carry this key as apikey and live under its
    // /rest/v1/ path.
    SupabaseClient _client{QUrl(QStringLiteral("http://127.0.0.1:54321/")),
                           QStringLiteral("sb_publishable_key"),
                           SupabaseOptions{.persistSession = false}};

    // Returns the first header whose name matches exactly, or the marker "<absent>", so a missing
    // header is told apart from one sent with an empty value.
    static QByteArray header(const SupabaseHttp::Request& request, const QByteArray& name) {
        for (const auto& [key, value] : request.headers) {
            if (key == name)
                return value;
        }
        return "<absent>";
    }

private slots:
    // The test checks both encode and decode, so each pair must round-trip.
    void formEncoding_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("encoded");
        // These characters stay literal: letters, digits, "*", "-", "." and "_".
        QTest::newRow("unreserved") << "aZ09*-._" << QByteArray("aZ09*-._");
        // A space becomes "+" and a literal plus becomes %2B, so decode can turn "+" back into a
        // space without losing real plus signs.
        QTest::newRow("space and plus") << "a b+c" << QByteArray("a+b%2Bc");
        // The "+" in a time-zone offset must be escaped or it would decode as a space; the colons
        // are escaped too.
        QTest::newRow("time-zone offset")
            << "eq.2025-01-01T10:00:00+00:00" << QByteArray("eq.2025-01-01T10%3A00%3A00%2B00%3A00");
        // Parentheses, commas and quotes, which PostgREST filters give meaning to, and URL
        // delimiters are all percent-encoded.
        QTest::newRow("delimiters")
            << "(a,\"b\")&x=y/z#?" << QByteArray("%28a%2C%22b%22%29%26x%3Dy%2Fz%23%3F");
        // Non-ASCII text is encoded as its UTF-8 bytes, here ã as C3 A3.
        QTest::newRow("accents") << "pão" << QByteArray("p%C3%A3o");
    }
    void formEncoding() {
        QFETCH(QString, text);
        QFETCH(QByteArray, encoded);
        QCOMPARE(QueryString::encode(text), encoded);
        QCOMPARE(QueryString::decode(encoded), text);
    }

    // inList wraps each value in double quotes, joins them with commas and wraps the list in
    // parentheses; an empty list is "()".
    void inListQuoting_data() {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("literal");
        QTest::newRow("empty") << QStringList() << "()";
        QTest::newRow("plain") << QStringList{"a", "b"} << "(\"a\",\"b\")";
        QTest::newRow("comma and parenthesis") << QStringList{"a,b", "c)"} << "(\"a,b\",\"c)\")";
        // Inside the quotes a quote becomes \" and a backslash \\, while commas and parentheses
        // need no escaping.
        QTest::newRow("quote and backslash")
            << QStringList{"c\"d", "e\\f"} << "(\"c\\\"d\",\"e\\\\f\")";
        QTest::newRow("comma with quote") << QStringList{"a,\"b"} << "(\"a,\\\"b\")";
    }
    void inListQuoting() {
        QFETCH(QStringList, values);
        QFETCH(QString, literal);
        QCOMPARE(QueryString::inList(values), literal);
    }

    // The URL, headers and body of each kind of call, exactly as sent.
    void tableRequests_data() {
        // Each row holds a built request and the method, full encoded URL, Prefer, Accept and body
        // it must have; "<absent>" marks a header that must not be sent.
        QTest::addColumn<SupabaseHttp::Request>("request");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("url");
        QTest::addColumn<QByteArray>("prefer");
        QTest::addColumn<QByteArray>("accept");
        QTest::addColumn<QByteArray>("body");

        const QByteArray base = "http://127.0.0.1:54321/rest/v1/";
        // Every request is built with the same token, so each must carry "Bearer user-token" as
        // Authorization.
        const auto build = [](const PostgrestQuery& query) {
            return query.buildRequest(QStringLiteral("user-token"));
        };
        // select() with no columns asks for "*"; here the filter lands between select and order.
        QTest::newRow("select with filter and order")
            << build(_client.from("tasks")
                         .select()
                         .eq("user_id", "u-1")
                         .order("sort_order", PostgrestQuery::Ascending, PostgrestQuery::NullsLast))
            << QByteArray("GET")
            << base + "tasks?select=*&user_id=eq.u-1&order=sort_order.asc.nullslast"
            << QByteArray("<absent>") << QByteArray("<absent>") << QByteArray();
        // The space after the comma is dropped and the comma itself becomes %2C, giving
        // select=id%2Ctitle.
        QTest::newRow("columns and descending order")
            << build(
                   _client.from("conversations")
                       .select("id, title")
                       .order("updated_at", PostgrestQuery::Descending, PostgrestQuery::NullsLast))
            << QByteArray("GET")
            << base + "conversations?select=id%2Ctitle&order=updated_at.desc.nullslast"
            << QByteArray("<absent>") << QByteArray("<absent>") << QByteArray();
        // eq writes its value after "eq." without quotes, only form-encoded, unlike in, which
        // quotes each value.
        QTest::newRow("eq values are not quoted")
            << build(_client.from("categories").select("name").eq("name", "a,b (\"c\")"))
            << QByteArray("GET") << base + "categories?select=name&name=eq.a%2Cb+%28%22c%22%29"
            << QByteArray("<absent>") << QByteArray("<absent>") << QByteArray();
        // single() on an insert adds select=*, Prefer return=representation and the single-object
        // Accept type, so the inserted row comes back as one object.
        QTest::newRow("single-object insert")
            << build(_client.from("tasks").insert(Json{{"name", "Pão"}, {"priority", 3}}).single())
            << QByteArray("POST") << base + "tasks?select=*" << QByteArray("return=representation")
            << QByteArray("application/vnd.pgrst.object+json")
            << QByteArray("{\"name\":\"Pão\",\"priority\":3}");
        // A plain insert sends neither select nor Prefer, so no row is asked back.
        QTest::newRow("insert without asking for the row")
            << build(_client.from("categories").insert(Json{{"name", "Casa"}}))
            << QByteArray("POST") << base + "categories" << QByteArray("<absent>")
            << QByteArray("<absent>") << QByteArray("{\"name\":\"Casa\"}");
        // update sends PATCH with only the filter in the query.
        QTest::newRow("update by id")
            << build(_client.from("tasks").update(Json{{"category", "Geral"}}).eq("id", "t-1"))
            << QByteArray("PATCH") << base + "tasks?id=eq.t-1" << QByteArray("<absent>")
            << QByteArray("<absent>") << QByteArray("{\"category\":\"Geral\"}");
        // The in list is quoted by inList and then form-encoded; the comma inside "t,2" stays
        // within its quotes.
        QTest::newRow("delete with in")
            << build(_client.from("tasks").deleteRows().in("id", {"t-1", "t,2"}))
            << QByteArray("DELETE") << base + "tasks?id=in.%28%22t-1%22%2C%22t%2C2%22%29"
            << QByteArray("<absent>") << QByteArray("<absent>") << QByteArray();
        // The table name is encoded as one path segment, so "/" and "?" become %2F and %3F and the
        // request stays under /rest/v1/.
        QTest::newRow("table name cannot leave its path segment")
            << build(_client.from("../auth/v1/user?x=1").select()) << QByteArray("GET")
            << base + "..%2Fauth%2Fv1%2Fuser%3Fx%3D1?select=*" << QByteArray("<absent>")
            << QByteArray("<absent>") << QByteArray();
    }
    void tableRequests() {
        QFETCH(SupabaseHttp::Request, request);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, url);
        QFETCH(QByteArray, prefer);
        QFETCH(QByteArray, accept);
        QFETCH(QByteArray, body);

        QCOMPARE(request.method, method);
        // toEncoded compares the exact bytes sent, so an encoding difference such as "+" versus
        // %20 fails the row.
        QCOMPARE(request.url.toEncoded(), url);
        QCOMPARE(header(request, "apikey"), QByteArray("sb_publishable_key"));
        QCOMPARE(header(request, "Authorization"), QByteArray("Bearer user-token"));
        QCOMPARE(header(request, "Prefer"), prefer);
        QCOMPARE(header(request, "Accept"), accept);
        // Reads name the schema in Accept-Profile; writes name it in Content-Profile and also send
        // a JSON Content-Type.
        if (method == "GET") {
            QCOMPARE(header(request, "Accept-Profile"), QByteArray("public"));
        } else {
            QCOMPARE(header(request, "Content-Profile"), QByteArray("public"));
            QCOMPARE(header(request, "Content-Type"), QByteArray("application/json"));
        }
        // hasBody must be false for rows whose expected body is empty, such as GET and DELETE, and
        // true for every row with a body.
        QCOMPARE(request.hasBody, !body.isEmpty());
        QCOMPARE(request.body, body);
    }

    // An update or delete with no filter would reach every row of the table, and buildRequest
    // throws logic_error instead of producing such a request.
    void changeWithoutFilterIsRefused() {
        QVERIFY_THROWS_EXCEPTION(
            std::logic_error, _client.from("tasks").update(Json{{"name", "x"}}).buildRequest("t"));
        QVERIFY_THROWS_EXCEPTION(std::logic_error,
                                 _client.from("tasks").deleteRows().buildRequest("t"));
    }

    // Rows without a scheme, with ftp, with an empty address or with a key of only spaces must all
    // make the constructor throw invalid_argument.
    void badSettingsAreRefused_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("key");
        QTest::newRow("no scheme") << "127.0.0.1:54321"
                                   << "k";
        QTest::newRow("other scheme") << "ftp://example.org"
                                      << "k";
        QTest::newRow("empty address") << ""
                                       << "k";
        QTest::newRow("empty key") << "https://example.org"
                                   << "  ";
    }
    void badSettingsAreRefused() {
        QFETCH(QString, url);
        QFETCH(QString, key);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, SupabaseClient(QUrl(url), key));
    }

    // Rows with a non-empty result expect success with that JSON text; the others expect a
    // PostgrestException with the given code and message.
    void answers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("result"); // JSON text of the result, when it succeeds
        QTest::addColumn<QString>("code");   // PostgrestException code, when it fails
        QTest::addColumn<QString>("message");

        QTest::newRow("rows") << 200 << QByteArray("[{\"id\":\"1\"}]") << "[{\"id\":\"1\"}]"
                              << ""
                              << "";
        // A 204 with no body parses to JSON null rather than failing.
        QTest::newRow("no content") << 204 << QByteArray() << "null"
                                    << ""
                                    << "";
        // A bare scalar body comes back as that JSON value.
        QTest::newRow("scalar from a procedure") << 200 << QByteArray("true") << "true"
                                                 << ""
                                                 << "";
        // Code and message are taken from the error body; details and hint are not checked here.
        QTest::newRow("not exactly one row")
            << 406
            << QByteArray("{\"code\":\"PGRST116\",\"details\":\"The result contains 0 rows\","
                          "\"hint\":null,\"message\":\"Cannot coerce the result to a single JSON "
                          "object\"}")
            << ""
            << "PGRST116"
            << "Cannot coerce the result to a single JSON object";
        QTest::newRow("row-level security")
            << 403
            << QByteArray("{\"code\":\"42501\",\"details\":null,\"hint\":null,"
                          "\"message\":\"new row violates row-level security policy for table "
                          "\\\"tasks\\\"\"}")
            << ""
            << "42501"
            << "new row violates row-level security policy for table \"tasks\"";
        // An error body without a code field keeps an empty code and still yields its message.
        QTest::newRow("gateway without a code")
            << 401 << QByteArray("{\"message\":\"Invalid API key\",\"hint\":\"Double check\"}")
            << ""
            << ""
            << "Invalid API key";
        // A non-JSON error body becomes the message as raw text.
        QTest::newRow("error that is not JSON") << 502 << QByteArray("Bad Gateway") << ""
                                                << ""
                                                << "Bad Gateway";
        // With an empty body the message falls back to "HTTP " and the status.
        QTest::newRow("error without body") << 500 << QByteArray() << ""
                                            << ""
                                            << "HTTP 500";
    }
    void answers() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, result);
        QFETCH(QString, code);
        QFETCH(QString, message);
        SupabaseHttp::Response response;
        response.status = status;
        response.body = body;
        // An empty result column marks a failing row, so only success rows take this early return.
        if (!result.isEmpty()) {
            QCOMPARE(QString::fromStdString(PostgrestQuery::parseResponse(response).dump()),
                     result);
            return;
        }
        try {
            PostgrestQuery::parseResponse(response);
            // Reached only if parseResponse returned normally; QFAIL ends the test here.
            QFAIL("no exception");
        } catch (const PostgrestException& error) {
            QCOMPARE(error.status(), status);
            QCOMPARE(error.code(), code);
            QCOMPARE(error.message(), message);
        }
    }

    // A 2xx whose body is cut off is reported as NetworkException, not PostgrestException, which
    // the rows above get only for error statuses.
    void successWithBrokenBodyIsANetworkError() {
        SupabaseHttp::Response response;
        response.status = 200;
        response.body = "[{\"id\":";
        QVERIFY_THROWS_EXCEPTION(NetworkException, PostgrestQuery::parseResponse(response));
    }
};

QTEST_GUILESS_MAIN(TestClientRequests)
#include "tst_client_requests.moc"
