// Reading the PoE switches' pages: script-block declarations, port masks,
// the PoE summary's lists kept aligned to their ports, and the routing
// derived from the VLAN masks of every switch.
#include "core/devices/kv652/device.h"
#include "core/devices/kv652/page_scraping.h"
#include "peers/poe/fake_poe_switch.h"
#include "support/sandbox.h"

#include <QtTest>
#include <memory>

using namespace kelzo;
using namespace kelzo::kv652;

// Needed for Json to be a test column type in `addColumn<Json>` and `QFETCH`. The macro has to
// stand at global scope, outside the namespace below.
Q_DECLARE_METATYPE(Json)

namespace {

// Both trees are stored as dumped JSON text, so the device parses them back as it would a saved
// record.
DeviceItem kv652ScrapingRecord(const Json &settings, const Json &ports)
{
    Json map = {{"id", 7},           {"tag", "PoE"},     {"ipaddr", "10.0.0.2"}, {"username", "admin"},
                {"password", "admin"}, {"modelid", 652},  {"kvId", "652"},        {"kvIdAlt", ""},
                {"displayName", "KV-652"}, {"modenamelist", settings.dump()}, {"portnamelist", ports.dump()},
                {"savemodelist", ""}, {"data", "{}"},     {"layoutData", ""},     {"listorder", 0}};
    return DeviceItem::fromMap(map);
}

} // namespace

// The class has no members and each slot builds its own input, so the tests do not depend on their
// order. The parsing functions are called directly on text; only the last two tests build a
// Device, inside a sandbox.
class TestKv652Scraping : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with `declarations()` by the `_data` suffix and runs that slot once per
    // row.
    void declarations_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<Json>("expected");
        const QString open = QStringLiteral("<script language=\"javascript\">");
        const QString close = QStringLiteral("function init()");
        // Array elements keep their quote characters here, so whoever reads a mask from the result
        // has to cope with them; a row of `masks_data()` covers that.
        QTest::newRow("quoted array keeps quotes")
            << open + "var a = new Array(\"1\",\"0\");\n" + close << Json{{"a", {"\"1\"", "\"0\""}}};
        // Values come back typed, not as text: 0x1f is 1 * 16 + 15 = 31.
        QTest::newRow("numbers, hex, bool, real")
            << open + "var n = 7;\nvar h = 0x1f;\nvar b = true;\nvar r = 1.5;\n" + close
            << Json{{"n", 7}, {"h", 31}, {"b", true}, {"r", 1.5}};
        QTest::newRow("single-quoted text") << open + "var s = 'abc';\n" + close << Json{{"s", "abc"}};
        QTest::newRow("later declaration wins") << open + "var x = 1;\nvar x = 2;\n" + close << Json{{"x", 2}};
        // `late` sits inside the same script element but after `function init()`, so it must not
        // appear in the result.
        QTest::newRow("block spans lines, stops at init")
            << "<html>" + open + "\nvar a = 1;\n\n" + close + "\nvar late = 3;</script>" << Json{{"a", 1}};
        // A page without the block, such as a login page, gives an empty object and not null.
        QTest::newRow("no script block") << QStringLiteral("<html>login</html>") << Json::object();
        // An unquoted single character that is no number ends up as empty text.
        QTest::newRow("one-character value") << open + "var q = x;\n" + close << Json{{"q", ""}};
    }
    void declarations()
    {
        QFETCH(QString, page);
        QFETCH(Json, expected);
        // The dumped text is compared because Json equality treats 1 and 1.0 as the same number,
        // while their dumps differ.
        QCOMPARE(parseData(page, poeSummaryPattern()).dump(), expected.dump());
    }

    void masks_data()
    {
        QTest::addColumn<QString>("low");
        QTest::addColumn<QString>("high");
        QTest::addColumn<QList<int>>("ports");
        QList<int> all48;
        for (int p = 1; p <= 48; ++p)
            all48 << p;
        // 983039 is 0xEFFFF: bits 0 to 15 and 17 to 19 of the high word, which are ports 33 to 48
        // and 50 to 52. Bit 16 is clear, so port 49 is left out.
        QTest::newRow("decimal, both words") << "4294967295" << "983039" << (all48 + QList<int>{50, 51, 52});
        QTest::newRow("empty") << "0" << "0" << QList<int>{};
        // Bit n of the low word is port n + 1 and bit n of the high word is port n + 33: 5 has
        // bits 0 and 2 (ports 1 and 3), the high 1 is port 33.
        QTest::newRow("low 5, high 1") << "5" << "1" << QList<int>{1, 3, 33};
        // "ff" can only be hex, so "10" is read as 0x10, bit 4, port 5. Read as decimal it would
        // give ports 2 and 4.
        QTest::newRow("one hex word makes both hex") << "10" << "ff" << QList<int>{5, 33, 34, 35, 36, 37, 38, 39, 40};
        QTest::newRow("hex low") << "ff" << "0" << QList<int>{1, 2, 3, 4, 5, 6, 7, 8};
        QTest::newRow("quoted as the page writes them") << "\"5\"" << "\"0\"" << QList<int>{1, 3};
        QTest::newRow("unreadable") << "zz" << "0" << QList<int>{};
    }
    void masks()
    {
        QFETCH(QString, low);
        QFETCH(QString, high);
        QFETCH(QList<int>, ports);
        QCOMPARE(expandMsk(low, high), ports);
    }

    void poeSummaryStaysAligned()
    {
        // The fourth entries are the odd ones: a quoted "1" among bare numbers and a bare `x`
        // among power readings.
        const QString page = QStringLiteral("<script language=\"javascript\">var port_poe_state = new Array(1,0,1,\"1\");\n"
                                            "var port_poe_power_info = new Array(12, 30000, 0, x);\n"
                                            "var agg_idx = 3;\nvar InitportArray = new Array(4);\n"
                                            "var port_poe_power_mode = 1;\nfunction init()");
        Json poe = parseData(page, poeSummaryPattern());
        // Works in place on the parsed object. Power readings turn into flags: 12 gives true;
        // 30000, 0 and the unreadable `x` give false.
        treatPoeSummary(poe);
        QCOMPARE(poe["port_poe_state"].dump(), Json({1, 0, 1, 1}).dump());
        // 30000 ("no reading") stays in its place: port 4 keeps its own value.
        QCOMPARE(poe["port_poe_power_info"].dump(), Json({true, false, false, false}).dump());
        QVERIFY(!poe.contains("agg_idx") && !poe.contains("InitportArray") && !poe.contains("port_poe_power_mode"));
    }

    // Routing comes from every switch's mask of an input's VLAN, and an output
    // that no mask names any more loses its input.
    void routingFromMasksOfEverySwitch()
    {
        test::Sandbox sandbox;
        // Output positions run on across the switches: switch 1 ports 3 and 4 are 0 and 1, switch
        // 2 ports 1 and 2 are 2 and 3. In the device's port map switch 2 starts after the 24 ports
        // of switch 1, so its port 1 has key "25".
        const QList<test::PoeSwitchSetup> setup{{"10.0.0.2", "a", "p", 24, {1, 2}, {3, 4}},
                                                {"10.0.0.3", "b", "q", 24, {}, {1, 2}}};
        Json settings = test::poeSettings(setup, true);
        Json ports = test::poePorts(setup);
        // Output 1 (switch 1 port 3) was fed by input 2 before.
        ports["3"]["inputs"] = Json::array({1});
        // Input 1 (VID 101): switch 2's mask names its port 1; switch 1's mask names none.
        settings["2"][vlanPath(101).toStdString()] = {{"PortMask", {"1", "0"}}};
        settings["1"][vlanPath(101).toStdString()] = {{"PortMask", {"0", "0"}}};
        // 8 is bit 3, hence port 4, which is output position 1. The extra quotes imitate a mask as
        // parsed from a page.
        settings["1"][vlanPath(102).toStdString()] = {{"PortMask", {"\"8\"", "\"0\""}}}; // port 4 of switch 1
        Device device(sandbox.context());
        device.item = kv652ScrapingRecord(settings, ports);
        device.init();
        const Json &p = device.ports;
        QCOMPARE(p["25"]["inputs"].dump(), Json::array({0}).dump()); // switch 2 port 1 = output 3
        // `inputs` and `outputs` hold zero-based positions, not port numbers, so 2 here is the
        // port named "Output 3".
        QCOMPARE(p["1"]["outputs"].dump(), Json::array({2}).dump());
        QCOMPARE(p["3"]["inputs"].dump(), Json::array().dump()); // not switch 1's port 1, and its stale input gone
        QCOMPARE(p["4"]["inputs"].dump(), Json::array({1}).dump());
        QCOMPARE(device.parseConnectedPorts(p["1"]), QStringList{"Output 3"});
        QCOMPARE(device.inputPorts.size(), 2);
        QCOMPARE(device.outputPorts.size(), 4);
        QCOMPARE(device.portCount, 48);
    }

    void connectedNamesSortAsText()
    {
        test::Sandbox sandbox;
        const QList<test::PoeSwitchSetup> setup{{"10.0.0.2", "a", "p", 24, {1}, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}};
        Json settings = test::poeSettings(setup, true);
        // Outputs 2 and 10: ports 3 and 11.
        settings["1"][vlanPath(101).toStdString()] = {{"PortMask", {QString::number((1 << 2) | (1 << 10)), "0"}}};
        Json ports = test::poePorts(setup);
        // A hand-made output whose position 11 skips 10, the next free one after the ten outputs
        // of the setup.
        ports["12"] = {{"switchId", "1"}, {"portNumber", 12}, {"type", "Rx"}, {"position", 11}, {"name", "No outputs"},
                       {"inputs", Json::array()}, {"outputs", Json::array()}};
        // Adds bit 11, so the VLAN mask now names port 12 too (4 + 1024 + 2048 = 3076), yet its
        // name is not among the connected names expected below.
        settings["1"][vlanPath(101).toStdString()]["PortMask"][0] = QString::number((1 << 2) | (1 << 10) | (1 << 11));
        Device device(sandbox.context());
        device.item = kv652ScrapingRecord(settings, ports);
        device.init();
        // Text order puts "Output 10" before "Output 2", because '1' sorts before '2'.
        QCOMPARE(device.parseConnectedPorts(device.ports["1"]), (QStringList{"Output 10", "Output 2"}));
        // Asked about an output, the same function lists the input that feeds it.
        QCOMPARE(device.parseConnectedPorts(device.ports["3"]), QStringList{"Input 1"});
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The `.moc` include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestKv652Scraping)
#include "tst_kv652_scraping.moc"
