// JSON-RPC framing, the protocol objects' JSON forms and the tool catalog.
#include "core/mcp/mcp_catalog.h"
#include "core/mcp/mcp_execute_guard.h"
#include "core/mcp/mcp_jsonrpc.h"
#include "core/mcp/mcp_protocol.h"
#include "mcp_protocol_expectations.h"

#include <QtTest>

using namespace kelzo;

// Checks the plain functions and value types behind the MCP server by feeding them small inputs
// and comparing results, mostly as dumped JSON bytes, so key order and number form count as well
// as content. Slots ending in _data fill a table of rows; Qt Test then runs the slot of the same
// name once per row, and that slot reads its columns with QFETCH under the names given there. The
// slots share no state, so they can run in any order or alone. No server, socket or harness is
// started.
class TestMcpProtocol : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows give a raw body and what should come of it. For a refused row the batch column is
    // filler, since parsePayload() compares it just when there is a parsed value.
    void parsePayload_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("requests");  // -1: refused
        QTest::addColumn<bool>("batch");
        QTest::newRow("blank") << QByteArray(" \r\n\t") << -1 << false;
        // The three bytes EF BB BF are a UTF-8 byte order mark; it and the space after it must be
        // skipped before the object is read.
        QTest::newRow("bom then object") << QByteArray("\xEF\xBB\xBF {\"method\":\"ping\"}") << 1 << false;
        QTest::newRow("empty object") << QByteArray("{}") << 1 << false;
        QTest::newRow("empty array") << QByteArray("[]") << -1 << false;
        // One element that is not an object refuses the whole array; the valid {} beside it is not
        // kept.
        QTest::newRow("object and number") << QByteArray("[{}, 1]") << -1 << false;
        QTest::newRow("two objects") << QByteArray("[{\"a\":1},{\"b\":2}]") << 2 << true;
        // The batch flag follows the array form and not the count: [{}] gives 1 request with batch
        // true, while {} above gives 1 with batch false.
        QTest::newRow("one-element batch") << QByteArray("[{}]") << 1 << true;
        QTest::newRow("number") << QByteArray("7") << -1 << false;
        QTest::newRow("null") << QByteArray("null") << -1 << false;
        QTest::newRow("not json") << QByteArray("{\"method\":") << -1 << false;
    }
    void parsePayload()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, requests);
        QFETCH(bool, batch);
        const auto parsed = kelzo::parsePayload(body);
        // A count of 0 or more means accepted. The empty array is listed as -1 and not 0, because
        // it must be refused and not parsed into an empty batch.
        QCOMPARE(parsed.has_value(), requests >= 0);
        if (parsed) {
            QCOMPARE(parsed->requests.size(), requests);
            QCOMPARE(parsed->batch, batch);
        }
    }

    void validateRequest_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("error");  // empty: accepted
        QTest::newRow("ok") << QByteArray(R"({"id":1,"method":"ping"})") << QByteArray();
        QTest::newRow("real id") << QByteArray(R"({"id":1.5,"method":"ping"})") << QByteArray();
        // The refused id is still echoed in the error with its own JSON type, here true, so the
        // caller can match the reply to what it sent.
        QTest::newRow("boolean id") << QByteArray(R"({"id":true,"method":"ping"})")
                                    << QByteArray(R"({"jsonrpc":"2.0","id":true,"error":{"code":-32600,"message":"Invalid Request: id must be a string or number"}})");
        QTest::newRow("empty object") << QByteArray("{}")
                                      << QByteArray(R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request: method must be a non-empty string"}})");
        // A null id passes the id check, so the error names the method. The same message comes
        // back when the method is missing, empty or not a string.
        QTest::newRow("null id, empty method") << QByteArray(R"({"id":null,"method":""})")
                                               << QByteArray(R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request: method must be a non-empty string"}})");
        QTest::newRow("text id, numeric method") << QByteArray(R"({"id":"a","method":3})")
                                                 << QByteArray(R"({"jsonrpc":"2.0","id":"a","error":{"code":-32600,"message":"Invalid Request: method must be a non-empty string"}})");
    }
    void validateRequest()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, error);
        const auto refused = kelzo::validateRequest(Json::parse(request.toStdString()));
        // An accepted request becomes an empty byte array, which no dumped error can equal, so one
        // comparison covers both outcomes.
        QCOMPARE(refused ? QByteArray::fromStdString(refused->dump()) : QByteArray(), error);
    }

    void toolResultForms_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("list") << QByteArray("[1,2]")
                              << QByteArray(kListJson);
        QTest::newRow("text") << QByteArray("\"ok\"")
                              << QByteArray(kTextJson);
        // The keys are deliberately not in alphabetical order and 2.0 is a real number, so sorting
        // the keys or rewriting the number would change the bytes.
        QTest::newRow("object keeps key order") << QByteArray(R"({"z":1,"a":2.0})")
                                                << QByteArray(kObjectJson);
        QTest::newRow("text needing escapes") << QByteArray(kEscapedValue) << QByteArray(kEscapedJson);
        QTest::newRow("null") << QByteArray("null") << QByteArray(kNullJson);
    }
    void toolResultForms()
    {
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, json);
        QCOMPARE(QByteArray::fromStdString(McpToolResult::json(Json::parse(value.toStdString())).toJson().dump()), json);
        // Written in one pass, the same bytes.
        const McpToolResult encoded = McpToolResult::jsonEncoded(Json::parse(value.toStdString()));
        // QVERIFY leaves the slot on failure, so the encoded text is dereferenced below just when
        // this holds.
        QVERIFY(encoded.onlyEncoded());
        QCOMPARE(*encoded.encoded, json);
        QCOMPARE(QByteArray::fromStdString(encoded.toJson().dump()), json);
    }

    // Covers how a thrown tool error turns into a result: a bare message gives one text item and
    // isError, while a code or extra data also gives structured content.
    void toolErrors()
    {
        QCOMPARE(QByteArray::fromStdString(McpToolException("bad").toToolResult().toJson().dump()),
                 QByteArray(R"({"content":[{"type":"text","text":"bad"}],"isError":true})"));
        const McpToolResult coded = McpToolException("conflict", QStringLiteral("layout_conflict"),
                                                     Json{{"version", 3}, {"code", "override"}})
                                        .toToolResult();
        QVERIFY(coded.isError);
        // The extra data wins over the code argument: "override" replaces "layout_conflict" but
        // keeps its place after error, and version, a new key, is appended last.
        QCOMPARE(QByteArray::fromStdString(coded.structuredContent->dump()),
                 QByteArray(R"({"error":"conflict","code":"override","version":3})"));
        // The text item repeats the structured content byte for byte, so a client that reads just
        // the text gets the same error.
        QCOMPARE(coded.content.first().text, QString::fromStdString(coded.structuredContent->dump()));
        const McpToolResult ctx = McpAppContextException("sync_bind_failed", "no").toToolResult();
        QCOMPARE(QByteArray::fromStdString(ctx.toJson().dump()),
                 QByteArray(kContextErrorJson));
        // Text that is not UTF-8 cannot become a result.
        QVERIFY_THROWS_EXCEPTION(std::exception, McpToolResult::json(Json(std::string("\xff"))));
        // The byte FF cannot occur in UTF-8. The one-pass writer has to refuse it too, or the two
        // ways of building a result would differ on bad input.
        QVERIFY_THROWS_EXCEPTION(std::exception, McpToolResult::jsonEncoded(Json(std::string("\xff"))));
    }

    void toolListing()
    {
        McpTool tool;
        tool.name = QStringLiteral("sync_send");
        // A title of blanks counts as missing, so the listing falls back to the tool's name.
        tool.title = QStringLiteral("   ");
        tool.domain = QStringLiteral("sync");
        tool.experimental = true;
        const Json j = tool.toJson();
        QCOMPARE(jsonText(j, "title"), tool.name);
        // The tool is not in the hot set, hence hot false and tier extended. Both hints are
        // written out even though they are false.
        QCOMPARE(QByteArray::fromStdString(j["annotations"].dump()),
                 QByteArray(R"({"readOnlyHint":false,"destructiveHint":false,"tier":"extended","hot":false,"experimental":true,"domain":"sync"})"));
        // An empty argument array must leave the key out of the listing altogether instead of
        // writing [].
        McpPrompt prompt{QStringLiteral("p"), QStringLiteral("d"), Json::array(), {}};
        QVERIFY(!prompt.toListJson().contains("arguments"));
    }

    void hotSet()
    {
        QCOMPARE(mcpHotToolNamesSorted().size(), 33);
        QVERIFY(mcpToolIsHot(QStringLiteral("app_list_prefs")));
        // Lookup is by exact name: a change of case, a leading space or one missing last letter
        // must each fail to match.
        for (const char *name : {"APP_LIST_PREFS", " app_list_prefs", "app_list_pref", "app_get_pref", "sync_send"})
            QVERIFY2(!mcpToolIsHot(QString::fromLatin1(name)), name);
        QStringList names = mcpHotToolNamesSorted();
        QCOMPARE(names.first(), QStringLiteral("app_list_prefs"));
        // Emptying the returned list must not reach the catalog: the next call still gives 33
        // names.
        names.clear();
        QCOMPARE(mcpHotToolNamesSorted().size(), 33);
    }

    void searchTags_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("tags");
        // Tags are expected in sorted order with no repeats, as the comparison is between whole
        // lists.
        QTest::newRow("group command")
            << "kv2_execute_group_command"
            << QStringList{"api", "buttonGroup", "command", "execute", "fire", "grid", "group", "kv2", "layout", "matrix",
                           "panel", "payload", "preview", "routing", "send", "template", "wire"};
        QTest::newRow("meta without prefix") << "list_mcp_domains" << QStringList{"discovery", "meta", "search"};
        QTest::newRow("dante") << "dante_get_routes" << QStringList{"aoip", "audio", "dante", "routing"};
        // A name that no rule matches yields an empty list and not an error.
        QTest::newRow("no rule") << "something_else" << QStringList{};
    }
    void searchTags()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, tags);
        QCOMPARE(mcpSearchTagsFor(name), tags);
    }

    void effectiveBlurbAndTags()
    {
        McpTool tool;
        tool.name = QStringLiteral("sync_send");
        tool.description = QString(300, u'd');
        tool.searchBlurb = QStringLiteral("   ");
        // A blank blurb falls back to the description. Its 300 characters are cut to 117 plus
        // three dots, which makes 120.
        QCOMPARE(tool.effectiveSearchBlurb(), QString(117, u'd') + QStringLiteral("..."));
        tool.searchBlurb = QString(120, u'b');
        QCOMPARE(tool.effectiveSearchBlurb(), QString(120, u'b'));
        // The limit is inclusive: 120 characters pass unchanged above, while 121 are shortened and
        // come out as 120 again.
        tool.searchBlurb = QString(121, u'b');
        QCOMPARE(tool.effectiveSearchBlurb().size(), 120);
        tool.tags = {QStringLiteral(" Matrix "), QString(), QStringLiteral("matrix")};
        // Own tags are trimmed, empty ones dropped, and the rest merged with config, lan and sync.
        // Case is kept and counts, so Matrix and matrix both stay, and the capital sorts first.
        QCOMPARE(tool.effectiveSearchTags(), (QStringList{"Matrix", "config", "lan", "matrix", "sync"}));
        tool.tags = {QStringLiteral("spike")};
        tool.experimental = true;
        // The experimental flag adds a tag of its own, sorted in with the others.
        QCOMPARE(tool.effectiveSearchTags(), (QStringList{"config", "experimental", "lan", "spike", "sync"}));
    }

    void executeGuard_data()
    {
        QTest::addColumn<QByteArray>("args");
        QTest::addColumn<bool>("execute");
        QTest::addColumn<bool>("dryRun");
        QTest::newRow("empty") << QByteArray("{}") << false << true;
        // Text is not read as a boolean: "true" does not switch execution on and "no" does not
        // switch the dry run off. The number 1 in the next row is ignored likewise, so a loosely
        // typed call falls back to the harmless values.
        QTest::newRow("text true") << QByteArray(R"({"execute":"true","dry_run":"no"})") << false << true;
        QTest::newRow("one") << QByteArray(R"({"execute":1})") << false << true;
        QTest::newRow("booleans") << QByteArray(R"({"execute":true,"dry_run":false})") << true << false;
    }
    void executeGuard()
    {
        QFETCH(QByteArray, args);
        QFETCH(bool, execute);
        QFETCH(bool, dryRun);
        const Json a = Json::parse(args.toStdString());
        QCOMPARE(mcpExecuteRequested(a), execute);
        QCOMPARE(mcpDryRunRequested(a), dryRun);
    }

    void mutationEnvelope()
    {
        // The payload is laid over the envelope: its domain "x" replaces "webconfig" in place,
        // executed comes next, and stopped is appended after them.
        const McpToolResult r = mcpExecutedResult(Json{{"stopped", true}, {"domain", "x"}}, QStringLiteral("webconfig"));
        QCOMPARE(QByteArray::fromStdString(r.structuredContent->dump()),
                 QByteArray(R"({"domain":"x","executed":true,"stopped":true})"));
        // With an empty payload the given domain stays, and dry_run stands where executed stood.
        QCOMPARE(QByteArray::fromStdString(mcpDryRunResult(Json::object(), "app").structuredContent->dump()),
                 QByteArray(R"({"domain":"app","dry_run":true})"));
    }
};

QTEST_GUILESS_MAIN(TestMcpProtocol)
#include "tst_mcp_protocol.moc"
