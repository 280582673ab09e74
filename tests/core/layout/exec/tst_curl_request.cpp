// Pasted curl and fetch requests, header names, login triggers, the result
// texts of replies, the kit URL helpers, the metadata form of HTTP connections
// and placeholder values filled into a parsed request.
#include "core/layout/exec/http/curl_request.h"
#include "core/layout/exec/exec_errors.h"
#include "core/layout/exec/http/http_command_sender.h"
#include "core/layout/exec/http/http_connection_manager.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// Joins the headers as name=value with "|" in list order. Order, spelling and duplicates all show
// in the text, so a comparison catches a header that moved or changed case. An empty list gives an
// empty string.
QString headersText(const RequestHeaders &headers)
{
    QStringList parts;
    for (const auto &[name, value] : headers)
        parts.append(name + QLatin1Char('=') + value);
    return parts.join(QLatin1Char('|'));
}

} // namespace

class TestCurlRequest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void splitsCommandLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("blanks and quotes") << "a \"b c\"\td\n" << QStringList{"a", "b c", "d"};
        // Unlike in a shell, a quoted empty string does not yield an empty argument; both pairs of
        // quotes vanish and only x is left.
        QTest::newRow("empty quotes give nothing") << "\"\" x ''" << QStringList{"x"};
        // A quote does not end an argument, only a blank outside quotes does, so the three pieces
        // become one.
        QTest::newRow("touching pieces join") << "ab\"cd\"'ef'" << QStringList{"abcdef"};
        // Without the C++ escaping the line is 'it\'s' "say \"hi\"". The backslash also escapes
        // inside single quotes, which a POSIX shell would not do.
        QTest::newRow("escaped quote inside quotes") << "'it\\'s' \"say \\\"hi\\\"\"" << QStringList{"it's", "say \"hi\""};
        QTest::newRow("escaped backslash") << "\"a\\\\b\"" << QStringList{"a\\b"};
        QTest::newRow("other escapes stay") << "\"a\\nb\" c\\ d" << QStringList{"a\\nb", "c\\", "d"};
        // A missing closing quote is no error: the rest of the line, blanks included, becomes the
        // last argument.
        QTest::newRow("unclosed quote runs on") << "x 'open text" << QStringList{"x", "open text"};
    }
    void splitsCommandLines()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, arguments);
        QCOMPARE(parseCommandLineArguments(line), arguments);
    }

    // Rows that are not parsed leave the other columns blank, because the test returns before it
    // reads them.
    void parsesCurl_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("headers");
        QTest::addColumn<QString>("body"); // "<none>" when there is none
        const QString none = QStringLiteral("<none>");
        // The method is upper-cased, and repeated -d parts are joined with "&" in the order given.
        QTest::newRow("data parts joined") << "curl -X post http://10.0.0.2/api -d a=1 -d b=2" << true
                                           << "http://10.0.0.2/api" << "POST" << "" << "a=1&b=2";
        QTest::newRow("data makes POST") << "curl http://10.0.0.2/x -d q" << true << "http://10.0.0.2/x" << "POST" << ""
                                         << "q";
        QTest::newRow("PUT stays") << "curl -X PUT http://10.0.0.2/x --data-raw q" << true << "http://10.0.0.2/x"
                                   << "PUT" << "" << "q";
        // GET gives way to POST as soon as there is data, even when -X GET was written out. PUT in
        // the row above is kept.
        QTest::newRow("explicit GET with data") << "curl -X GET http://10.0.0.2/x --data-binary q" << true
                                                << "http://10.0.0.2/x" << "POST" << "" << "q";
        // Names that differ only in case stay two headers here. Folding them is the job of
        // normalizeHeaders, tested further down.
        QTest::newRow("header names as written")
            << "curl -H 'Accept: application/json' -H 'accept: text/plain' http://h/" << true << "http://h/" << "GET"
            << "Accept=application/json|accept=text/plain" << none;
        // With the same spelling the later value wins, trimmed from "  2 " to "2". An entry
        // without a colon or with an empty name is skipped and does not fail the request.
        QTest::newRow("equal header replaced") << "curl -H 'A: 1' -H 'A:  2 ' -H 'NoColon' -H ':x' http://h/" << true
                                               << "http://h/" << "GET" << "A=2" << none;
        // An option the parser does not know is taken to have a value, so the URL is consumed as
        // that value. No URL is left and the result is empty.
        QTest::newRow("unknown option eats the URL") << "curl --compressed http://10.0.0.2/x" << false << "" << ""
                                                     << "" << none;
        QTest::newRow("line continuation") << "curl http://h/x \\\n  -H 'X-Y: z'" << true << "http://h/x" << "GET"
                                           << "X-Y=z" << none;
        // -u must still consume admin:secret, or that text would be taken for the URL, and no
        // header comes from it. -k, -L, -s and -v must consume nothing, or -v would swallow the
        // URL.
        QTest::newRow("user credentials not used") << "curl -u admin:secret -k -L -s -v http://h/" << true
                                                   << "http://h/" << "GET" << "" << none;
        // Three options turn into headers in the order they appear. -o takes "out" with it, so the
        // file name is not mistaken for the URL.
        QTest::newRow("agent, referer, cookie") << "curl -A agent/1 -e http://r/ -b 'c=1; d=2' -o out http://h/"
                                                << true << "http://h/" << "GET"
                                                << "User-Agent=agent/1|Referer=http://r/|Cookie=c=1; d=2" << none;
        // --url overrides the earlier bare URL, while a bare argument that follows does not
        // replace a URL already set.
        QTest::newRow("--url replaces") << "curl http://a/ --url http://b/ http://c/" << true << "http://b/" << "GET"
                                        << "" << none;
        // An option whose value is missing at the end of the line is ignored and the rest still
        // counts.
        QTest::newRow("option last") << "curl http://h/ -H" << true << "http://h/" << "GET" << "" << none;
        QTest::newRow("only curl") << " curl " << false << "" << "" << "" << none;
        QTest::newRow("not curl") << "wget http://h/" << false << "" << "" << "" << none;
    }
    void parsesCurl()
    {
        QFETCH(QString, text);
        QFETCH(bool, parsed);
        const auto result = parseCurlRequest(text);
        // Compare this first: the checks below dereference the optional, which is only valid when
        // it holds a request.
        QCOMPARE(result.has_value(), parsed);
        if (!parsed)
            return;
        QTEST(result->url, "url");
        QTEST(result->method, "method");
        QTEST(headersText(result->headers), "headers");
        QTEST(result->body.value_or(QStringLiteral("<none>")), "body");
    }

    // Expected methods are lower case here because httpMethodName gives them that way, whereas
    // parseCurlRequest returns upper-case text.
    void parsesFetch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("url"); // "<error>" when it fails
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("headers");
        QTest::addColumn<QString>("body");
        // Option keys may be bare or quoted. The escaped quotes inside the body are undone, so the
        // result is plain JSON text.
        QTest::newRow("post json") << "fetch(\"http://10.0.0.2/api\", { method: \"POST\", headers: {\"Content-Type\": \"application/json\"}, body: \"{\\\"on\\\":true}\" })"
                                   << "http://10.0.0.2/api" << "post" << "Content-Type=application/json"
                                   << "{\"on\":true}";
        QTest::newRow("single quotes refused") << "fetch('http://10.0.0.2/api')" << "<error>" << "" << "" << "";
        QTest::newRow("GET sends no body") << "fetch(\"http://h/\", {\"method\": \"get\", \"body\": \"x\"})" << "http://h/"
                                           << "get" << "" << "<none>";
        // The referrer option removes the given "referer" header whatever its case and is appended
        // last, so X-K comes first in the expected text.
        QTest::newRow("referrer replaces header")
            << "fetch(\"http://h/\", {\"referrer\": \"http://r/\", \"headers\": {\"referer\": \"a\", \"X-K\": \"v\"}, \"method\": \"DELETE\"})"
            << "http://h/" << "delete" << "X-K=v|Referer=http://r/" << "<none>";
        // Only the doubled backslash is reduced to one. The \n stays as a backslash and an n, not
        // a line break.
        QTest::newRow("other escapes kept") << "fetch(\"http://h/\", {method: \"put\", body: \"a\\nb\\\\c\"})" << "http://h/"
                                            << "put" << "" << "a\\nb\\c";
        QTest::newRow("unknown method is get") << "fetch(\"http://h/\", {method: \"BREW\"})" << "http://h/" << "get"
                                               << "" << "<none>";
    }
    void parsesFetch()
    {
        QFETCH(QString, text);
        QFETCH(QString, url);
        // Both outcomes are checked. If a row marked "<error>" parses after all, the URL
        // comparison fails; if a good row throws, the comparison in the catch block fails.
        try {
            const FetchRequest request = parseFetchRequest(text);
            QCOMPARE(request.url, url);
            QTEST(httpMethodName(request.method), "method");
            QTEST(headersText(request.headers), "headers");
            QTEST(request.body.value_or(QStringLiteral("<none>")), "body");
        } catch (const CommandError &e) {
            QCOMPARE(url, QStringLiteral("<error>"));
            QCOMPARE(e.message(), QStringLiteral("Invalid fetch request: Could not parse URL"));
        }
    }

    void normalizesHeaders()
    {
        // content-type and Content-TYPE fold into one header that keeps the first position and
        // takes the last value, b. "referrer" becomes Referer, and the empty part in x--y keeps
        // both hyphens.
        const RequestHeaders in{{"content-type", "a"}, {"x-api-key", "k"}, {"Content-TYPE", "b"},
                                {"referrer", "r"}, {"x--y", "e"}};
        QCOMPARE(headersText(normalizeHeaders(in)), QStringLiteral("Content-Type=b|X-Api-Key=k|Referer=r|X--Y=e"));
    }

    void matchesTriggers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("matches");
        QTest::newRow("case-insensitive") << "<p>LOGIN REQUIRED</p>" << "login required" << true;
        // The pattern is searched for anywhere in the text, not matched against the whole:
        // "session=exp" is found inside "session=expired".
        QTest::newRow("expression") << "session=expired" << "sess\\w+=exp" << true;
        QTest::newRow("no match") << "all fine" << "login" << false;
        // A lone "(" is no valid regular expression, so it is looked for as plain text and found
        // in "f(x".
        QTest::newRow("invalid falls back to text") << "call f(x" << "(" << true;
        QTest::newRow("invalid, not in text") << "nothing" << "(" << false;
    }
    void matchesTriggers()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QTEST(matchesHttpReauthTrigger(text, pattern), "matches");
    }

    void describesReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        // The error replies get "..." even when nothing was cut, as with these nine characters;
        // the 200 and 204 rows do not.
        QTest::newRow("text 404") << 404 << "text" << QByteArray("Not Found") << "HTTP GET response (404): Not Found...";
        // Markup is recognised from the body although the type is "plain". The count includes the
        // leading blanks: 2 + 13 = 15.
        QTest::newRow("html 200") << 200 << "plain" << QByteArray("  <html></html>")
                                  << "HTTP GET response (200): HTML content (15 chars)";
        QTest::newRow("text 200") << 200 << "html" << QByteArray("on") << "HTTP GET response (200): on";
        // 300 characters are cut to the first 200 before the dots are added.
        QTest::newRow("long error cut") << 400 << "text" << QByteArray(300, 'x')
                                        << "HTTP GET response (400): " + QString(200, QLatin1Char('x')) + "...";
        // The trailing comma is accepted, and the list is printed anew from its parsed values,
        // hence the blank after the comma.
        QTest::newRow("lenient json") << 200 << "json" << QByteArray("[1,2,]") << "HTTP GET response (200): [1, 2]";
        QTest::newRow("json map") << 200 << "JSON" << QByteArray("{\"a\": \"x\", \"b\": [true, null], \"c\": 1.5}")
                                  << "HTTP GET response (200): {a: x, b: [true, null], c: 1.5}";
        QTest::newRow("html instead of json") << 200 << "json" << QByteArray(" <h1>x</h1>")
                                              << "HTTP GET response (200): Received HTML instead of JSON (11 chars)";
        // Broken JSON is reported in the result text together with the body; no exception is
        // thrown.
        QTest::newRow("bad json") << 200 << "json" << QByteArray("{oops") << "HTTP GET response (200): Failed to parse JSON - {oops";
        QTest::newRow("bytes") << 200 << "binary" << QByteArray("\x01\x02\x03", 3)
                               << "HTTP GET response (200): Binary data (3 bytes)";
        QTest::newRow("other type") << 204 << "xml" << QByteArray("<a/>") << "HTTP GET response (204): <a/>";
        // The reply header set in describesReplies names iso-8859-1, under which these two bytes
        // would read as two characters. The single é shows that the body is decoded as UTF-8
        // regardless.
        QTest::newRow("utf-8 whatever the charset") << 200 << "text" << QByteArray("caf\xc3\xa9")
                                                    << QString::fromUtf8("HTTP GET response (200): café");
    }
    void describesReplies()
    {
        QFETCH(int, status);
        QFETCH(QString, type);
        QFETCH(QByteArray, body);
        HttpResponse response;
        response.statusCode = status;
        response.body = body;
        response.headers = {{"Content-Type", "text/plain; charset=iso-8859-1"}};
        QTEST(parseHttpResponse(response, type, HttpMethod::get), "expected");
    }

    void buildsKitUrls()
    {
        QCOMPARE(kitHttpHostAndPathToUrl("192.168.1.5", "api/status"), QStringLiteral("http://192.168.1.5/api/status"));
        // Scheme and port of the host are kept, but its own path /x/ is replaced by the given one.
        // Blanks around both parts are trimmed.
        QCOMPARE(kitHttpHostAndPathToUrl(" https://h:8443/x/ ", " /y?z=1"), QStringLiteral("https://h:8443/y?z=1"));
        // With no host there is no scheme either, only the path with its leading slash.
        QCOMPARE(kitHttpHostAndPathToUrl("", "p"), QStringLiteral("/p"));
        QCOMPARE(kitHttpPathToUrlPayload(" /api/x "), QStringLiteral("api/x"));
        QCOMPARE(kitHttpPathToUrlPayload("/"), QString());
    }

    void readsUrlComponents()
    {
        const UrlComponents https = parseUrlComponents("https://dev.local/a/b?c=1");
        QCOMPARE(https.host, QStringLiteral("dev.local"));
        // No port is written in the URL, so it follows from the https scheme.
        QCOMPARE(https.port, 443);
        QCOMPARE(https.path, QStringLiteral("/a/b"));
        QCOMPARE(https.query, QStringLiteral("c=1"));
        const UrlComponents bare = parseUrlComponents("http://10.0.0.2:8080");
        QCOMPARE(bare.port, 8080);
        QCOMPARE(bare.path, QStringLiteral("/"));
        // The unclosed bracket makes the URL invalid. Instead of throwing, the parser hands back
        // the whole text as host with port 80.
        const UrlComponents broken = parseUrlComponents("http://[::1");
        QCOMPARE(broken.host, QStringLiteral("http://[::1"));
        QCOMPARE(broken.port, 80);
    }

    void connectionMetadata()
    {
        HttpConnectionConfig config;
        config.host = "10.0.0.5";
        config.port = 80;
        config.reauthMacroId = "m1";
        config.basicAuthPassword = "pw";
        // The password is set but must not appear in the metadata, while the unset username is
        // written as null. The comparison is on text, so the order of the keys counts too.
        QCOMPARE(toJsonText(config.toJson()),
                 QStringLiteral("{\"host\":\"10.0.0.5\",\"port\":80,\"basicAuthUsername\":null,\"reauthMacroId\":\"m1\"}"));
        // A password alone gives no header; the username decides. An empty password with a
        // username still gives one, built from "admin:".
        QVERIFY(!config.basicAuthHeader());
        config.basicAuthUsername = "admin";
        config.basicAuthPassword = "";
        QCOMPARE(*config.basicAuthHeader(), QByteArray("Basic ") + QByteArray("admin:").toBase64());
        // Wrong types are refused, not converted: a port given as the text "80" throws, as does a
        // numeric macro id below.
        QVERIFY_THROWS_EXCEPTION(CommandError, HttpConnectionConfig::fromJson(Json::parse("{\"host\":\"h\",\"port\":\"80\"}")));
        QVERIFY_THROWS_EXCEPTION(CommandError, HttpConnectionConfig::fromJson(Json::parse("{\"host\":\"h\",\"port\":80,\"reauthMacroId\":5}")));
        QCOMPARE(HttpConnectionManager::cookieFolderName("192.168.1.10:80"), QStringLiteral("192_168_1_10_80"));
        // Dots, slashes and colons each become an underscore, so "../" turns into "___" and the
        // name cannot lead out of its parent folder.
        QCOMPARE(HttpConnectionManager::cookieFolderName("../x:80"), QStringLiteral("___x_80"));
    }

    // Values filled into a pasted request stay inside the field they stand in.
    void fillsPlaceholdersIntoFields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("headers");
        QTest::addColumn<QString>("body");
        // Slash, question mark, equals sign and hash are encoded, so the value stays one path
        // segment and the ?x=1 of the template remains the query.
        QTest::newRow("path value encoded") << "curl http://h/set/{{v}}?x=1" << "../admin?all=1#"
                                            << "http://h/set/..%2Fadmin%3Fall%3D1%23?x=1" << "" << "<none>";
        QTest::newRow("no new option") << "curl http://h/{{v}} -H 'X-A: b'" << "x' -H 'Evil: 1"
                                       << "http://h/x%27%20-H%20%27Evil%3A%201" << "X-A=b" << "<none>";
        // The quotes and the backslash must survive the command-line quoting unchanged. The value
        // is not escaped for JSON, even where the body looks like JSON.
        QTest::newRow("body as given") << "curl -X POST http://h/ -d '{\"n\": \"{{v}}\"}'" << "a'b\"c\\d"
                                       << "http://h/" << "" << "{\"n\": \"a'b\"c\\d\"}";
        // Carriage return and line feed are removed, so the value cannot start a second header;
        // the rest stays in X-T.
        QTest::newRow("header without line breaks") << "curl http://h/ -H 'X-T: {{v}}'" << "t\r\nEvil: 1"
                                                    << "http://h/" << "X-T=tEvil: 1" << "<none>";
        // The same value is encoded in the URL but inserted as it is in the body. The filled fetch
        // call also has to be readable by parseCurlRequest.
        QTest::newRow("fetch") << "fetch(\"http://h/{{v}}\", {method: \"POST\", body: \"v={{v}}\"})" << "a b"
                               << "http://h/a%20b" << "" << "v=a b";
        QTest::newRow("unfilled stays") << "curl http://h/{{other}}" << "x" << "http://h/{{other}}" << "" << "<none>";
        QTest::newRow("host and port kept") << "curl http://{{v}}/status" << "10.0.0.5:8080"
                                            << "http://10.0.0.5:8080/status" << "" << "<none>";
    }
    void fillsPlaceholdersIntoFields()
    {
        QFETCH(QString, text);
        QFETCH(QString, value);
        // Only the name "v" has a value; nullopt for other names leaves their placeholder
        // standing. The lambda holds value by reference, so it must not outlive this function.
        const PlaceholderLookup lookup = [&value](const QString &name) -> std::optional<QString> {
            if (name == QLatin1String("v"))
                return value;
            return std::nullopt;
        };
        const auto parsed = parseCurlRequest(fillAdvancedRequestPlaceholders(text, lookup));
        QVERIFY(parsed);
        QTEST(parsed->url, "url");
        QTEST(headersText(parsed->headers), "headers");
        QTEST(parsed->body.value_or(QStringLiteral("<none>")), "body");
    }

    // A value in the host part is kept when it is host text, and encoded
    // (so the request fails) when it would bring a user, a path or a query.
    void fillsUrlParts_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("filled");
        QTest::newRow("host") << "http://{{v}}/x" << "tv.local" << "http://tv.local/x";
        QTest::newRow("host and port") << "http://{{v}}/x" << "10.0.0.5:8080" << "http://10.0.0.5:8080/x";
        // Brackets and colons of an IPv6 address with a port count as host text and are not
        // encoded.
        QTest::newRow("bracketed v6") << "http://{{v}}/x" << "[fe80::1]:80" << "http://[fe80::1]:80/x";
        QTest::newRow("host bringing a path") << "http://{{v}}/x" << "evil.test/y?" << "http://evil.test%2Fy%3F/x";
        QTest::newRow("host bringing a user") << "http://{{v}}/x" << "me@evil.test" << "http://me%40evil.test/x";
        // Without a scheme the part before the first slash is treated as the host.
        QTest::newRow("no scheme, host") << "{{v}}/power" << "192.168.1.9" << "192.168.1.9/power";
        QTest::newRow("path") << "http://h/{{v}}" << "a/b c" << "http://h/a%2Fb%20c";
        // "&" and "=" are encoded, so the value stays within level and cannot add a second
        // parameter.
        QTest::newRow("query") << "http://h/set?level={{v}}" << "1&admin=1" << "http://h/set?level=1%26admin%3D1";
    }
    void fillsUrlParts()
    {
        QFETCH(QString, url);
        QFETCH(QString, value);
        const PlaceholderLookup lookup = [&value](const QString &name) -> std::optional<QString> {
            // Wrapping value in std::optional gives both branches a common type; a QString and
            // std::nullopt have none.
            return name == QLatin1String("v") ? std::optional<QString>(value) : std::nullopt;
        };
        QTEST(fillUrlPlaceholders(url, lookup), "filled");
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestCurlRequest)
#include "tst_curl_request.moc"
