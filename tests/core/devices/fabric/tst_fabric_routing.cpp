// Which input a KV-735/736 output shows, and the local side of a route:
// the output's view and its switch's stored record, nothing else.
#include "core/devices/fabric/device.h"
#include "core/devices/fabric/switch_blocks.h"
#include "peers/fabric/fabric_records.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>
#include <memory>

using namespace kelzo;
using namespace kelzo::fabric;

namespace {

Json inputEntry(int index, int switchId, int pvid, bool shown = true)
{
    return Json{{"inputIndex", index}, {"switchId", switchId}, {"pvid", pvid}, {"show", shown}, {"portNumber", index}};
}

} // namespace

class TestFabricRouting : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

private Q_SLOTS:
    void routedInput_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("expected");
        // Inputs: 1 (switch 1, VLAN 7), 2 (switch 2, VLAN 7), 3 (switch 1, VLAN 8, hidden).
        QTest::newRow("own switch first") << R"({"switchId": 2, "input": 7})" << 2;
        QTest::newRow("other switch: first in order") << R"({"switchId": 3, "input": 7})" << 1;
        QTest::newRow("pvid when no input") << R"({"switchId": 1, "pvid": "7"})" << 1;
        QTest::newRow("VLAN 1 shows none") << R"({"switchId": 1, "input": 1})" << -1;
        QTest::newRow("neither input nor pvid") << R"({"switchId": 1})" << -1;
        QTest::newRow("hidden input is not shown") << R"({"switchId": 1, "input": 8})" << -1;
    }
    void routedInput()
    {
        QFETCH(QString, output);
        QFETCH(int, expected);
        Device device(m_sandbox.context());
        device.ports["inputs"] = Json{{"1", inputEntry(1, 1, 7)}, {"2", inputEntry(2, 2, 7)}, {"3", inputEntry(3, 1, 8, false)}};
        const std::optional<int> shown = device.routedInputIndex(Json::parse(output.toStdString()));
        QCOMPARE(shown.value_or(-1), expected);
    }

    // A route writes the output's PVID into its view and its port's record;
    // a port the switch did not list is written nowhere.
    void localRoute()
    {
        Device device(m_sandbox.context());
        device.item = test::fabricRecord(kDemoAddress, QStringLiteral("736"));
        device.init();
        QVERIFY(test::waitTask(device.readSwitches()));
        Json *output = device.findPort("outputs", "outputIndex", 1);
        QVERIFY(output);
        const int port = (*output)["portNumber"].get<int>();
        device.applyOutputRoute(*output, 9);
        QCOMPARE((*output)["pvid"], Json(9));
        QCOMPARE((*output)["input"], Json(9));
        bool written = false;
        for (const Json &record : device.settings["1"][kPortsPath.toStdString()]["ports"])
            if (record.value("portNumber", 0) == port)
                written = record["pvid"] == Json(9);
        QVERIFY(written);
        QVERIFY(!device.writeRawPortFields(1, 99, Json{{"pvid", 9}}));
        QVERIFY(!device.writeRawPortFields(7, port, Json{{"pvid", 9}}));
        QVERIFY(!device.findPort("outputs", "outputIndex", 999));
    }
};

QTEST_GUILESS_MAIN(TestFabricRouting)
#include "tst_fabric_routing.moc"
