// The bench's pure tables: the failure classes and their hints, the map's
// stage rules with their hints and pulse flags, and the sweep's targets and zones.
#include "core/tools/provisioning/bench/bench_live_map_builder.h"
#include "core/tools/provisioning/bench/bench_recovery_guide.h"
#include "core/tools/provisioning/bench/ip_pool_subnet_sweep.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::provisioning;

namespace {

ProvisionJob kv687Job()
{
    ProvisionJob job(QStringLiteral("job"), SwitchModel::kv735, EndpointProductLine::kv687);
    job.ipPools = IpPoolConfig::of({QStringLiteral("10.0.0.5"), QStringLiteral("10.0.0.7"), QStringLiteral("10.0.0.20"),
                                    QStringLiteral("10.0.0.21")});
    return job;
}

DeviceRegistryEntry registered(const QString &ip, DeviceRole role, ProvisioningStatus status,
                               std::optional<QString> lastError = std::nullopt)
{
    DeviceRegistryEntry e;
    e.id = QStringLiteral("reg-") + ip;
    e.role = role;
    e.assignedIp = ip;
    e.status = status;
    e.lastError = std::move(lastError);
    return e;
}

IpPoolSweepEntry swept(const QString &ip, bool alive, SweepHostDisposition d,
                       std::optional<ProvisioningStatus> status = std::nullopt,
                       std::optional<DeviceRole> role = std::nullopt)
{
    IpPoolSweepEntry e;
    e.ip = ip;
    e.alive = alive;
    e.disposition = d;
    e.registryStatus = status;
    e.registryRole = role;
    return e;
}

BenchMapCell cellAt(const BenchSubnetMapModel &model, const QString &ip)
{
    for (const BenchMapCell &c : model.allCells())
        if (c.ip == ip)
            return c;
    return {};
}

} // namespace

class TestBenchMapTables : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void failureClasses_data()
    {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<BenchFailureClass>("expected");
        QTest::addColumn<QString>("headline");
        using C = BenchFailureClass;
        QTest::newRow("pool exhausted") << std::optional<QString>("IP pool exhausted (no free addresses in range)")
                                        << C::poolExhausted << "IP pool full";
        QTest::newRow("pool") << std::optional<QString>("IP pool too small") << C::poolExhausted << "IP pool full";
        QTest::newRow("no http") << std::optional<QString>("No HTTP at 10.0.0.5") << C::confirmFailed
                                 << "Unit silent at new IP";
        QTest::newRow("new ip before its prefix")
            << std::optional<QString>("Device did not answer at its new IP 10.0.0.5") << C::confirmFailed
            << "Unit silent at new IP";
        QTest::newRow("ip681 silent") << std::optional<QString>("Device did not answer at 192.168.1.11")
                                      << C::provisionFailed << "Provisioning failed";
        QTest::newRow("ip687 http time-out") << std::optional<QString>("Device did not answer HTTP at 192.168.168.55")
                                             << C::unknown << "Bench paused";
        QTest::newRow("lan rejected") << std::optional<QString>("LAN apply rejected") << C::provisionFailed
                                      << "Provisioning failed";
        QTest::newRow("two classes: first rule wins")
            << std::optional<QString>("Provisioning failed: IP pool exhausted") << C::poolExhausted << "IP pool full";
        QTest::newRow("provisioning failed wraps confirm")
            << std::optional<QString>("Provisioning failed: No response at 10.0.0.6") << C::confirmFailed
            << "Unit silent at new IP";
        QTest::newRow("case matters") << std::optional<QString>("ip pool exhausted") << C::unknown << "Bench paused";
        QTest::newRow("empty") << std::optional<QString>("") << C::unknown << "Bench paused";
        QTest::newRow("missing") << std::optional<QString>() << C::unknown << "Bench paused";
    }
    void failureClasses()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(BenchFailureClass, expected);
        QFETCH(QString, headline);
        QCOMPARE(BenchErrorClassifier::classify(text), expected);
        QCOMPARE(BenchErrorClassifier::headlineForError(text), headline);
    }

    void recoveryHints()
    {
        QCOMPARE(BenchRecoveryGuide::bulletsFor(BenchFailureClass::provisionFailed),
                 QStringList({QStringLiteral("Check that unit\u2019s cable and state."),
                              QStringLiteral("Resume retries that role.")}));
        QCOMPARE(BenchRecoveryGuide::bulletsFor(BenchFailureClass::confirmFailed).first(),
                 QStringLiteral("Scan the subnet \u2014 factory IP, new IP, or offline?"));
        QCOMPARE(BenchRecoveryGuide::bulletsFor(BenchFailureClass::unknown).size(), 2);
    }

    void troubleshootingCard_data()
    {
        QTest::addColumn<EndpointProductLine>("line");
        QTest::addColumn<bool>("failedEntry");
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("shown");
        using L = EndpointProductLine;
        QTest::newRow("kv687 nothing failed") << L::kv687 << false << false << false;
        QTest::newRow("kv687 forced") << L::kv687 << false << true << true;
        QTest::newRow("kv681 failed entry") << L::kv681 << true << false << true;
        QTest::newRow("kv763tr failed entry") << L::kv763tr << true << false << true;
        QTest::newRow("kv691 forced and failed") << L::kv691 << true << true << false;
        QTest::newRow("kv697 forced") << L::kv697 << false << true << false;
        QTest::newRow("kv726 forced") << L::kv726 << true << true << false;
    }
    void troubleshootingCard()
    {
        QFETCH(EndpointProductLine, line);
        QFETCH(bool, failedEntry);
        QFETCH(bool, force);
        QFETCH(bool, shown);
        ProvisionJob job(QStringLiteral("j"), std::nullopt, line);
        job.registry = {registered(QStringLiteral("10.0.0.5"), DeviceRole::encoder, ProvisioningStatus::verified)};
        if (failedEntry)
            job.registry.append(registered(QStringLiteral("10.0.0.6"), DeviceRole::encoder, ProvisioningStatus::failed));
        QCOMPARE(BenchRecoveryGuide::showTroubleshooting(job, force), shown);
    }

    void latestFailedSearchesFromTheEnd()
    {
        ProvisionJob job = kv687Job();
        QVERIFY(!BenchErrorClassifier::latestFailed(job));
        job.registry = {registered(QStringLiteral("10.0.0.5"), DeviceRole::encoder, ProvisioningStatus::failed, "a"),
                        registered(QStringLiteral("10.0.0.6"), DeviceRole::encoder, ProvisioningStatus::failed, "b"),
                        registered(QStringLiteral("10.0.0.7"), DeviceRole::encoder, ProvisioningStatus::verified)};
        QCOMPARE(BenchErrorClassifier::latestFailed(job)->lastError, std::optional<QString>("b"));
    }

    void targetsAndZones()
    {
        ProvisionJob job = kv687Job();
        QCOMPARE(IpPoolSubnetSweep::buildTargetIps(job),
                 QStringList({"10.0.0.5", "10.0.0.6", "10.0.0.7", "10.0.0.20", "10.0.0.21", "192.168.168.55",
                              "192.168.168.56"}));
        QCOMPARE(IpPoolSubnetSweep::zoneFor(QStringLiteral("192.168.168.55"), job), IpPoolSweepZone::factoryEncoder);
        QCOMPARE(IpPoolSubnetSweep::zoneFor(QStringLiteral("192.168.168.56"), job), IpPoolSweepZone::factoryDecoder);
        QCOMPARE(IpPoolSubnetSweep::zoneFor(QStringLiteral("10.0.0.21"), job), IpPoolSweepZone::decoderPool);
        QCOMPARE(IpPoolSubnetSweep::zoneFor(QStringLiteral("10.9.9.9"), job), IpPoolSweepZone::encoderPool);
        // Overlapping pools: the encoder pool wins.
        job.ipPools = IpPoolConfig::of({"10.0.0.5", "10.0.0.9", "10.0.0.8", "10.0.0.12"});
        QCOMPARE(IpPoolSubnetSweep::zoneFor(QStringLiteral("10.0.0.9"), job), IpPoolSweepZone::encoderPool);
        QCOMPARE(IpPoolSubnetSweep::buildTargetIps(job).size(), 8 + 2);

        // Invalid pools and no factory addresses in the sweep: nothing at all.
        ProvisionJob none(QStringLiteral("n"), std::nullopt, EndpointProductLine::kv691);
        none.ipPools = IpPoolConfig::of({"x", "y", "10.0.0.9", "10.0.0.1"});
        QVERIFY(IpPoolSubnetSweep::buildTargetIps(none).isEmpty());

        ProvisionJob ip694(QStringLiteral("t"), std::nullopt, EndpointProductLine::kv763tr);
        ip694.ipPools = IpPoolConfig::of({"192.168.0.10", "192.168.0.11", "192.168.0.20", "192.168.0.20"});
        QCOMPARE(IpPoolSubnetSweep::buildTargetIps(ip694),
                 QStringList({"192.168.0.10", "192.168.0.11", "192.168.0.20", "192.168.0.200"}));
        QCOMPARE(IpPoolSubnetSweep::zoneFor(QStringLiteral("192.168.0.200"), ip694), IpPoolSweepZone::factoryDecoder);
    }

    void numericOrder()
    {
        QStringList ips{"10.1.2.100", "10.1.2.20", "10.1.2.3", "b", "a"};
        std::sort(ips.begin(), ips.end(), IpPoolSubnetSweep::compareIp);
        QCOMPARE(ips.mid(0, 3), QStringList({"10.1.2.3", "10.1.2.20", "10.1.2.100"}));
    }

    void stages_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QList<DeviceRegistryEntry>>("registry");
        QTest::addColumn<BenchLiveContext>("context");
        QTest::addColumn<QList<IpPoolSweepEntry>>("sweep");
        QTest::addColumn<BenchStage>("stage");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("pulse");
        using D = SweepHostDisposition;
        using S = ProvisioningStatus;
        const QString enc = QStringLiteral("10.0.0.5");
        const QString dec = QStringLiteral("10.0.0.20");
        const QString fEnc = QStringLiteral("192.168.168.55");
        const QList<DeviceRegistryEntry> none;
        const QList<IpPoolSweepEntry> noSweep;
        BenchLiveContext idle;
        BenchLiveContext pendingSwap;
        pendingSwap.phase = BenchAutoPhase::waitingForSwap;
        pendingSwap.pendingEncoderIp = enc;

        QTest::newRow("1 failed entry, even while pending")
            << enc << QList{registered(enc, DeviceRole::encoder, S::failed, "LAN apply rejected")} << pendingSwap
            << noSweep << BenchStage::failed << "LAN apply rejected" << true;
        BenchLiveContext errorPending;
        errorPending.phase = BenchAutoPhase::error;
        errorPending.inErrorPhase = true;
        errorPending.pendingDecoderIp = dec;
        QTest::newRow("2 error phase at a pending address")
            << dec << none << errorPending << noSweep << BenchStage::errorPaused
            << "Paused \u2014 remove, retry, or resume bench auto" << true;
        BenchLiveContext provisioningLane;
        provisioningLane.phase = BenchAutoPhase::provisioning;
        provisioningLane.provisioningRoles = {DeviceRole::encoder};
        provisioningLane.encoderLaneIp = fEnc;
        QTest::newRow("3 lane being provisioned")
            << fEnc << none << provisioningLane << noSweep << BenchStage::factoryProvisioning
            << "Applying network settings\u2026" << true;
        BenchLiveContext partial;
        partial.phase = BenchAutoPhase::partialDetect;
        partial.encoderLaneIp = fEnc;
        QTest::newRow("4 lane detected") << fEnc << none << partial << noSweep << BenchStage::factoryDetected
                                         << "Detected \u2014 ready to provision" << true;
        QTest::newRow("5 pending while waiting for the swap")
            << enc << none << pendingSwap << noSweep << BenchStage::changing
            << "Waiting for device at assigned IP (~25s)" << true;
        BenchLiveContext coolingFactory;
        coolingFactory.phase = BenchAutoPhase::polling;
        coolingFactory.encoderCooling = true;
        QTest::newRow("5 cooling on a factory cell") << fEnc << none << coolingFactory << noSweep
                                                     << BenchStage::changing << "Waiting at new IP / settling" << true;
        QTest::newRow("6 provisioned, seen") << enc << QList{registered(enc, DeviceRole::encoder, S::provisioned)}
                                             << idle << QList{swept(enc, true, D::inRegistry, S::provisioned)}
                                             << BenchStage::provisioned << "encoder \u00b7 provisioned" << false;
        QTest::newRow("6 provisioned, dead on the sweep")
            << enc << QList{registered(enc, DeviceRole::encoder, S::provisioned)} << idle
            << QList{swept(enc, false, D::inRegistry, S::provisioned)} << BenchStage::offline
            << "In registry but not seen on last sweep" << false;
        QTest::newRow("6 verified without a sweep") << dec << QList{registered(dec, DeviceRole::decoder, S::verified)}
                                                    << idle << noSweep << BenchStage::verified
                                                    << "decoder \u00b7 verified" << false;
        QTest::newRow("7 sweep's own registry status")
            << enc << none << idle << QList{swept(enc, false, D::inRegistry, S::verified, DeviceRole::encoder)}
            << BenchStage::offline << "In registry but not seen on last sweep" << false;
        QTest::newRow("8 acknowledged") << enc << none << idle << QList{swept(enc, true, D::acknowledged)}
                                        << BenchStage::acknowledged << "Acknowledged bench host" << false;
        QTest::newRow("8 unreadable") << enc << none << idle << QList{swept(enc, true, D::unreadable)}
                                      << BenchStage::conflict << "no details" << false;
        QTest::newRow("8 MAC at the wrong address")
            << enc << none << idle << QList{swept(enc, true, D::registryMacElsewhere)} << BenchStage::changing
            << "Waiting at new IP / settling" << true;
        QTest::newRow("9 factory unit online") << fEnc << none << idle << QList{swept(fEnc, true, D::factoryPresent)}
                                               << BenchStage::factoryOnline << "Factory detect IP \u2014 unit present"
                                               << false;
        QTest::newRow("10 not alive") << enc << none << idle << QList{swept(enc, false, D::dead)} << BenchStage::empty
                                      << "Free" << false;
        BenchLiveContext pollingSweep;
        pollingSweep.phase = BenchAutoPhase::polling;
        pollingSweep.sweepRunning = true;
        QTest::newRow("10 factory cell while polling") << fEnc << none << pollingSweep << noSweep << BenchStage::empty
                                                       << "No unit at factory" << false;
        QTest::newRow("11 sweep running") << dec << none << pollingSweep << noSweep << BenchStage::sweepStale
                                          << "Run subnet sweep for reachability" << false;
        QTest::newRow("11 nothing known") << dec << none << idle << noSweep << BenchStage::empty << "Free" << false;
    }
    void stages()
    {
        QFETCH(QString, ip);
        QFETCH(QList<DeviceRegistryEntry>, registry);
        QFETCH(BenchLiveContext, context);
        QFETCH(QList<IpPoolSweepEntry>, sweep);
        QFETCH(BenchStage, stage);
        QFETCH(QString, hint);
        QFETCH(bool, pulse);
        ProvisionJob job = kv687Job();
        job.registry = registry;
        std::optional<IpPoolSweepResult> last;
        if (!sweep.isEmpty()) {
            last = IpPoolSweepResult{};
            for (IpPoolSweepEntry e : sweep) {
                e.zone = IpPoolSubnetSweep::zoneFor(e.ip, job);
                last->entries.append(e);
            }
        }
        const BenchMapCell cell = cellAt(BenchLiveMapBuilder::build(job, context, last), ip);
        QCOMPARE(cell.ip, ip);
        QCOMPARE(enumName(cell.stage), enumName(stage));
        QCOMPARE(cell.hint, std::optional<QString>(hint));
        QCOMPARE(cell.pulse, pulse);
    }

    void identifiedCellShowsItsIdentityLine()
    {
        ProvisionJob job = kv687Job();
        IpPoolSweepResult last;
        IpPoolSweepEntry e = swept(QStringLiteral("10.0.0.6"), true, SweepHostDisposition::unregisteredIp687);
        e.identity = Ip687DeviceIdentity::fromNetworkReading("10.0.0.9", "00:0B:78:0:60:2", EndpointProductLine::kv687,
                                                             std::nullopt, "255.255.255.0", IpPoolSweepZone::encoderPool);
        last.entries = {e};
        const BenchMapCell cell = cellAt(BenchLiveMapBuilder::build(job, {}, last), QStringLiteral("10.0.0.6"));
        QCOMPARE(cell.stage, BenchStage::identified);
        QCOMPARE(cell.hint, std::optional<QString>("Decoder \u00b7 MAC 00:0b:78:00:60:02 \u00b7 reports 10.0.0.9 \u00b7 "
                                                   "factory MAC"));
    }

    void modelBandsAndCounts()
    {
        ProvisionJob job = kv687Job();
        job.registry = {registered("10.0.0.5", DeviceRole::encoder, ProvisioningStatus::verified),
                        registered("10.0.0.6", DeviceRole::encoder, ProvisioningStatus::provisioned),
                        registered("10.0.0.21", DeviceRole::decoder, ProvisioningStatus::failed)};
        BenchLiveContext ctx;
        const BenchSubnetMapModel model = BenchLiveMapBuilder::build(job, ctx, std::nullopt);
        QCOMPARE(model.factoryEncoderCells.size(), 1);
        QCOMPARE(model.factoryDecoderCells.size(), 1);
        QCOMPARE(model.encoderPoolCells.size(), 3);
        QCOMPARE(model.decoderPoolCells.size(), 2);
        QCOMPARE(model.encoderPoolCells.at(2).lastOctet, 7);
        QCOMPARE(model.encoderSuccessCount(), 2);
        QCOMPARE(model.decoderSuccessCount(), 0);
        QCOMPARE(model.allCells().first().ip, QStringLiteral("192.168.168.55"));
        QVERIFY(!model.liveContext);
        QVERIFY(!model.sweptAt);
        ctx.phase = BenchAutoPhase::polling;
        QVERIFY(BenchLiveMapBuilder::build(job, ctx, IpPoolSweepResult{}).liveContext);
    }
};

QTEST_GUILESS_MAIN(TestBenchMapTables)
#include "tst_bench_map_tables.moc"
