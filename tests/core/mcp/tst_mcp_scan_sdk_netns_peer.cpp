// The scan tools as the official MCP TypeScript SDK client calls them,
// inside this test's own network namespace: two python3 -m http.server
// listeners on loopback are found by a /24 scan; a /23 and a time-out of 0
// are refused; an import previews, imports, and refuses a taken tag.
#include "sdk_call_harness.h"

#include "core/data/product_data.h"
#include "peers/listener_process.h"
#include "support/packet_capture.h"

using namespace kelzo;
using kelzo::test::waitTask;

// Drives the scan and import tools through a separate SDK client process, with two Python web
// servers as the hosts to find. Unlike a set-up repeated for each test, the listeners, the
// application harness and the SDK client are started once in initTestCase() and shared, so stored
// devices carry over from one test to the next. Only the import test adds records, and it relies
// on finding the list empty. Answers come back through call(), with the tool's own result under
// "structured".
class TestMcpScanSdkNetnsPeer : public QObject, protected test::SdkCallHarness
{
    Q_OBJECT
    test::ListenerProcess m_web;
    test::ListenerProcess m_panel;

    Json call(const char *tool, const Json &arguments) { return callThroughSdk(QString::fromLatin1(tool), arguments); }

private Q_SLOTS:
    void initTestCase()
    {
        if (!test::inOwnNetworkNamespace())
            QSKIP("not inside a network namespace of its own (ctest runs this test in one where user namespaces are allowed)");
        // An empty text means the SDK can be used; otherwise the text is the reason shown for the
        // skip. A missing python3, by contrast, fails the run below.
        const QString problem = sdkProblem();
        if (!problem.isEmpty())
            QSKIP(qPrintable(problem));
        const QString python = test::ListenerProcess::find(QStringLiteral("python3"));
        QVERIFY2(!python.isEmpty(), "needs python3");
        QVERIFY2(m_web.start(python, {"-m", "http.server", "80", "--bind", "127.0.0.20"}, QStringLiteral("127.0.0.20"), 80,
                             m_sdkDir.path()),
                 qPrintable(m_web.error()));
        QVERIFY2(m_panel.start(python, {"-m", "http.server", "8080", "--bind", "127.0.0.10"}, QStringLiteral("127.0.0.10"),
                               8080, m_sdkDir.path()),
                 qPrintable(m_panel.error()));
        // The server side and its products come up before the client, so the first SDK call
        // already has something to talk to and a catalog to match kv_id against.
        startHarness();
        QVERIFY(waitTask(context().catalog().getAllProduct()));
        QVERIFY2(startSdk(), m_node.readAllStandardError().constData());
    }
    // Qt Test also runs this after a skipped or failed initTestCase(), so these stops can meet
    // processes that were never started.
    void cleanupTestCase()
    {
        stopSdk();
        m_web.stop();
        m_panel.stop();
    }

    void scanFindsTheListeners()
    {
        const Json answer = call("scan_subnet", Json{{"cidr_or_base", "127.0.0.0/24"}, {"timeout_ms", 300}});
        // The default is true, so an answer without the flag counts as a failure. scanRefusals()
        // uses false for the same reason: a missing flag must not pass as a refusal.
        QVERIFY2(!answer.value("isError", true), answer.dump().c_str());
        const Json result = answer["structured"];
        QCOMPARE(result["scanned"], 254);
        QCOMPARE(result["alive_count"], 2);
        // The panel at .10 was started second but is listed first, as hosts are expected in
        // address order.
        QCOMPARE(result["hosts"][0]["ip"], "127.0.0.10");
        QCOMPARE(result["hosts"][1]["ip"], "127.0.0.20");
    }

    void scanRefusals_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("code");
        QTest::newRow("a /23") << R"({"cidr_or_base":"127.0.0.0/23"})" << "scan_bad_range";
        QTest::newRow("time-out of 0") << R"({"cidr_or_base":"127.0.0.0/24","timeout_ms":0})" << "bad_args";
    }
    void scanRefusals()
    {
        QFETCH(QString, arguments);
        QFETCH(QString, code);
        const Json answer = call("scan_subnet", parseJson(arguments.toUtf8()));
        QCOMPARE(answer.value("isError", false), true);
        QCOMPARE(jsonText(answer["structured"], "code"), code);
    }

    void importPreviewsThenImports()
    {
        const Json hosts = Json::array({Json{{"ip", "127.0.0.10"}, {"kv_id", "634"}, {"tag", "Panel"}},
                                        Json{{"ip", "127.0.0.20"}, {"kv_id", "633"}}});
        // With execute left out the call is a preview, so an agent has to ask for the import
        // explicitly.
        const Json preview = call("scan_import_devices", Json{{"hosts", hosts}});
        QCOMPARE(preview["structured"]["dry_run"], true);
        QCOMPARE(preview["structured"]["would_import"], 2);
        // The list is read directly in this process, not through the SDK, which shows that the
        // preview stored nothing.
        QCOMPARE(devices().allDevices.size(), 0);

        const Json imported = call("scan_import_devices", Json{{"hosts", hosts}, {"execute", true}});
        QCOMPARE(imported["structured"]["imported"], 2);
        // The address is new and only the tag Panel is taken, so the refusal can come from the tag
        // alone.
        const Json taken = call("scan_import_devices",
                                Json{{"hosts", Json::array({Json{{"ip", "127.0.0.30"}, {"kv_id", "634"}, {"tag", "Panel"}}})},
                                     {"execute", true}});
        QCOMPARE(taken["structured"]["failed"], 1);
        QCOMPARE(taken["structured"]["errors"][0], "127.0.0.30: Tag \"Panel\" already exists");
        // Still the two records of the first import: the refused host left nothing behind.
        QCOMPARE(devices().allDevices.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestMcpScanSdkNetnsPeer)
#include "tst_mcp_scan_sdk_netns_peer.moc"
