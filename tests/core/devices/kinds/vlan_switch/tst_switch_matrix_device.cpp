// The VLAN-switch kit's device base over a family that only records what it
// is asked to send: the typed port rows and labels built from the port map,
// the port filter, the connected names, the routing run (one queued write
// per output, keyed by switch and output, none to a switch without an
// address, a write not taken forgets the route) and the login of every
// switch.
#include "core/devices/kinds/vlan_switch/switch_matrix_device.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>
#include <memory>

using namespace kelzo;
using namespace kelzo::vlanswitch;
using kelzo::test::waitTask;

namespace {

// Two switches of four ports: switch 1 at an address, switch 2 without one.
class RecordingSwitchFamily : public SwitchMatrixDevice
{
public:
    explicit RecordingSwitchFamily(const FamilyServices &services, bool namesOnce = false)
        : SwitchMatrixDevice(services, {.model = QStringLiteral("KIT-1"),
                                        .portsPerSwitch = 4,
                                        .freshPrivilege = QStringLiteral("admin"),
                                        .skippedSwitch = QStringLiteral("no address"),
                                        .routeWriteName = QStringLiteral("route write"),
                                        .inputVlanKey = QStringLiteral("inputVlan_"),
                                        .connectedNamesOnce = namesOnce})
    {
        settings = defaultSettings();
        settings["options"]["switches"] = Json::array({{{"switchId", 1}, {"ipaddr", "10.0.0.1"}, {"portCount", 4}},
                                                       {{"switchId", 2}, {"ipaddr", ""}, {"portCount", 4}}});
        settingsLoaded = true;
        // Nothing stored to start from: the test places its own ports.
        m_initialised = true;
    }

    // Global port -> (type, switch, name, VLAN of an input, input of an output).
    void place(int port, const char *type, int switchId, const char *name = "", int vlan = 0, int input = -1)
    {
        Json entry{{"portIndex", port}, {"portType", type}, {"switchId", switchId}, {"descp", name}};
        if (vlan > 0)
            entry["vlanId"] = vlan;
        if (input >= 0)
            entry["input"] = input;
        ports[std::to_string(port)] = entry;
    }

    void parseSettings() override {}
    Json parsePorts(const Json &) override { return ports; }
    QCoro::Task<ConnResult> _loginToSwitch(QString address, QString, QString) override
    {
        logins << address;
        m_passwordRefused = refusesPassword;
        co_return refusesPassword ? ConnResult::failed : ConnResult::success;
    }
    QCoro::Task<bool> fetchPortNames() override { co_return true; }
    QCoro::Task<bool> updatePortName(int, QString, std::optional<QString>) override { co_return true; }
    QCoro::Task<bool> createVlan(QList<int>, std::optional<QString>) override { co_return true; }
    QCoro::Task<Json> setPortMode(QString, int, QString) override { co_return Json(ports); }
    void patchInputVlanInSettings(int, int, std::optional<int>) override {}
    void patchPortDescpInSettings(int, const QString &, std::optional<int>) override {}
    QCoro::Task<Outcome> saveConfiguration() override { co_return Outcome::success(); }
    QCoro::Task<Outcome> reboot() override { co_return Outcome::success(); }
    QList<EditablePort> editablePorts() override { return {}; }

    QStringList logins;
    bool refusesPassword = false;
    // (output, VLAN, address) of every route write that ran.
    QList<std::tuple<int, int, QString>> writes;
    bool takesWrites = true;

protected:
    Json defaultSettings() const override { return Json{{"options", {{"switches", Json::array()}}}}; }
    void fillSwitchPages(Json &, const Json &) override {}
    QString switchAddress(const Json &entry) const override
    {
        return QString::fromStdString(entry.value("ipaddr", std::string()));
    }
    bool sendsTo(const QString &address) const override { return !address.isEmpty(); }
    QList<int> linkedPortsNow() const override { return {0}; }
    QCoro::Task<int> logoutSwitch(QString, QString) override { co_return 1; }
    QCoro::Task<SwitchRead> readSwitch(Json &, int, QString, QString &) override { co_return SwitchRead::read; }
    QCoro::Task<bool> writeOutputVlan(int output, int vlan, QString address) override
    {
        writes.append({output, vlan, address});
        co_return takesWrites;
    }
    int storedInputVlan(int, int) const override { return 1; }
    QCoro::Task<bool> writeInputVlan(int, int, std::optional<QString>) override { co_return true; }
};

} // namespace

class TestSwitchMatrixDevice : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    std::unique_ptr<RecordingSwitchFamily> made(bool namesOnce = false)
    {
        auto device = std::make_unique<RecordingSwitchFamily>(m_sandbox.context(), namesOnce);
        // Listed out of order: the rows come by switch, then port.
        device->place(5, "Input", 2, "Camera", 30);
        device->place(1, "Input", 1, "", 20);
        device->place(2, "Output", 1, "Wall", 0, 1);
        device->place(6, "Output", 2, "Wall", 0, 1);
        device->place(3, "Switch", 1);
        device->updateLists();
        return device;
    }

private Q_SLOTS:
    void rowsAreTypedAndOrdered_data()
    {
        QTest::addColumn<bool>("showIds");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QStringList>("outputs");
        QTest::newRow("plain labels") << false << QStringList{"P2", "Camera"} << QStringList{"Wall", "Wall"};
        QTest::newRow("switch ids") << true << QStringList{"S1|P2", "S2|Camera"} << QStringList{"S1|Wall", "S2|Wall"};
    }
    void rowsAreTypedAndOrdered()
    {
        QFETCH(bool, showIds);
        QFETCH(QStringList, inputs);
        QFETCH(QStringList, outputs);
        auto device = made();
        device->setShowSwitchIds(showIds);
        QStringList inputNames, outputNames;
        for (const SwitchPortRow &row : std::as_const(device->inputList))
            inputNames << row.name;
        for (const SwitchPortRow &row : std::as_const(device->outputList))
            outputNames << row.name;
        QCOMPARE(inputNames, inputs);
        QCOMPARE(outputNames, outputs);
        QCOMPARE(device->inputList.first().port, 1);
        QCOMPARE(device->inputList.last().switchId, 2);
        QCOMPARE(device->outputList.first().input.value_or(-1), 1);
        // The filter lists the same rows, keyed by the port map.
        const QList<PortEntry> filter = device->filterablePorts(PortSide::outputs);
        QCOMPARE(filter.size(), 2);
        QCOMPARE(filter.first().key, QStringLiteral("2"));
        QCOMPARE(filter.first().name, outputs.first());
        QVERIFY(device->filterablePorts(PortSide::scenes).isEmpty());
        // The pages' state: inputs, outputs and every port, the link from the family.
        QCOMPARE(device->inputPorts().size(), 2);
        QCOMPARE(device->outputPorts().at(1).feed, 1);
        QVERIFY(device->inputPorts().first().link == LinkState::down);
    }

    void hiddenPortLeavesItsRowShownFlag()
    {
        auto device = made();
        device->setPortShown(PortSide::inputs, QStringLiteral("5"), false);
        QVERIFY(!device->inputList.last().shown);
        QVERIFY(!device->filterablePorts(PortSide::inputs).last().shown);
        // A key of the other side changes nothing.
        device->setPortShown(PortSide::outputs, QStringLiteral("1"), false);
        QVERIFY(device->inputList.first().shown);
    }

    void connectedNames_data()
    {
        QTest::addColumn<bool>("namesOnce");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("each output") << false << QStringList{"Wall", "Wall"};
        QTest::newRow("each name once") << true << QStringList{"Wall"};
    }
    void connectedNames()
    {
        QFETCH(bool, namesOnce);
        QFETCH(QStringList, names);
        auto device = made(namesOnce);
        QCOMPARE(device->parseConnectedPorts(1), names);
        QCOMPARE(device->parseConnectedPorts(2), QStringList{"P2"});
        QCOMPARE(device->parseConnectedPorts(3), QStringList());
    }

    // A route to an output of each switch: the port map takes both, the
    // switch with an address one write with the input's VLAN, the other none.
    void routingQueuesOneWritePerReachableOutput()
    {
        auto device = made();
        QVERIFY(waitTask(device->sendRouting({{2, 5}, {6, 5}})));
        QCOMPARE(device->ports["2"]["input"], Json(5));
        QCOMPARE(device->ports["6"]["input"], Json(5));
        QTRY_COMPARE(device->writes.size(), 1);
        const auto [output, vlan, address] = device->writes.first();
        QCOMPARE(output, 2);
        QCOMPARE(vlan, 30);
        QCOMPARE(address, QStringLiteral("10.0.0.1"));
        QCOMPARE(device->outputList.first().input.value_or(-1), 5);
    }

    // A write the switch did not take: the output no longer shows the input.
    void routeNotTakenIsForgotten()
    {
        auto device = made();
        device->takesWrites = false;
        QueuedWrites writes;
        QVERIFY(waitTask(device->sendRouting({{2, 5}}, &writes)));
        QCOMPARE(waitTask(writes.failures()), 1);
        QVERIFY(!device->ports["2"].contains("input"));
        QVERIFY(!device->outputList.first().input);
    }

    void loginOfEverySwitch_data()
    {
        QTest::addColumn<bool>("refuses");
        QTest::addColumn<int>("result");
        QTest::newRow("taken") << false << int(ConnResult::success);
        QTest::newRow("password refused") << true << int(ConnResult::nameOrPassError);
    }
    // Only the switch with an address is logged in to.
    void loginOfEverySwitch()
    {
        QFETCH(bool, refuses);
        QFETCH(int, result);
        auto device = made();
        device->refusesPassword = refuses;
        DeviceItem record;
        record.username = QStringLiteral("admin");
        record.password = QStringLiteral("secret");
        device->item = record;
        QCOMPARE(int(waitTask(device->login(record))), result);
        QCOMPARE(device->logins, QStringList{"10.0.0.1"});
    }
};

QTEST_GUILESS_MAIN(TestSwitchMatrixDevice)
#include "tst_switch_matrix_device.moc"
