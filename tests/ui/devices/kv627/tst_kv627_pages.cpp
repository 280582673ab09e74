// The KV-627 screens without the network: what adding, editing, picking,
// grouping and rebooting do to an installation's settings and which commands
// they queue (nothing here runs a queue that could send), and the cards and
// forms as a user sees them.
#include "core/devices/kv627/device.h"
#include "core/devices/kv627/iptv_cmd_codec.h"
#include "peers/kv627/fake_kv627_units.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/wait_task.h"
#include "ui/base/theme.h"
#include "ui/devices/kv627/add_units_dialog.h"
#include "ui/devices/kv627/devices_page.h"
#include "ui/devices/kv627/edit_unit_dialog.h"
#include "ui/devices/kv627/group_dialogs.h"
#include "ui/devices/kv627/groups_page.h"
#include "ui/devices/kv627/settings_page.h"
#include "ui/widgets/toggle_switch.h"
#include "core/devices/kv627/installation_edits.h"
#include "ui/devices/kv627/unit_card.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv627;
using kelzo::test::saveScreenshot;
using kelzo::test::waitTask;

namespace {

// Builds one receiver or transmitter record as the settings hold it. The default groupId of -1
// stands for "no group id", and commandGroup starts empty, so a test that needs a member of a
// group must fill that list itself.
Json unit(const char *type, int id, const QString &ip, const QString &name = QStringLiteral("Unit"), int groupId = -1)
{
    return Json{{"id", id}, {"name", name}, {"ip", ip}, {"type", type}, {"groupId", groupId}, {"connected", true}, {"commandGroup", Json::array()}};
}

// "port caller" of each queued entry, and the console lines.
QStringList queued(const Device &device)
{
    QStringList out;
    for (const QueueEntry &e : device.tcpQueue)
        out << QStringLiteral("%1 %2 %3").arg(e.port).arg(e.ip, e.isTelnet() ? e.text : e.caller);
    return out;
}

// Keeps order and repeats, so that {3, 3} is not taken for {3} when a group's receiver list is
// compared.
QList<int> ints(const Json &list)
{
    QList<int> out;
    for (const Json &v : list)
        out << v.get<int>();
    return out;
}

} // namespace

// Each test writes units and groups straight into the device's settings, calls an edit function or
// works a page or dialog on them, and then reads back the settings and, through queued(), the
// commands waiting in tcpQueue.
class TestKv627Pages : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::Sandbox> m_sandbox;
    // Built on the sandbox's context, so it must go before the sandbox does. Declaring it second
    // gives that order on destruction, and cleanup() keeps to it between tests.
    std::unique_ptr<Device> m_device;

    // Replaces the test's device, which ends the previous one. A reference from an earlier call
    // dangles after a second call, so tests that go on to a demo device use only the new reference
    // from there on.
    Device &makeDevice(bool demo = false)
    {
        m_device = std::make_unique<Device>(m_sandbox->context());
        m_device->item = test::kv627Record();
        if (demo)
            m_device->item.ipaddr = kDemoAddress;
        // The starting mode is the binary channel, so commands land on port 9001 unless a test
        // sets another mode or erases the key.
        m_device->settings["networkControlMode"] = "tcp";
        return *m_device;
    }

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }
    // Runs before each test function and each data row, so no row sees settings or stored data
    // left by another.
    void init() { m_sandbox = std::make_unique<test::Sandbox>(); }
    void cleanup()
    {
        // The device goes first because it was made with the sandbox's context.
        m_device.reset();
        m_sandbox.reset();
    }

    // Each row gives the two typed addresses and the message expected under each field; an empty
    // message means that field is accepted.
    void rangeMessages_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("startError");
        QTest::addColumn<QString>("endError");
        // 5 is below 9, and both fields are marked, each with its own message.
        QTest::newRow("end below start") << "192.168.1.9" << "192.168.1.5" << "Invalid Range" << "IP < Start";
        QTest::newRow("empty start") << "" << "192.168.1.5" << "Invalid: IP Address" << "";
        QTest::newRow("leading zeros") << "192.168.001.5" << "192.168.1.6" << "Invalid: IP Address" << "";
        QTest::newRow("first number 0") << "192.168.1.5" << "0.1.2.3" << "" << "Invalid: IP Address";
        // The range 30 to 32 runs over the receiver at 31. Neither typed address is taken itself,
        // so the message stands under the start only.
        QTest::newRow("a receiver in the middle") << "192.168.1.30" << "192.168.1.32" << "Duplicated: IP Address" << "";
        // Here the taken address, 40, is the one typed as the end, so the end is marked as well as
        // the start.
        QTest::newRow("a transmitter at the end") << "192.168.1.38" << "192.168.1.40" << "Duplicated: IP Address" << "Duplicated: IP Address";
        QTest::newRow("taken last address under another prefix") << "192.168.1.38" << "10.0.0.40" << "Duplicated: IP Address" << "";
        // Start and end may be equal; that is a range of one.
        QTest::newRow("one address") << "192.168.1.50" << "192.168.1.50" << "" << "";
        QTest::newRow("end under another prefix") << "192.168.1.10" << "10.0.0.12" << "" << "";
    }
    void rangeMessages()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        Device &device = makeDevice();
        // One receiver at 31 and one transmitter at 40, because taken addresses are looked for in
        // both lists whichever kind is being added.
        device.settings["rx"] = Json::array({unit("rx", 1, "192.168.1.31")});
        device.settings["tx"] = Json::array({unit("tx", 1, "192.168.1.40")});
        const RangeErrors errors = rangeErrors(device, start, end);
        QTEST(errors.start, "startError");
        QTEST(errors.end, "endError");
    }

    void rangeAddNamesNumbersAndAsksNames()
    {
        Device &device = makeDevice();
        // Ids 1 and 2 are in use, so the added units must go on from 3.
        device.settings["tx"] = Json::array({unit("tx", 1, "192.168.1.2", "Lobby"), unit("tx", 2, "192.168.1.3", "Stage")});
        // Both ends are included: 10 to 12 makes three units.
        addUnitRange(device, QStringLiteral("tx"), QStringLiteral("192.168.1.10"), QStringLiteral("192.168.1.12"));
        const Json &tx = device.settings["tx"];
        QCOMPARE(tx.size(), size_t(5));
        for (int i = 0; i < 3; ++i) {
            const Json &added = tx[size_t(2 + i)];
            // The name takes the same number as the id, so the first added unit is IPTX3 with id 3
            // and the last IPTX5 with id 5. These names are placeholders until the units answer
            // the name requests queued below.
            QCOMPARE(jsonText(added, "name"), QStringLiteral("IPTX%1").arg(3 + i));
            QCOMPARE(added["id"].get<int>(), 3 + i);
            QCOMPARE(jsonText(added, "ip"), QStringLiteral("192.168.1.%1").arg(10 + i));
            QCOMPARE(added["groupId"].get<int>(), -1);
            QCOMPARE(jsonText(added, "type"), QStringLiteral("tx"));
        }
        // One request per added unit, in address order.
        QCOMPARE(queued(device), (QStringList{"9001 192.168.1.10 addTxRxMultipleGetName", "9001 192.168.1.11 addTxRxMultipleGetName",
                                              "9001 192.168.1.12 addTxRxMultipleGetName"}));
        // The frame is decoded again to check the command code really put in it, since queued()
        // shows only the caller. The comparison above has already made sure that the queue has a
        // first entry.
        QCOMPARE(decodeIptvCmd(device.tcpQueue.first().frame)->code, 0x1F);

        // A demo installation asks the demo's units the same way.
        Device &demo = makeDevice(true);
        // The list of this new device starts empty, so numbering starts at 1 and the second unit
        // becomes IPRX2.
        addUnitRange(demo, QStringLiteral("rx"), QStringLiteral("192.168.1.10"), QStringLiteral("192.168.1.11"));
        QCOMPARE(demo.settings["rx"].size(), size_t(2));
        QCOMPARE(jsonText(demo.settings["rx"][1], "name"), QStringLiteral("IPRX2"));
        QCOMPARE(queued(demo), (QStringList{"9001 192.168.1.10 addTxRxMultipleGetName", "9001 192.168.1.11 addTxRxMultipleGetName"}));
    }

    // The mode picks the channel on which a new unit is asked for its name: port 9999 with a
    // console line, or port 9001 with a binary command.
    void singleAddAsksOnTheModesChannel_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("demo");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("telnet") << "telnet" << false << QStringList{"9999 192.168.1.20 get_device_name"};
        QTest::newRow("tcp") << "tcp" << false << QStringList{"9001 192.168.1.20 addTxRxSingleGetName"};
        // An empty mode here means the key is erased from the settings. The unit is still added,
        // but nothing is queued to ask its name.
        QTest::newRow("no mode") << "" << false << QStringList{};
        QTest::newRow("demo, as any installation") << "tcp" << true << QStringList{"9001 192.168.1.20 addTxRxSingleGetName"};
    }
    void singleAddAsksOnTheModesChannel()
    {
        QFETCH(QString, mode);
        QFETCH(bool, demo);
        Device &device = makeDevice(demo);
        if (mode.isEmpty())
            device.settings.erase("networkControlMode");
        else
            device.settings["networkControlMode"] = mode.toStdString();
        // The one existing receiver has id 4, which shows that the next id is the highest plus
        // one, 5, and not the number of units plus one, 2.
        device.settings["rx"] = Json::array({unit("rx", 4, "192.168.1.5")});
        QVERIFY(singleAddressError(device, QStringLiteral("192.168.1.5")) == QStringLiteral("Duplicated: IP Address"));
        addSingleUnit(device, QStringLiteral("rx"), QStringLiteral("192.168.1.20"));
        QCOMPARE(device.settings["rx"][1]["id"].get<int>(), 5);
        // Unlike a unit added by range, a single one gets no placeholder name; it stays empty.
        QCOMPARE(jsonText(device.settings["rx"][1], "name"), QString());
        QTEST(queued(device), "expected");
    }

    // The five expected messages stand in the order of the form's fields. The address, subnet and
    // gateway are checked only when debug is set, so rows without it may leave them empty.
    void unitEditChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("groupId");
        QTest::addColumn<bool>("debug");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("subnet");
        QTest::addColumn<QString>("gateway");
        QTest::addColumn<QStringList>("errors"); // name, group id, ip, subnet, gateway
        // Exactly 32 characters, the longest name accepted; the "too long" row adds one more.
        const QString n32(32, QLatin1Char('n'));
        QTest::newRow("ok") << n32 << "0" << false << "" << "" << "" << QStringList{"", "", "", "", ""};
        QTest::newRow("99 and 0.0.0.0 gateway") << "A" << "99" << true << "192.168.1.70" << "255.255.255.0" << "0.0.0.0"
                                                << QStringList{"", "", "", "", ""};
        QTest::newRow("empty") << "" << "" << false << "" << "" << "" << QStringList{"Required: Name", "Required: Group ID", "", "", ""};
        QTest::newRow("too long") << n32 + "n" << "100" << false << "" << "" << ""
                                  << QStringList{"Limit: 32 characters", "Group ID Range: 0-99", "", "", ""};
        // Leading zeros do not help a number through: 0000100 gets the same range message as 100.
        QTest::newRow("long group id") << "A" << "0000100" << false << "" << "" << "" << QStringList{"", "Group ID Range: 0-99", "", "", ""};
        QTest::newRow("not ascii") << QString::fromUtf8("Küche") << "1" << false << "" << "" << ""
                                   << QStringList{"Letters, digits and plain ASCII symbols only", "", "", "", ""};
        QTest::newRow("own address") << "A" << "1" << true << "192.168.1.20" << "255.255.255.0" << "192.168.1.1"
                                     << QStringList{"", "", "IP already exists", "", ""};
        QTest::newRow("debug empty") << "A" << "1" << true << "" << "" << ""
                                     << QStringList{"", "", "Required: IP Address", "Required: Subnet Mask", "Required: Gateway"};
        QTest::newRow("debug invalid") << "A" << "1" << true << "192.168.1.300" << "0.0.0.0" << "1.2.3"
                                       << QStringList{"", "", "Invalid IP Address", "Invalid Subnet Mask", "Invalid Gateway"};
    }
    void unitEditChecks()
    {
        QFETCH(QStringList, errors);
        Device &device = makeDevice();
        device.settings["rx"] = Json::array({unit("rx", 1, "192.168.1.20")});
        UnitEditForm form;
        QFETCH(QString, name);
        QFETCH(QString, groupId);
        QFETCH(bool, debug);
        QFETCH(QString, ip);
        QFETCH(QString, subnet);
        QFETCH(QString, gateway);
        form.name = name;
        form.groupId = groupId;
        form.debug = debug;
        form.ip = ip;
        form.subnet = subnet;
        form.gateway = gateway;
        const UnitEditErrors found = checkUnitEdit(device, form);
        QCOMPARE((QStringList{found.name, found.groupId, found.ip, found.subnet, found.gateway}), errors);
    }

    void unitEditQueuesToTheOldAddress_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("debug");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("tcp") << "tcp" << false
                             << QStringList{"9001 192.168.1.20 editTxRx setDeviceName", "9001 192.168.1.20 editTxRx setGroupId"};
        // On the console the name is sent before the group id and once more after it.
        QTest::newRow("telnet") << "telnet" << false
                                << QStringList{"9999 192.168.1.20 set_device_name Den", "9999 192.168.1.20 set_group_id 7",
                                               "9999 192.168.1.20 set_device_name Den"};
        // The address change comes last and ends in a reboot on both channels. The name and group
        // id must be queued before it, while the unit still answers at its old address.
        QTest::newRow("tcp, new address") << "tcp" << true
                                          << QStringList{"9001 192.168.1.20 editTxRx setDeviceName", "9001 192.168.1.20 editTxRx setGroupId",
                                                         "9001 192.168.1.20 editTxRx setIp", "9001 192.168.1.20 editTxRx setDhcpOff",
                                                         "9001 192.168.1.20 editTxRx setIp - reboot", "9999 192.168.1.20 reboot"};
    }
    void unitEditQueuesToTheOldAddress()
    {
        QFETCH(QString, mode);
        QFETCH(bool, debug);
        Device &device = makeDevice();
        device.settings["networkControlMode"] = mode.toStdString();
        device.settings["rx"] = Json::array({unit("rx", 1, "192.168.1.20", "Old", 2)});
        // The new address is filled in for every row, also where debug is false. That way the
        // address check further down shows that debug alone decides whether it is written. The two
        // closing flags mark the name and the group id as changed by the user.
        UnitEditForm form{QStringLiteral("Den"), QStringLiteral("7"), QStringLiteral("192.168.1.70"), QStringLiteral("255.255.255.0"),
                          QStringLiteral("192.168.1.1"), debug, true, true};
        QVERIFY(checkUnitEdit(device, form).ok());
        // The unit is named by a reference taken from its record before the save, which also
        // carries the address it has now.
        saveUnitEdit(device, Device::refOf(device.settings["rx"][0]), form);
        QTEST(queued(device), "expected");
        const Json &rx = device.settings["rx"][0];
        QCOMPARE(jsonText(rx, "name"), QStringLiteral("Den"));
        QCOMPARE(rx["groupId"].get<int>(), 7);
        QCOMPARE(jsonText(rx, "ip"), debug ? QStringLiteral("192.168.1.70") : QStringLiteral("192.168.1.20"));

        // Untouched fields are written back but not sent.
        device.tcpQueue.clear();
        // The flags decide what is sent, not a comparison of values, so all three are cleared.
        form.nameChanged = form.groupIdChanged = form.debug = false;
        // The reference is made anew because the first save may have changed the unit's address.
        saveUnitEdit(device, Device::refOf(rx), form);
        QVERIFY(device.tcpQueue.isEmpty());
    }

    void groupsRepairChoicesAndDeletions()
    {
        Device &device = makeDevice();
        // A and B share id 1; X lists it twice, Y once.
        device.settings["rx"] = Json::array({unit("rx", 1, "10.0.0.1", "A"), unit("rx", 1, "10.0.0.2", "B"), unit("rx", 2, "10.0.0.3", "C")});
        device.settings["groups"] = Json::array({Json{{"id", 0}, {"name", "X"}, {"receivers", {1, 1}}},
                                                 Json{{"id", 5}, {"name", "Y"}, {"receivers", {2, 1}}}, Json{{"id", 6}, {"name", "Z"}}});
        // The first holder of the doubled id, A, gets the next free one, 3 (the highest was 2); B
        // keeps 1. X listed 1 twice and now names both, {1, 3}; Y listed it once and now names A,
        // {2, 3}. Z had no receiver list at all and gets an empty one.
        fixDuplicateReceiverIdsInGroups(device);
        QCOMPARE(device.settings["rx"][0]["id"].get<int>(), 3);
        QCOMPARE(device.settings["rx"][1]["id"].get<int>(), 1);
        QCOMPARE(device.settings["rx"][2]["id"].get<int>(), 2);
        QCOMPARE(ints(device.settings["groups"][0]["receivers"]), (QList<int>{1, 3}));
        QCOMPARE(ints(device.settings["groups"][1]["receivers"]), (QList<int>{2, 3}));
        QVERIFY(device.settings["groups"][2]["receivers"].empty());

        // The ids in use are 0, 5 and 6, so the next is the highest plus one, 7, and not the
        // number of groups.
        QCOMPARE(nextGroupId(device), 7);
        addGroup(device, QString(), QStringLiteral("None"));
        QCOMPARE(device.settings["groups"][3]["id"].get<int>(), 7);
        // addGroup is given no icon and fills in this one.
        QCOMPARE(jsonText(device.settings["groups"][3], "icon"), QStringLiteral("TV"));

        // Membership: B (id 1) and C (id 2) hold group 5; picking B and A (id 3) drops C, adds A.
        device.settings["rx"][1]["commandGroup"] = {5};
        device.settings["rx"][2]["commandGroup"] = {5};
        // Membership is read from each receiver's commandGroup. The group's own list holds {2, 3}
        // at this point and is not what is returned.
        QCOMPARE(receiversOfGroup(device, 5), (QList<int>{1, 2}));
        saveReceiverChoice(device, 5, {1, 3});
        QCOMPARE(ints(device.settings["rx"][0]["commandGroup"]), (QList<int>{5}));
        QCOMPARE(ints(device.settings["rx"][1]["commandGroup"]), (QList<int>{5}));
        QVERIFY(device.settings["rx"][2]["commandGroup"].empty());
        // The group's own list follows the changes only: from {2, 3}, C's 2 is taken out and A's 3
        // is added at the end. B was a member before and after, so nothing is added for it.
        QCOMPARE(ints(device.settings["groups"][1]["receivers"]), (QList<int>{3, 3}));

        // Deleting receiver A (id 3) takes it out of every group; deleting group 5 out of every commandGroup.
        deleteUnit(device, Device::refOf(device.settings["rx"][0]));
        QCOMPARE(device.settings["rx"].size(), size_t(2));
        // Every occurrence of the id goes: {1, 3} becomes {1}, and {3, 3} in the next group
        // becomes empty.
        QCOMPARE(ints(device.settings["groups"][0]["receivers"]), (QList<int>{1}));
        QVERIFY(device.settings["groups"][1]["receivers"].empty());
        deleteGroup(device, 5);
        // Four groups, 0, 5, 6 and 7, less the deleted one. The first receiver is now B, whose
        // commandGroup held only 5.
        QCOMPARE(device.settings["groups"].size(), size_t(3));
        QVERIFY(device.settings["rx"][0]["commandGroup"].empty());

        // Ids for a list emptied of groups start at 0.
        device.settings["groups"] = Json::array();
        addGroup(device, QStringLiteral("G"), QStringLiteral("Blue"));
        addGroup(device, QStringLiteral("H"), QStringLiteral("Red"));
        QCOMPARE(ints(Json::array({device.settings["groups"][0]["id"], device.settings["groups"][1]["id"]})), (QList<int>{0, 1}));
    }

    void pickingAssignsOnScreenAndSendsOnlyRealIds()
    {
        Device &device = makeDevice();
        device.settings["rx"] = Json::array({unit("rx", 1, "10.0.0.1", "A", 4), unit("rx", 2, "10.0.0.2", "B", 4)});
        device.settings["tx"] = Json::array({unit("tx", 1, "10.0.0.9", "T", -1)});
        // Picking is a toggle: A in, B in, A out again, which leaves B alone. A is then picked
        // once more so that both receivers take part in the assignment.
        togglePickedReceiver(device, Device::refOf(device.settings["rx"][0]));
        togglePickedReceiver(device, Device::refOf(device.settings["rx"][1]));
        togglePickedReceiver(device, Device::refOf(device.settings["rx"][0]));
        QCOMPARE(device.selectedReceivers, (QList<UnitRef>{Device::refOf(device.settings["rx"][1])}));
        togglePickedReceiver(device, Device::refOf(device.settings["rx"][0]));
        // A transmitter without a group id: the receivers show none, nothing is sent.
        waitTask(assignPickedReceivers(m_device.get(), Device::refOf(device.settings["tx"][0])));
        // The transmitter's -1 replaces the 4 in both receivers, since the settings are to show
        // what was picked even when there is no id to send. Afterwards the selection is empty and
        // polling is not left held.
        QCOMPARE(device.settings["rx"][0]["groupId"].get<int>(), -1);
        QCOMPARE(device.settings["rx"][1]["groupId"].get<int>(), -1);
        QVERIFY(device.selectedReceivers.isEmpty());
        QVERIFY(!device.pollingHeld());
        // The same from a group's menu.
        device.settings["rx"][0]["commandGroup"] = {0};
        // The first receiver is put back to a real id so that the change to -1 can be seen. It
        // belongs to group 0 through its commandGroup.
        device.settings["rx"][0]["groupId"] = 4;
        waitTask(switchGroup(m_device.get(), 0, Device::refOf(device.settings["tx"][0])));
        QCOMPARE(device.settings["rx"][0]["groupId"].get<int>(), -1);
        QCOMPARE(device.settings["rx"][1]["groupId"].get<int>(), -1);

        // A demo installation takes the id and sends it to the demo's unit.
        Device &demo = makeDevice(true);
        // This is the one place in the test where there is a real id to send, 12, so the queue
        // gets work.
        demo.entryGap = std::chrono::milliseconds(0);
        demo.settings["rx"] = Json::array({unit("rx", 1, "10.0.0.1", "A", 4)});
        demo.settings["tx"] = Json::array({unit("tx", 1, "10.0.0.9", "T", 12)});
        togglePickedReceiver(demo, Device::refOf(demo.settings["rx"][0]));
        // m_device was replaced by makeDevice, so it is the demo device here, the same object as
        // demo.
        waitTask(assignPickedReceivers(m_device.get(), Device::refOf(demo.settings["tx"][0])));
        QCOMPARE(demo.settings["rx"][0]["groupId"].get<int>(), 12);
        // The task ends only after its command has left the queue.
        QVERIFY(demo.tcpQueue.isEmpty());
    }

    void rebootTargetsBothChannels()
    {
        Device &device = makeDevice();
        device.settings["rx"] = Json::array({unit("rx", 1, "10.0.0.1"), unit("rx", 2, "10.0.0.5")});
        device.settings["tx"] = Json::array({unit("tx", 1, "10.0.0.5")});
        QCOMPARE(queueReboot(device, QStringLiteral("All")), 3);
        // Each unit gets a pair of entries, the binary one first and the console one after it,
        // receivers before transmitters. The binary entry has no caller, hence the space at the
        // end.
        QCOMPARE(queued(device), (QStringList{"9001 10.0.0.1 ", "9999 10.0.0.1 reboot", "9001 10.0.0.5 ", "9999 10.0.0.5 reboot",
                                              "9001 10.0.0.5 ", "9999 10.0.0.5 reboot"}));
        // A unit told to reboot is marked as not connected at once, before any reply or poll.
        QCOMPARE(device.settings["tx"][0]["connected"], false);
        // A shared address reboots the receiver only; no receivers, nothing.
        const QList<UnitRef> shared = rebootTargets(device, QStringLiteral("10.0.0.5"));
        QCOMPARE(shared.size(), 1);
        // When the target is a single address, the receivers are searched before the transmitters
        // and the first match is taken.
        QCOMPARE(shared.first().type, QStringLiteral("rx"));
        device.settings["rx"] = Json::array();
        // One transmitter is still there, but "All RX" does not fall back to it.
        QCOMPARE(rebootTargets(device, QStringLiteral("All RX")).size(), 0);
    }

    void cardsShowStatesAndConflicts()
    {
        Device &device = makeDevice(true);
        device.settings["scanParams"]["polling"] = 1;
        // Same default name and address as the first receiver, but not connected, so the two cards
        // differ only by the lost link.
        Json lost = unit("rx", 2, kDefaultRxAddress, "IPRX", 9);
        lost["connected"] = false;
        device.settings["rx"] = Json::array({unit("rx", 1, kDefaultRxAddress, "IPRX", 3), lost, unit("rx", 3, "192.168.1.30", "Bar", 3),
                                             unit("rx", 4, "192.168.1.31", "Patio", -1)});
        device.settings["tx"] = Json::array({unit("tx", 1, "192.168.1.40", "Lobby", 3), unit("tx", 2, "192.168.1.41", "Stage", 3),
                                             unit("tx", 3, kDefaultTxAddress, "Cellar", 12)});
        DevicesPage page(m_sandbox->context(), &device);
        page.resize(900, 560);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QList<TxRxListViewCard *> rx = page.cards(QStringLiteral("rx"));
        const QList<TxRxListViewCard *> tx = page.cards(QStringLiteral("tx"));
        QCOMPARE(rx.size(), 4);
        QCOMPARE(tx.size(), 3);
        // A receiver still on its default name and address gets a warning, with each reason on a
        // line of its own under the address.
        QVERIFY(rx[0]->showsWarning() && !rx[0]->showsLinkOff());
        QCOMPARE(rx[0]->subtitles(), (QStringList{kDefaultRxAddress, "Default name", "Default IP"}));
        // The lost link takes the place of the warning, although this receiver has the default
        // name and address too.
        QVERIFY(rx[1]->showsLinkOff() && !rx[1]->showsWarning());
        // Group id 3 is shared by two transmitters, but the conflict is marked on their cards and
        // not on a receiver that uses the id.
        QVERIFY(rx[2]->chip()->isBadge() && !rx[2]->chip()->inConflict());
        // The group id is padded to two digits, so 3 shows as G03.
        QCOMPARE(rx[2]->chip()->text(), QStringLiteral("G03"));
        QVERIFY(rx[3]->chip()->noGroup());
        for (int i : {0, 1}) {
            // The conflict line follows the address, and both holders of id 3 are marked, not just
            // the second.
            QCOMPARE(tx[i]->subtitles().value(1), QStringLiteral("Group ID conflict"));
            QCOMPARE(tx[i]->tone(), TileTone::groupIdConflict);
            QVERIFY(tx[i]->chip()->isBadge() && tx[i]->chip()->inConflict());
        }
        QVERIFY(!tx[2]->chip()->isBadge());
        // "Cellar" is not the default name, so only the address is remarked on.
        QCOMPARE(tx[2]->subtitles(), (QStringList{kDefaultTxAddress, "Default IP"}));

        // Picking three receivers: the count shows, the transmitters change tone, the button clears it.
        for (int i : {0, 2, 3})
            page.cards(QStringLiteral("rx"))[i]->tap();
        QCOMPARE(page.selectionButton()->text(), QStringLiteral("3 receivers selected."));
        QVERIFY(page.selectionButton()->isVisible());
        // The cards are asked for again after the taps. The lists fetched earlier hold plain
        // pointers, which would dangle if a tap made the page redraw its cards.
        QCOMPARE(page.cards(QStringLiteral("rx"))[2]->tone(), TileTone::selectedReceiver);
        QCOMPARE(page.cards(QStringLiteral("tx"))[2]->tone(), TileTone::transmitterWhilePicking);
        saveScreenshot(&page, QStringLiteral("kv627_cards_picking"));
        page.selectionButton()->click();
        QVERIFY(device.selectedReceivers.isEmpty());
        QVERIFY(!page.selectionButton()->isVisible());
        saveScreenshot(&page, QStringLiteral("kv627_cards"));

        // Without the right to add, no add button; an empty half stays blank.
        QVERIFY(page.addButton(QStringLiteral("rx")));
        device.settings["tx"] = Json::array();
        // Writing to the settings directly tells the page nothing, so it has to be rebuilt by
        // hand.
        page.rebuild();
        // With no transmitters left, the button for adding them is still there and carries its
        // text.
        QCOMPARE(page.addButton(QStringLiteral("tx"))->text(), QStringLiteral("Add transmitters"));
    }

    void addFormModesAndFollowingFields()
    {
        Device &device = makeDevice(true);
        device.settings["rx"] = Json::array({unit("rx", 1, "192.168.1.31")});
        AddUnitsDialog dialog(&device, QStringLiteral("rx"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.showsSingleForm());
        saveScreenshot(&dialog, QStringLiteral("kv627_add_single"));
        QTest::keyClicks(dialog.ipField(), QStringLiteral("192.168.1.31"));
        // A refused add gives false and leaves its message under the field.
        QVERIFY(!waitTask(dialog.add()));
        QCOMPARE(dialog.ipError(), QStringLiteral("Duplicated: IP Address"));
        // Pressing the selected button leaves neither selected and shows the range form.
        dialog.singleButton()->click();
        QVERIFY(!dialog.showsSingleForm());
        // The address typed in the single form is carried over as the start of the range.
        QCOMPARE(dialog.startField()->text(), QStringLiteral("192.168.1.31"));
        dialog.startField()->clear();
        dialog.endField()->clear();
        QTest::keyClicks(dialog.startField(), QStringLiteral("192.168.1."));
        // While the prefix is typed, the end field follows the start up to the last dot.
        QCOMPARE(dialog.endField()->text(), QStringLiteral("192.168.1."));
        // Past the last dot the end no longer follows. It still reads "192.168.1." here, and
        // typing 42 completes it on its own.
        QTest::keyClicks(dialog.startField(), QStringLiteral("40"));
        QTest::keyClicks(dialog.endField(), QStringLiteral("42"));
        QCOMPARE(dialog.startField()->text(), QStringLiteral("192.168.1.40"));
        QCOMPARE(dialog.endField()->text(), QStringLiteral("192.168.1.42"));
        saveScreenshot(&dialog, QStringLiteral("kv627_add_range"));
        QVERIFY(waitTask(dialog.add()));
        // 40 to 42 adds three receivers to the one already there; with id 1 in use, the last of
        // them gets id 4 and the name IPRX4.
        QCOMPARE(device.settings["rx"].size(), size_t(4));
        QCOMPARE(jsonText(device.settings["rx"][3], "name"), QStringLiteral("IPRX4"));
    }

    void editFormShowsMessagesAndSaves()
    {
        Device &device = makeDevice(true);
        device.settings["rx"] = Json::array({unit("rx", 1, "192.168.1.31", "Bar", -1), unit("rx", 2, "192.168.1.32", "Den", 1)});
        // Group 0 lists receiver 1 twice, so that the deletion at the end has to remove more than
        // the first match.
        device.settings["groups"] = Json::array({Json{{"id", 0}, {"receivers", {1, 2, 1}}}, Json{{"id", 1}, {"receivers", {1}}}});
        auto *dialog = new EditUnitDialog(m_sandbox->context(), &device, Device::refOf(device.settings["rx"][0]));
        // With this set, the dialog frees itself when it closes; guard then shows that a
        // successful save closed it.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<EditUnitDialog> guard(dialog);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // A group id of -1 is shown as an empty field, which the check then reports as missing.
        QCOMPARE(dialog->groupIdField()->text(), QString());
        QVERIFY(!dialog->save());
        QCOMPARE(dialog->errors().value(1), QStringLiteral("Required: Group ID"));
        dialog->debugBox()->setChecked(true);
        dialog->subnetField()->setText(QStringLiteral("0.0.0.0"));
        QVERIFY(!dialog->save());
        // The address field was not touched: it starts with the receiver's own address, and that
        // counts as taken.
        QCOMPARE(dialog->errors().value(2), QStringLiteral("IP already exists"));
        QCOMPARE(dialog->errors().value(3), QStringLiteral("Invalid Subnet Mask"));
        saveScreenshot(dialog, QStringLiteral("kv627_edit_unit"));
        // Switching debug off drops the address checks, so the bad subnet mask still in its field
        // no longer stops the save.
        dialog->debugBox()->setChecked(false);
        QTest::keyClicks(dialog->groupIdField(), QStringLiteral("5"));
        QVERIFY(dialog->save());
        QCOMPARE(device.settings["rx"][0]["groupId"].get<int>(), 5);
        // Deletion on close waits for the event loop, hence the retry.
        QTRY_VERIFY(!guard);

        // Deleting receiver 1 takes it out of both groups.
        auto *again = new EditUnitDialog(m_sandbox->context(), &device, Device::refOf(device.settings["rx"][0]));
        // This second dialog was never shown and does not delete itself, so the test deletes it.
        again->deleteUnit();
        delete again;
        QCOMPARE(device.settings["rx"].size(), size_t(1));
        QCOMPARE(ints(device.settings["groups"][0]["receivers"]), (QList<int>{2}));
        QVERIFY(device.settings["groups"][1]["receivers"].empty());
    }

    void groupEditNeedsANameAndDeletes()
    {
        Device &device = makeDevice(true);
        device.settings["rx"] = Json::array({unit("rx", 1, "10.0.0.1")});
        device.settings["rx"][0]["commandGroup"] = {0};
        device.settings["groups"] = Json::array({Json{{"id", 0}, {"name", "Bar"}, {"color", "Blue"}, {"icon", "TV"}, {"receivers", {1}}}});
        // The 0 is both the position and the id of the only group.
        EditGroupDialog dialog(&device, 0);
        dialog.nameField()->clear();
        dialog.colorChoice()->setCurrentIndex(2);
        QVERIFY(!dialog.save());
        QCOMPARE(dialog.nameError(), QStringLiteral("Please enter a name"));
        // A refused save changes nothing: the colour picked just before is not written either.
        QCOMPARE(jsonText(device.settings["groups"][0], "color"), QStringLiteral("Blue"));
        dialog.nameField()->setText(QStringLiteral("Lounge"));
        QVERIFY(dialog.save());
        QCOMPARE(jsonText(device.settings["groups"][0], "name"), QStringLiteral("Lounge"));
        QCOMPARE(jsonText(device.settings["groups"][0], "color"), QStringLiteral("Red"));
        EditGroupDialog second(&device, 0);
        second.deleteGroup();
        QVERIFY(device.settings["groups"].empty());
        // Deleting the group also clears it from its receiver's commandGroup; the receiver's
        // groupId keeps the -1 it started with.
        QVERIFY(device.settings["rx"][0]["commandGroup"].empty());
        QCOMPARE(device.settings["rx"][0]["groupId"].get<int>(), -1);
    }

    void groupsPageTitlesAndNewGroups()
    {
        Device &device = makeDevice(true);
        device.settings["rx"] = Json::array({unit("rx", 1, "10.0.0.1", "Bar", 3)});
        device.settings["tx"] = Json::array({unit("tx", 1, "10.0.0.9", "Lobby", 3)});
        device.settings["groups"] = Json::array({Json{{"id", 0}, {"name", "Lounge"}, {"color", "Green"}, {"icon", "Bar"}, {"receivers", {1}}},
                                                 Json{{"id", 5}, {"name", ""}, {"color", "None"}}});
        GroupsPage page(m_sandbox->context(), &device);
        page.resize(800, 500);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The number in brackets comes out as 1 from the group's own receiver list, though the
        // receiver's commandGroup is empty. A group without a name is titled by its position, so
        // the second one is "Group 2" despite its id of 5, and a missing receiver list counts as
        // 0.
        QCOMPARE(page.groupTitles(), (QStringList{"Lounge (1)", "Group 2 (0)"}));
        // A tile names the transmitter that has the receiver's group id, here 3.
        QCOMPARE(page.tiles(0).value(0)->transmitterName(), QStringLiteral("Lobby"));
        // Outside editing: no add, edit or receiver buttons, the transmitter menu stays.
        QVERIFY(!page.headerButton(0, QStringLiteral("edit")));
        QVERIFY(page.headerButton(0, QStringLiteral("transmitters")));
        QVERIFY(page.addGroupButton()->isHidden());
        device.deviceEditing = true;
        // Setting deviceEditing alone does not reach the page; the announcement makes it redraw
        // with the editing buttons.
        device.announce(DeviceChange::selection);
        QVERIFY(page.headerButton(1, QStringLiteral("receivers")));
        saveScreenshot(&page, QStringLiteral("kv627_groups_editing"));

        // A new group: the next id, "Group 3", the colour chosen stays for the next one.
        QString chosen = QStringLiteral("None");
        // The dialog is given a pointer to the colour string, so the string must outlive the
        // dialog.
        AddGroupDialog dialog(&device, &chosen, &page);
        QCOMPARE(dialog.nameField()->text(), QStringLiteral("Group 3"));
        dialog.save();
        // The id is the highest plus one, 5 + 1 = 6, while the suggested name counts the groups, 2
        // + 1 = 3.
        QCOMPARE(device.settings["groups"][2]["id"].get<int>(), 6);
        QCOMPARE(jsonText(device.settings["groups"][2], "color"), QStringLiteral("None"));
        // The page shows the new group without a rebuild from the test, so saving announces the
        // change itself.
        QCOMPARE(page.groupTitles().value(2), QStringLiteral("Group 3 (0)"));
    }

    // Names come from the units: markup and '&' in them are shown as the unit
    // sent them, in the cards, the group titles and the transmitter menu.
    void unitNamesShowAsSent()
    {
        Device &device = makeDevice(true);
        const QString rxName = QStringLiteral("<b>Bar</b> & Co");
        device.settings["rx"] = Json::array({unit("rx", 1, "10.0.0.1", rxName, 3)});
        device.settings["tx"] = Json::array({unit("tx", 1, "10.0.0.9", "A&B <i>TX</i>", 3)});
        device.settings["groups"] = Json::array({Json{{"id", 0}, {"name", "<u>Lounge</u>"}, {"color", "Green"}, {"icon", "Bar"}, {"receivers", {1}}}});
        DevicesPage cards(m_sandbox->context(), &device);
        cards.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cards));
        const auto *name = cards.cards(QStringLiteral("rx")).value(0)->findChild<QLabel *>(QStringLiteral("unitName"));
        QVERIFY(name);
        // By default a QLabel guesses the format from the text and would draw "<b>Bar</b>" in
        // bold; plain text shows the tags as characters.
        QCOMPARE(name->textFormat(), Qt::PlainText);
        QCOMPARE(name->text(), rxName);
        cards.close();

        GroupsPage page(m_sandbox->context(), &device);
        page.resize(800, 500);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const auto *title = page.findChild<QLabel *>(QStringLiteral("groupTitle"));
        QVERIFY(title);
        QCOMPARE(title->textFormat(), Qt::PlainText);
        // The click has to return while the menu is still open, or the checks below would run only
        // after it had closed.
        page.headerButton(0, QStringLiteral("transmitters"))->click();
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
        // In a menu text a single '&' marks a shortcut letter and disappears, so the name's '&' is
        // doubled to be shown as one. The tags need nothing, and the group id stands here without
        // padding.
        QCOMPARE(menu->actions().value(0)->text(), QStringLiteral("A&&B <i>TX</i>   G3"));
        menu->close();
    }

    void settingsWriteAtOnce()
    {
        Device &device = makeDevice(true);
        device.settings["rx"] = Json::array({unit("rx", 1, "10.0.0.1", "Bar"), unit("rx", 2, "10.0.0.2", "Den")});
        device.settings["tx"] = Json::array({unit("tx", 1, "10.0.0.9", "Lobby")});
        // Only the polling key is there, so the page has to cope with a missing interval and
        // missing discovery settings.
        device.settings["scanParams"] = Json{{"polling", 0}};
        device.settings.erase("networkControlMode");
        device.discoveredUnits = Json::array({unit("tx", 9, "10.0.0.50")});
        SettingsPage page(m_sandbox->context(), &device);
        page.resize(800, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(!page.pollingRows()->isVisible());
        // With no mode stored, the page shows the binary channel as chosen, but merely opening it
        // must not write that into the settings.
        QVERIFY(page.modeButton(QStringLiteral("tcp"))->property("chosen").toBool());
        QVERIFY(!device.settings.contains("networkControlMode"));
        // Three fixed choices come first and the three units after them, which puts the first
        // receiver at index 3.
        QCOMPARE(page.rebootChoice()->count(), 6);
        QCOMPARE(page.rebootChoice()->itemText(3), QStringLiteral("rx: Bar | 10.0.0.1"));
        saveScreenshot(&page, QStringLiteral("kv627_settings_polling_off"));

        page.pollingSwitch()->click();
        QVERIFY(page.pollingRows()->isVisible());
        QCOMPARE(device.settings["scanParams"]["polling"], 1);
        // Switching polling on also writes resumePolling.
        QCOMPARE(device.settings["scanParams"]["resumePolling"], 0);
        QCOMPARE(page.intervalSlider()->value(), 0);
        // The slider counts places and not seconds: place 10 is stored as 60.
        page.intervalSlider()->setValue(10);
        QCOMPARE(device.settings["scanParams"]["pollingInterval"], 60);
        page.discoverySwitch()->click();
        QCOMPARE(device.settings["scanParams"]["discovery"], 1);
        // Switching discovery on empties the list of units found earlier; the one put there at the
        // start makes this visible.
        QVERIFY(device.discoveredUnits.empty());
        page.modeButton(QStringLiteral("telnet"))->click();
        // Each control writes its setting as it is used; no closing or saving step comes between
        // the click and this check.
        QCOMPARE(device.settings["networkControlMode"], "telnet");

    }
};

// Makes the QApplication that the widgets and the qApp in initTestCase() need, then runs the
// tests.
QTEST_MAIN(TestKv627Pages)
#include "tst_kv627_pages.moc"
