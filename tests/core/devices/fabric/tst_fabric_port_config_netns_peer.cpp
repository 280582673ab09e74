// Save of "Input/Output Setup" of a KV-735/736 against three fake fabric
// switches on port 80 of 127.0.0.1, 127.0.0.2 and 127.0.0.3, inside this
// test's own network namespace, over the requests the device itself makes:
// the VLANs created one at a time before any port command, port commands two
// at a time, outputs moved with their input or cut off from it, and a refused
// VLAN that the next Save sends again.
#include "core/devices/fabric/device.h"
#include "core/devices/kinds/vlan_switch/port_editor_model.h"
#include "core/devices/kinds/vlan_switch/port_editor_rules.h"
#include "peers/fabric/fabric_records.h"
#include "peers/fabric/fake_fabric_switch.h"
#include "support/packet_capture.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>
#include <algorithm>
#include <array>
#include <memory>
#include <optional>

using namespace kelzo;
using namespace kelzo::fabric;
using kelzo::test::FakeFabricSwitch;
using kelzo::test::waitTask;
using vlanswitch::StagedSave;

namespace {

const QStringList kSwitchAddresses{QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3")};

using FakePorts = QList<FakeFabricSwitch::Port>;

FakeFabricSwitch::Port fakePort(int number, const char *mode, int pvid)
{
    return {number, QString(), QString::fromLatin1(mode), pvid};
}

// -1 when the save did not end.
int saveResultOf(const std::optional<StagedSave> &outcome)
{
    return outcome ? int(outcome->result) : -1;
}

QStringList journalEntries(const QStringList &journal, const QString &what)
{
    return journal.filter(what);
}

// The port commands a switch took, sorted: the two of a pair may come in
// either order.
QStringList portWrites(const QStringList &journal, const QString &address)
{
    const QString prefix = QStringLiteral("start ") + address + QStringLiteral(" ports=");
    QStringList writes;
    for (const QString &entry : journal)
        if (entry.startsWith(prefix))
            writes << entry.mid(prefix.size());
    writes.sort();
    return writes;
}

} // namespace

class TestFabricPortConfigNetnsPeer : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;
    std::array<std::unique_ptr<FakeFabricSwitch>, 3> m_switches;
    QStringList m_journal;

    FakeFabricSwitch &at(int switchId) { return *m_switches.at(size_t(switchId - 1)); }

    // The switches hold these ports and only VLAN 1, plus `vlans` on
    // switch 2; the device reads them once.
    std::unique_ptr<Device> device(const std::array<FakePorts, 3> &ports, const QList<int> &vlansOnTwo = {})
    {
        for (int id = 1; id <= 3; ++id) {
            at(id).ports = ports.at(size_t(id - 1));
            at(id).vlans = {1};
        }
        at(2).vlans << vlansOnTwo;
        auto made = std::make_unique<Device>(m_sandbox.context());
        made->item = test::fabricRecord(kSwitchAddresses.first(), QStringLiteral("736"), test::fabricSwitchSettings(kSwitchAddresses));
        made->init();
        if (!waitTask(made->readSwitches()))
            return nullptr;
        for (auto &each : m_switches) {
            each->clearRequests();
            each->journal = &m_journal;
        }
        return made;
    }

    // The model row of a switch's port.
    static int rowOf(const vlanswitch::PortEditorModel &model, int switchId, int number)
    {
        for (const auto &row : model.rows())
            if (row.switchId == switchId && row.number == number)
                return row.port;
        return -1;
    }

    // Runs a save, answering whatever the switches hold as it comes; empty
    // when the switches stop asking before the save ends.
    std::optional<StagedSave> saveReleasing(vlanswitch::PortEditorModel &model)
    {
        bool finished = false;
        StagedSave outcome;
        auto run = [&model, &finished, &outcome]() -> QCoro::Task<> {
            outcome = co_await model.saveStaged();
            finished = true;
        };
        QCoro::Task<> task = run();
        if (!releaseUntil(finished))
            return std::nullopt;
        waitTask(std::move(task));
        return outcome;
    }

    bool releaseUntil(const bool &finished)
    {
        while (!finished) {
            if (!QTest::qWaitFor([&] { return finished || heldAnywhere(); }, test::kPeerWait_ms))
                return false;
            for (auto &each : m_switches)
                each->releaseHeld();
        }
        return true;
    }

    bool heldAnywhere() const
    {
        return std::any_of(m_switches.begin(), m_switches.end(), [](const auto &each) { return each->held() > 0; });
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!test::inOwnNetworkNamespace())
            QSKIP("not inside a network namespace of its own (ctest runs this test in one where user namespaces are allowed)");
    }

    void init()
    {
        m_journal.clear();
        for (size_t i = 0; i < m_switches.size(); ++i) {
            m_switches[i] = std::make_unique<FakeFabricSwitch>(0, 0);
            QVERIFY(m_switches[i]->listen(kSwitchAddresses.at(int(i))));
        }
    }

    // Inputs on 10 and 20, switch 2 already holding 10: each switch is
    // asked for what it lacks, one request at a time, before any port
    // command goes out.
    void vlansFirstOneAtATime()
    {
        auto fabric = device({FakePorts{fakePort(1, "access", 10), fakePort(2, "access", 1)}, FakePorts{fakePort(1, "access", 1)}, FakePorts{fakePort(1, "access", 1)}},
                             {10});
        QVERIFY(fabric);
        for (auto &each : m_switches)
            each->holdsWrites = true;
        vlanswitch::PortEditorModel model(fabric.get());
        model.initializeRows();
        const int row = rowOf(model, 1, 2);
        QVERIFY(row >= 0);
        model.editType(row, vlanswitch::kInput);
        model.editInputId(row, QStringLiteral("20"));
        QCOMPARE(saveResultOf(saveReleasing(model)), int(StagedSave::Result::saved));

        QStringList expected;
        for (const char *vlan : {"127.0.0.1 vlan=10", "127.0.0.1 vlan=20", "127.0.0.2 vlan=20", "127.0.0.3 vlan=10", "127.0.0.3 vlan=20"}) {
            const QString what = QString::fromLatin1(vlan) + QStringLiteral(" vlanAlias=VLAN") + QString::fromLatin1(vlan).right(2)
                                 + QStringLiteral(" enabled=true");
            expected << QStringLiteral("start ") + what << QStringLiteral("end ") + what;
        }
        QCOMPARE(m_journal.mid(0, expected.size()), expected);
        QCOMPARE(m_journal.value(expected.size()), QStringLiteral("start 127.0.0.1 ports=2 pvid=20 mode=access"));
        QCOMPARE(journalEntries(m_journal, QStringLiteral("vlan=")).size(), expected.size());
        QCOMPARE(at(1).vlans, (QList<int>{1, 10, 20}));
        QCOMPARE(at(2).vlans, (QList<int>{1, 10, 20}));
        QCOMPARE(at(3).vlans, (QList<int>{1, 10, 20}));
        QCOMPARE(at(1).ports.at(1).pvid, 20);
        for (int id = 1; id <= 3; ++id)
            QCOMPARE(at(id).saves(), 1);
    }

    // Five alias writes for one switch: ports 1 and 2 are in flight together,
    // then 3 and 4, then 5 alone; the next switch's write waits for them.
    void fiveCommandsRunAsPairs()
    {
        FakePorts five;
        for (int n = 1; n <= 5; ++n)
            five << fakePort(n, "access", 1);
        auto fabric = device({five, FakePorts{fakePort(1, "access", 1)}, FakePorts{fakePort(1, "access", 1)}});
        QVERIFY(fabric);
        at(1).holdsWrites = true;
        at(2).holdsWrites = true;
        vlanswitch::PortEditorModel model(fabric.get());
        model.initializeRows();
        for (int n = 1; n <= 5; ++n)
            model.editAlias(rowOf(model, 1, n), QStringLiteral("P%1").arg(n));
        model.editAlias(rowOf(model, 2, 1), QStringLiteral("Q1"));

        bool finished = false;
        StagedSave outcome;
        auto run = [&model, &finished, &outcome]() -> QCoro::Task<> {
            outcome = co_await model.saveStaged();
            finished = true;
        };
        QCoro::Task<> task = run();
        const auto alias = [](int number) { return QStringLiteral("127.0.0.1 ports=%1 portAlias=P%1").arg(number); };
        const QList<QList<int>> pairs{{1, 2}, {3, 4}, {5}};
        int started = 0;
        for (const QList<int> &pair : pairs) {
            QTRY_COMPARE_WITH_TIMEOUT(at(1).held(), int(pair.size()), test::kPeerWait_ms);
            QStringList inFlight = m_journal.mid(2 * started);
            QStringList wanted;
            for (const int number : pair)
                wanted << QStringLiteral("start ") + alias(number);
            inFlight.sort();
            QCOMPARE(inFlight, wanted);
            QCOMPARE(at(2).held(), 0);
            at(1).releaseHeld();
            started += int(pair.size());
        }
        QTRY_COMPARE_WITH_TIMEOUT(at(2).held(), 1, test::kPeerWait_ms);
        QCOMPARE(m_journal.constLast(), QStringLiteral("start 127.0.0.2 ports=1 portAlias=Q1"));
        QVERIFY(releaseUntil(finished));
        waitTask(std::move(task));
        QCOMPARE(int(outcome.result), int(StagedSave::Result::saved));
        QCOMPARE(at(1).ports.at(4).alias, QStringLiteral("P5"));
        QCOMPARE(at(2).ports.at(0).alias, QStringLiteral("Q1"));
    }

    // The input on 10 moves to 12: every output still on 10 follows, each
    // on its own switch; an output whose type was touched takes its own
    // command, and an output on another VLAN stays.
    void outputsFollowTheirInput()
    {
        auto fabric = device({FakePorts{fakePort(1, "access", 10), fakePort(5, "hybrid", 10), fakePort(6, "hybrid", 10)},
                              FakePorts{fakePort(5, "hybrid", 10)}, FakePorts{fakePort(5, "hybrid", 11), fakePort(6, "access", 11)}});
        QVERIFY(fabric);
        vlanswitch::PortEditorModel model(fabric.get());
        model.initializeRows();
        model.editInputId(rowOf(model, 1, 1), QStringLiteral("12"));
        model.editType(rowOf(model, 1, 6), vlanswitch::kSwitch);
        model.editType(rowOf(model, 1, 6), vlanswitch::kOutput);
        QCOMPARE(saveResultOf(saveReleasing(model)), int(StagedSave::Result::saved));
        QCOMPARE(portWrites(m_journal, kSwitchAddresses.at(0)), (QStringList{"1 pvid=12 mode=access", "5 pvid=12", "6 pvid=1 mode=hybrid"}));
        QCOMPARE(portWrites(m_journal, kSwitchAddresses.at(1)), QStringList{"5 pvid=12"});
        QVERIFY(portWrites(m_journal, kSwitchAddresses.at(2)).isEmpty());
        QCOMPARE(at(1).ports.at(0).pvid, 12);
        QCOMPARE(at(1).ports.at(1).pvid, 12);
        QCOMPARE(at(1).ports.at(2).pvid, 1);
        QCOMPARE(at(1).ports.at(2).mode, QStringLiteral("hybrid"));
        QCOMPARE(at(2).ports.at(0).pvid, 12);
        QCOMPARE(at(3).ports.at(0).pvid, 11);
    }

    // An input made an output is set to hybrid on VLAN 1, and the outputs
    // that watched it, on any switch, are cut off from it.
    void inputMadeOutputDisconnectsItsWatchers()
    {
        auto fabric = device({FakePorts{fakePort(1, "access", 10), fakePort(5, "hybrid", 10)}, FakePorts{fakePort(5, "hybrid", 10)}, FakePorts{fakePort(1, "access", 1)}});
        QVERIFY(fabric);
        vlanswitch::PortEditorModel model(fabric.get());
        model.initializeRows();
        model.editType(rowOf(model, 1, 1), vlanswitch::kOutput);
        QCOMPARE(saveResultOf(saveReleasing(model)), int(StagedSave::Result::saved));
        QCOMPARE(portWrites(m_journal, kSwitchAddresses.at(0)), (QStringList{"1 pvid=1 mode=hybrid", "5 pvid=1"}));
        QCOMPARE(portWrites(m_journal, kSwitchAddresses.at(1)), QStringList{"5 pvid=1"});
        QVERIFY(journalEntries(m_journal, QStringLiteral("vlan=")).isEmpty());
        QCOMPARE(at(1).ports.at(0).mode, QStringLiteral("hybrid"));
        QCOMPARE(at(1).ports.at(1).pvid, 1);
        QCOMPARE(at(2).ports.at(0).pvid, 1);
    }

    // Switch 2 refuses VLAN 20: the input stays marked, and the next Save
    // asks switch 2 for it again and no other switch.
    void refusedVlanIsSentAgain()
    {
        auto fabric = device({FakePorts{fakePort(1, "access", 1)}, FakePorts{fakePort(1, "access", 1)}, FakePorts{fakePort(1, "access", 1)}});
        QVERIFY(fabric);
        at(2).refusedVlans = {20};
        vlanswitch::PortEditorModel model(fabric.get());
        model.initializeRows();
        const int row = rowOf(model, 1, 1);
        model.editType(row, vlanswitch::kInput);
        model.editInputId(row, QStringLiteral("20"));
        QCOMPARE(saveResultOf(saveReleasing(model)), int(StagedSave::Result::savedWithErrors));
        QVERIFY(!model.rows().at(row).changedFields.isEmpty());
        QVERIFY(!at(2).vlans.contains(20));
        QCOMPARE(at(1).vlans, (QList<int>{1, 20}));

        at(2).refusedVlans.clear();
        m_journal.clear();
        QCOMPARE(saveResultOf(saveReleasing(model)), int(StagedSave::Result::saved));
        QCOMPARE(journalEntries(m_journal, QStringLiteral("start ")).filter(QStringLiteral(" vlan=")),
                 QStringList{"start 127.0.0.2 vlan=20 vlanAlias=VLAN20 enabled=true"});
        QVERIFY(at(2).vlans.contains(20));
        QVERIFY(model.rows().at(row).changedFields.isEmpty());
        QCOMPARE(at(1).ports.at(0).pvid, 20);
    }
};

QTEST_GUILESS_MAIN(TestFabricPortConfigNetnsPeer)
#include "tst_fabric_port_config_netns_peer.moc"
