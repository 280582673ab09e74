// The agent's scan tools inside this test's own network namespace, where
// loopback holds only the listeners the test opens: a /24 scan lists exactly
// them, other ranges and time-outs are refused, and an import previews, then
// adds device records, refusing a taken tag or address.
#include "core/data/product_data.h"
#include "layout_tool_harness.h"
#include "support/packet_capture.h"

#include <QTcpServer>

using namespace kelzo;
using kelzo::test::waitTask;

// Checks the scan and import tools against three TCP listeners that are opened once and held in
// m_listeners for the whole run. The application side is rebuilt around each test function and
// data row, so every case starts with a freshly loaded catalog and its own device list, while the
// sockets stay open. Successful calls are read through structured(), and refusals go through
// scan(), which keeps the error flag. Imports are checked twice: in the tool's answer and in the
// device list that tags() reads.
class TestMcpScanNetnsPeer : public QObject, protected test::LayoutToolHarness
{
    Q_OBJECT
    std::vector<std::unique_ptr<QTcpServer>> m_listeners;

    // Returns the whole tool result instead of its structured part, because refusals() has to see
    // isError and pass the result to refusalBody().
    Json scan(const Json &arguments) { return call("scan_subnet", arguments); }
    Json import(const Json &hosts, bool execute)
    {
        return structured("scan_import_devices", Json{{"hosts", hosts}, {"execute", execute}});
    }
    // Reads the list in memory without reloading it, and keeps its order, so comparisons with this
    // result also check the order in which records were added.
    QStringList tags()
    {
        QStringList out;
        for (const DeviceItem &record : context().devices().allDevices)
            out.append(record.tag.get());
        return out;
    }

private Q_SLOTS:
    // A QSKIP here skips every test of the class. Outside a namespace of its own, other programs'
    // loopback listeners could answer the scan and change the expected count of 3.
    void initTestCase()
    {
        if (!test::inOwnNetworkNamespace())
            QSKIP("not inside a network namespace of its own (ctest runs this test in one where user namespaces are allowed)");
        // The addresses are deliberately out of order (.30, .10, .20): subnetListsListeners()
        // expects them ascending, so a result in opening order would fail.
        const std::pair<const char *, int> listeners[] = {{"127.0.0.30", 23}, {"127.0.0.10", 8080}, {"127.0.0.20", 80}};
        for (const auto &[address, port] : listeners) {
            auto listener = std::make_unique<QTcpServer>();
            QVERIFY2(listener->listen(QHostAddress(QString::fromLatin1(address)), quint16(port)), address);
            // The vector must own the listener past this loop, since destroying a QTcpServer
            // closes its port and the scan would no longer find that host.
            m_listeners.push_back(std::move(listener));
        }
    }
    void init()
    {
        startHarness();
        // Imports match kv_id to a product, so the products have to be loaded before a test body
        // runs.
        QVERIFY(waitTask(context().catalog().getAllProduct()));
    }
    void cleanup() { stopHarness(); }

    void subnetListsListeners_data()
    {
        QTest::addColumn<QString>("range");
        QTest::newRow("cidr") << "127.0.0.0/24";
        QTest::newRow("host of the range") << " 127.0.0.77 ";
        QTest::newRow("base") << "127.0.0";
        QTest::newRow("host part in cidr") << "127.0.0.9/24";
    }
    void subnetListsListeners()
    {
        QFETCH(QString, range);
        const Json result = structured("scan_subnet", Json{{"cidr_or_base", range}, {"timeout_ms", 250}});
        // A /24 holds 256 addresses; without the network address .0 and the broadcast address
        // .255, 254 are left to scan.
        QCOMPARE(result["scanned"], 254);
        QCOMPARE(result["prefix"], "/24");
        QCOMPARE(result["timeout_ms"], 250);
        QCOMPARE(result["alive_count"], 3);
        QStringList ips;
        for (const Json &host : result["hosts"]) {
            ips.append(jsonText(host, "ip"));
            QCOMPARE(host["discovery"], "tcp");
            QCOMPARE(host["tag"], "");
            QVERIFY(host["latency_ms"].is_number_integer());
        }
        QCOMPARE(ips, (QStringList{"127.0.0.10", "127.0.0.20", "127.0.0.30"}));
    }

    // A number written as text is not converted: "250" gives the default of 900 instead of 250 or
    // a refusal. A real number out of range is refused, as refusals() shows.
    void timeoutAsTextUsesTheDefault()
    {
        QCOMPARE(structured("scan_subnet", Json{{"cidr_or_base", "127.0.0.1"}, {"timeout_ms", "250"}})["timeout_ms"], 900);
    }

    // The arguments are kept as JSON text so that one string column can hold any shape, including
    // an empty object; refusals() parses them.
    void refusals_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("error");
        const QString onlyCidr = QStringLiteral("Invalid subnet/base (only /24 supported): ");
        QTest::newRow("a /23") << R"({"cidr_or_base":"127.0.0.0/23"})" << "scan_bad_range" << onlyCidr + "127.0.0.0/23";
        // The message quotes the range as it was given, so the surrounding blanks must come back
        // in the error although a valid range may have them.
        QTest::newRow("a /16 with blanks") << R"({"cidr_or_base":" 10.1.2.0/16 "})" << "scan_bad_range"
                                          << onlyCidr + " 10.1.2.0/16 ";
        QTest::newRow("two masks") << R"({"cidr_or_base":"192.168.1.0/24/1"})" << "scan_bad_range"
                                   << onlyCidr + "192.168.1.0/24/1";
        QTest::newRow("base with a mask") << R"({"cidr_or_base":"192.168.1/24"})" << "scan_bad_range"
                                          << onlyCidr + "192.168.1/24";
        QTest::newRow("host name") << R"({"cidr_or_base":"printer.local"})" << "scan_bad_range" << onlyCidr + "printer.local";
        QTest::newRow("empty") << R"({})" << "scan_bad_range" << onlyCidr;
        // Three numbers have the form of a base, so this passes the check on form and fails on the
        // value 300: same code, different message.
        QTest::newRow("base above 255") << R"({"cidr_or_base":"300.1.1"})" << "scan_bad_range" << "Range too large or invalid";
        // This row and the next lie on either side of the accepted 50 to 5000, and both are
        // refused instead of being moved to the nearest limit.
        QTest::newRow("time-out of 0") << R"({"cidr_or_base":"127.0.0.0/24","timeout_ms":0})" << "bad_args"
                                       << "timeout_ms must be from 50 to 5000";
        QTest::newRow("time-out of a minute") << R"({"cidr_or_base":"127.0.0.0/24","timeout_ms":60000})" << "bad_args"
                                              << "timeout_ms must be from 50 to 5000";
    }
    void refusals()
    {
        QFETCH(QString, arguments);
        QFETCH(QString, code);
        QFETCH(QString, error);
        const Json result = scan(parseJson(arguments.toUtf8()));
        QCOMPARE(result.value("isError", false), true);
        QCOMPARE(jsonText(refusalBody(result), "code"), code);
        QCOMPARE(jsonText(refusalBody(result), "error"), error);
    }

    void importPreviewsThenImports()
    {
        // Six entries give three drafts and two errors: the fourth has no ip, the fifth no
        // matching product, and the plain string at the end adds neither. The second entry also
        // shows that kvId as a number is accepted in place of kv_id as text.
        const Json hosts = Json::array({Json{{"ip", "127.0.0.10"}, {"kv_id", "634"}, {"tag", "Rack A"}},
                                        Json{{"ip", "127.0.0.20"}, {"kvId", 633}},
                                        Json{{"ip", "127.0.0.30"}, {"kv_id", "634"}, {"tag", "  "}},
                                        Json{{"kv_id", "634"}},
                                        Json{{"ip", "127.0.0.40"}, {"kv_id", "no-such"}},
                                        "not a host"});
        const Json preview = import(hosts, false);
        QCOMPARE(preview["dry_run"], true);
        QCOMPARE(preview["would_import"], 3);
        QCOMPARE(preview["errors"], Json::array({"host missing ip", "127.0.0.40: kv_id required / no product match"}));
        // The entry without a tag is drafted under its address. The one with a blank tag gets
        // KV-634-30, made of its kv_id 634 and the last part of 127.0.0.30.
        QCOMPARE(preview["drafts"][1]["tag"], "127.0.0.20");
        QCOMPARE(preview["drafts"][2]["tag"], "KV-634-30");
        QCOMPARE(preview["drafts"][0]["display_name"], "8x8 HDMI Matrix with web API");
        QVERIFY(tags().isEmpty());

        const Json done = import(hosts, true);
        QCOMPARE(done["executed"], true);
        QCOMPARE(done["imported"], 3);
        // Entries that never became drafts do not count as failed, so this is 0 although the same
        // two hosts are unusable here as well.
        QCOMPARE(done["failed"], 0);
        QCOMPARE(tags(), (QStringList{"Rack A", "127.0.0.20", "KV-634-30"}));
        for (const DeviceItem &record : context().devices().allDevices) {
            QCOMPARE(record.username.value_or(QString()), QStringLiteral("admin"));
            // An unset password and an empty one both pass here, while an unset username would
            // fail the line before.
            QCOMPARE(record.password.value_or(QString()), QString());
        }

        // A taken tag and a listed address are refused; the rest of the call goes on.
        const Json again = import(Json::array({Json{{"ip", "127.0.0.50"}, {"kv_id", "634"}, {"tag", "Rack A"}},
                                               Json{{"ip", "127.0.0.10"}, {"kv_id", "634"}, {"tag", "Other"}},
                                               Json{{"ip", "127.0.0.60"}, {"kv_id", "634"}, {"tag", "Dup"}},
                                               Json{{"ip", "127.0.0.61"}, {"kv_id", "634"}, {"tag", "Dup"}}}),
                                  true);
        // The hosts are handled in order: .60 takes the tag Dup, so .61 is refused by a record
        // from its own call. That makes one imported and three failed out of four.
        QCOMPARE(again["imported"], 1);
        QCOMPARE(again["failed"], 3);
        QCOMPARE(again["errors"], Json::array({"127.0.0.50: Tag \"Rack A\" already exists",
                                               "127.0.0.10: IP 127.0.0.10 is already in your device list (Rack A)",
                                               "127.0.0.61: Tag \"Dup\" already exists"}));
        // A null in place of the host array counts as no hosts and previews as 0.
        QCOMPARE(import(Json(), false)["would_import"], 0);
    }
};

QTEST_GUILESS_MAIN(TestMcpScanNetnsPeer)
#include "tst_mcp_scan_netns_peer.moc"
