// The bench sweep, the factory prober and the switch quick search against
// scripted units inside this test's own network namespace (never a real
// network): IP687 pages on 192.168.168.55/.56/.60, someone else's web server
// on .61, a silent address .62, an IP681 encoder on 192.168.1.11 (its login
// page and its console), and an IP694 unit owning 192.168.0.200 at the end of
// a veth pair. Every probe only reads.
#include "core/common/signal_latch.h"
#include "core/data/app_data.h"
#include "core/data/device_data.h"
#include "core/tools/network_scanner/scanner_session_store.h"
#include "core/tools/provisioning/bench/bench_factory_prober.h"
#include "core/tools/provisioning/bench/ip_pool_subnet_sweep.h"
#include "core/tools/provisioning/bench/provisioning_network_discover.h"
#include "core/devices/kv627/provisioning/ip681_telnet_pacer.h"
#include "peers/kv627/fake_ip687_unit.h"
#include "peers/kv627/fake_kv627_units.h"
#include "platform/linux_services.h"
#include "support/packet_capture.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QCoro/QCoroSignal>
#include <QProcess>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::provisioning;
using kelzo::test::runTool;
using kelzo::test::waitTask;
using D = SweepHostDisposition;

namespace {

const QString kEncoderFactory = QStringLiteral("192.168.168.55");
const QString kDecoderFactory = QStringLiteral("192.168.168.56");
const QString kRegistered = QStringLiteral("192.168.168.60");
const QString kRegisteredMac = QStringLiteral("00:0b:78:00:00:60");
const QString kForeign = QStringLiteral("192.168.168.61");
const QString kSilent = QStringLiteral("192.168.168.62");
const QString kIp681 = QStringLiteral("192.168.1.11");
const QString kIp681Mac = QStringLiteral("51:57:42:00:01:0B");
const QString kIp694Card = QStringLiteral("eth694");
const QString kIp694Local = QStringLiteral("192.168.0.10");
const QString kIp694Pool = QStringLiteral("192.168.0.201");

QString pagePath(const char *name)
{
    return test::TestRoot::sourceDir() + QStringLiteral("/tests/core/tools/provisioning_bench/pages/")
           + QLatin1String(name);
}

QCoro::Task<ip694::Ip694UdpClient> ip694ClientOf(const NetworkInfo *network)
{
    co_return ip694::Ip694UdpClient(kIp694Local, QStringLiteral("192.168.0."), network);
}

// A LAN read that answers once the gate opens.
QCoro::Task<std::optional<kv627::Ip687LanSettings>> lanBehind(std::shared_ptr<SignalLatch> gate)
{
    if (!gate->isReleased())
        co_await qCoro(gate.get(), &SignalLatch::released);
    co_return kv627::Ip687LanSettings{kEncoderFactory, QStringLiteral("255.255.255.0"), QStringLiteral("00:0b:78:00:60:01")};
}

class FixedWifi : public NetworkInfo
{
public:
    std::optional<QString> wifi;
    QList<InterfaceAddress> ipv4Addresses() const override { return {}; }
    std::optional<InterfaceAddress> wifiAddress() const override
    {
        if (!wifi)
            return std::nullopt;
        InterfaceAddress a;
        a.interfaceName = QStringLiteral("wlan0");
        a.address = QHostAddress(*wifi);
        a.wireless = true;
        return a;
    }
    QHostAddress gateway() const override { return {}; }
};

ProvisionJob sweepKv687Job()
{
    ProvisionJob job(QStringLiteral("sweep687"), SwitchModel::kv735, EndpointProductLine::kv687);
    job.ipPools = IpPoolConfig::of({"192.168.168.60", "192.168.168.62", "192.168.168.70", "192.168.168.70"});
    DeviceRegistryEntry e;
    e.id = QStringLiteral("enc-60");
    e.role = DeviceRole::encoder;
    e.assignedIp = kRegistered;
    e.assignedMac = kRegisteredMac.toUpper();
    e.status = ProvisioningStatus::provisioned;
    job.registry = {e};
    return job;
}

ProvisionJob kv681Job()
{
    ProvisionJob job(QStringLiteral("sweep681"), SwitchModel::kv735, EndpointProductLine::kv681);
    job.ipPools = IpPoolConfig::of({"192.168.1.20", "192.168.1.20", "192.168.1.30", "192.168.1.30"});
    return job;
}

} // namespace

class TestSubnetSweepNetnsPeer : public QObject
{
    Q_OBJECT

    LinuxNetworkInfo m_network;
    std::shared_ptr<kv627::Ip681TelnetPacer> m_pacer = std::make_shared<kv627::Ip681TelnetPacer>();
    test::FakeIp687Unit m_encoder;
    test::FakeIp687Unit m_decoder;
    test::FakeIp687Unit m_registered;
    test::FakeIp687Unit m_foreign;
    test::FakeIp687Unit m_ip681Page;
    test::FakeKv627Units m_ip681;
    QString m_unitNs;
    bool m_made = false;
    QProcess m_ip694;

    BenchFactoryProber::Tools tools() const
    {
        BenchFactoryProber::Tools t;
        t.network = &m_network;
        t.pacer = m_pacer;
        const NetworkInfo *network = &m_network;
        t.makeIp694Client = [network]() { return ip694ClientOf(network); };
        return t;
    }

    bool startIp694(const QStringList &args)
    {
        stopIp694();
        const QString script = test::TestRoot::sourceDir() + "/tests/peers/ip694/fake_ip694_unit.py";
        m_ip694.start(QStringLiteral("ip"), QStringList{"netns", "exec", m_unitNs, "python3", script} + args);
        return m_ip694.waitForReadyRead(10000) && m_ip694.readLine().trimmed() == QByteArray("ready");
    }
    void stopIp694()
    {
        if (m_ip694.state() == QProcess::NotRunning)
            return;
        m_ip694.closeWriteChannel();
        if (!m_ip694.waitForFinished(3000))
            m_ip694.kill();
        m_ip694.waitForFinished(2000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        for (const char *tool : {"ip", "python3", "tshark"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QFAIL(qPrintable(QStringLiteral("needs %1 (packages iproute2, python3, tshark)").arg(QLatin1String(tool))));
        if (!test::inOwnNetworkNamespace())
            QSKIP("not inside a network namespace of its own (ctest runs this test in one where user namespaces are allowed)");
        m_unitNs = QStringLiteral("kzsw694_") + QString::number(QCoreApplication::applicationPid());
        QCOMPARE(runTool(QStringLiteral("ip"), {"netns", "add", m_unitNs}).code, 0);
        m_made = true;
        QList<QStringList> steps;
        for (const QString &address : {kEncoderFactory, kDecoderFactory, kRegistered, kForeign, kSilent, kIp681})
            steps.append({"addr", "add", address + "/32", "dev", "lo"});
        steps += QList<QStringList>{
            {"link", "add", kIp694Card, "type", "veth", "peer", "name", "u694"},
            {"link", "set", "u694", "netns", m_unitNs},
            {"addr", "add", kIp694Local + "/24", "dev", kIp694Card},
            {"link", "set", kIp694Card, "up"},
            {"-n", m_unitNs, "addr", "add", "192.168.0.200/24", "dev", "u694"},
            {"-n", m_unitNs, "addr", "add", kIp694Pool + "/24", "dev", "u694"},
            {"-n", m_unitNs, "addr", "add", "192.168.0.202/24", "dev", "u694"},
            {"-n", m_unitNs, "link", "set", "u694", "up"},
            {"-n", m_unitNs, "link", "set", "lo", "up"},
        };
        for (const QStringList &step : steps) {
            const test::ToolRun r = runTool(QStringLiteral("ip"), step);
            QVERIFY2(r.code == 0, qPrintable("ip " + step.join(' ') + ": " + r.err));
        }
        const QString menu = pagePath("ip687_menu_root.html");
        QVERIFY(m_encoder.start(kEncoderFactory, 80, {"--ip", kEncoderFactory, "--mac", "00:0b:78:00:60:01", "--root", menu}));
        QVERIFY(m_decoder.start(kDecoderFactory, 80, {"--ip", kDecoderFactory, "--mac", "00:0b:78:00:60:02", "--root", menu}));
        QVERIFY(m_registered.start(kRegistered, 80, {"--ip", kRegistered, "--mac", kRegisteredMac, "--root", menu}));
        QVERIFY(m_foreign.start(kForeign, 80, {"--root", pagePath("router_home.html")}));
        QVERIFY(m_ip681Page.start(kIp681, 80, {"--root", pagePath("ip681_tx_login.html")}));
        QVERIFY(m_ip681.start({{kIp681, "Encoder", "tx", 0, {"mac=" + kIp681Mac}}}));
        QVERIFY(startIp694({}));
    }

    void cleanupTestCase()
    {
        stopIp694();
        if (m_made)
            runTool(QStringLiteral("ip"), {"netns", "del", m_unitNs});
    }

    void kv687SweepFindsAndClassifiesEveryAddress()
    {
        QTemporaryDir dir;
        test::PacketCapture wire(dir.filePath(QStringLiteral("sweep.pcapng")));
        QVERIFY2(wire.start(QStringLiteral("lo"), QStringLiteral("tcp or udp port 9999"), QHostAddress(kSilent)),
                 qPrintable(wire.printed()));
        IpPoolSubnetSweep sweep(&m_network, m_pacer);
        int identifying = 0;
        QList<int> progress;
        const IpPoolSweepResult result = waitTask(sweep.run(
            sweepKv687Job(), [&identifying] { ++identifying; }, [&progress](int done, int) { progress << done; }));
        QVERIFY(wire.catchUp(QHostAddress(kSilent)));
        QVERIFY(wire.stop());

        QCOMPARE(identifying, 1);
        QVERIFY(!progress.isEmpty());
        QVERIFY(result.httpIdentified && !result.cancelled && !result.channelFirst);
        QCOMPARE(result.targetCount, 6);
        QStringList got;
        for (const IpPoolSweepEntry &e : result.entries)
            got << e.ip + QLatin1Char(' ') + enumName(e.disposition);
        QCOMPARE(got, (QStringList{"192.168.168.55 factoryPresent", "192.168.168.56 factoryPresent",
                                   "192.168.168.60 inRegistry", "192.168.168.61 unreadable", "192.168.168.62 dead",
                                   "192.168.168.70 dead"}));
        // Read from the LAN page, as the root page shows no settings.
        QCOMPARE(result.entries.at(0).identity->reading.mac, QStringLiteral("00:0b:78:00:60:01"));
        QVERIFY(result.entries.at(1).identity->isFactoryMac);
        QCOMPARE(result.entries.at(1).identity->role, DeviceRole::decoder);
        QCOMPARE(result.entries.at(2).linkedRegistryId, std::optional<QString>("enc-60"));
        QCOMPARE(result.entries.at(2).registryStatus, std::optional(ProvisioningStatus::provisioned));
        QCOMPARE(result.conflictCount(), 1);
        QVERIFY(result.factoryEncoderAlive() && result.factoryDecoderAlive());

        // Only reads went out: every HTTP request a GET, nothing on the console.
        const test::ToolRun methods = runTool(QStringLiteral("tshark"), {"-r", wire.file(), "-Y", "http.request",
                                                                           "-T", "fields", "-e", "http.request.method"});
        QCOMPARE(methods.code, 0);
        const QStringList lines = methods.out.split(u'\n', Qt::SkipEmptyParts);
        QVERIFY(!lines.isEmpty());
        QCOMPARE(lines.filter(QStringLiteral("GET")).size(), lines.size());
        const test::ToolRun other = runTool(QStringLiteral("tshark"), {"-r", wire.file(), "-Y",
                                                                        "tcp && !(tcp.port == 80)", "-T", "fields",
                                                                        "-e", "frame.number"});
        QCOMPARE(other.out.trimmed(), QString());
        for (const test::FakeIp687Unit *unit : {&m_encoder, &m_decoder, &m_registered, &m_foreign})
            for (const Json &r : unit->requests())
                QCOMPARE(jsonText(r, "method"), QStringLiteral("GET"));
    }

    void kv681SweepReadsTheEncoderOverItsConsole()
    {
        IpPoolSubnetSweep sweep(&m_network, m_pacer);
        const IpPoolSweepResult result = waitTask(sweep.run(kv681Job(), {}, {}));
        QCOMPARE(result.aliveCount(), 1);
        const IpPoolSweepEntry entry = result.aliveEntries().first();
        QCOMPARE(entry.ip, kIp681);
        QCOMPARE(entry.disposition, D::factoryPresent);
        QVERIFY(entry.identity);
        QCOMPARE(entry.identity->reading.ip, kIp681);
        QCOMPARE(entry.identity->reading.mac, kIp681Mac.toLower());
        QCOMPARE(entry.identity->role, DeviceRole::encoder);
        QVERIFY(entry.identity->isRecognized);
        // Reads only.
        for (const Json &r : m_ip681.requests(QStringLiteral("telnet"), kIp681))
            QVERIFY2(jsonText(r, "line").startsWith(QStringLiteral("get_")), qPrintable(jsonText(r, "line")));
    }

    void identificationGivesUpAfterItsLimit()
    {
        auto gate = std::make_shared<SignalLatch>();
        BenchHttpSweepIdentifier identifier;
        identifier.network = &m_network;
        identifier.perAddressLimit = std::chrono::milliseconds(300);
        identifier.readLan = [gate](QString) { return lanBehind(gate); };
        IpPoolSweepEntry e;
        e.ip = kEncoderFactory;
        e.zone = IpPoolSweepZone::factoryEncoder;
        e.alive = true;
        // The root page shows no settings, and the LAN read hangs past the limit.
        const SweepIdentities late = waitTask(identifier.identifyAliveHosts({e}, EndpointProductLine::kv687));
        QVERIFY(late.contains(kEncoderFactory));
        QVERIFY(!late.value(kEncoderFactory));
        gate->release();
        test::deliverPending();
        identifier.perAddressLimit = std::chrono::milliseconds(12000);
        const SweepIdentities answered = waitTask(identifier.identifyAliveHosts({e}, EndpointProductLine::kv687));
        QVERIFY(answered.value(kEncoderFactory));
        QCOMPARE(answered.value(kEncoderFactory)->reading.mac, QStringLiteral("00:0b:78:00:60:01"));
    }

    void cancelStopsTheSweep()
    {
        IpPoolSubnetSweep sweep(&m_network, m_pacer);
        QVERIFY(!sweep.cancel());
        ProvisionJob job = sweepKv687Job();
        job.ipPools = IpPoolConfig::of({"192.168.168.60", "192.168.168.160", "192.168.168.170", "192.168.168.170"});
        bool cancelled = false;
        const IpPoolSweepResult result = waitTask(sweep.run(job, {}, [&sweep, &cancelled](int done, int) {
            if (done > 0 && !cancelled)
                cancelled = sweep.cancel();
        }));
        QVERIFY(cancelled);
        QVERIFY(result.cancelled);
        QVERIFY(result.entries.size() < 104);
        QVERIFY(!sweep.cancel());
    }

    void proberSeesEachRoleAndItsMac()
    {
        const BenchFactoryProbe both = waitTask(BenchFactoryProber::probe(sweepKv687Job(), tools()));
        QVERIFY(both.encoderReachable && both.decoderReachable);
        QCOMPARE(both.encoderSettings, (std::optional<BenchFactorySettings>(BenchFactorySettings{kEncoderFactory, "00:0b:78:00:60:01"})));
        QCOMPARE(both.decoderSettings, (std::optional<BenchFactorySettings>(BenchFactorySettings{kDecoderFactory, "00:0b:78:00:60:02"})));

        const qsizetype encoderRequests = m_encoder.requests().size();
        const BenchFactoryProbe decoderOnly = waitTask(BenchFactoryProber::probe(sweepKv687Job(), tools(), true, false));
        QVERIFY(!decoderOnly.encoderReachable && decoderOnly.decoderReachable);
        QCOMPARE(m_encoder.requests().size(), encoderRequests);

        const BenchFactoryProbe ip681 = waitTask(BenchFactoryProber::probe(kv681Job(), tools()));
        QVERIFY(ip681.encoderReachable);
        QVERIFY(!ip681.decoderReachable);
        QCOMPARE(ip681.encoderSettings, (std::optional<BenchFactorySettings>(BenchFactorySettings{kIp681, QString()})));
        const auto assigned = waitTask(BenchFactoryProber::readAssigned(kv681Job(), tools(), kIp681));
        QVERIFY(assigned);
        // The MAC as the console gives it.
        QCOMPARE(assigned->ip, kIp681);
        QCOMPARE(assigned->mac, kIp681Mac);
        QCOMPARE(waitTask(BenchFactoryProber::enrichFactorySettings(kv681Job(), tools(), {kIp681, QString()})),
                 (std::optional<BenchFactorySettings>(BenchFactorySettings{kIp681, kIp681Mac})));
        // A console that does not answer gives none, not the settings it was given.
        QVERIFY(!waitTask(BenchFactoryProber::enrichFactorySettings(kv681Job(), tools(), {kSilent, QString()})));

        ProvisionJob other(QStringLiteral("o"), std::nullopt, EndpointProductLine::kv691);
        const BenchFactoryProbe none = waitTask(BenchFactoryProber::probe(other, tools()));
        QVERIFY(!none.encoderReachable && !none.decoderReachable && !none.encoderSettings);
        QVERIFY(!waitTask(BenchFactoryProber::readAssignedLight(other, tools(), kRegistered)));
    }

    void answersAtItsNewAddress_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<bool>("live");
        QTest::newRow("readdressed unit") << kRegistered << true;
        QTest::newRow("page reports another address") << kForeign << false;
        QTest::newRow("silent address") << kSilent << false;
    }
    void answersAtItsNewAddress()
    {
        QFETCH(QString, ip);
        QFETCH(bool, live);
        QCOMPARE(waitTask(BenchFactoryProber::isAssignedLive(sweepKv687Job(), tools(), ip)), live);
    }

    void ip694ProberTakesTheFactoryUnitForBothRoles()
    {
        QVERIFY(startIp694({}));
        ProvisionJob job(QStringLiteral("t"), std::nullopt, EndpointProductLine::kv763tr);
        const BenchFactoryProbe probe = waitTask(BenchFactoryProber::probe(job, tools()));
        QVERIFY(probe.encoderReachable && probe.decoderReachable);
        QVERIFY(probe.encoderSettings);
        QCOMPARE(probe.encoderSettings->ip, QStringLiteral("192.168.0.200"));
        QCOMPARE(probe.encoderSettings, probe.decoderSettings);
    }

    void ip694ProberLeavesAProvisionedUnitAlone()
    {
        QVERIFY(startIp694({"--no-factory-unit", "11:22:33:44:55:88@" + kIp694Pool}));
        ProvisionJob job(QStringLiteral("t"), std::nullopt, EndpointProductLine::kv763tr);
        // Before the registry holds it, the pool unit is the one found.
        const BenchFactoryProbe before = waitTask(BenchFactoryProber::probe(job, tools()));
        QVERIFY(before.encoderSettings);
        QCOMPARE(before.encoderSettings->ip, kIp694Pool);
        DeviceRegistryEntry e;
        e.id = QStringLiteral("dec-201");
        e.role = DeviceRole::decoder;
        e.assignedIp = kIp694Pool;
        e.assignedMac = before.encoderSettings->mac;
        e.status = ProvisioningStatus::verified;
        job.registry = {e};
        const BenchFactoryProbe after = waitTask(BenchFactoryProber::probe(job, tools()));
        QVERIFY(!after.encoderReachable && !after.decoderReachable);
        QVERIFY(!after.encoderSettings && !after.decoderSettings);
        // A failed entry does not hold its unit.
        job.registry.first().status = ProvisioningStatus::failed;
        QVERIFY(waitTask(BenchFactoryProber::probe(job, tools())).decoderReachable);
        QVERIFY(startIp694({}));
    }

    void kv763trSweepUsesTheChannelScan()
    {
        QVERIFY(startIp694({"11:22:33:44:55:88@" + kIp694Pool}));
        ProvisionJob job(QStringLiteral("t"), std::nullopt, EndpointProductLine::kv763tr);
        job.ipPools = IpPoolConfig::of({kIp694Pool, kIp694Pool, "192.168.0.202", "192.168.0.203"});
        // .202 answers a ping but not the scan; nothing owns .203.
        for (const char *ip : {"192.168.0.202", "192.168.0.203"}) {
            DeviceRegistryEntry e;
            e.id = QLatin1String(ip);
            e.role = DeviceRole::decoder;
            e.assignedIp = QLatin1String(ip);
            e.status = ProvisioningStatus::verified;
            job.registry.append(e);
        }
        const NetworkInfo *network = &m_network;
        IpPoolSubnetSweep sweep(&m_network, m_pacer, [network]() { return ip694ClientOf(network); });
        QList<int> progress;
        const IpPoolSweepResult result =
            waitTask(sweep.run(job, {}, [&progress](int done, int total) { progress << done << total; }));
        QCOMPARE(progress, (QList<int>{0, 1, 1, 1}));
        QVERIFY(result.channelFirst && result.httpIdentified && !result.cancelled);
        QCOMPARE(result.targetCount, 1);
        QCOMPARE(result.ip694UnitCount(), 3);
        QStringList got;
        for (const IpPoolSweepEntry &e : result.entries)
            got << e.ip + QLatin1Char(' ') + enumName(e.disposition);
        QCOMPARE(got, (QStringList{"192.168.0.200 factoryPresent", "192.168.0.201 unregisteredIp687",
                                   "192.168.0.202 inRegistry", "192.168.0.203 dead"}));
        QCOMPARE(result.entries.at(1).identity->reading.mac, QStringLiteral("11:22:33:44:55:88"));
        QVERIFY(!result.entries.at(1).latencyMs);
        QVERIFY(startIp694({}));
    }

    void quickDiscoveryAddsToTheStoredSession()
    {
        test::Sandbox sandbox;
        waitTask(sandbox.context().devices().initDatabase());
        AppData &settings = sandbox.context().settings();
        scanner::ScannerSessionStore store(settings);
        waitTask(store.save({"10.9.9.9", "127.0.9.20"}, {"10.9.9.9"}));
        test::FakeIp687Unit a, b;
        QVERIFY(a.start(QStringLiteral("127.0.9.20"), 80, {}));
        QVERIFY(b.start(QStringLiteral("127.0.9.3"), 80, {}));
        FixedWifi wifi;
        wifi.wifi = QStringLiteral("127.0.9.1");
        ProvisioningNetworkDiscover discover(settings, &wifi);
        int total = 0;
        ProvisioningDiscoverResult result;
        try {
            result = waitTask(discover.run([&total](int, int t) { total = t; }));
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
        QCOMPARE(result.error, std::optional<QString>());
        QCOMPARE(total, 254);
        QCOMPARE(result.addresses, (QStringList{"127.0.9.3", "127.0.9.20"}));
        QCOMPARE(result.subnetLabel, std::optional<QString>(QStringLiteral("Wi\u2011Fi subnet 127.0.9.1/24")));
        const std::optional<QString> text = waitTask(settings.get(scanner::ScannerSessionStore::kKey));
        QVERIFY(text);
        const Json stored = parseJson(text->toUtf8());
        QCOMPARE(stored.value("aliveIps", Json::array()).get<QStringList>(),
                 (QStringList{"10.9.9.9", "127.0.9.20", "127.0.9.3"}));
        QCOMPARE(stored.value("switchCandidateIps", Json::array()).get<QStringList>(),
                 (QStringList{"10.9.9.9", "127.0.9.3", "127.0.9.20"}));
        QCOMPARE(waitTask(store.load())->switchCandidateIps.size(), 3);
    }

    void quickDiscoveryWithoutWifi()
    {
        test::Sandbox sandbox;
        waitTask(sandbox.context().devices().initDatabase());
        AppData &settings = sandbox.context().settings();
        scanner::ScannerSessionStore store(settings);
        waitTask(store.save({"10.9.9.9"}, {"10.9.9.9"}));
        const std::optional<QString> before = waitTask(settings.get(scanner::ScannerSessionStore::kKey));
        FixedWifi wired;
        ProvisioningNetworkDiscover discover(settings, &wired);
        bool progressed = false;
        const ProvisioningDiscoverResult result = waitTask(discover.run([&progressed](int, int) { progressed = true; }));
        QVERIFY(result.error);
        QVERIFY(result.error->startsWith(QStringLiteral("Could not detect Wi\u2011Fi IP")));
        QVERIFY(result.addresses.isEmpty() && !result.subnetLabel);
        QVERIFY(!progressed);
        QCOMPARE(waitTask(settings.get(scanner::ScannerSessionStore::kKey)), before);
        QVERIFY(!discover.cancel());
    }
};

QTEST_GUILESS_MAIN(TestSubnetSweepNetnsPeer)
#include "tst_subnet_sweep_netns_peer.moc"
