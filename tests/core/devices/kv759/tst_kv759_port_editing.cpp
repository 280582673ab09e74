// What the port editor reads of a KV-759: the type from the entry's
// "portType" alone, an input's VLAN from its "vlanId", 24 ports for a switch
// listed without a port count, and the VLAN a demo input without one gets.
#include "core/devices/kinds/vlan_switch/port_editor_model.h"
#include "core/devices/kinds/vlan_switch/port_editor_rules.h"
#include "core/devices/kv759/device.h"
#include "core/devices/kv759/parser.h"
#include "peers/kv759/kv759_records.h"
#include "support/sandbox.h"

#include <QtTest>
#include <memory>

using namespace kelzo;
using kelzo::vlanswitch::PortEditorModel;

namespace {

// Two switches, the first without "portCount"; ports 0-47 plain switch ports.
std::unique_ptr<kv759::Device> twoSwitches(test::Sandbox &sandbox, const QString &address)
{
    auto device = std::make_unique<kv759::Device>(sandbox.context());
    // No login or reading takes place: settings and ports are filled in by hand below, so the
    // editor sees just this JSON.
    device->item = test::kv759Record({address, QStringLiteral("10.0.0.2")});
    device->init();
    device->settings = Json{{"options",
                             {{"switches",
                               Json::array({Json{{"switchId", 1}, {"ipaddr", address.toStdString()}},
                                            Json{{"switchId", 2}, {"ipaddr", "10.0.0.2"}, {"portCount", 24}}})}}}};
    device->ports = Json::object();
    // Keys count on across both switches, so a switch's own port number is the key less 24 for
    // each switch before it, plus 1: port 30 is port 7 of switch 2, and port 23 is port 24 of
    // switch 1.
    for (int port = 0; port < 48; ++port)
        device->ports[std::to_string(port)] = Json{{"portIndex", port}, {"switchId", port < 24 ? 1 : 2}, {"portType", "Switch"}};
    return device;
}

} // namespace

class TestKv759PortEditing : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

private Q_SLOTS:
    void numbersTwentyFourPorts()
    {
        auto device = twoSwitches(m_sandbox, QStringLiteral("10.0.0.1"));
        PortEditorModel model(device.get());
        model.initializeRows();
        QCOMPARE(model.rows().size(), 48);
        QCOMPARE(model.rows().at(30).switchId, std::optional<int>(2));
        QCOMPARE(model.localPortNumber(30), 7);
        QCOMPARE(model.localPortNumber(23), 24);
        QCOMPARE(model.rowLabel(24), QStringLiteral("S2-P1"));
        // Management ports are the last two of a switch, numbered from 1. Switch 1 has no
        // "portCount" and switch 2 gives 24, so equal sets show that the fallback is 24 as well.
        QCOMPARE(model.managementPortNumbersFor(1), (QSet<int>{23, 24}));
        QCOMPARE(model.managementPortNumbersFor(2), (QSet<int>{23, 24}));
        QCOMPARE(model.switchTitle(2), QStringLiteral("Switch 2 · 10.0.0.2"));
    }

    void readsTheEntry_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("inputId");
        // True when the row lists the input id among its invalid fields.
        QTest::addColumn<bool>("flagged");
        QTest::newRow("input in VLAN 105") << R"({"portType":"Input","vlanId":105})" << "Input" << "105" << false;
        // VLAN 1 counts as no input VLAN: the id stays empty and the field is flagged, just as
        // when "vlanId" is absent.
        QTest::newRow("input in VLAN 1") << R"({"portType":"Input","vlanId":1})" << "Input" << "" << true;
        QTest::newRow("input without VLAN") << R"({"portType":"Input"})" << "Input" << "" << true;
        // The VLAN of an output is not taken for an input id, and leaving the id empty is no error
        // here.
        QTest::newRow("output") << R"({"portType":"Output","vlanId":30})" << "Output" << "" << false;
        QTest::newRow("no type, input mode") << R"({"portMode":2,"vlanId":30})" << "Switch" << "" << false;
        QTest::newRow("management") << R"({"portType":"Mgmt"})" << "Switch" << "" << false;
        QTest::newRow("unknown type") << R"({"portType":"Trunk"})" << "Switch" << "" << false;
    }
    void readsTheEntry()
    {
        QFETCH(QString, entry);
        QFETCH(QString, type);
        QFETCH(QString, inputId);
        QFETCH(bool, flagged);
        auto device = twoSwitches(m_sandbox, QStringLiteral("10.0.0.1"));
        Json port = Json::parse(entry.toStdString());
        // The parsed entry replaces port 30 whole, so it needs its switch id again to stay on
        // switch 2.
        port["switchId"] = 2;
        device->ports["30"] = port;
        PortEditorModel model(device.get());
        model.initializeRows();
        const PortEditorModel::Row &row = model.rows().at(30);
        QCOMPARE(row.type, type);
        QCOMPARE(row.inputId, inputId);
        QCOMPARE(row.invalidFields.contains(vlanswitch::kInputId), flagged);
    }

    void demoInputGetsAVlan_data()
    {
        QTest::addColumn<bool>("switchData");
        QTest::newRow("switch data missing") << false;
        QTest::newRow("switch data present") << true;
    }
    // Global port 3, an input without a VLAN: 40, and the switch's table agrees when it has one.
    void demoInputGetsAVlan()
    {
        QFETCH(bool, switchData);
        auto device = twoSwitches(m_sandbox, kDemoAddress);
        device->ports["3"] = Json{{"portIndex", 3}, {"switchId", 1}, {"portType", "Input"}};
        // An empty object is enough: the model builds the VLAN port table checked below inside it.
        if (switchData)
            device->settings["1"] = Json::object();
        PortEditorModel model(device.get());
        model.initializeRows();
        // The expected VLAN follows (port + 1) * 10, so global port 3 gives 40.
        QCOMPARE(model.rows().at(3).inputId, QStringLiteral("40"));
        // Filling the rows must not create data for a switch that has none. The early return
        // matters too, since operator[] on a missing key would insert it.
        QCOMPARE(device->settings.contains("1"), switchData);
        if (!switchData)
            return;
        const Json &table = device->settings["1"][kv759::kVlanPortKey]["data"]["ports"];
        // The table reaches just as far as port 3, giving entries 0 to 3. Those before it are
        // filled in with VLAN 1 as "1UP".
        QCOMPARE(int(table.size()), 4);
        QCOMPARE(table[0], (Json{{"mode", 2}, {"adminVlans", "1UP"}, {"operVlans", "1UP"}}));
        QCOMPARE(table[3]["adminVlans"], Json("40UP"));
        QCOMPARE(table[3]["operVlans"], Json("40UP"));
    }
};

// The class with Q_OBJECT sits in a .cpp, so its moc output has to be included after it.
QTEST_GUILESS_MAIN(TestKv759PortEditing)
#include "tst_kv759_port_editing.moc"
