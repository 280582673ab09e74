// The wizard's subnet sweep over a sweep in memory: refused starts, the
// preview's simulated sweep, progress and results of a live sweep, Stop and
// a step change during the scan, a failing sweep, the automatic start of the
// Run and Verify steps, the operator's acknowledge, reconcile and adopt, and
// a registry change that keeps an IP694 channel scan a channel scan.
#include "wizard_test_access.h"

#include "core/tools/provisioning/bench/ip_pool_subnet_sweep.h"
#include "core/tools/provisioning/bench/sweep_ui_labels.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::provisioning;
using test::waitTask;
using Access = AvBulkProvisionControllerTestAccess;

namespace {

const QString kEncoderFactory = QStringLiteral("192.168.168.55");
const QString kDecoderFactory = QStringLiteral("192.168.168.56");

// A pair-bench job: manual cabling, no port plan, pools .60–.62 and .70–.71.
ProvisionJob pairBenchJob(bool preview)
{
    ProvisionJob job(QStringLiteral("sw1"), std::nullopt, EndpointProductLine::kv687);
    job.portIsolationMode = PortIsolationMode::manualPhysical;
    job.usePortPlanTemplate = false;
    job.ipPools = IpPoolConfig::of({"192.168.168.60", "192.168.168.62", "192.168.168.70", "192.168.168.71"});
    job.dryRun = preview;
    return job;
}

ProvisionJob ip694BenchJob()
{
    ProvisionJob job(QStringLiteral("sw694"), std::nullopt, EndpointProductLine::kv763tr);
    job.portIsolationMode = PortIsolationMode::manualPhysical;
    job.usePortPlanTemplate = false;
    job.ipPools = IpPoolConfig::of({"192.168.0.201", "192.168.0.202", "192.168.0.211", "192.168.0.212"});
    job.dryRun = false;
    return job;
}

Ip687DeviceIdentity identityOf(const QString &ip, const QString &mac, DeviceRole role)
{
    return {.reading = {.ip = ip, .mask = QStringLiteral("255.255.255.0"), .mac = mac},
            .role = role,
            .model = role == DeviceRole::encoder ? EndpointModel::kv604 : EndpointModel::kv605,
            .isFactoryMac = false,
            .isRecognized = true};
}

DeviceRegistryEntry withMac(DeviceRegistryEntry e, const QString &mac)
{
    e.assignedMac = mac;
    return e;
}

QStringList dispositions(const IpPoolSweepResult &result)
{
    QStringList out;
    for (const IpPoolSweepEntry &e : result.entries)
        out << e.ip + u' ' + enumName(e.disposition);
    return out;
}

} // namespace

class TestBenchAutoSweep : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<test::WizardFixture> m_fixture;

    test::MemoryPoolSweep::Bench &sweeps() { return m_fixture->poolSweeps(); }

    std::unique_ptr<AvBulkProvisionController> wizardWith(const ProvisionJob &job)
    {
        AvBulkProvisionServices s = m_fixture->services();
        s.timings.previewSweep = std::chrono::milliseconds(5);
        auto controller = m_fixture->make(std::move(s));
        waitTask(controller->initialize());
        Access::job(*controller) = job;
        return controller;
    }
    // Sweeps once and waits for the result.
    void sweepOnce(AvBulkProvisionController &c)
    {
        const int version = c.sweep().poolSweepResultVersion();
        waitTask(c.sweep().startPoolSubnetSweep());
        QVERIFY(!c.sweep().isPoolSweepRunning());
        QCOMPARE(c.sweep().poolSweepResultVersion(), version + 1);
    }
    std::optional<ProvisionJob> savedJob() { return waitTask(m_fixture->registry().loadJob()); }

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<test::WizardFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void refusedStartsSayWhy_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("message");
        const QString bench = QStringLiteral("Stop or dismiss auto bench before scanning the subnet.");
        QTest::newRow("bench auto on") << "active" << bench;
        QTest::newRow("bench auto paused") << "paused" << bench;
        QTest::newRow("a bench provision writes")
            << "busy" << QStringLiteral("Wait until the current provision step finishes before scanning.");
    }
    void refusedStartsSayWhy()
    {
        QFETCH(QString, state);
        QFETCH(QString, message);
        auto c = wizardWith(pairBenchJob(false));
        if (state == QLatin1String("active"))
            Access::setBenchAutoActive(*c, true);
        else if (state == QLatin1String("paused"))
            Access::setBenchPhase(*c, BenchAutoPhase::error);
        else
            Access::setBenchBusy(*c, DeviceRole::encoder);
        waitTask(c->sweep().startPoolSubnetSweep());
        QCOMPARE(c->sweep().poolSweepMessage(), std::optional(message));
        QVERIFY(!c->sweep().isPoolSweepRunning());
        QVERIFY(!c->sweep().poolSweepResult());
        QCOMPARE(sweeps().runs, 0);
    }

    void previewSweepSimulatesEveryTargetAndSendsNothing()
    {
        ProvisionJob job = pairBenchJob(true);
        job.registry << test::registryEntry(1, DeviceRole::encoder, ProvisioningStatus::provisioned,
                                            QStringLiteral("192.168.168.61"));
        auto c = wizardWith(job);
        waitTask(c->sweep().startPoolSubnetSweep());
        QVERIFY(!c->sweep().isPoolSweepRunning());
        QCOMPARE(sweeps().runs, 0);
        const IpPoolSweepResult &result = *c->sweep().poolSweepResult();
        QCOMPARE(result.targetCount, 7);
        QCOMPARE(c->sweep().poolSweepTotal(), 7);
        QCOMPARE(c->sweep().poolSweepDone(), 7);
        QCOMPARE(c->sweep().poolSweepResultVersion(), 1);
        QVERIFY(!result.cancelled && !result.httpIdentified && !result.channelFirst);
        QCOMPARE(dispositions(result),
                 (QStringList{"192.168.168.55 factoryPresent", "192.168.168.56 factoryPresent",
                              "192.168.168.60 dead", "192.168.168.61 inRegistry", "192.168.168.62 dead",
                              "192.168.168.70 dead", "192.168.168.71 dead"}));
        for (const IpPoolSweepEntry &e : result.entries)
            QCOMPARE(e.latencyMs, e.alive ? std::optional(1) : std::nullopt);
        QCOMPARE(result.entries.at(3).registryRole, std::optional(DeviceRole::encoder));
    }

    void liveSweepReportsProgressAndStoresItsResult()
    {
        auto c = wizardWith(pairBenchJob(false));
        sweeps().alive = {kEncoderFactory, QStringLiteral("192.168.168.62")};
        sweeps().identities.insert(QStringLiteral("192.168.168.62"),
                                   identityOf(QStringLiteral("192.168.168.62"), QStringLiteral("00:0b:78:00:00:62"),
                                              DeviceRole::decoder));
        sweeps().hold = true;
        sweeps().probedBeforeHold = 3;
        QCoro::Task<void> sweep = c->sweep().startPoolSubnetSweep();
        QTRY_COMPARE(c->sweep().poolSweepDone(), 3);
        QVERIFY(c->sweep().isPoolSweepRunning() && !c->sweep().poolSweepIdentifying());
        QCOMPARE(c->sweep().poolSweepTotal(), 7);
        QVERIFY(c->blocksWizardExit());
        sweeps().release();
        waitTask(std::move(sweep));
        QVERIFY(!c->sweep().isPoolSweepRunning() && !c->sweep().poolSweepIdentifying());
        const IpPoolSweepResult &result = *c->sweep().poolSweepResult();
        QVERIFY(result.httpIdentified && !result.cancelled);
        QCOMPARE(result.aliveCount(), 2);
        QCOMPARE(c->sweep().sweepEntryForIp(QStringLiteral("192.168.168.62"))->disposition,
                 SweepHostDisposition::unregisteredIp687);
        QVERIFY(!c->sweep().sweepEntryForIp(QStringLiteral("10.0.0.1")));
        QVERIFY(result.factoryEncoderAlive() && !result.factoryDecoderAlive());
        QCOMPARE(c->sweep().benchSubnetMap().allCells().size(), 7);
    }

    void stopKeepsThePartialResultAStepChangeDropsIt_data()
    {
        QTest::addColumn<bool>("stepChange");
        QTest::newRow("Stop") << false;
        QTest::newRow("step change") << true;
    }
    void stopKeepsThePartialResultAStepChangeDropsIt()
    {
        QFETCH(bool, stepChange);
        auto c = wizardWith(pairBenchJob(false));
        sweeps().alive = {kEncoderFactory};
        sweepOnce(*c);
        const QDateTime earlier = c->sweep().poolSweepResult()->sweptAt;
        const int version = c->sweep().poolSweepResultVersion();

        sweeps().hold = true;
        sweeps().probedBeforeHold = 2;
        QCoro::Task<void> sweep = c->sweep().startPoolSubnetSweep();
        QTRY_COMPARE(c->sweep().poolSweepDone(), 2);
        if (stepChange)
            c->goToStep(0);
        else
            QVERIFY(c->sweep().cancelPoolSubnetSweep());
        QVERIFY(!c->sweep().isPoolSweepRunning());
        waitTask(std::move(sweep));
        QCOMPARE(sweeps().cancels, 1);
        if (stepChange) {
            QCOMPARE(c->sweep().poolSweepResultVersion(), version);
            QCOMPARE(c->sweep().poolSweepResult()->sweptAt, earlier);
            QVERIFY(!c->sweep().poolSweepResult()->cancelled);
            return;
        }
        const IpPoolSweepResult &result = *c->sweep().poolSweepResult();
        QCOMPARE(c->sweep().poolSweepResultVersion(), version + 1);
        QVERIFY(result.cancelled);
        QCOMPARE(result.entries.size(), 2);
        const QString line = SweepUiLabels::sweepSummaryLine(result.aliveCount(), result.cancelled, result.conflictCount(),
                                                             result.channelFirst, result.ip694UnitCount(), result.sweptAt);
        QVERIFY2(line.endsWith(QStringLiteral(" \u00b7 1 online \u00b7 stopped early")), qPrintable(line));
    }

    void aFailingSweepShowsItsErrorAndKeepsThePreviousResult()
    {
        auto c = wizardWith(pairBenchJob(false));
        sweepOnce(*c);
        const int version = c->sweep().poolSweepResultVersion();
        sweeps().failure = QStringLiteral("Network is unreachable");
        waitTask(c->sweep().startPoolSubnetSweep());
        QCOMPARE(c->sweep().poolSweepMessage(), std::optional<QString>(QStringLiteral("Network is unreachable")));
        QVERIFY(!c->sweep().isPoolSweepRunning());
        QCOMPARE(c->sweep().poolSweepResultVersion(), version);
        QVERIFY(c->sweep().poolSweepResult());
        // The next start clears the message.
        sweeps().failure.reset();
        sweepOnce(*c);
        QVERIFY(!c->sweep().poolSweepMessage());
    }

    void startBenchAutoCancelsARunningSweepAndDropsItsResult()
    {
        auto c = wizardWith(pairBenchJob(false));
        sweeps().hold = true;
        QCoro::Task<void> sweep = c->sweep().startPoolSubnetSweep();
        QTRY_VERIFY(sweeps().runs == 1 && c->sweep().poolSweepDone() == 1);
        QVERIFY(c->bench().startBenchAuto());
        QVERIFY(!c->sweep().isPoolSweepRunning());
        waitTask(std::move(sweep));
        QVERIFY(!c->sweep().poolSweepResult());
        c->bench().stopBenchAuto();
        QTRY_VERIFY(c->bench().benchBusyRoles().isEmpty());
    }

    void theRunStepStartsOneSweepPerVisit()
    {
        auto c = wizardWith(pairBenchJob(false));
        c->goToStep(3);
        QCOMPARE(c->step(), 3);
        QTRY_VERIFY(c->sweep().poolSweepResult());
        QVERIFY(c->sweep().poolSweepAutoStarted());
        QCOMPARE(sweeps().runs, 1);
        // Leaving and coming back while no sweep runs starts none.
        c->goToStep(0);
        c->goToStep(3);
        c->sweep().maybeAutoStartPoolSubnetSweep();
        QCoreApplication::processEvents();
        QVERIFY(!c->sweep().isPoolSweepRunning());
        QCOMPARE(sweeps().runs, 1);
    }

    void autoStartRules_data()
    {
        QTest::addColumn<QString>("job");
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("starts");
        QTest::newRow("pair bench on Run") << "pair" << 3 << true;
        QTest::newRow("pair bench on Verify") << "pair" << 4 << true;
        QTest::newRow("pair bench on Setup") << "pair" << 0 << false;
        QTest::newRow("IP694 bench on Run") << "ip694" << 3 << true;
        QTest::newRow("switch job on Run") << "switch" << 3 << false;
        QTest::newRow("manual template job on Run") << "template" << 3 << true;
        QTest::newRow("manual template job on Verify") << "template" << 4 << false;
    }
    void autoStartRules()
    {
        QFETCH(QString, job);
        QFETCH(int, step);
        QFETCH(bool, starts);
        ProvisionJob j = job == QLatin1String("ip694") ? ip694BenchJob() : pairBenchJob(false);
        if (job == QLatin1String("switch")) {
            j = test::switchIsolatedJob(QStringLiteral("s"), SwitchModel::kv735, 6, {5, 6}, QStringLiteral("10.0.0.9"));
            j.portPlan[0].role = PortPlanRole::encoder;
        } else if (job == QLatin1String("template")) {
            j.usePortPlanTemplate = true;
            j.portPlan = PortPlan::defaultPortPlan(j.portCount);
        }
        auto c = wizardWith(j);
        QVERIFY(AvBulkProvisionController::isWizardStepIncluded(c->job(), step));
        c->goToStep(step);
        QCOMPARE(c->step(), step);
        c->sweep().maybeAutoStartPoolSubnetSweep();
        QCOMPARE(c->sweep().poolSweepAutoStarted(), starts);
        QTRY_VERIFY(!c->sweep().isPoolSweepRunning());
        QCOMPARE(sweeps().runs, starts ? 1 : 0);
    }

    void anExistingResultIsNotSweptAgain()
    {
        auto c = wizardWith(pairBenchJob(false));
        sweepOnce(*c);
        c->goToStep(3);
        c->sweep().maybeAutoStartPoolSubnetSweep();
        QVERIFY(c->sweep().poolSweepAutoStarted());
        QVERIFY(!c->sweep().isPoolSweepRunning());
        QCOMPARE(sweeps().runs, 1);
    }

    void aNewJobDropsTheResult()
    {
        auto c = wizardWith(pairBenchJob(false));
        sweepOnce(*c);
        waitTask(c->startNewJob());
        QVERIFY(!c->sweep().poolSweepResult() && !c->sweep().poolSweepMessage() && !c->sweep().poolSweepAutoStarted());
    }

    void acknowledgingTwiceKeepsOneHost()
    {
        const QString ip = QStringLiteral("192.168.168.70");
        auto c = wizardWith(pairBenchJob(false));
        sweeps().alive = {ip};
        sweeps().identities.insert(ip, identityOf(ip, QStringLiteral("00:0b:78:00:00:70"), DeviceRole::decoder));
        sweepOnce(*c);
        QCOMPARE(c->sweep().sweepEntryForIp(ip)->disposition, SweepHostDisposition::unregisteredIp687);
        const int version = c->sweep().poolSweepResultVersion();
        waitTask(c->sweep().acknowledgeSweepHost(ip));
        waitTask(c->sweep().acknowledgeSweepHost(ip));
        QCOMPARE(c->job().acknowledgedBenchHosts.size(), 1);
        const AcknowledgedBenchHost host = c->job().acknowledgedBenchHosts.first();
        QCOMPARE(host.mac, std::optional<QString>(QStringLiteral("00:0b:78:00:00:70")));
        QCOMPARE(host.role, std::optional(DeviceRole::decoder));
        QVERIFY(!host.label);
        QVERIFY(test::jobLogged(c->job(), QStringLiteral("Acknowledged bench host at ") + ip));
        QCOMPARE(c->sweep().sweepEntryForIp(ip)->disposition, SweepHostDisposition::acknowledged);
        QCOMPARE(c->sweep().poolSweepResultVersion(), version + 2);
        QCOMPARE(savedJob()->acknowledgedBenchHosts.size(), 1);
    }

    void reconcileMovesTheEntryToTheLiveAddress()
    {
        const QString oldIp = QStringLiteral("192.168.168.60");
        const QString liveIp = QStringLiteral("192.168.168.62");
        const QString mac = QStringLiteral("00:0b:78:00:00:60");
        ProvisionJob job = pairBenchJob(false);
        DeviceRegistryEntry entry = withMac(test::registryEntry(1, DeviceRole::encoder, ProvisioningStatus::failed, oldIp), mac);
        entry.lastError = QStringLiteral("Unit silent at new IP (192.168.168.60)");
        job.registry << entry;
        auto c = wizardWith(job);
        sweeps().alive = {liveIp};
        sweeps().identities.insert(liveIp, identityOf(liveIp, mac, DeviceRole::encoder));
        sweepOnce(*c);
        QCOMPARE(c->sweep().sweepEntryForIp(liveIp)->disposition, SweepHostDisposition::registryMacElsewhere);

        waitTask(c->sweep().reconcileSweepRegistryIp(liveIp, entry.id));
        const DeviceRegistryEntry now = c->job().registry.first();
        QCOMPARE(now.assignedIp, std::optional(liveIp));
        QCOMPARE(now.assignedMac, std::optional(mac));
        QCOMPARE(now.status, ProvisioningStatus::provisioned);
        QVERIFY(!now.lastError);
        QVERIFY(test::jobLogged(c->job(), QStringLiteral("Reconciled Encoder to live IP ") + liveIp));
        QCOMPARE(c->sweep().sweepEntryForIp(liveIp)->disposition, SweepHostDisposition::inRegistry);
        QCOMPARE(c->sweep().sweepEntryForIp(liveIp)->linkedRegistryId, std::optional(entry.id));
        QVERIFY(!c->sweep().sweepEntryForIp(oldIp)->registryRole);
        QCOMPARE(savedJob()->registry.first().assignedIp, std::optional(liveIp));

        // An unknown entry changes nothing.
        const int version = c->sweep().poolSweepResultVersion();
        waitTask(c->sweep().reconcileSweepRegistryIp(oldIp, QStringLiteral("nobody")));
        QCOMPARE(c->sweep().poolSweepResultVersion(), version);
    }

    void adoption_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<bool>("adopts");
        QTest::newRow("identified encoder") << "192.168.168.61" << true;
        QTest::newRow("address a registry entry holds") << "192.168.168.60" << false;
        QTest::newRow("host without identity") << "192.168.168.62" << false;
    }
    void adoption()
    {
        QFETCH(QString, ip);
        QFETCH(bool, adopts);
        ProvisionJob job = pairBenchJob(false);
        job.registry << test::registryEntry(4, DeviceRole::encoder, ProvisioningStatus::provisioned,
                                            QStringLiteral("192.168.168.60"))
                     << test::registryEntry(5, DeviceRole::encoder, ProvisioningStatus::provisioned,
                                            QStringLiteral("192.168.168.59"));
        auto c = wizardWith(job);
        const QString mac = QStringLiteral("00:0b:78:00:00:61");
        sweeps().alive = {QStringLiteral("192.168.168.60"), QStringLiteral("192.168.168.61"), QStringLiteral("192.168.168.62")};
        sweeps().identities.insert(QStringLiteral("192.168.168.60"),
                                   identityOf(QStringLiteral("192.168.168.60"), mac, DeviceRole::encoder));
        sweeps().identities.insert(QStringLiteral("192.168.168.61"),
                                   identityOf(QStringLiteral("192.168.168.61"), mac, DeviceRole::encoder));
        sweepOnce(*c);
        waitTask(c->sweep().adoptSweepHost(ip));
        QCOMPARE(c->job().registry.size(), adopts ? 3 : 2);
        if (!adopts)
            return;
        const DeviceRegistryEntry adopted = c->job().registry.last();
        QVERIFY(adopted.id.startsWith(QStringLiteral("adopt_")));
        QCOMPARE(adopted.role, DeviceRole::encoder);
        QCOMPARE(adopted.encoderIndex, std::optional(3));
        // The next bench device number after the registry's highest.
        QCOMPARE(adopted.port, 6);
        QCOMPARE(c->bench().benchDeviceIndexSeq(), 6);
        QCOMPARE(adopted.assignedIp, std::optional(ip));
        QCOMPARE(adopted.assignedMac, std::optional(mac));
        QCOMPARE(adopted.defaultIp, std::optional(kEncoderFactory));
        QCOMPARE(adopted.status, ProvisioningStatus::provisioned);
        QVERIFY(test::jobLogged(c->job(), QStringLiteral("Adopted Encoder at ") + ip + QStringLiteral(" \u00b7 MAC ") + mac +
                                     QStringLiteral(" from subnet sweep")));
        QCOMPARE(c->sweep().sweepEntryForIp(ip)->disposition, SweepHostDisposition::inRegistry);
        QCOMPARE(savedJob()->registry.size(), 3);
    }

    void findingActionsWaitWhileTheRegistryIsBlocked()
    {
        const QString ip = QStringLiteral("192.168.168.61");
        auto c = wizardWith(pairBenchJob(false));
        sweeps().alive = {ip};
        sweeps().identities.insert(ip, identityOf(ip, QStringLiteral("00:0b:78:00:00:61"), DeviceRole::encoder));
        sweepOnce(*c);
        Access::setBenchBusy(*c, DeviceRole::decoder);
        QVERIFY(c->isRegistryMutationBlocked());
        waitTask(c->sweep().acknowledgeSweepHost(ip));
        waitTask(c->sweep().adoptSweepHost(ip));
        QVERIFY(c->job().acknowledgedBenchHosts.isEmpty());
        QVERIFY(c->job().registry.isEmpty());
    }

    // A registry change rebuilds the result; a channel scan keeps its units and stays one.
    void aRegistryChangeKeepsTheChannelScan()
    {
        ProvisionJob job = ip694BenchJob();
        job.registry << test::registryEntry(1, DeviceRole::decoder, ProvisioningStatus::failed,
                                            QStringLiteral("192.168.0.211"));
        auto c = wizardWith(job);
        ip694::Ip694ScanCandidate unit;
        unit.channelId = QStringLiteral("00-11-22-33-44-55-01-00-00");
        unit.address = QStringLiteral("192.168.0.200");
        sweeps().units = {unit};
        sweeps().alive = {QStringLiteral("192.168.0.200")};
        sweepOnce(*c);
        QVERIFY(c->sweep().poolSweepResult()->channelFirst);
        const int version = c->sweep().poolSweepResultVersion();
        waitTask(c->commit().removeAllFailedRegistryEntries());
        QVERIFY(c->job().registry.isEmpty());
        const IpPoolSweepResult &result = *c->sweep().poolSweepResult();
        QCOMPARE(c->sweep().poolSweepResultVersion(), version + 1);
        QVERIFY(result.channelFirst);
        QCOMPARE(result.ip694UnitCount(), 1);
        QVERIFY(!c->sweep().sweepEntryForIp(QStringLiteral("192.168.0.211"))->registryRole);
        const QString line = SweepUiLabels::sweepSummaryLine(result.aliveCount(), result.cancelled, result.conflictCount(),
                                                             result.channelFirst, result.ip694UnitCount(), result.sweptAt);
        QVERIFY2(line.endsWith(QStringLiteral(" \u00b7 1 unit \u00b7 1 IP on map")), qPrintable(line));
    }

    // A unit the orchestrator provisions shows in the result at its new address.
    void aProvisionedUnitJoinsTheResult()
    {
        auto c = wizardWith(pairBenchJob(true));
        sweepOnce(*c);
        const QString ip = QStringLiteral("192.168.168.60");
        QVERIFY(!c->sweep().sweepEntryForIp(ip)->alive);
        const int version = c->sweep().poolSweepResultVersion();
        waitTask(c->bench().provisionAdHocDevice(DeviceRole::encoder));
        QCOMPARE(c->job().registry.size(), 1);
        QCOMPARE(c->job().registry.first().assignedIp, std::optional(ip));
        const IpPoolSweepEntry entry = *c->sweep().sweepEntryForIp(ip);
        QVERIFY(entry.alive);
        QCOMPARE(entry.registryRole, std::optional(DeviceRole::encoder));
        QCOMPARE(entry.disposition, SweepHostDisposition::inRegistry);
        QVERIFY(c->sweep().poolSweepResultVersion() > version);
    }

    void labels_data()
    {
        QTest::addColumn<QString>("got");
        QTest::addColumn<QString>("expected");
        const QDateTime t(QDate(2026, 3, 4), QTime(9, 5, 7));
        const QString dot = QStringLiteral(" \u00b7 ");
        QTest::newRow("channel scan, one of each")
            << SweepUiLabels::sweepSummaryLine(1, false, 0, true, 1, t) << "09:05:07" + dot + "1 unit" + dot + "1 IP on map";
        QTest::newRow("channel scan stopped early")
            << SweepUiLabels::sweepSummaryLine(3, true, 0, true, 2, t)
            << "09:05:07" + dot + "2 units" + dot + "3 IPs on map" + dot + "stopped early";
        QTest::newRow("address sweep") << SweepUiLabels::sweepSummaryLine(2, false, 0, false, 0, t)
                                       << "09:05:07" + dot + "2 online" + dot + "0 need attention";
        QTest::newRow("address sweep stopped early") << SweepUiLabels::sweepSummaryLine(4, true, 2, false, 0, t)
                                                     << "09:05:07" + dot + "4 online" + dot + "stopped early";
        QTest::newRow("factory addresses") << SweepUiLabels::factoryReachability(false, kDecoderFactory, true, kEncoderFactory)
                                           << "Factory: 192.168.168.55 up" + dot + "192.168.168.56 down";
        Ip687DeviceIdentity moved = identityOf(QStringLiteral("192.168.168.99"), QStringLiteral("00:0b:78:00:00:01"),
                                               DeviceRole::decoder);
        moved.isFactoryMac = true;
        QTest::newRow("identity that reports another address")
            << SweepUiLabels::identityLine(moved, QStringLiteral("192.168.168.61"))
            << "Decoder" + dot + "MAC 00:0b:78:00:00:01" + dot + "reports 192.168.168.99" + dot + "factory MAC";
    }
    void labels()
    {
        QFETCH(QString, got);
        QFETCH(QString, expected);
        QCOMPARE(got, expected);
    }
};

QTEST_GUILESS_MAIN(TestBenchAutoSweep)
#include "tst_bench_auto_sweep.moc"
