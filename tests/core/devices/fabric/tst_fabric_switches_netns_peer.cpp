// The KV-735/736 device object against two fake fabric switches on port 80
// of 127.0.0.1 and 127.0.0.2, inside this test's own network namespace:
// the views across both switches, one read at a time, replies that cannot be
// used, a silent switch, a switch list saved while a read runs, and the
// commands as the switches receive them.
#include "core/devices/fabric/device.h"
#include "core/devices/fabric/switch_blocks.h"
#include "peers/fabric/fabric_records.h"
#include "peers/fabric/fake_fabric_switch.h"
#include "support/log_capture.h"
#include "support/packet_capture.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QRegularExpression>
#include <QtTest>
#include <algorithm>
#include <memory>

using namespace kelzo;
using namespace kelzo::fabric;
using kelzo::test::FakeFabricSwitch;
using kelzo::test::waitTask;

namespace {

const QString kOne = QStringLiteral("127.0.0.1");
const QString kTwo = QStringLiteral("127.0.0.2");
// Nothing listens there.
const QString kSilent = QStringLiteral("127.0.0.3");
const std::string kPortsKey = kPortsPath.toStdString();

QStringList labels(const PortList &ports)
{
    QStringList names;
    for (const MatrixPort &port : ports)
        names << QStringLiteral("%1:%2").arg(port.switchId).arg(port.name);
    return names;
}

} // namespace

class TestFabricSwitchesNetnsPeer : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;
    std::unique_ptr<FakeFabricSwitch> m_one;
    std::unique_ptr<FakeFabricSwitch> m_two;

    std::unique_ptr<Device> device()
    {
        auto made = std::make_unique<Device>(m_sandbox.context());
        made->item = test::fabricRecord(kOne, QStringLiteral("736"), test::fabricSwitchSettings({kOne, kTwo}));
        made->init();
        return made;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!test::inOwnNetworkNamespace())
            QSKIP("not inside a network namespace of its own (ctest runs this test in one where user namespaces are allowed)");
    }

    // Two switches of 12 inputs each, switch 2's in VLANs 102 and up.
    void init()
    {
        m_one = std::make_unique<FakeFabricSwitch>(12, 2);
        m_two = std::make_unique<FakeFabricSwitch>(12, 102);
        QVERIFY(m_one->listen(kOne));
        QVERIFY(m_two->listen(kTwo));
    }

    // Both switches' ports in list order; the second read started while the
    // first runs waits for it, then asks again.
    void viewsAcrossSwitches()
    {
        m_two->ports[25].mode = QStringLiteral("trunk");
        m_one->ports[12].pvid = 5;
        auto fabric = device();
        QSignalSpy changes(fabric.get(), &DeviceObject::changed);
        m_one->holdsReads = true;
        QCoro::Task<bool> first = fabric->readSwitches();
        QCoro::Task<bool> second = fabric->readSwitches();
        QTRY_COMPARE(m_one->held(), 2);
        m_one->holdsReads = false;
        m_one->releaseHeld();
        QVERIFY(waitTask(std::move(first)));
        QVERIFY(waitTask(std::move(second)));
        QCOMPARE(m_one->readRequests().size(), 4);
        QCOMPARE(m_two->readRequests().size(), 4);
        // One read, one notice.
        QCOMPARE(changes.size(), 1);
        QCOMPARE(fabric->reach(), DeviceReach::reachable);

        const Json &ports = fabric->ports;
        QCOMPARE(ports["inputs"].size(), size_t(24));
        QCOMPARE(ports["inputs"]["13"]["switchId"], Json(2));
        QCOMPARE(ports["inputs"]["13"]["pvid"], Json(102));
        QCOMPARE(ports["outputs"]["13"]["portNumber"], Json(13));
        QCOMPARE(ports["switch"].size(), size_t(3));
        QCOMPARE(ports["trunk"]["1"]["portNumber"], Json(26));
        QCOMPARE(labels(fabric->inputPorts()).mid(11, 2), (QStringList{"1:Input12", "2:Input13"}));
        // Output 1 of switch 1 shows input 4 (VLAN 5); input 4 feeds it and output 4.
        QCOMPARE(fabric->outputPorts().first().feed, 4);
        QCOMPARE(fabric->inputPorts().at(3).connected, (QStringList{"Output1", "Output4"}));
        QCOMPARE(fabric->allPorts().size(), 52);
        QVERIFY(fabric->item.savemodelist.get().contains(QStringLiteral("\"vlanAlias\":\"V102\"")));
    }

    // A body that is not JSON keeps what the switch answered before; a 404
    // whose body is a JSON object is a reply like any other.
    void unusableReplies()
    {
        auto fabric = device();
        QVERIFY(waitTask(fabric->readSwitches()));
        const Json kept = fabric->settings["2"];
        m_two->reads = FakeFabricSwitch::Reads::NotJson;
        m_two->ports[0].alias = QStringLiteral("Changed");
        test::LogCapture log;
        QVERIFY(!waitTask(fabric->readSwitches()));
        QVERIFY(log.contains(QStringLiteral("decodeCgiData: ")));
        QVERIFY(log.contains(QStringLiteral("Unexpected response structure for 2 at ") + kPortsPath));
        QCOMPARE(fabric->settings["2"], kept);
        // The page says which switch sent what, and where to look.
        QCOMPARE(fabric->reach(), DeviceReach::unreachable);
        QVERIFY2(fabric->reachProblem().startsWith(QStringLiteral("Switch 2 (\"Switch2\") at 127.0.0.2 answered, but not as a "
                                                                   "KV-736 switch does")),
                 qPrintable(fabric->reachProblem()));

        m_two->reads = FakeFabricSwitch::Reads::NotFoundJson;
        QVERIFY(waitTask(fabric->readSwitches()));
        QCOMPARE(fabric->ports["inputs"]["13"]["portAlias"], Json("Changed"));
        QCOMPARE(fabric->reach(), DeviceReach::reachable);
    }

    // A switch that reports more ports than its model has: only the model's
    // number, lowest first, reach the views.
    void morePortsThanTheModel()
    {
        m_one = std::make_unique<FakeFabricSwitch>(40, 2);
        QVERIFY(m_one->listen(kOne));
        auto fabric = std::make_unique<Device>(m_sandbox.context());
        fabric->item = test::fabricRecord(kOne, QStringLiteral("736"), test::fabricSwitchSettings({kOne}));
        fabric->init();
        test::LogCapture log;
        QVERIFY(waitTask(fabric->readSwitches()));
        QVERIFY(log.contains(QStringLiteral("Switch 1 reported 82 ports; it can have 28: the rest is left out")));
        const Json &records = fabric->settings["1"][kPortsKey]["ports"];
        QCOMPARE(records.size(), size_t(28));
        QCOMPARE(records.back()["portNumber"], Json(28));
        QCOMPARE(fabric->allPorts().size(), 28);
    }

    // An address where something else answers: a web page, or JSON that holds no port list.
    void notAFabricSwitch_data()
    {
        QTest::addColumn<int>("reads");
        QTest::newRow("a web page") << int(FakeFabricSwitch::Reads::NotJson);
        QTest::newRow("JSON without ports") << int(FakeFabricSwitch::Reads::OtherJson);
    }
    void notAFabricSwitch()
    {
        QFETCH(int, reads);
        m_one->reads = FakeFabricSwitch::Reads(reads);
        auto fabric = std::make_unique<Device>(m_sandbox.context());
        fabric->item = test::fabricRecord(kOne, QStringLiteral("735"));
        fabric->init();
        QVERIFY(!waitTask(fabric->readSwitches()));
        QCOMPARE(fabric->inputPorts().size(), 0);
        QCOMPARE(fabric->reach(), DeviceReach::unreachable);
        QVERIFY2(fabric->reachProblem().startsWith(QStringLiteral("Switch 1 (\"Switch1\") at 127.0.0.1 answered, but not as a "
                                                                   "KV-735 switch does")),
                 qPrintable(fabric->reachProblem()));
    }

    // A switch that does not answer makes the device unreachable, naming it,
    // and its ports stay as they were read.
    void silentSwitch()
    {
        auto fabric = device();
        QVERIFY(waitTask(fabric->readSwitches()));
        m_two->close();
        test::LogCapture log;
        QVERIFY(!waitTask(fabric->readSwitches()));
        QCOMPARE(fabric->reach(), DeviceReach::unreachable);
        QVERIFY2(fabric->reachProblem().startsWith(QStringLiteral("Switch 2 at 127.0.0.2 did not answer")),
                 qPrintable(fabric->reachProblem()));
        QVERIFY(log.contains(QStringLiteral("Error fetching ") + kPortsPath + QStringLiteral(" for switch 2: ")));
        QCOMPARE(fabric->inputPorts().size(), 24);
        QCOMPARE(fabric->settings["2"][kPortsKey]["ports"].size(), size_t(26));
    }

    // Switch Setup saves while a read waits on switch 1, whose reads are
    // held; once the save waits too, that switch answers or goes. The save
    // answers with a read of the list it saved, and nothing the older read
    // finds lands in the settings or on the page. Saved entries are
    // "<old id>><new id>@<address>"; the others are removed.
    void saveDuringARead_data()
    {
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<bool>("heldAnswers");
        QTest::addColumn<QStringList>("saved");
        QTest::addColumn<bool>("everyRead");
        QTest::addColumn<int>("inputs");
        QTest::addColumn<QString>("problem");
        QTest::newRow("a silent switch given a live address")
            << QStringList{kTwo} << false << QStringList{"1>1@" + kOne} << true << 12 << QString();
        QTest::newRow("a live switch given an address where nothing answers")
            << QStringList{kOne} << true << QStringList{"1>1@" + kSilent} << false << 0
            << QStringLiteral("Switch 1 at 127.0.0.3 did not answer");
        QTest::newRow("a placeholder removed and a switch renumbered")
            << QStringList{kTwo, QStringLiteral("999.999.999.999"), kOne} << false << QStringList{"3>5@" + kOne} << true
            << 12 << QString();
    }
    void saveDuringARead()
    {
        QFETCH(QStringList, listed);
        QFETCH(bool, heldAnswers);
        QFETCH(QStringList, saved);
        QFETCH(bool, everyRead);
        QFETCH(int, inputs);
        QFETCH(QString, problem);
        FakeFabricSwitch *held = listed.first() == kOne ? m_one.get() : m_two.get();
        held->holdsReads = true;
        auto fabric = std::make_unique<Device>(m_sandbox.context());
        fabric->item = test::fabricRecord(listed.first(), QStringLiteral("736"), test::fabricSwitchSettings(listed));
        fabric->init();
        QCoro::Task<bool> reading = fabric->readSwitches();
        QTRY_COMPARE(held->held(), 2);

        const QList<vlanswitch::SwitchEntry> before = fabric->switchEntries();
        QList<vlanswitch::SwitchEntry> entries;
        QList<QPair<int, int>> moves;
        QStringList ids;
        for (const QString &change : std::as_const(saved)) {
            const QStringList parts = change.split(QRegularExpression(QStringLiteral("[>@]")));
            const int from = parts.at(0).toInt();
            const auto found = std::find_if(before.begin(), before.end(),
                                            [from](const vlanswitch::SwitchEntry &entry) { return entry.switchId == from; });
            QVERIFY(found != before.end());
            vlanswitch::SwitchEntry entry = *found;
            entry.switchId = parts.at(1).toInt();
            entry.address = parts.at(2);
            entries << entry;
            moves << qMakePair(from, *entry.switchId);
            ids << parts.at(1);
        }
        QCoro::Task<bool> save = fabric->keepSwitchEntries(entries, moves);
        if (heldAnswers) {
            held->holdsReads = false;
            held->releaseHeld();
        } else {
            held->close();
        }
        QCOMPARE(waitTask(std::move(save)), everyRead);
        (void)waitTask(std::move(reading));

        QStringList blocks;
        for (auto it = fabric->settings.begin(); it != fabric->settings.end(); ++it)
            if (it.key() != "options")
                blocks << QString::fromStdString(it.key());
        QCOMPARE(blocks, ids);
        QCOMPARE(fabric->inputPorts().size(), inputs);
        for (const MatrixPort &port : fabric->allPorts())
            QVERIFY2(ids.contains(QString::number(port.switchId)), qPrintable(QString::number(port.switchId)));
        QCOMPARE(fabric->reach(), problem.isEmpty() ? DeviceReach::reachable : DeviceReach::unreachable);
        QVERIFY2(problem.isEmpty() ? fabric->reachProblem().isEmpty() : fabric->reachProblem().startsWith(problem),
                 qPrintable(fabric->reachProblem()));
    }

    // The switch takes each command as one GET; a parameter is never split.
    void commands()
    {
        auto fabric = device();
        QVERIFY(waitTask(fabric->sendCommand(QStringLiteral("setPvid"), {kOne, QStringLiteral("5"), QStringLiteral("102")})));
        QCOMPARE(m_one->targets(), QList<QByteArray>{"/switch.cgi?cmd=set&target=ports&select=5&pvid=102"});
        QCOMPARE(m_one->ports[4].pvid, 102);

        QVERIFY(waitTask(fabric->sendCommand(QStringLiteral("setAlias"), {kTwo, QStringLiteral("3"), QStringLiteral("a&mode=trunk")})));
        const QList<QUrlQuery> sets = m_two->setRequests();
        QCOMPARE(sets.size(), 1);
        QCOMPARE(sets.first().queryItemValue(QStringLiteral("portAlias"), QUrl::FullyDecoded), QStringLiteral("a&mode=trunk"));
        QVERIFY(!sets.first().hasQueryItem(QStringLiteral("mode")));
        QCOMPARE(m_two->ports[2].alias, QStringLiteral("a&mode=trunk"));
        QCOMPARE(m_two->ports[2].mode, QStringLiteral("access"));

        test::LogCapture log;
        QVERIFY(!waitTask(fabric->sendCommand(QStringLiteral("setPvid"), {kOne, QStringLiteral("99"), QStringLiteral("2")})));
        QVERIFY(log.contains(QStringLiteral("Failed to send command: 404")));
    }
};

QTEST_GUILESS_MAIN(TestFabricSwitchesNetnsPeer)
#include "tst_fabric_switches_netns_peer.moc"
