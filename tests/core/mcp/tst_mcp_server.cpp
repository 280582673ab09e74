// Dispatch of JSON-RPC requests, the per-device lock and the meta tools.
#include "core/common/mcp_device_lock.h"
#include "core/mcp/mcp_jsonrpc.h"
#include "mcp_server_expectations.h"
#include "mcp_test_server.h"
#include "support/wait_task.h"

#include <QCoro/QCoroSignal>
#include <QtTest>

using namespace kelzo;
using kelzo::test::waitTask;

namespace {

Json call(McpServer &server, const QString &tool, const Json &arguments)
{
    const auto response = waitTask(server.dispatch(
        Json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/call"}, {"params", Json{{"name", tool}, {"arguments", arguments}}}}));
    return response->at("result");
}

} // namespace

class TestMcpServer : public QObject
{
    Q_OBJECT
    McpDeviceLock m_lock;

Q_SIGNALS:
    void release();

private Q_SLOTS:
    void requests_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(std::size(kExchanges)); ++i)
            QTest::newRow(kExchanges[i].name) << i;
    }
    void requests()
    {
        QFETCH(int, row);
        const Exchange &e = kExchanges[row];
        auto server = test::makeTestServer(m_lock);
        const auto response = waitTask(server->dispatch(Json::parse(e.request)));
        if (QByteArray(e.response) == "*") {
            QVERIFY(response && response->contains("result"));
            return;
        }
        QCOMPARE(response ? QByteArray::fromStdString(response->dump()) : QByteArray(), QByteArray(e.response));
    }

    void batchesKeepOrderAndDropNotifications()
    {
        auto server = test::makeTestServer(m_lock);
        QList<Json> responses = waitTask(server->handle(
            {Json{{"id", "a"}, {"method", "initialize"}}, Json{{"method", "notifications/initialized"}},
             Json{{"id", "b"}, {"method", "tools/list"}}}));
        QCOMPARE(responses.size(), 2);
        QCOMPARE(responses[0]["id"], "a");
        QCOMPARE(responses[0]["result"]["protocolVersion"], "2025-06-18");
        QCOMPARE(responses[0]["result"]["serverInfo"]["name"], "kelzo-control");
        // Hot tools only, in name order.
        QStringList listed;
        for (const Json &tool : responses[1]["result"]["tools"])
            listed.append(jsonText(tool, "name"));
        QCOMPARE(listed, (QStringList{"app_list_prefs", "kv2_add_page", "kv2_get_layout", "kv2_list_pages", "list_mcp_domains",
                                      "mcp_describe_tool", "mcp_invoke_readonly_tool", "mcp_invoke_tool", "mcp_search_tools"}));
        QVERIFY(waitTask(server->handle({Json{{"method", "notifications/initialized"}}})).isEmpty());
    }

    void registrationReplacesInPlace()
    {
        McpServer server(QStringLiteral("i"), m_lock);
        server.registerTool(test::testTool("a_one", true, test::echoHandler()));
        server.registerTool(test::testTool("a_two", true, test::echoHandler()));
        McpTool again = test::testTool("a_one", false, test::echoHandler());
        server.registerTool(again);
        QCOMPARE(server.tools().size(), size_t(2));
        QCOMPARE(server.tools()[0].name, QStringLiteral("a_one"));
        QVERIFY(!server.tools()[0].readOnlyHint);
        // Without a hot tool every tool is listed, in registration order.
        QCOMPARE(server.listedTools().size(), size_t(2));
        for (const char *bad : {"", "has space", "dot.name", "x65xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"})
            QVERIFY_THROWS_EXCEPTION(KelzoException, server.registerTool(test::testTool(bad, true, test::echoHandler())));
    }

    // The kept bytes are what dispatch's response dumps to; requests whose
    // answer is not constant get none.
    void prebuiltResponses_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("prebuilt");
        QTest::newRow("number id") << QByteArray(R"({"jsonrpc":"2.0","id":7,"method":"tools/list"})") << true;
        QTest::newRow("text id") << QByteArray(R"({"jsonrpc":"2.0","id":"a-1","method":"tools/list"})") << true;
        QTest::newRow("negative id") << QByteArray(R"({"jsonrpc":"2.0","id":-42,"method":"tools/list"})") << true;
        QTest::newRow("id past the signed range")
            << QByteArray(R"({"jsonrpc":"2.0","id":18446744073709551615,"method":"tools/list"})") << true;
        QTest::newRow("fractional id") << QByteArray(R"({"jsonrpc":"2.0","id":2.5,"method":"tools/list"})") << true;
        QTest::newRow("no id") << QByteArray(R"({"jsonrpc":"2.0","method":"tools/list"})") << true;
        QTest::newRow("null cursor") << QByteArray(R"({"id":1,"method":"tools/list","params":{"cursor":null}})") << true;
        QTest::newRow("params not an object") << QByteArray(R"({"id":1,"method":"tools/list","params":[1]})") << true;
        QTest::newRow("cursor") << QByteArray(R"({"id":1,"method":"tools/list","params":{"cursor":"x"}})") << false;
        QTest::newRow("bad id") << QByteArray(R"({"id":{},"method":"tools/list"})") << false;
        QTest::newRow("other method") << QByteArray(R"({"id":1,"method":"tools/call","params":{"name":"app_list_prefs"}})")
                                      << false;
        QTest::newRow("no method") << QByteArray(R"({"id":1})") << false;
    }
    void prebuiltResponses()
    {
        QFETCH(QByteArray, request);
        QFETCH(bool, prebuilt);
        auto server = test::makeTestServer(m_lock);
        const Json parsed = Json::parse(request.toStdString());
        const std::optional<QByteArray> bytes = server->prebuiltResponse(parsed);
        QCOMPARE(bytes.has_value(), prebuilt);
        if (prebuilt)
            QCOMPARE(*bytes, QByteArray::fromStdString(waitTask(server->dispatch(parsed))->dump()));
    }

    // What the server keeps of its tools follows every registration: the
    // listed tools, and whether extended tools need the invoke wrappers.
    void keptAnswersFollowRegistration()
    {
        // No hot tool yet: every tool is listed and called directly.
        McpServer server(QStringLiteral("i"), m_lock);
        server.registerTool(test::testTool("dante_get_routes", true, test::echoHandler()));
        const Json list{{"id", 1}, {"method", "tools/list"}};
        const QByteArray before = server.prebuiltResponse(list).value_or(QByteArray());
        QVERIFY(before.contains("dante_get_routes"));
        QVERIFY(call(server, QStringLiteral("dante_get_routes"), Json::object()).contains("structuredContent"));
        registerMcpMetaTools(server, {});
        const QByteArray after = server.prebuiltResponse(list).value_or(QByteArray());
        QVERIFY(!after.contains("dante_get_routes"));
        QVERIFY(after.contains("mcp_invoke_tool"));
        QCOMPARE(after, QByteArray::fromStdString(waitTask(server.dispatch(list))->dump()));
        const auto refused = waitTask(server.dispatch(Json{{"id", 2}, {"method", "tools/call"},
                                                           {"params", Json{{"name", "dante_get_routes"}}}}));
        QCOMPARE((*refused)["error"]["code"], jsonrpc::kInvalidParams);
    }

    // respond() writes what dispatch answers, byte for byte, a second time
    // from what the tools keep as well.
    void respondWritesWhatDispatchAnswers_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("tools/list") << QByteArray(R"({"jsonrpc":"2.0","id":3,"method":"tools/list"})");
        QTest::newRow("ping") << QByteArray(R"({"jsonrpc":"2.0","id":"p","method":"ping"})");
        QTest::newRow("description")
            << QByteArray(R"({"id":4,"method":"tools/call","params":{"name":"mcp_describe_tool","arguments":{"name":"app_list_prefs"}}})");
        QTest::newRow("tool result") << QByteArray(R"({"id":5,"method":"tools/call","params":{"name":"app_list_prefs","arguments":{"a":[1,"é"]}}})");
        QTest::newRow("tool refusal") << QByteArray(R"({"id":6,"method":"tools/call","params":{"name":"kv2_list_pages"}})");
        QTest::newRow("tool failure")
            << QByteArray(R"({"id":7,"method":"tools/call","params":{"name":"mcp_invoke_readonly_tool","arguments":{"name":"kv2_get_layout"}}})");
        QTest::newRow("unknown tool") << QByteArray(R"({"id":8,"method":"tools/call","params":{"name":"nope"}})");
        QTest::newRow("unknown method") << QByteArray(R"({"id":9,"method":"nope"})");
        QTest::newRow("invalid") << QByteArray(R"({"id":10})");
        QTest::newRow("notification") << QByteArray(R"({"method":"notifications/initialized"})");
    }
    void respondWritesWhatDispatchAnswers()
    {
        QFETCH(QByteArray, request);
        auto server = test::makeTestServer(m_lock);
        const Json parsed = Json::parse(request.toStdString());
        const std::optional<Json> answered = waitTask(server->dispatch(parsed));
        for (int round = 0; round < 2; ++round) {
            const std::optional<QByteArray> bytes = waitTask(server->respond(parsed));
            QCOMPARE(bytes.has_value(), answered.has_value());
            if (bytes)
                QCOMPARE(*bytes, QByteArray::fromStdString(answered->dump()));
        }
    }

    // A description kept encoded gives way to a tool registered again.
    void descriptionsFollowRegistration()
    {
        auto server = test::makeTestServer(m_lock);
        const Json args{{"name", "dante_get_routes"}};
        QCOMPARE(call(*server, "mcp_describe_tool", args)["structuredContent"]["description"], "Test tool dante_get_routes");
        McpTool again = test::testTool("dante_get_routes", true, test::echoHandler());
        again.description = QStringLiteral("Routes, read again");
        server->registerTool(std::move(again));
        QCOMPARE(call(*server, "mcp_describe_tool", args)["structuredContent"]["description"], "Routes, read again");
    }

    // What a tool leaves to finish runs once the device lock is released: a
    // call on the same device goes ahead meanwhile, and what the finish gives
    // or throws is the call's answer.
    void finishRunsAfterTheLock_data()
    {
        QTest::addColumn<int>("outcome");  // 0 a result, 1 a tool error, 2 a failure
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("result") << 0 << QByteArray(R"({"content":[{"type":"text","text":"finished"}]})");
        QTest::newRow("tool error") << 1 << QByteArray(R"({"content":[{"type":"text","text":"late"}],"isError":true})");
        QTest::newRow("failure") << 2 << QByteArray(R"({"code":-32603,"message":"Tool kv2_list_devices failed: broke"})");
    }
    void finishRunsAfterTheLock()
    {
        QFETCH(int, outcome);
        QFETCH(QByteArray, answer);
        McpServer server(QStringLiteral("i"), m_lock);
        server.registerTool(test::testTool("kv2_list_devices", true, [this, outcome](Json) -> QCoro::Task<McpToolResult> {
            McpToolResult pending;
            pending.finish = [this, outcome]() -> QCoro::Task<McpToolResult> {
                co_await qCoro(this, &TestMcpServer::release);
                if (outcome == 1)
                    throw McpToolException(QStringLiteral("late"));
                if (outcome == 2)
                    throw std::runtime_error("broke");
                co_return McpToolResult::text(QStringLiteral("finished"));
            };
            co_return pending;
        }));
        server.registerTool(test::testTool("kv2_get_device", true, test::echoHandler()));
        const Json args{{"device_id", "7"}};
        auto first = server.dispatch(Json{{"id", 1}, {"method", "tools/call"},
                                          {"params", Json{{"name", "kv2_list_devices"}, {"arguments", args}}}});
        const auto second = waitTask(server.dispatch(Json{{"id", 2}, {"method", "tools/call"},
                                                          {"params", Json{{"name", "kv2_get_device"}, {"arguments", args}}}}));
        QVERIFY(second->contains("result"));
        QCOMPARE(m_lock.activeKeyCount(), 0);
        Q_EMIT release();
        const auto done = waitTask(std::move(first));
        const Json &body = outcome == 2 ? (*done)["error"] : (*done)["result"];
        QCOMPARE(QByteArray::fromStdString(body.dump()), answer);
    }

    void metaRefusals_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(std::size(kMetaCalls)); ++i)
            QTest::newRow(kMetaCalls[i].name) << i;
    }
    void metaRefusals()
    {
        QFETCH(int, row);
        const MetaCall &c = kMetaCalls[row];
        auto server = test::makeTestServer(m_lock);
        const Json result = call(*server, QString::fromUtf8(c.tool), Json::parse(c.arguments));
        const QString error = QString::fromUtf8(c.error);
        QCOMPARE(result.value("isError", false), !error.isEmpty());
        if (!error.isEmpty())
            QCOMPARE(jsonText(result["content"][0], "text"), error);
    }

    void invokeWrapsTheTargetResult()
    {
        auto server = test::makeTestServer(m_lock);
        const Json ok = call(*server, "mcp_invoke_tool",
                             Json{{"name", "dante_set_routes"}, {"confirm_tool", "dante_set_routes"}, {"arguments", Json{{"x", 1}}}});
        QCOMPARE(QByteArray::fromStdString(ok["structuredContent"].dump()),
                 QByteArray(R"({"invoked_tool":"dante_set_routes","domain":"dante","readOnlyHint":false,"destructiveHint":false,"hot":false,"tier":"extended","result":{"x":1}})"));
        QCOMPARE(jsonText(ok["content"][0], "text"), QStringLiteral(R"({"x":1})"));
        // A target's own error stays an error result, with the wrapper keys around it.
        const Json failed = call(*server, "mcp_invoke_tool", Json{{"name", "kv2_add_page"}, {"confirm_tool", "kv2_add_page"}});
        QVERIFY(failed["isError"].get<bool>());
        QCOMPARE(failed["structuredContent"]["result"]["code"], "pref_forbidden");
        QCOMPARE(failed["structuredContent"]["invoked_tool"], "kv2_add_page");
        // Any other failure of the target becomes the wrapper's JSON-RPC error.
        const auto crashed = waitTask(server->dispatch(Json{
            {"id", 2}, {"method", "tools/call"},
            {"params", Json{{"name", "mcp_invoke_readonly_tool"}, {"arguments", Json{{"name", "kv2_get_layout"}}}}}}));
        QCOMPARE((*crashed)["error"]["code"], -32603);
    }

    void searchPages_data()
    {
        QTest::addColumn<QByteArray>("arguments");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("nextOffset");  // -1: none
        QTest::addColumn<QString>("hint");
        const QString more = QStringLiteral("More hits: mcp_search_tools with offset:%1. Then mcp_describe_tool / invoke wrappers for extended.");
        const QString last = QStringLiteral("mcp_describe_tool for schema; then mcp_invoke_readonly_tool or mcp_invoke_tool.");
        const QString none = QStringLiteral("Try fewer/broader tokens, or include_experimental:true for spikes.");
        QTest::newRow("last page") << QByteArray(R"({"query":"ZZPAGE","limit":10,"offset":20})") << 10 << -1 << last;
        QTest::newRow("middle page") << QByteArray(R"({"query":"zzpage","offset":10})") << 10 << 20 << more.arg(20);
        QTest::newRow("past the end") << QByteArray(R"({"query":"zzpage","offset":40})") << 0 << -1 << none;
        QTest::newRow("limit 0") << QByteArray(R"({"query":"zzpage","limit":0})") << 1 << 1 << more.arg(1);
        QTest::newRow("limit 100") << QByteArray(R"({"query":"zzpage","limit":100})") << 25 << 25 << more.arg(25);
        QTest::newRow("limit as text") << QByteArray(R"({"query":"zzpage","limit":"3"})") << 10 << 10 << more.arg(10);
        QTest::newRow("limit 2.9") << QByteArray(R"({"query":"zzpage","limit":2.9})") << 2 << 2 << more.arg(2);
        QTest::newRow("two tokens") << QByteArray(R"({"query":"zzpage  t07"})") << 1 << -1 << last;
        QTest::newRow("experimental hidden") << QByteArray(R"({"query":"screenshot"})") << 0 << -1 << none;
        QTest::newRow("experimental as text") << QByteArray(R"({"query":"screenshot","include_experimental":"true"})") << 0 << -1 << none;
        QTest::newRow("experimental asked") << QByteArray(R"({"query":"screenshot","include_experimental":true})") << 1 << -1 << last;
        QTest::newRow("derived tags") << QByteArray(R"({"query":"Routing AUDIO"})") << 2 << -1 << last;
    }
    void searchPages()
    {
        QFETCH(QByteArray, arguments);
        QFETCH(int, count);
        QFETCH(int, nextOffset);
        QFETCH(QString, hint);
        auto server = test::makeTestServer(m_lock);
        for (int i = 0; i < 30; ++i) {
            McpTool tool = test::testTool(qPrintable(QStringLiteral("app_t%1").arg(i, 2, 10, QLatin1Char('0'))), true,
                                          test::echoHandler());
            tool.searchBlurb = QStringLiteral("zzpage filler");
            server->registerTool(std::move(tool));
        }
        const Json r = call(*server, "mcp_search_tools", Json::parse(arguments.toStdString()))["structuredContent"];
        QCOMPARE(r["count"].get<int>(), count);
        QCOMPARE(r.contains("nextOffset") ? r["nextOffset"].get<int>() : -1, nextOffset);
        QCOMPARE(jsonText(r, "next"), hint);
        QCOMPARE(int(r["tools"].size()), count);
    }

    void domainCatalog()
    {
        auto server = test::makeTestServer(m_lock);
        const Json r = call(*server, "list_mcp_domains", Json::object())["structuredContent"];
        QCOMPARE(r["hotToolCount"].get<int>(), 9);
        QCOMPARE(r["extendedToolCount"].get<int>(), 3);
        const Json app = r["domains"][0];
        QCOMPARE(app["riskNotes"], "app notes");
        QCOMPARE(app["tools"].size(), size_t(1));
        QVERIFY(!app.contains("extendedDiscovery"));
        const Json dante = r["domains"][1];
        QCOMPARE(dante["extendedToolCount"].get<int>(), 2);
        QVERIFY(dante.contains("extendedDiscovery"));
        const Json meta = r["domains"][2];
        QCOMPARE(meta["id"], "meta");
        QCOMPARE(meta["tools"].size(), size_t(5));
    }

    void lockSerialisesPerDevice()
    {
        QStringList events;
        auto holder = [this, &events](QString name, bool wait, bool fail) {
            return [this, &events, name, wait, fail]() -> QCoro::Task<int> {
                events.append(name + QStringLiteral(" start"));
                if (wait)
                    co_await qCoro(this, &TestMcpServer::release);
                events.append(name + QStringLiteral(" end"));
                if (fail)
                    throw KelzoException(QStringLiteral("failed"));
                co_return 1;
            };
        };
        auto first = m_lock.run<int>({QStringLiteral("7")}, holder(QStringLiteral("a"), true, true));
        auto second = m_lock.run<int>({QStringLiteral(" 7 ")}, holder(QStringLiteral("b"), false, false));
        auto other = m_lock.run<int>({QStringLiteral("8")}, holder(QStringLiteral("c"), false, false));
        auto both = m_lock.run<int>({QStringLiteral("8"), QStringLiteral("7")}, holder(QStringLiteral("d"), false, false));
        QCoreApplication::processEvents();
        QCOMPARE(events, (QStringList{"a start", "c start", "c end"}));
        QCOMPARE(m_lock.activeKeyCount(), 1);
        Q_EMIT release();
        QVERIFY_THROWS_EXCEPTION(KelzoException, waitTask(std::move(first)));
        QCOMPARE(waitTask(std::move(second)), 1);
        QCOMPARE(waitTask(std::move(both)), 1);
        waitTask(std::move(other));
        QCOMPARE(events, (QStringList{"a start", "c start", "c end", "a end", "b start", "b end", "d start", "d end"}));
        QCOMPARE(m_lock.activeKeyCount(), 0);
    }

    // The answer of a batch is bounded: the response that would take it past
    // the bound is left out (its request ran), the requests after it do not
    // run, and each says so in place of its answer.
    void batchAnswerHasABound()
    {
        constexpr qsizetype kTextBytes = 2 * 1024 * 1024;
        int ran = 0;
        McpServer server(QStringLiteral("i"), m_lock);
        server.registerTool(test::testTool("app_big_text", true, [&ran](Json) -> QCoro::Task<McpToolResult> {
            ++ran;
            co_return McpToolResult::text(QString(kTextBytes, u'x'));
        }));
        QList<Json> requests;
        for (int i = 0; i < 10; ++i)
            requests.append(Json{{"jsonrpc", "2.0"}, {"id", i}, {"method", "tools/call"}, {"params", Json{{"name", "app_big_text"}}}});
        requests.append(Json{{"jsonrpc", "2.0"}, {"method", "notifications/initialized"}});
        requests.append(Json{{"jsonrpc", "2.0"}, {"id", "last"}, {"method", "ping"}});
        const int fit = int(McpServer::kMaxBatchAnswerBytes / kTextBytes) - 1;

        const QList<Json> responses = waitTask(server.handle(requests));
        QCOMPARE(ran, fit + 1);
        QCOMPARE(responses.size(), 11);
        for (int i = 0; i < fit; ++i)
            QCOMPARE(jsonText(responses[i]["result"]["content"][0], "text").size(), kTextBytes);
        const QString bound = QStringLiteral("The answer to this batch would pass %1 bytes; ").arg(McpServer::kMaxBatchAnswerBytes);
        QCOMPARE(responses[fit]["id"], fit);
        QCOMPARE(jsonText(responses[fit]["error"], "message"),
                 bound + "this request ran, but its answer is left out. Ask for it on its own.");
        for (int i = fit + 1; i < 11; ++i)
            QCOMPARE(jsonText(responses[i]["error"], "message"),
                     bound + "this request was not run. Send it on its own or in a smaller batch.");
        QCOMPARE(responses[10]["id"], "last");
    }

    // A caller that goes while its action runs keeps its device until the
    // action has stopped (at its next step), so the caller next in line never
    // runs beside it; one that goes while it waits leaves the line at once,
    // its action never runs, and those behind it keep their order.
    void lockHeldUntilTheActionStops_data()
    {
        QTest::addColumn<bool>("holding");
        QTest::newRow("gone while holding the device") << true;
        QTest::newRow("gone while waiting for it") << false;
    }
    void lockHeldUntilTheActionStops()
    {
        QFETCH(bool, holding);
        QStringList events;
        auto gone = std::make_shared<SignalLatch>();
        // Two steps; one that watches its caller stops after the first once it went.
        auto steps = [this, &events, gone](QString name, bool watches) {
            return [this, &events, gone, name, watches]() -> QCoro::Task<int> {
                events.append(name + QStringLiteral(" step 1"));
                co_await qCoro(this, &TestMcpServer::release);
                if (watches && gone->isReleased()) {
                    events.append(name + QStringLiteral(" stopped"));
                    co_return 1;
                }
                events.append(name + QStringLiteral(" step 2"));
                co_return 2;
            };
        };
        const QStringList device{QStringLiteral("7")};
        auto first = holding ? m_lock.run<int>(device, steps(QStringLiteral("a"), true), gone)
                             : m_lock.run<int>(device, steps(QStringLiteral("a"), false));
        auto second = holding ? m_lock.run<int>(device, steps(QStringLiteral("b"), false))
                              : m_lock.run<int>(device, steps(QStringLiteral("b"), true), gone);
        auto third = m_lock.run<int>(device, steps(QStringLiteral("c"), false));
        QCoreApplication::processEvents();
        QCOMPARE(events, QStringList{"a step 1"});
        QCOMPARE(m_lock.waitingCount(), 2);
        gone->release();
        if (holding) {
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            QCOMPARE(events, QStringList{"a step 1"});
            QCOMPARE(m_lock.waitingCount(), 2);
        } else {
            QVERIFY_THROWS_EXCEPTION(McpDeviceLock::CallerGone, waitTask(std::move(second)));
            QCOMPARE(m_lock.waitingCount(), 1);
        }
        Q_EMIT release();
        QCOMPARE(waitTask(std::move(first)), holding ? 1 : 2);
        QTRY_COMPARE(events.size(), 3);
        if (holding) {
            Q_EMIT release();
            QCOMPARE(waitTask(std::move(second)), 2);
            QTRY_COMPARE(events.size(), 5);
        }
        Q_EMIT release();
        QCOMPARE(waitTask(std::move(third)), 2);
        const QStringList ran = holding ? QStringList{"a step 1", "a stopped", "b step 1", "b step 2", "c step 1", "c step 2"}
                                        : QStringList{"a step 1", "a step 2", "c step 1", "c step 2"};
        QCOMPARE(events, ran);
        QCOMPARE(m_lock.activeKeyCount(), 0);
    }

    void lockKeys_data()
    {
        QTest::addColumn<QByteArray>("arguments");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("none") << QByteArray(R"({"device_id":7})") << QStringList{"device:_"};
        QTest::newRow("source and dest") << QByteArray(R"({"source_device_id":"9","dest_device_id":"10","device_id":"9"})")
                                         << QStringList{"device:10", "device:9"};
        QTest::newRow("leading zero is another key") << QByteArray(R"({"device_id":"07","dest_device_id":"7"})")
                                                     << QStringList{"device:07", "device:7"};
        QTest::newRow("blank") << QByteArray(R"({"device_id":"  "})") << QStringList{"device:_"};
    }
    void lockKeys()
    {
        QFETCH(QByteArray, arguments);
        QFETCH(QStringList, keys);
        QCOMPARE(McpDeviceLock::lockKeys(McpDeviceLock::serializedDeviceIds(Json::parse(arguments.toStdString()))), keys);
    }
};

QTEST_GUILESS_MAIN(TestMcpServer)
#include "tst_mcp_server.moc"
