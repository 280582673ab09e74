// The KV-735/736 device object without switches: the record read at start,
// the older layout moved, the demo's switches, the port views and what is routed
// where, the switch list and models, and the command templates up to the
// point where a request would leave.
#include "core/devices/fabric/device.h"
#include "core/devices/fabric/command_templates.h"
#include "core/devices/fabric/parser.h"
#include "core/devices/fabric/switch_blocks.h"
#include "core/devices/fabric/switch_models.h"
#include "peers/fabric/fabric_records.h"
#include "support/log_capture.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>
#include <memory>

using namespace kelzo;
using namespace kelzo::fabric;
using kelzo::test::fabricRecord;
using kelzo::test::waitTask;

namespace {

const std::string kPorts = kPortsPath.toStdString();

Json parsed(const QString &text)
{
    // Expected values are compared as parsed JSON, so the blanks and line breaks in the test's
    // texts do not matter.
    return parseJson(text.toUtf8());
}

// Settings with one block per list of raw records, keyed "1", "2", ...
Json blocks(std::initializer_list<Json> recordLists)
{
    // Ids count up from 1 in the order of the lists, so two lists give the blocks "1" and "2"
    // beside an empty "options", the layout that portViews() goes through.
    Json settings = Json{{"options", Json::object()}};
    int id = 0;
    for (const Json &records : recordLists)
        settings[std::to_string(++id)] = Json{{kPorts, {{"ports", records}}}};
    return settings;
}

} // namespace

// The sandbox is shared by all tests of the class, but each test makes its own Device, so edits to
// settings and views do not reach the next test.
class TestFabricModel : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    // Gives a device as it stands after init() and before any read, which lets the tests tell what
    // the record alone provides. The record has to be set first because init() works from it.
    std::unique_ptr<Device> made(const DeviceItem &record)
    {
        auto device = std::make_unique<Device>(m_sandbox.context());
        device->item = record;
        device->init();
        return device;
    }

    // A demo record read once through its demo, as its page's first poll does.
    std::unique_ptr<Device> readDemo(const QString &kvId)
    {
        // A failed read gives a null pointer, so callers check the result with QVERIFY before they
        // use it.
        auto device = made(fabricRecord(kDemoAddress, kvId));
        return waitTask(device->readSwitches()) ? std::move(device) : nullptr;
    }

private Q_SLOTS:
    void startFromRecord_data()
    {
        // `older` is put in the record's portnamelist. The three numbers are the sizes of the port
        // views, and an empty `switches` means that the switch list is not compared.
        QTest::addColumn<QString>("kvId");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("older");
        QTest::addColumn<int>("inputs");
        QTest::addColumn<int>("outputs");
        QTest::addColumn<int>("management");
        QTest::addColumn<QString>("switches");
        const QString demo = kDemoAddress;
        // A switch at a real address that was never read has no ports to show, but its list entry
        // already carries the 52 ports of its model.
        QTest::newRow("new KV-735 with a real address")
            << "735" << "10.0.0.5" << "" << 0 << 0 << 0
            << R"([{"switchId":1,"ipaddr":"10.0.0.5","alias":"Switch1","model":"KV-NQVR48P","kvId":"735","portCount":52}])";
        // The 28 ports are split into 12 inputs, 12 outputs and 4 switch ports.
        QTest::newRow("KV-736 demo") << "736" << demo << "" << 12 << 12 << 4
                                     << R"([{"switchId":1,"ipaddr":"999.999.999.999","alias":"Switch1","model":"KV-NQVR24P","kvId":"736","portCount":28}])";
        // The 52 ports of this model are split into 24 inputs, 24 outputs and 4 switch ports.
        QTest::newRow("KV-735 demo") << "735" << demo << "" << 24 << 24 << 4 << "";
        // The two stored ports show without a read: the access port with PVID 2 is the one input,
        // and the hybrid port is the one output.
        QTest::newRow("older record with the settings in portnamelist")
            << "736" << "10.0.0.7"
            << R"({"options":{"switches":[{"switchId":1,"ipaddr":"10.0.0.7","model":"KV-NQVR24P","portCount":28}]},)"
               R"("1":{"/switch.cgi?cmd=get&target=ports&select=all":{"ports":[)"
               R"({"portNumber":1,"mode":"access","pvid":2},{"portNumber":2,"mode":"hybrid","pvid":2}]}}})"
            << 1 << 1 << 0 << "";
        // Switch 2 has no address: a demo switch of its model's 52 ports.
        QTest::newRow("a 48-port model without portCount counts 52")
            << "736" << "10.0.0.8"
            << R"({"options":{"switches":[{"switchId":1,"ipaddr":"10.0.0.8","model":"KV-NQVR24P"},)"
               R"({"switchId":2,"ipaddr":"","model":"KV-NQVR48P"}]}})"
            << 24 << 24 << 4 << "";
    }
    void startFromRecord()
    {
        QFETCH(QString, kvId);
        QFETCH(QString, address);
        QFETCH(QString, older);
        QFETCH(int, inputs);
        QFETCH(int, outputs);
        QFETCH(int, management);
        QFETCH(QString, switches);
        auto device = made(fabricRecord(address, kvId, QString(), older));
        // A demo's switches are read through its demo like any others.
        if (address == kDemoAddress)
            QVERIFY(waitTask(device->readSwitches()));
        QCOMPARE(int(device->ports["inputs"].size()), inputs);
        QCOMPARE(int(device->ports["outputs"].size()), outputs);
        QCOMPARE(int(device->ports["switch"].size()), management);
        QCOMPARE(int(device->ports["trunk"].size()), 0);
        QCOMPARE(device->inputPorts().size(), inputs);
        if (!switches.isEmpty())
            QCOMPARE(device->settings["options"]["switches"], parsed(switches));
        // No read has run for these rows, so init() alone moved the text, unchanged, from
        // portnamelist to savemodelist and left portnamelist empty.
        if (!older.isEmpty()) {
            QCOMPARE(device->item.savemodelist.get(), older);
            QCOMPARE(device->item.portnamelist.get(), QString());
        }
        if (address == kDemoAddress) {
            // `input` holds a PVID while `feed` holds an input's index: the first output is on
            // PVID 2, which is the PVID of input 1, so feed is 1 and the connected name is
            // "Input1".
            QCOMPARE(device->ports["outputs"]["1"]["input"], Json(2));
            QCOMPARE(device->outputPorts().first().feed, 1);
            QCOMPARE(device->outputPorts().first().connected, QStringList{QStringLiteral("Input1")});
        } else if (older.isEmpty()) {
            // The placeholder of a new device is gone; the switch was never read.
            QCOMPARE(device->settings["1"], emptySwitchBlock());
        }
        if (QByteArray(QTest::currentDataTag()).startsWith("a 48-port")) {
            // The record is a KV-736, but switch 2 gets its 52 ports from its own model. Switch 1
            // was never read and shows none, so the first input is already on switch 2, with PVID
            // (2 - 1) * 100 + 2 = 102.
            QCOMPARE(device->settings["2"][kPorts]["ports"].size(), size_t(52));
            QCOMPARE(device->ports["inputs"]["1"]["switchId"], Json(2));
            QCOMPARE(device->ports["inputs"]["1"]["pvid"], Json(102));
        }
    }

    // A portnamelist that holds port views is the views, not older settings.
    void portViewsStayInPortnamelist()
    {
        const QString views = R"({"inputs":{},"outputs":{},"switch":{},"trunk":{}})";
        auto device = made(fabricRecord(QStringLiteral("10.0.0.9"), QStringLiteral("735"), QString(), views));
        QCOMPARE(device->item.portnamelist.get(), views);
        // Saving writes three fields of the record: the settings with the switch list to
        // savemodelist, the port views to portnamelist and the preset names to modenamelist, where
        // key "9" must hold "Preset9".
        device->persistLocalState();
        QCOMPARE(parsed(device->item.savemodelist.get())["options"]["switches"][0]["ipaddr"], Json("10.0.0.9"));
        QVERIFY(parsed(device->item.portnamelist.get()).contains("trunk"));
        QCOMPARE(parsed(device->item.modenamelist.get())["9"]["name"], Json("Preset9"));
    }

    // A demo switch starts from the ports the record holds when their number is right.
    void demoSwitchKeepsItsPorts()
    {
        auto device = readDemo(QStringLiteral("736"));
        QVERIFY(device);
        // The alias is written straight into the settings and not sent to the switch, so only the
        // saved record can carry it over to the second device.
        device->settings["1"][kPorts]["ports"][0]["portAlias"] = "Camera";
        device->persistLocalState();
        auto again = made(device->item);
        // This is checked before the second device reads anything, so the alias comes from the
        // record. The read that follows must not replace it with a newly made port list.
        QCOMPARE(again->ports["inputs"]["1"]["portAlias"], Json("Camera"));
        QCOMPARE(waitTask(again->readSwitches()), true);
        QCOMPARE(again->inputPorts().first().name, QStringLiteral("Camera"));
        QCOMPARE(waitTask(again->login(again->item)), ConnResult::success);
    }

    void switchAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("demo");
        QTest::newRow("no address") << "" << true;
        QTest::newRow("demo address") << "999.999.999.999" << true;
        QTest::newRow("host name") << "switch2.example" << false;
        QTest::newRow("with a scheme") << "http://10.0.0.5" << false;
        QTest::newRow("leading zero") << "10.0.0.05" << false;
        QTest::newRow("with a port") << "10.0.0.5:8080" << false;
    }
    // Only a switch without an address or at the demo address gets made-up
    // ports; one at an address that is no plain IPv4 shows none, even those
    // an earlier version made up for it, and the page is told why.
    void switchAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, demo);
        Json switches = Json::array();
        // Switch 1 is always without an address and so always a demo switch; only switch 2 takes
        // the row's address. One usable switch beside a doubtful one shows that the two are judged
        // separately.
        for (const auto &[id, ip] : {std::pair{1, QString()}, std::pair{2, address}})
            switches.push_back({{"switchId", id}, {"ipaddr", ip.toStdString()}, {"alias", "Switch" + std::to_string(id)},
                                {"model", "KV-NQVR24P"}, {"kvId", "736"}, {"portCount", 28}});
        Json stored = Json{{"options", {{"switchCount", 2}, {"switches", switches}}}};
        // Made-up ports are stored for switch 2 in every row, so a row with an unusable address
        // also shows that init() drops them.
        stored["2"] = buildDemoSwitchSettings(28, 2);
        auto device = made(fabricRecord(QString(), QStringLiteral("736"), toJsonText(stored)));
        QCOMPARE(device->settings["1"][kPorts]["ports"].size(), size_t(28));
        QCOMPARE(device->settings["2"][kPorts]["ports"].size(), size_t(demo ? 28 : 0));
        // Each demo switch of 28 ports has 12 inputs, so two give 24, and the 12 of switch 1
        // remain when switch 2 is left out.
        QCOMPARE(device->inputPorts().size(), demo ? 24 : 12);

        test::LogCapture log;
        // One unusable address makes the whole read fail and the device unreachable, while the
        // inputs of switch 1 stay in view. The missing URL line shows that no request was made up
        // for either switch.
        QCOMPARE(waitTask(device->readSwitches()), demo);
        QVERIFY(!log.contains(QStringLiteral("Formatted URL: ")));
        QCOMPARE(device->reach(), demo ? DeviceReach::reachable : DeviceReach::unreachable);
        QCOMPARE(device->inputPorts().size(), demo ? 24 : 12);
        if (!demo) {
            // The message has to name the switch by id, alias and address, and it must point to
            // the "Switch Setup" page where the address can be changed.
            QVERIFY2(device->reachProblem().contains(QStringLiteral("Switch 2 (\"Switch2\") cannot be used: its address \"%1\"").arg(address)),
                     qPrintable(device->reachProblem()));
            QVERIFY(device->reachProblem().contains(QLatin1String("Switch Setup")));
        }
    }

    void portCountBounded_data()
    {
        // The count is a piece of JSON text, so a row can give it as a number or, with quotes of
        // its own, as a string.
        QTest::addColumn<QString>("portCount");
        QTest::addColumn<int>("ports");
        QTest::newRow("the model's") << "28" << 28;
        QTest::newRow("fewer, as text") << "\"12\"" << 12;
        QTest::newRow("the widest model's") << "52" << 52;
        // A count outside 1 to 52 is not cut down to the nearest bound but replaced by the model's
        // own: 100000 gives 28, not 52.
        QTest::newRow("more than any switch has") << "100000" << 28;
        QTest::newRow("the largest int") << "2147483647" << 28;
        QTest::newRow("none") << "0" << 28;
        QTest::newRow("negative") << "-8" << 28;
    }
    // A switch list from sync, an import or an agent may say anything: a
    // demo switch is made with no more ports than a switch of the family has.
    void portCountBounded()
    {
        QFETCH(QString, portCount);
        QFETCH(int, ports);
        const Json count = parsed(portCount);
        // The count is checked here on a single entry, then again below through a whole stored
        // record.
        QCOMPARE(entryPortCount(Json{{"model", "KV-NQVR24P"}, {"portCount", count}}), ports);
        // Both switches get the same count, and the second has the largest int as its id, so the
        // PVID calculation is tried at its upper end.
        const QString stored = QStringLiteral(R"({"options":{"switches":[{"switchId":1,"ipaddr":"","model":"KV-NQVR24P","portCount":%1},)"
                                              R"({"switchId":2147483647,"ipaddr":"","model":"KV-NQVR24P","portCount":%1}]}})")
                                   .arg(portCount);
        auto device = made(fabricRecord(QString(), QStringLiteral("736"), stored));
        // The primary switch takes its model's count.
        QCOMPARE(device->settings["1"][kPorts]["ports"].size(), size_t(28));
        // Unlike the primary switch, this one follows its entry: "12" as text gives 12 ports.
        QCOMPARE(device->settings["2147483647"][kPorts]["ports"].size(), size_t(ports));
        // The last switch's VLANs follow its id without wrapping round.
        QCOMPARE(device->settings["2147483647"][kPorts]["ports"][0]["pvid"], Json(qint64(2147483646) * 100 + 2));
    }

    void classify_data()
    {
        // `view` is the one view the port must appear in, empty for none. `entry` is the full view
        // entry, and where it is empty only the sizes of the views are compared.
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("entry");
        // The mode is trimmed and put in lower case, and numbers given as text become numbers. An
        // access port with a PVID above 1 is an input.
        QTest::newRow("Access with blanks and PVID text 5 is an input")
            << R"({"portNumber":"3","mode":" Access ","pvid":"5"})" << "inputs"
            << R"({"portNumber":3,"mode":"access","pvid":5,"switchId":1,"show":true,"inputIndex":1})";
        // PVID 1 does not mark an input, so the same access port is listed with the switch ports.
        QTest::newRow("access with PVID 1 is a switch port")
            << R"({"portNumber":3,"mode":"access","pvid":1})" << "switch"
            << R"({"portNumber":3,"mode":"access","pvid":1,"switchId":1,"show":true,"switchIndex":1})";
        QTest::newRow("access without a PVID is a switch port") << R"({"portNumber":3,"mode":"access"})" << "switch"
                                                                << "";
        QTest::newRow("trunk") << R"({"portNumber":3,"mode":"trunk","pvid":1})" << "trunk" << "";
        // Hybrid alone makes a port an output. The PVID that cannot be read stays in the entry as
        // it came, and `input` is null because it names no input.
        QTest::newRow("hybrid with an unreadable PVID shows no input")
            << R"({"portNumber":3,"mode":"hybrid","pvid":"x"})" << "outputs"
            << R"({"portNumber":3,"mode":"hybrid","pvid":"x","switchId":1,"show":true,"input":null,"outputIndex":1})";
        QTest::newRow("empty mode") << R"({"portNumber":3,"mode":"","pvid":5})" << "switch" << "";
        QTest::newRow("another mode") << R"({"portNumber":3,"mode":"mirror","pvid":5})" << "switch" << "";
        QTest::newRow("no port number is no port") << R"({"mode":"access","pvid":5})" << "" << "";
    }
    void classify()
    {
        QFETCH(QString, record);
        QFETCH(QString, view);
        QFETCH(QString, entry);
        Json settings = blocks({Json::array({parsed(record)})});
        // The second argument holds the former views; an empty one hides nothing, so the entries
        // come out with show set to true.
        const Json views = portViews(settings, Json::object());
        // All four sizes are checked, so a port that landed in a second view as well would fail.
        for (const char *name : {"inputs", "outputs", "switch", "trunk"})
            QCOMPARE(int(views[name].size()), view == QLatin1String(name) ? 1 : 0);
        if (!entry.isEmpty())
            QCOMPARE(views[view.toStdString()]["1"], parsed(entry));
    }

    // Indexes run on across switches in the order the blocks entered the map.
    void numberingFollowsMapOrder()
    {
        Json settings = Json::object();
        // Switch 2 is entered first on purpose: a map sorted by key would put "1" in front and
        // give other indexes. The key "x" is no number, so its block is skipped with a log line
        // and takes no indexes.
        settings["2"] = buildDemoSwitchSettings(28, 2);
        settings["1"] = buildDemoSwitchSettings(28, 1);
        settings["x"] = buildDemoSwitchSettings(28, 3);
        test::LogCapture log;
        const Json views = portViews(settings, Json::object());
        QVERIFY(log.contains(QStringLiteral("Skipping invalid switch key: x")));
        QCOMPARE(views["inputs"].size(), size_t(24));
        QCOMPARE(views["inputs"]["1"]["switchId"], Json(2));
        QCOMPARE(views["inputs"]["1"]["pvid"], Json(102));
        QCOMPARE(views["inputs"]["13"]["switchId"], Json(1));
        QCOMPARE(views["inputs"]["13"]["portNumber"], Json(1));
        // Each switch adds 4 switch ports, numbered 25 to 28. Those of switch 2 take the indexes 1
        // to 4 and those of switch 1 take 5 to 8, so index 8 is port 28.
        QCOMPARE(views["switch"]["8"]["portNumber"], Json(28));
    }

    // A hidden port stays hidden when it changes role; a new one is shown.
    void hiddenPortsStayHidden()
    {
        Json settings = blocks({Json::array({parsed(R"({"portNumber":1,"mode":"access","pvid":2})"),
                                             parsed(R"({"portNumber":2,"mode":"access","pvid":3})")})});
        Json views = portViews(settings, Json::object());
        views["inputs"]["1"]["show"] = false;
        settings["1"][kPorts]["ports"][0]["mode"] = "hybrid";
        // Port 1 is now an output, so port 2 moves up to input index 1, the place of the hidden
        // entry. It is still shown because hiding follows the port and not the index.
        const Json next = portViews(settings, views);
        QCOMPARE(next["outputs"]["1"]["show"], Json(false));
        QCOMPARE(next["inputs"]["1"]["show"], Json(true));
    }

    void transformResponse()
    {
        // List entries that are no objects are dropped from "ports", and nulls go at any depth
        // shown. A single object becomes a list of one, and the bare number under "count" becomes
        // an empty list.
        const Json reply = parsed(R"({"ports":[5,null,{"portNumber":1,"portAlias":null,"taggedVlanIds":[2,null]}],)"
                                  R"("count":3,"system":{"name":"core","uptime":null}})");
        QCOMPARE(fabric::transformResponse(reply),
                 parsed(R"({"ports":[{"portNumber":1,"taggedVlanIds":[2]}],"count":[],"system":[{"name":"core"}]})"));
    }

    void decodeReply_data()
    {
        // An empty `decoded` means that the reply must give no value at all.
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("strict") << R"({"ports":[]})" << R"({"ports":[]})";
        // The alias "a,}" contains the very characters a trailing comma would show, so removing
        // commas has to take account of quoted text.
        QTest::newRow("trailing commas, a comma inside text kept")
            << "{\"vlans\": [{\"vlanAlias\": \"a,}\", \"vlanId\": 3,},],}" << "{\"vlans\":[{\"vlanAlias\":\"a,}\",\"vlanId\":3}]}";
        QTest::newRow("not JSON") << "<html>busy</html>" << "";
        // A list is valid JSON, but a reply has to be an object.
        QTest::newRow("a list") << "[1,2]" << "";
        QTest::newRow("blank") << "  " << "";
    }
    void decodeReply()
    {
        QFETCH(QString, body);
        QFETCH(QString, decoded);
        const std::optional<Json> read = fabric::decodeReply(body);
        QCOMPARE(read.has_value(), !decoded.isEmpty());
        if (read)
            QCOMPARE(*read, parsed(decoded));
    }

    // Input 7 feeds outputs 1 and 3 (in view order); an output names its input.
    void connectedPorts()
    {
        auto device = readDemo(QStringLiteral("736"));
        QVERIFY(device);
        Json &outputs = device->ports["outputs"];
        // The 7 is a PVID. It belongs to input 6, so output 3 answers "Input6", while that input
        // lists the outputs on PVID 7: "Stage" by its alias and "Output3" by its default name.
        outputs["1"]["input"] = 7;
        outputs["1"]["portAlias"] = "Stage";
        outputs["3"]["input"] = 7;
        outputs["4"]["input"] = 7;
        // Output 4 is on PVID 7 too, but it is hidden and must be missing from the list. Output 6
        // is put on PVID 2 so that it does not belong to it.
        outputs["4"]["show"] = false;
        outputs["6"]["input"] = 2;
        const Json input = device->ports["inputs"]["6"];
        QCOMPARE(input["pvid"], Json(7));
        QCOMPARE(device->parseConnectedPorts(input), (QStringList{QStringLiteral("Stage"), QStringLiteral("Output3")}));
        QCOMPARE(device->parseConnectedPorts(outputs["3"]), QStringList{QStringLiteral("Input6")});
        // A switch port has no counterpart, and a value that is no object is not a port; both give
        // an empty list instead of an error.
        QCOMPARE(device->parseConnectedPorts(device->ports["switch"]["1"]), QStringList());
        QCOMPARE(device->parseConnectedPorts(Json(5)), QStringList());
    }

    // A routed output's new PVID reaches its switch's record, whose other
    // keys stay; an entry of a port the record lacks adds one.
    void parseSettingsStoresEdits()
    {
        auto device = readDemo(QStringLiteral("736"));
        QVERIFY(device);
        Json &records = device->settings["1"][kPorts]["ports"];
        // Index 12 is port 13, the first output. The extra key stands for data that the views do
        // not edit, and it has to be set before the copy is taken for the comparison to cover it.
        records[12]["linkUp"] = true;
        Json before = records[12];
        device->ports["outputs"]["1"]["pvid"] = 9;
        // The switch has 28 ports, so port 30 matches no record. It is appended, and the keys the
        // entry lacks are filled in: alias "Port 30", PVID 1, frame size 9000 and no tagged VLANs.
        device->ports["switch"]["9"] = Json{{"portNumber", 30}, {"switchId", 1}, {"mode", "trunk"}};
        device->parseSettings();
        before["pvid"] = 9;
        // The records are looked up again from the settings, because the reference taken above
        // would dangle if parseSettings() rebuilt the block.
        QCOMPARE(device->settings["1"][kPorts]["ports"][12], before);
        QCOMPARE(device->settings["1"][kPorts]["ports"].back(),
                 parsed(R"({"portNumber":30,"portAlias":"Port 30","mode":"trunk","pvid":1,"jumboFrameSize":9000,)"
                        R"("taggedVlanIds":[]})"));
    }

    void resolveModel_data()
    {
        // Names are matched without regard to case or outer blanks, then by older spelling or by a
        // contained "NQVR48". A name that matches nothing gives the 24-port model, so there is
        // always a result.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("model");
        QTest::newRow("lower case") << "kv-nqvr48p" << "KV-NQVR48P";
        QTest::newRow("blanks around") << "  KV-NQVR48P " << "KV-NQVR48P";
        QTest::newRow("older spelling") << "NQV48-X" << "KV-NQVR48P";
        QTest::newRow("contains NQVR48") << "my NQVR48 switch" << "KV-NQVR48P";
        QTest::newRow("empty") << "" << "KV-NQVR24P";
        QTest::newRow("anything else") << "KV-758" << "KV-NQVR24P";
    }
    void resolveModel()
    {
        QFETCH(QString, name);
        QFETCH(QString, model);
        QCOMPARE(resolveFabricSwitchModel(name).model, model);
        // This and the next comparison do not depend on the row: the first model in the list is
        // labelled with its id in brackets, and "735" stands for the 48-port model.
        QCOMPARE(fabricSwitchModels().first().dropdownLabel(), QStringLiteral("KV-NQVR24P (736)"));
        QCOMPARE(defaultModelForKvId(QStringLiteral("735")), QStringLiteral("KV-NQVR48P"));
    }

    void primarySwitch_data()
    {
        // `primary` is a position in the list and not a switch id; -1 stands for no result.
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("primary");
        // The text "1" counts as the number 1 and so ties with the entry before it, which wins
        // with position 1.
        QTest::newRow("lowest id, the earlier on a tie") << R"([{"switchId":3},{"switchId":1},{"switchId":"1"}])" << 1;
        QTest::newRow("no id counts as 0") << R"([{"switchId":2},{"alias":"x"}])" << 1;
        QTest::newRow("no map entries") << R"([5,"x"])" << -1;
    }
    void primarySwitch()
    {
        QFETCH(QString, list);
        QFETCH(int, primary);
        QCOMPARE(int(fabric::primarySwitch(parsed(list)).value_or(-1)), primary);
    }

    // The editor's list replaces the old one: models resolved, removed
    // switches' data dropped, renumbered blocks moved first.
    void switchList()
    {
        auto device = made(fabricRecord(QStringLiteral("10.0.0.1"), QStringLiteral("736"),
                                        test::fabricSwitchSettings({"10.0.0.1", "10.0.0.2"})));
        device->settings["1"] = buildDemoSwitchSettings(28, 1);
        const Json two = buildDemoSwitchSettings(28, 2);
        device->settings["2"] = two;
        // Both moves have to work on the blocks as they were. Done one after the other, moving 1
        // to 2 would overwrite the block that still has to go to 1.
        device->rekeySwitchSettings({{1, 2}, {2, 1}});
        QCOMPARE(device->settings["1"], two);
        const Json swapped = device->settings;
        // Mapping an id to itself, or naming a switch without a block such as 3, must leave the
        // settings as they are.
        device->rekeySwitchSettings({{1, 1}, {3, 4}});
        QCOMPARE(device->settings, swapped);

        QCOMPARE(device->switchIpForId(2), QStringLiteral("10.0.0.2"));
        // Ids may be stored as text, and the lookup has to find them all the same. An unknown id,
        // or a port without a switchId, gives an empty address.
        device->settings["options"]["switches"][1]["switchId"] = "2";
        QCOMPARE(device->switchIpForId(2), QStringLiteral("10.0.0.2"));
        QCOMPARE(device->switchIpForId(5), QString());
        QCOMPARE(device->switchIpForPort(Json{{"portNumber", 1}}), QString());
        QCOMPARE(device->switchIpForPort(Json{{"switchId", "1"}}), QStringLiteral("10.0.0.1"));

        // The resolved model decides the rest of the entry: kvId 736 and 28 ports become 735 and
        // 52, and the null note is dropped. Switch 2 is no longer listed, so its block has to go
        // too.
        device->applySwitchList(parsed(R"([{"switchId":1,"ipaddr":"10.0.0.1","model":"an NQVR48 unit","kvId":"736",)"
                                       R"("portCount":28,"note":null}])"));
        QCOMPARE(device->settings["options"]["switches"],
                 parsed(R"([{"switchId":1,"ipaddr":"10.0.0.1","model":"KV-NQVR48P","kvId":"735","portCount":52}])"));
        QCOMPARE(device->settings["options"]["switchCount"], Json(1));
        QVERIFY(!device->settings.contains("2"));
        QCOMPARE(device->switchEntries().first().portCount, 52);
        QVERIFY(device->hasSwitchAddress());
    }

    void formatString()
    {
        const CommandTemplate trunk = *commandTemplate(QStringLiteral("setTrunk"));
        // The template uses only the address and the port, so the third value is ignored. One
        // value fewer than it needs throws, which sendCommand() turns into a logged failure.
        QCOMPARE(fabric::formatString(trunk.templateString, {QStringLiteral("10.0.0.1"), QStringLiteral("49"), QStringLiteral("x")}),
                 QStringLiteral("http://10.0.0.1/switch.cgi?cmd=set&target=ports&select=49&pvid=1&mode=trunk"));
        QCOMPARE(commandTemplates().size(), 13);
        QVERIFY_THROWS_EXCEPTION(KelzoException, fabric::formatString(trunk.templateString, {QStringLiteral("10.0.0.1")}));
    }

    // Each of these ends before a URL is made, so nothing is sent.
    void commandsNotSent_data()
    {
        // An empty `logged` means that no log line is required; `result` is what sendCommand()
        // must return.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("params");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("logged");
        QTest::newRow("unknown command") << "setColour" << QStringList{"10.0.0.1"} << false << "Unknown command: setColour";
        QTest::newRow("setVlan missing a parameter")
            << "setVlan" << QStringList{"10.0.0.1", "102"} << false
            << "Error sending command: Not enough parameters provided for the template string";
        QTest::newRow("save without parameters") << "save" << QStringList() << false << "Error sending command: ";
        // The demo address succeeds without a URL, although the device itself has a real one: the
        // address among the parameters decides where a command goes.
        QTest::newRow("demo address") << "setPvid" << QStringList{"999.999.999.999", "5", "102"} << true << "";
        QTest::newRow("no address") << "setPvid" << QStringList{"", "5", "102"} << false << "";
        // From here on the address is not a plain IPv4 address. It must be refused before it is
        // put into the template, where a path or a host name would change where the request goes.
        QTest::newRow("octet above 255") << "setPvid" << QStringList{"192.168.1.256", "5", "102"} << false << "Refused";
        QTest::newRow("leading zero") << "setPvid" << QStringList{"192.168.01.5", "5", "102"} << false << "Refused";
        QTest::newRow("host name") << "reboot" << QStringList{"evil.example"} << false << "Refused";
        QTest::newRow("address with a path") << "reboot" << QStringList{"10.0.0.1/x?"} << false << "Refused";
    }
    void commandsNotSent()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, params);
        QFETCH(bool, result);
        QFETCH(QString, logged);
        auto device = made(fabricRecord(QStringLiteral("10.0.0.1")));
        // The capture starts after the device is made, so lines logged by init() cannot satisfy or
        // spoil the checks below.
        test::LogCapture log;
        QCOMPARE(waitTask(device->sendCommand(name, params)), result);
        if (!logged.isEmpty())
            QVERIFY2(log.contains(logged), qPrintable(log.lines().join('\n')));
        QVERIFY(!log.contains(QStringLiteral("Formatted URL: ")));
    }
};

QTEST_GUILESS_MAIN(TestFabricModel)
#include "tst_fabric_model.moc"
