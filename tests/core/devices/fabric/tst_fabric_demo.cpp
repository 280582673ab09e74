// The KV-735/736 of the demo: its switches answer the device's own reads and
// commands through the transport, one switch per address, and what a command
// changed is read back by the next read.
#include "core/devices/fabric/device.h"
#include "core/devices/framework/family_descriptor.h"
#include "core/devices/fabric/switch_blocks.h"
#include "peers/fabric/fabric_records.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>
#include <memory>

using namespace kelzo;
using namespace kelzo::fabric;
using kelzo::test::fabricRecord;
using kelzo::test::waitTask;

namespace {

const std::string kDemoPorts = kPortsPath.toStdString();

// The stored record of port `number` of switch `id`.
Json demoPortRecord(const Device &device, int id, int number)
{
    // The settings are const here, and a const lookup needs each key to exist, so call this only
    // after a read has filled the block of switch `id`. A record without a port number counts as 0
    // and matches none of the ports asked for.
    for (const Json &record : device.settings[std::to_string(id)][kDemoPorts]["ports"])
        if (record.value("portNumber", 0) == number)
            return record;
    return Json();
}

} // namespace

class TestFabricDemo : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    // The record must be set before init(), which builds the device's state from it. An empty
    // savemodelist gives the demo its single switch.
    std::unique_ptr<Device> demo(const QString &savemodelist = QString())
    {
        auto device = std::make_unique<Device>(m_sandbox.context());
        device->item = fabricRecord(kDemoAddress, QStringLiteral("736"), savemodelist);
        device->init();
        return device;
    }

private Q_SLOTS:
    void descriptor()
    {
        const FamilyDescriptor *family = familyOf(QStringLiteral("736"));
        QVERIFY(family);
        QVERIFY(family->demo);
    }

    void commandReadsBack_data()
    {
        // The first of `params` is the switch address and the second the port. `value` is text in
        // each row, and `view` names the port view the port must be in afterwards.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("params");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("view");
        // Ports 1 to 12 are the demo's inputs, so port 13 is its first output. Input n has PVID n
        // + 1, so PVID 5 makes this output show input 4.
        QTest::newRow("an output shows another input")
            << "setPvid" << QStringList{"999.999.999.999", "13", "5"} << 13 << "pvid" << "5" << "outputs";
        QTest::newRow("a port becomes a trunk")
            << "setTrunk" << QStringList{"999.999.999.999", "3"} << 3 << "mode" << "trunk" << "trunk";
        // Put into the request unescaped, the "&" would start a second parameter and turn port 1
        // into a trunk.
        QTest::newRow("an alias arrives as one parameter")
            << "setAlias" << QStringList{"999.999.999.999", "1", "a&mode=trunk"} << 1 << "portAlias" << "a&mode=trunk"
            << "inputs";
    }
    void commandReadsBack()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, params);
        QFETCH(int, port);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, view);
        auto device = demo();
        QVERIFY(waitTask(device->readSwitches()));
        QCOMPARE(device->ports["inputs"].size(), size_t(12));
        QCOMPARE(device->ports["outputs"].size(), size_t(12));
        QCOMPARE(device->ports["trunk"].size(), size_t(0));

        QVERIFY(waitTask(device->sendCommand(command, params)));
        // This second read fetches the ports from the demo switch again, so the comparison shows
        // what the switch holds after the command.
        QVERIFY(waitTask(device->readSwitches()));
        const Json record = demoPortRecord(*device, 1, port);
        // A JSON number 5 and a JSON text "5" are not equal, so the PVID has to be compared as a
        // number.
        const Json expected = key == QLatin1String("pvid") ? Json(value.toInt()) : Json(value.toStdString());
        QCOMPARE(record[key.toStdString()], expected);
        bool inView = false;
        // View keys are running indexes and not port numbers: port 13 is found under "1" of the
        // outputs. The search therefore goes by portNumber.
        for (const auto &[index, entry] : device->ports[view.toStdString()].items())
            inView = inView || entry.value("portNumber", 0) == port;
        QVERIFY(inView);
        // The alias did not change the port's mode.
        if (key == QLatin1String("portAlias"))
            QCOMPARE(record["mode"], Json("access"));
    }

    // Each listed address is a switch of its own, numbered by its place in the list.
    void oneSwitchPerAddress()
    {
        auto device = demo(test::fabricSwitchSettings({"999.999.999.999", "10.0.0.2"}));
        QVERIFY(waitTask(device->readSwitches()));
        QCOMPARE(device->ports["inputs"].size(), size_t(24));
        // Inputs 1 to 12 belong to the first switch, so 13 is port 1 of the second. The PVIDs of
        // switch 2 start 100 higher, so its first input has 102 where switch 1 has 2.
        QCOMPARE(device->ports["inputs"]["13"]["switchId"], Json(2));
        QCOMPARE(device->ports["inputs"]["13"]["pvid"], Json(102));
        QVERIFY(waitTask(device->sendCommand(QStringLiteral("setPvid"), {QStringLiteral("10.0.0.2"), QStringLiteral("13"),
                                                                          QStringLiteral("103")})));
        QVERIFY(waitTask(device->readSwitches()));
        QCOMPARE(demoPortRecord(*device, 2, 13)["pvid"], Json(103));
        // Both switches have a port 13; the address alone picks the one that changes, and the port
        // of switch 1 keeps PVID 2.
        QCOMPARE(demoPortRecord(*device, 1, 13)["pvid"], Json(2));
        QCOMPARE(device->reach(), DeviceReach::reachable);
    }

    void unknownRequestFails()
    {
        auto device = demo();
        // The demo switch has no port 99, so the command must fail even though its name and its
        // address are known.
        QVERIFY(!waitTask(device->sendCommand(QStringLiteral("setPvid"), {QStringLiteral("999.999.999.999"),
                                                                           QStringLiteral("99"), QStringLiteral("5")})));
    }
};

QTEST_GUILESS_MAIN(TestFabricDemo)
#include "tst_fabric_demo.moc"
