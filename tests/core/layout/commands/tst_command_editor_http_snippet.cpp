// The command editor's request text: the fetch() text written from the simple
// HTTP fields, the fetch and curl readers that fill them back, and the header,
// cookie and number checks.
#include "core/layout/commands/command_form_rules.h"
#include "core/layout/commands/fetch_snippet.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
namespace snippet = kelzo::layout::fetch_snippet;


namespace {

QString snippetMethodText(const std::optional<HttpMethod> &method)
{
    return method ? httpMethodName(*method) : QStringLiteral("none");
}

snippet::HttpFields snippetFields(const QString &target, const QString &port, const QString &payload,
                                  std::optional<HttpMethod> method, const QString &headers = {},
                                  const QString &cookies = {})
{
    snippet::HttpFields fields;
    fields.target = target;
    fields.port = port;
    fields.payload = payload;
    fields.method = method;
    fields.headers = headers;
    fields.cookies = cookies;
    return fields;
}

} // namespace

class TestCommandEditorHttpSnippet : public QObject
{
    Q_OBJECT

private slots:
    void writesFetchText_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<int>("method"); // -1: none
        QTest::addColumn<QString>("headers");
        QTest::addColumn<QString>("cookies");
        QTest::addColumn<QString>("expected");

        QTest::newRow("new command: four-line GET from the device address")
            << QString() << QString() << QStringLiteral("status") << -1 << QString() << QString()
            << QStringLiteral("fetch(\"http://10.0.0.2:80/status\", {\n  method: \"GET\",\n  headers: {}\n})");
        QTest::newRow("POST to a full URL with a quote and a line feed in the body")
            << QStringLiteral("https://h/x") << QString() << QStringLiteral("say \"hi\"\nnow") << int(HttpMethod::post)
            << QString() << QString()
            << QStringLiteral("fetch(\"https://h/x\", {\n  method: \"POST\",\n  headers: {},\n"
                              "  body: \"say \\\"hi\\\"\\nnow\"\n})");
        QTest::newRow("duplicate header keeps its place, bad line dropped, cookie last")
            << QStringLiteral("http://h/") << QString() << QString() << int(HttpMethod::get)
            << QStringLiteral("A: 1\nbad\nA: 2") << QStringLiteral("s=1")
            << QStringLiteral("fetch(\"http://h/\", {\n  method: \"GET\",\n  headers: {\n    \"A\": \"2\",\n"
                              "    \"Cookie\": \"s=1\"\n  }\n})");
        QTest::newRow("an existing Cookie header takes the cookie field's value")
            << QStringLiteral("http://h/") << QString() << QString() << int(HttpMethod::get)
            << QStringLiteral("Cookie: old\nB: 2") << QStringLiteral("s=1")
            << QStringLiteral("fetch(\"http://h/\", {\n  method: \"GET\",\n  headers: {\n    \"Cookie\": \"s=1\",\n"
                              "    \"B\": \"2\"\n  }\n})");
        QTest::newRow("bare host with port and path; GET carries no body")
            << QStringLiteral(" 10.0.0.5 ") << QStringLiteral("8080") << QStringLiteral("api/on") << int(HttpMethod::get)
            << QString() << QString()
            << QStringLiteral("fetch(\"http://10.0.0.5:8080/api/on\", {\n  method: \"GET\",\n  headers: {}\n})");
        QTest::newRow("upper-case scheme is no URL; port not a number gives 80")
            << QStringLiteral("HTTP://h") << QStringLiteral("x") << QString() << int(HttpMethod::delete_) << QString()
            << QString()
            << QStringLiteral("fetch(\"http://HTTP://h:80\", {\n  method: \"DELETE\",\n  headers: {}\n})");
        QTest::newRow("backslash and tab escaped, backslash first")
            << QStringLiteral("http://h/") << QString() << QStringLiteral("a\\b\tc") << int(HttpMethod::put) << QString()
            << QString()
            << QStringLiteral("fetch(\"http://h/\", {\n  method: \"PUT\",\n  headers: {},\n  body: \"a\\\\b\\tc\"\n})");
    }
    void writesFetchText()
    {
        QFETCH(QString, target);
        QFETCH(QString, port);
        QFETCH(QString, payload);
        QFETCH(int, method);
        QFETCH(QString, headers);
        QFETCH(QString, cookies);
        QFETCH(QString, expected);
        const std::optional<HttpMethod> chosen = method < 0 ? std::nullopt : std::optional(HttpMethod(method));
        const snippet::HttpFields fields = snippetFields(target, port, payload, chosen, headers, cookies);
        QCOMPARE(snippet::constructRequest(fields, QStringLiteral("10.0.0.2")), expected);
    }

    void noDeviceAddressGivesLocalhost()
    {
        const snippet::HttpFields fields = snippetFields({}, {}, {}, std::nullopt);
        QVERIFY(snippet::constructRequest(fields, {}).startsWith(QStringLiteral("fetch(\"http://localhost:80\", {")));
    }

    void readsFetchText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("headers");
        QTest::addColumn<QString>("cookies");
        QTest::addColumn<QString>("payload");

        // The fields start as target "old", port "1", cookies "keep", headers "H: 1", payload "p".
        QTest::newRow("single-quoted URL, lower-case method, cookie header, body")
            << QStringLiteral("fetch('http://10.0.0.5:8080/api', {method: 'post', headers: {'X-A': '1', "
                              "\"cookie\": \"s=1\"}, body: 'x'})")
            << QStringLiteral("http://10.0.0.5:8080/api") << QStringLiteral("8080") << QStringLiteral("post")
            << QStringLiteral("X-A: 1") << QStringLiteral("s=1") << QStringLiteral("x");
        QTest::newRow("default http port leaves the port empty")
            << QStringLiteral("fetch(\"http://h:80/x\")") << QStringLiteral("http://h:80/x") << QString()
            << QStringLiteral("get") << QString() << QStringLiteral("keep") << QString();
        QTest::newRow("https without port leaves the port empty")
            << QStringLiteral("fetch(\"https://h/x\", {method: \"PUT\"})") << QStringLiteral("https://h/x") << QString()
            << QStringLiteral("put") << QString() << QStringLiteral("keep") << QString();
        QTest::newRow("rtsp URL gives its host and port")
            << QStringLiteral("fetch(\"rtsp://cam:554/live\")") << QStringLiteral("cam") << QStringLiteral("554")
            << QStringLiteral("get") << QString() << QStringLiteral("keep") << QString();
        QTest::newRow("null method gives GET, null body gives none")
            << QStringLiteral("fetch(\"http://h/\", {method: null, body: null})") << QStringLiteral("http://h/")
            << QString() << QStringLiteral("get") << QString() << QStringLiteral("keep") << QString();
        QTest::newRow("referrer ends the header lines")
            << QStringLiteral("fetch(\"http://h/\", {\"headers\": {\"A\": \"b\"}, \"referrer\": \"http://r/\"})")
            << QStringLiteral("http://h/") << QString() << QStringLiteral("get")
            << QStringLiteral("A: b\nReferer: http://r/") << QString() << QString();
        QTest::newRow("unbalanced header block empties the headers, cookies stay")
            << QStringLiteral("fetch(\"http://h/\", {headers: {\"A\": \"b\"") << QStringLiteral("http://h/") << QString()
            << QStringLiteral("get") << QString() << QStringLiteral("keep") << QString();
        QTest::newRow("neither curl nor fetch: target and port stay")
            << QStringLiteral("hello world") << QStringLiteral("old") << QStringLiteral("1") << QStringLiteral("get")
            << QString() << QStringLiteral("keep") << QString();
        QTest::newRow("escapes: the closing quote and backslash unescaped, others kept")
            << QStringLiteral("fetch(\"http://h/\", {body: \"a\\\"b\\\\c\\nd\", headers: {\"X-\\\"Q\\\"\": 'v\\'w'}})")
            << QStringLiteral("http://h/") << QString() << QStringLiteral("get") << QStringLiteral("X-\"Q\": v'w")
            << QString() << QStringLiteral("a\"b\\c\\nd");
        QTest::newRow("unquoted header names are not read; braces in values kept")
            << QStringLiteral("fetch(\"http://h/\", {headers: {A: \"1\", \"B\": \"{x}\"}})") << QStringLiteral("http://h/")
            << QString() << QStringLiteral("get") << QStringLiteral("B: {x}") << QString() << QString();
        QTest::newRow("URL without scheme is taken as it stands")
            << QStringLiteral("fetch(\"10.0.0.5/api\")") << QStringLiteral("10.0.0.5/api") << QStringLiteral("1")
            << QStringLiteral("get") << QString() << QStringLiteral("keep") << QString();
        QTest::newRow("fetch text written by the editor reads back")
            << QStringLiteral("fetch(\"http://h:81/x\", {\n  method: \"PATCH\",\n  headers: {\n    \"A\": \"1\",\n"
                              "    \"Cookie\": \"s=1\"\n  },\n  body: \"a\\nb\"\n})")
            << QStringLiteral("http://h:81/x") << QStringLiteral("81") << QStringLiteral("patch") << QStringLiteral("A: 1")
            << QStringLiteral("s=1") << QStringLiteral("a\\nb");
    }
    void readsFetchText()
    {
        QFETCH(QString, text);
        QFETCH(QString, target);
        QFETCH(QString, port);
        QFETCH(QString, method);
        QFETCH(QString, headers);
        QFETCH(QString, cookies);
        QFETCH(QString, payload);
        snippet::HttpFields fields = snippetFields(QStringLiteral("old"), QStringLiteral("1"), QStringLiteral("p"),
                                                   HttpMethod::delete_, QStringLiteral("H: 1"), QStringLiteral("keep"));
        fields.payloadFormat = PayloadFormat::hex;
        snippet::readAdvancedRequest(text, fields);
        QCOMPARE(fields.target, target);
        QCOMPARE(fields.port, port);
        QCOMPARE(snippetMethodText(fields.method), method);
        QCOMPARE(fields.headers, headers);
        QCOMPARE(fields.cookies, cookies);
        QCOMPARE(fields.payload, payload);
        QCOMPARE(fields.payloadFormat, PayloadFormat::string);
    }

    void readsCurlLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("headers");
        QTest::addColumn<QString>("cookies");
        QTest::addColumn<QString>("payload");

        QTest::newRow("POST with header, cookie and data")
            << QStringLiteral("curl -X POST http://h:8080/x -H 'A: b' -b 's=1' -d 'p=1'")
            << QStringLiteral("http://h:8080/x") << QStringLiteral("8080") << QStringLiteral("post")
            << QStringLiteral("A: b") << QStringLiteral("s=1") << QStringLiteral("p=1");
        QTest::newRow("https on its default port leaves the port empty")
            << QStringLiteral("curl https://h:443/") << QStringLiteral("https://h:443/") << QString()
            << QStringLiteral("get") << QString() << QStringLiteral("keep") << QString();
        QTest::newRow("upper-case CURL, https on another port")
            << QStringLiteral("CURL 'https://h:8443/a' -H 'Cookie: c=2' -H 'X: y'") << QStringLiteral("https://h:8443/a")
            << QStringLiteral("8443") << QStringLiteral("get") << QStringLiteral("X: y") << QStringLiteral("c=2")
            << QString();
    }
    void readsCurlLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, target);
        QFETCH(QString, port);
        QFETCH(QString, method);
        QFETCH(QString, headers);
        QFETCH(QString, cookies);
        QFETCH(QString, payload);
        snippet::HttpFields fields = snippetFields(QStringLiteral("old"), QStringLiteral("1"), QStringLiteral("p"),
                                                   HttpMethod::delete_, QStringLiteral("H: 1"), QStringLiteral("keep"));
        snippet::readAdvancedRequest(text, fields);
        QCOMPARE(fields.target, target);
        QCOMPARE(fields.port, port);
        QCOMPARE(snippetMethodText(fields.method), method);
        QCOMPARE(fields.headers, headers);
        QCOMPARE(fields.cookies, cookies);
        QCOMPARE(fields.payload, payload);
    }

    void unreadableCurlLineChangesNothing()
    {
        snippet::HttpFields fields = snippetFields(QStringLiteral("old"), QStringLiteral("1"), QStringLiteral("p"),
                                                   HttpMethod::post);
        const snippet::HttpFields before = fields;
        QTest::ignoreMessage(QtWarningMsg, "Failed to parse curl request");
        snippet::readAdvancedRequest(QStringLiteral("curl"), fields);
        QCOMPARE(fields.target, before.target);
        QCOMPARE(fields.method, before.method);
    }

    // A snippet for an https URL imported and saved goes to port 443: the
    // empty port field stores no port, and the URL's own port applies.
    void importedHttpsSnippetSavesWithoutPort()
    {
        snippet::HttpFields fields;
        snippet::readAdvancedRequest(QStringLiteral("fetch(\"https://h/api\", {method: \"POST\", body: \"x\"})"),
                                     fields);
        CommandForm form;
        form.name = QStringLiteral("Cmd");
        switchProtocol(form, Protocol::http);
        form.target = fields.target;
        form.port = fields.port;
        const LayoutCommand saved = commandFromForm(form, QStringLiteral("c1"));
        QCOMPARE(saved.port, std::nullopt);
        QCOMPARE(parseUrlComponents(saved.target.value_or(QString())).port, 443);
    }

    void headerChecks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QString>>("message");
        QTest::newRow("blank passes") << QStringLiteral("  \n ") << std::optional<QString>();
        QTest::newRow("good lines pass") << QStringLiteral("A: 1\n\n B:2 ") << std::optional<QString>();
        QTest::newRow("line 3 without colon")
            << QStringLiteral("A: 1\n\nB") << std::optional<QString>(QStringLiteral("Line 3: Invalid format. Use \"HeaderName: value\""));
        QTest::newRow("line starting with colon")
            << QStringLiteral(":x") << std::optional<QString>(QStringLiteral("Line 1: Invalid format. Use \"HeaderName: value\""));
        QTest::newRow("cookie header")
            << QStringLiteral("Cookie: x") << std::optional<QString>(QStringLiteral("Line 1: Use the Cookies field for Cookie headers"));
        QTest::newRow("cookie in any case on line 2")
            << QStringLiteral("A: 1\n COOKIE : y") << std::optional<QString>(QStringLiteral("Line 2: Use the Cookies field for Cookie headers"));
    }
    void headerChecks()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QString>, message);
        QCOMPARE(snippet::validateHeaders(text), message);
    }

    void cookieChecks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QString>>("message");
        QTest::newRow("blank passes") << QStringLiteral(" ") << std::optional<QString>();
        QTest::newRow("two pairs pass") << QStringLiteral("a=1; b.c-d_e=x=y;") << std::optional<QString>();
        QTest::newRow("comma is no separator")
            << QStringLiteral("a=1,b=2") << std::optional<QString>(QStringLiteral("Invalid characters. Use format: name=value; name=value"));
        QTest::newRow("part 2 without value")
            << QStringLiteral("a=1; b") << std::optional<QString>(QStringLiteral("Cookie 2: Invalid format. Use \"name=value\""));
        QTest::newRow("name with a blank")
            << QStringLiteral("a b=1") << std::optional<QString>(QStringLiteral("Cookie 1: Invalid cookie name \"a b\""));
        QTest::newRow("empty part counts")
            << QStringLiteral("a=1;;=2") << std::optional<QString>(QStringLiteral("Cookie 3: Invalid format. Use \"name=value\""));
    }
    void cookieChecks()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QString>, message);
        QCOMPARE(snippet::validateCookies(text), message);
    }

    void numberChecks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("redirectsPass");
        QTest::addColumn<bool>("timeoutPass");
        QTest::newRow("empty") << QString() << true << true;
        QTest::newRow("zero") << QStringLiteral("0") << true << false;
        QTest::newRow("one") << QStringLiteral(" 1 ") << true << true;
        QTest::newRow("negative") << QStringLiteral("-1") << false << false;
        QTest::newRow("not a number") << QStringLiteral("5s") << false << false;
    }
    void numberChecks()
    {
        QFETCH(QString, text);
        QFETCH(bool, redirectsPass);
        QFETCH(bool, timeoutPass);
        const std::optional<QString> message(QStringLiteral("Enter a positive number"));
        QCOMPARE(snippet::validateMaxRedirects(text), redirectsPass ? std::nullopt : message);
        QCOMPARE(snippet::validateRequestTimeout(text), timeoutPass ? std::nullopt : message);
    }

    void headersForSaving_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("json");
        QTest::newRow("blank gives none") << QStringLiteral(" ") << QStringLiteral("none");
        QTest::newRow("all invalid gives none") << QStringLiteral("bad\n:x\nCookie: s=1") << QStringLiteral("none");
        QTest::newRow("repeat replaces, cookie skipped")
            << QStringLiteral("B: 1\nA : x\ncookie: s\nB: 2") << QStringLiteral(R"({"B":"2","A":"x"})");
    }
    void headersForSaving()
    {
        QFETCH(QString, text);
        QFETCH(QString, json);
        const std::optional<Json> headers = snippet::parseHttpHeaders(text);
        QCOMPARE(headers ? QString::fromStdString(headers->dump()) : QStringLiteral("none"), json);
        if (headers)
            QCOMPARE(snippet::parseHttpHeaders(snippet::headerLinesFromJson(headers)), headers);
    }

    void bracedBlockAndQuotedPieces()
    {
        QCOMPARE(snippet::extractBracedBlock(QStringLiteral("a {b} '}' c} rest"), 0),
                 std::optional<QString>(QStringLiteral("a {b} '}' c")));
        QCOMPARE(snippet::extractBracedBlock(QStringLiteral("a {b}"), 0), std::nullopt);
        QCOMPARE(snippet::extractQuotedStringAt(QStringLiteral("x"), 5), std::nullopt);
        QCOMPARE(snippet::extractQuotedStringAt(QStringLiteral("x'ab"), 1), std::optional<QString>(QStringLiteral("ab")));
        QCOMPARE(snippet::extractQuotedStringAfter(QStringLiteral("fetch( x"), QRegularExpression(QStringLiteral(R"(fetch\s*\(\s*)"))),
                 std::nullopt);
        QCOMPARE(snippet::extractFetchValue(QStringLiteral("{\"Method\" : 'PUT'}"), QStringLiteral("method")),
                 std::optional<QString>(QStringLiteral("PUT")));
        QCOMPARE(snippet::extractFetchBody(QStringLiteral("{body: JSON.stringify({a: \"1\"})}")),
                 std::optional<QString>(QStringLiteral("1")));
    }
};

QTEST_GUILESS_MAIN(TestCommandEditorHttpSnippet)
#include "tst_command_editor_http_snippet.moc"
