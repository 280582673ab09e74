// KV-627 discovery on the wire, inside this test's own network namespace
// (never onto a real network). Our side has two cards: eth628 with the
// default route, and eth627, which a veth pair leads to a second namespace
// where scripted units own 192.168.1.21 to .24 (.24 names another address in
// its reply). The user chose eth627: the request must leave that card, and
// tshark shows it does.
#include "core/devices/kv627/device.h"
#include "peers/kv627/fake_kv627_units.h"
#include "platform/linux_services.h"
#include "platform/platform_services.h"
#include "support/packet_capture.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv627;
using Run = kelzo::test::ToolRun;
using kelzo::test::runTool;
using kelzo::test::waitTask;

namespace {

const QString kCard = QStringLiteral("eth627");
const QString kLocal = QStringLiteral("192.168.1.10");

QStringList found(const Json &units)
{
    QStringList out;
    for (const Json &u : units)
        out << QStringLiteral("%1 %2 %3 %4").arg(jsonText(u, "type"), jsonText(u, "name"), jsonText(u, "ip")).arg(u.value("groupId", 0));
    out.sort();
    return out;
}

} // namespace

class TestKv627DiscoveryNetnsPeer : public QObject
{
    Q_OBJECT

    QString m_unitNs;
    bool m_made = false;
    QTemporaryDir m_dir;
    test::FakeKv627Units m_units;
    std::unique_ptr<test::PacketCapture> m_capture;

private Q_SLOTS:
    void initTestCase()
    {
        for (const char *tool : {"ip", "tshark", "python3"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QFAIL(qPrintable(QStringLiteral("needs %1 (packages iproute2, tshark, python3)").arg(QLatin1String(tool))));
        if (!test::inOwnNetworkNamespace())
            QSKIP("not inside a network namespace of its own (ctest runs this test in one where user namespaces are allowed)");
        m_unitNs = QStringLiteral("kzu627_") + QString::number(QCoreApplication::applicationPid());
        QCOMPARE(runTool(QStringLiteral("ip"), {"netns", "add", m_unitNs}).code, 0);
        m_made = true;
        const QList<QStringList> steps{
            {"link", "add", kCard, "type", "veth", "peer", "name", "u627"},
            {"link", "set", "u627", "netns", m_unitNs},
            {"addr", "add", kLocal + "/24", "dev", kCard},
            {"link", "set", kCard, "up"},
            {"link", "add", "eth628", "type", "veth", "peer", "name", "x628"},
            {"addr", "add", "10.20.0.10/24", "dev", "eth628"},
            {"link", "set", "eth628", "up"},
            {"link", "set", "x628", "up"},
            {"route", "add", "default", "via", "10.20.0.1", "dev", "eth628"},
            {"-n", m_unitNs, "addr", "add", "192.168.1.21/24", "dev", "u627"},
            {"-n", m_unitNs, "addr", "add", "192.168.1.22/24", "dev", "u627"},
            {"-n", m_unitNs, "addr", "add", "192.168.1.23/24", "dev", "u627"},
            {"-n", m_unitNs, "addr", "add", "192.168.1.24/24", "dev", "u627"},
            {"-n", m_unitNs, "link", "set", "u627", "up"},
            {"-n", m_unitNs, "link", "set", "lo", "up"},
        };
        for (const QStringList &step : steps) {
            const Run r = runTool(QStringLiteral("ip"), step);
            QVERIFY2(r.code == 0, qPrintable("ip " + step.join(' ') + ": " + r.err));
        }
        m_capture = std::make_unique<test::PacketCapture>(m_dir.filePath(QStringLiteral("kv627.pcapng")));
        QVERIFY2(m_capture->start(kCard, QStringLiteral("udp"), QHostAddress(QStringLiteral("192.168.1.21"))),
                 qPrintable("tshark cannot capture here: " + m_capture->printed()));
        QVERIFY(m_units.start({{"192.168.1.21", "Lobby TX", "tx", 5, {}},
                               {"192.168.1.22", "Bar RX", "rx", 5, {}},
                               {"192.168.1.23", "Patio RX", "rx", 8, {}},
                               {"192.168.1.24", "Rogue RX", "rx", 1, {"names=192.168.1.99"}}},
                              m_unitNs));
    }

    void cleanupTestCase()
    {
        m_units.stop();
        m_capture.reset();
        if (m_made)
            runTool(QStringLiteral("ip"), {"netns", "del", m_unitNs});
    }

    void discoverMergeAndAdd()
    {
        test::Sandbox sandbox;
        sandbox.context().platform().registerService<NetworkInfo>(QStringLiteral("network_info"), std::make_shared<LinuxNetworkInfo>());
        Device device(sandbox.context());
        device.item = test::kv627Record();
        Json &scan = device.settings["scanParams"];
        scan["bindLocalIp"] = kLocal;
        scan["listenDuration"] = 2;
        scan["polling"] = 1;
        scan["discovery"] = 1;
        device.entryGap = std::chrono::milliseconds(100);

        // First tick: discovery. Three units are offered; the one that speaks for another address is not.
        waitTask(device.getAllSettings());
        QCOMPARE(device.localIp, kLocal);
        QCOMPARE(found(device.discoveredUnits),
                 (QStringList{"rx Bar RX 192.168.1.22 5", "rx Patio RX 192.168.1.23 8", "tx Lobby TX 192.168.1.21 5"}));

        // The user adds them; the second tick refreshes them in place and closes the window.
        for (const Json &unit : device.discoveredUnits) {
            Json added = unit;
            added["commandGroup"] = Json::array();
            device.settings[jsonText(unit, "type").toStdString()].push_back(added);
        }
        device.discoveredUnits = Json::array();
        for (Json &unit : device.settings["rx"])
            unit["connected"] = false;
        waitTask(device.getAllSettings());
        QVERIFY(device.discoveredUnits.empty());
        QVERIFY(device.discoveryWindowExhausted);
        QCOMPARE(device.settings["rx"].size(), size_t(2));
        for (const Json &unit : device.settings["rx"])
            QCOMPARE(unit["connected"], true);

        // Third tick: the group ids are read from the units' consoles.
        for (Json &unit : device.settings["rx"])
            unit["groupId"] = -1;
        waitTask(device.getAllSettings());
        QTRY_VERIFY(!device.tcpQueueRunning());
        QCOMPARE(found(device.settings["rx"]), (QStringList{"rx Bar RX 192.168.1.22 5", "rx Patio RX 192.168.1.23 8"}));

        // On the wire: the requests left the chosen card as its directed broadcast,
        // naming the chosen address as the place for answers.
        QVERIFY(m_capture->stop());
        const Run requests = runTool(QStringLiteral("tshark"),
                                     {"-r", m_capture->file(), "-Y", "udp.dstport == 9002 && ip.src == 192.168.1.10", "-T",
                                      "fields", "-e", "ip.dst", "-e", "udp.payload"});
        QCOMPARE(requests.code, 0);
        const QStringList lines = requests.out.trimmed().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QStringList destinations;
        for (const QString &line : lines) {
            destinations << line.section(QLatin1Char('\t'), 0, 0);
            QCOMPARE(line.section(QLatin1Char('\t'), 1).remove(QLatin1Char(':')).mid(16, 8), QStringLiteral("c0a8010a"));
        }
        destinations.sort();
        QCOMPARE(destinations, (QStringList{"192.168.1.255", "192.168.1.255", "192.168.1.255", "192.168.1.255", "255.255.255.255",
                                            "255.255.255.255", "255.255.255.255", "255.255.255.255"}));
        // Every unit saw every request: two polls of two sends, each to both destinations.
        QCOMPARE(m_units.requests(QStringLiteral("udp")).size(), 8);
    }
};

QTEST_GUILESS_MAIN(TestKv627DiscoveryNetnsPeer)
#include "tst_kv627_discovery_netns_peer.moc"
