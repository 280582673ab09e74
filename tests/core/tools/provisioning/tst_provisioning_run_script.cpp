// The run's script and address pools, and the dry-run plan: the steps of a
// plan in run order, pool walks past taken, reclaimable, .0/.255 and gateway
// addresses, the salted MACs, the capacity warnings, and the planner's
// actions and readiness per switch model.
#include "core/tools/provisioning/dry_run_planner.h"
#include "core/tools/provisioning/ip_pool_allocator.h"
#include "core/tools/provisioning/port_provision_script.h"
#include "core/tools/provisioning/provision_job.h"
#include "platform/kelzo_exception.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::provisioning;
using kelzo::test::waitTask;

namespace {

ProvisionJob scriptJob(EndpointProductLine line, PortIsolationMode mode, int ports = 24)
{
    ProvisionJob job(QStringLiteral("7"), SwitchModel::kv735, line);
    job.portIsolationMode = mode;
    job.portCount = ports;
    job.criticalPorts = ProvisioningModels::defaultCriticalPortsForPortCount(ports);
    job.portPlan = PortPlan::defaultPortPlan(ports);
    job.switchIp = QStringLiteral("10.0.0.2");
    job.macSalt = 0;
    job.dryRun = true;
    return job;
}

void planRoles(ProvisionJob &job, const QString &roles)
{
    // One letter per port from port 1: e encoder, d decoder, s skip.
    for (int i = 0; i < roles.size() && i < job.portPlan.size(); ++i)
        job.portPlan[i].role = roles[i] == u'e' ? PortPlanRole::encoder
                               : roles[i] == u'd' ? PortPlanRole::decoder
                                                  : PortPlanRole::skip;
}

// "port:role:index:ip:vlan:slot" of each step, "-" for what a step lacks, "?" for an inferred role.
QStringList stepLines(const QList<PortProvisionStep> &steps)
{
    QStringList out;
    for (const PortProvisionStep &s : steps)
        out << QStringLiteral("%1:%2:%3:%4:%5:%6")
                   .arg(s.port)
                   .arg(s.roleToBeInferred ? QStringLiteral("?") : enumName(s.role))
                   .arg(s.encoderIndex ? QString::number(*s.encoderIndex) : QStringLiteral("-"))
                   .arg(s.plannedIp.isEmpty() ? QStringLiteral("-") : s.plannedIp)
                   .arg(s.finalVlan)
                   .arg(s.multicastSlot ? QString::number(*s.multicastSlot) : QStringLiteral("-"));
    return out;
}

QCoro::Task<bool> answersAt(QSet<QString> taken, QStringList *probed, QString address)
{
    probed->append(address);
    co_return taken.contains(address);
}

} // namespace

class TestProvisioningRunScript : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void stepsOfA24PortPlan_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("roles");
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("shared factory address: encoders first, inferred last")
            << int(EndpointProductLine::kv763tr) << int(PortIsolationMode::switchAutomated) << "dedsedd"
            << QStringList{"2:encoder:1:192.168.0.10:1:-",  "5:encoder:2:192.168.0.11:1:-", "1:decoder:-:192.168.0.110:1:-",
                           "3:decoder:-:192.168.0.111:1:-", "6:decoder:-:192.168.0.112:1:-", "7:decoder:-:192.168.0.113:1:-",
                           "4:?:-:-:1:-", "8:?:-:-:1:-"};
        QTest::newRow("own factory addresses: plan order, channels by encoder")
            << int(EndpointProductLine::kv681) << int(PortIsolationMode::manualPhysical) << "dedse"
            << QStringList{"1:decoder:-:192.168.1.110:1:-", "2:encoder:1:192.168.1.10:1:1", "3:decoder:-:192.168.1.111:1:-",
                           "5:encoder:2:192.168.1.11:1:2"};
    }
    void stepsOfA24PortPlan()
    {
        QFETCH(int, line);
        QFETCH(int, mode);
        QFETCH(QString, roles);
        QFETCH(QStringList, steps);
        ProvisionJob job = scriptJob(EndpointProductLine(line), PortIsolationMode(mode));
        job.ipPools = IpPoolConfig::of(line == int(EndpointProductLine::kv681)
                                           ? std::array<QString, 4>{"192.168.1.10", "192.168.1.100", "192.168.1.110", "192.168.1.200"}
                                           : std::array<QString, 4>{"192.168.0.10", "192.168.0.100", "192.168.0.110", "192.168.0.200"});
        planRoles(job, roles);
        const QList<PortProvisionStep> built = PortProvisionScript(job).buildPortSteps();
        // Switch-automated: every other non-critical port is visited too, role inferred.
        QCOMPARE(stepLines(built).mid(0, steps.size()), steps);
        if (mode == int(PortIsolationMode::switchAutomated)) {
            QCOMPARE(built.size(), 22);
            for (const PortProvisionStep &s : built)
                QVERIFY(s.port != 23 && s.port != 24);
        } else {
            QCOMPARE(built.size(), steps.size());
        }
    }

    void vlanRoutingGivesEncodersTheirVlans()
    {
        ProvisionJob job = scriptJob(EndpointProductLine::kv681, PortIsolationMode::switchAutomated, 8);
        job.routingMode = RoutingMode::switchBasedRouting;
        job.ipPools = IpPoolConfig::of({"10.1.1.10", "10.1.1.20", "10.1.2.10", "10.1.2.20"});
        planRoles(job, "eedes");
        QCOMPARE(stepLines(PortProvisionScript(job).buildPortSteps()).mid(0, 4),
                 (QStringList{"1:encoder:1:10.1.1.10:101:1", "2:encoder:2:10.1.1.11:102:1", "3:decoder:-:10.1.2.10:1:1",
                              "4:encoder:3:10.1.1.12:103:1"}));
        const PortProvisionStep step = *PortProvisionScript(job).stepForPort(2);
        QVERIFY(step.needsSwitchVlanMove(job));
    }

    void ledgerKeepsAddressesOfDonePorts()
    {
        ProvisionJob job = scriptJob(EndpointProductLine::kv687, PortIsolationMode::manualPhysical, 8);
        job.dryRun = false;
        job.ipPools = IpPoolConfig::of({"10.2.0.10", "10.2.0.20", "10.2.1.10", "10.2.1.20"});
        planRoles(job, "eee");
        PortOutcome done;
        done.assignedIp = QStringLiteral(" 10.2.0.15 ");
        job.recordPortLedgerOutcome(2, PortLedgerStatus::provisioned, done);
        job.recordPortLedgerOutcome(3, PortLedgerStatus::failed);
        QCOMPARE(stepLines(PortProvisionScript(job).buildPortSteps()),
                 (QStringList{"1:encoder:1:10.2.0.10:1:-", "2:encoder:2:10.2.0.15:1:-", "3:encoder:3:10.2.0.11:1:-"}));
    }

    void poolWalks_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QStringList>("ips");
        QTest::newRow("across a /24 boundary") << int(EndpointProductLine::kv687) << "192.168.1.250" << "192.168.2.2"
                                               << QStringList{"192.168.1.250", "192.168.1.251", "192.168.1.252",
                                                              "192.168.1.253", "192.168.1.254", "192.168.2.1", "192.168.2.2"};
        QTest::newRow("IP681 gateway left out") << int(EndpointProductLine::kv681) << "192.168.2.0" << "192.168.2.3"
                                                << QStringList{"192.168.2.2", "192.168.2.3"};
        QTest::newRow("start above end") << int(EndpointProductLine::kv687) << "10.0.0.9" << "10.0.0.3" << QStringList{};
        QTest::newRow("top of the space") << int(EndpointProductLine::kv687) << "255.255.255.253" << "255.255.255.255"
                                          << QStringList{"255.255.255.253", "255.255.255.254"};
    }
    void poolWalks()
    {
        QFETCH(int, line);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QStringList, ips);
        ProvisionJob job = scriptJob(EndpointProductLine(line), PortIsolationMode::manualPhysical);
        job.ipPools.encoderStart = start;
        job.ipPools.encoderEnd = end;
        QCOMPARE(IpPoolAllocator::poolIps(job, DeviceRole::encoder), ips);
    }

    void malformedPoolIsAnError()
    {
        ProvisionJob job = scriptJob(EndpointProductLine::kv687, PortIsolationMode::manualPhysical);
        job.ipPools.decoderEnd = QStringLiteral("10.0.x.5");
        IpPoolAllocator allocator(job);
        QVERIFY_THROWS_EXCEPTION(KelzoException, allocator.peekNextIp(DeviceRole::decoder));
        QVERIFY(IpPoolAllocator::planCapacityIssues(job).isEmpty());
    }

    void heldAddressesAreSkipped()
    {
        ProvisionJob job = scriptJob(EndpointProductLine::kv687, PortIsolationMode::manualPhysical);
        job.ipPools = IpPoolConfig::of({"10.3.0.1", "10.3.0.6", "10.3.1.1", "10.3.1.9"});
        auto entry = [](int port, ProvisioningStatus status, const QString &ip) {
            DeviceRegistryEntry e;
            e.port = port;
            e.status = status;
            e.assignedIp = ip;
            return e;
        };
        job.registry = {entry(1, ProvisioningStatus::provisioned, "10.3.0.1"), entry(2, ProvisioningStatus::failed, "10.3.0.2"),
                        entry(3, ProvisioningStatus::skipped, "10.3.0.3"), entry(4, ProvisioningStatus::provisioning, "10.3.0.4")};
        PortOutcome skipped;
        skipped.assignedIp = QStringLiteral("10.3.0.2");
        job.recordPortLedgerOutcome(9, PortLedgerStatus::skipped, skipped);
        IpPoolAllocator allocator(job);
        QCOMPARE(allocator.peekNextIp(DeviceRole::encoder), QStringLiteral("10.3.0.3"));
        QCOMPARE(allocator.nextIp(DeviceRole::encoder), QStringLiteral("10.3.0.3"));
        QCOMPARE(allocator.nextIp(DeviceRole::encoder), QStringLiteral("10.3.0.5"));
        QCOMPARE(allocator.nextIp(DeviceRole::encoder), QStringLiteral("10.3.0.6"));
        try {
            allocator.nextIp(DeviceRole::encoder);
            QFAIL("the pool is used up");
        } catch (const KelzoException &e) {
            QCOMPARE(e.message(), QStringLiteral("IP pool exhausted"));
        }
    }

    void claimProbesOnlyWhatItMust_data()
    {
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<QStringList>("answering");
        QTest::addColumn<QStringList>("reclaimable");
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("claimed");
        QTest::addColumn<QStringList>("probed");
        QTest::newRow("preferred free") << "10.4.0.3" << QStringList{} << QStringList{} << "" << "10.4.0.3"
                                        << QStringList{"10.4.0.3"};
        QTest::newRow("answering addresses passed") << "10.4.0.2" << QStringList{"10.4.0.2", "10.4.0.1"} << QStringList{} << ""
                                                    << "10.4.0.3" << QStringList{"10.4.0.2", "10.4.0.1", "10.4.0.3"};
        QTest::newRow("reclaimable without a probe") << "" << QStringList{"10.4.0.1", "10.4.0.2"} << QStringList{"10.4.0.2"}
                                                     << "" << "10.4.0.2" << QStringList{"10.4.0.1"};
        QTest::newRow("own earlier address without a probe") << "10.4.0.4" << QStringList{"10.4.0.4"} << QStringList{}
                                                             << "10.4.0.4" << "10.4.0.4" << QStringList{};
        QTest::newRow("preferred outside the pool") << "10.9.9.9" << QStringList{} << QStringList{} << "" << "10.4.0.1"
                                                    << QStringList{"10.4.0.1"};
    }
    void claimProbesOnlyWhatItMust()
    {
        QFETCH(QString, preferred);
        QFETCH(QStringList, answering);
        QFETCH(QStringList, reclaimable);
        QFETCH(QString, own);
        QFETCH(QString, claimed);
        QFETCH(QStringList, probed);
        ProvisionJob job = scriptJob(EndpointProductLine::kv687, PortIsolationMode::manualPhysical);
        job.ipPools = IpPoolConfig::of({"10.4.0.1", "10.4.0.5", "10.4.1.1", "10.4.1.5"});
        job.reclaimablePoolIps = reclaimable;
        if (!own.isEmpty()) {
            PortOutcome o;
            o.assignedIp = own;
            job.recordPortLedgerOutcome(5, PortLedgerStatus::provisioned, o);
        }
        QStringList seen;
        const QSet<QString> taken(answering.cbegin(), answering.cend());
        IpPoolAllocator allocator(job, [taken, &seen](QString a) { return answersAt(taken, &seen, std::move(a)); });
        QCOMPARE(waitTask(allocator.claimNextAvailableIp(DeviceRole::encoder, 5, preferred)), claimed);
        QCOMPARE(seen, probed);
        QVERIFY(!job.reclaimablePoolIps.contains(claimed));
        QVERIFY(allocator.heldIps().contains(claimed));
    }

    void claimFailsWhenEverythingAnswers()
    {
        ProvisionJob job = scriptJob(EndpointProductLine::kv687, PortIsolationMode::manualPhysical);
        job.ipPools = IpPoolConfig::of({"10.4.0.1", "10.4.0.2", "10.4.1.1", "10.4.1.5"});
        QStringList seen;
        IpPoolAllocator allocator(job, [&seen](QString a) { return answersAt({"10.4.0.1", "10.4.0.2"}, &seen, std::move(a)); });
        try {
            waitTask(allocator.claimNextAvailableIp(DeviceRole::encoder, 1));
            QFAIL("nothing free");
        } catch (const KelzoException &e) {
            QCOMPARE(e.message(), QStringLiteral("IP pool exhausted (no free addresses in range)"));
        }
    }

    void saltedMacs_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("salt");
        QTest::addColumn<QString>("mac");
        QTest::newRow("port 3 encoder") << 3 << int(DeviceRole::encoder) << 0 << "00:0b:78:00:00:1f";
        QTest::newRow("port 3 decoder") << 3 << int(DeviceRole::decoder) << 0 << "00:0b:78:00:00:20";
        QTest::newRow("salted") << 3 << int(DeviceRole::encoder) << 0x1234 << "00:0b:78:00:12:2b";
        QTest::newRow("salt above 16 bits") << 3 << int(DeviceRole::encoder) << 0x51234 << "00:0b:78:00:12:2b";
        QTest::newRow("wraps at 65536") << 6554 << int(DeviceRole::decoder) << 0 << "00:0b:78:00:00:06";
    }
    void saltedMacs()
    {
        QFETCH(int, port);
        QFETCH(int, role);
        QFETCH(int, salt);
        QFETCH(QString, mac);
        ProvisionJob job = scriptJob(EndpointProductLine::kv687, PortIsolationMode::manualPhysical);
        job.macSalt = salt;
        QCOMPARE(IpPoolAllocator(job).nextMac(port, DeviceRole(role)), mac);
    }

    void capacityWarnings()
    {
        ProvisionJob job = scriptJob(EndpointProductLine::kv687, PortIsolationMode::manualPhysical, 8);
        job.ipPools = IpPoolConfig::of({"10.5.0.10", "10.5.0.10", "10.5.1.10", "10.5.1.20"});
        planRoles(job, "eeddd");
        QCOMPARE(IpPoolAllocator::planCapacityIssues(job),
                 QStringList{QString::fromUtf8("encoder pool 10.5.0.10–10.5.0.10 has 1 free address but 2 unfinished encoders "
                                               "remain (1 short). Widen the pool, clear done units, or plan fewer encoders.")});
        DeviceRegistryEntry held;
        held.port = 9;
        held.status = ProvisioningStatus::provisioned;
        held.assignedIp = QStringLiteral("10.5.0.10");
        job.registry = {held};
        planRoles(job, "esddd");
        QCOMPARE(IpPoolAllocator::planCapacityIssues(job),
                 QStringList{QString::fromUtf8("encoder pool 10.5.0.10–10.5.0.10 has 0 free addresses but 1 unfinished encoder "
                                               "remain (1 short). Widen the pool, clear done units, or plan fewer encoders.")});
    }

    void adHocAndInferredSteps()
    {
        ProvisionJob job = scriptJob(EndpointProductLine::kv681, PortIsolationMode::switchAutomated, 8);
        job.ipPools = IpPoolConfig::of({"10.6.0.10", "10.6.0.20", "10.6.1.10", "10.6.1.20"});
        planRoles(job, "esd");
        PortProvisionScript script(job);
        const QList<PortProvisionStep> steps = script.buildPortSteps();
        QVERIFY(steps[1].roleToBeInferred);
        IpPoolAllocator allocator(job);
        allocator.nextIp(DeviceRole::decoder);
        const PortProvisionStep decoder = script.resolveInferredRole(steps[1], DeviceRole::decoder, allocator);
        QCOMPARE(stepLines({decoder}), QStringList{"2:decoder:-:10.6.1.11:1:-"});
        QCOMPARE(decoder.identity.factoryIp, QStringLiteral("192.168.1.12"));
        // The planned encoder re-planned as a decoder takes a decoder address.
        const PortProvisionStep swapped = script.resolveInferredRole(steps[0], DeviceRole::decoder, allocator);
        QCOMPARE(swapped.plannedIp, QStringLiteral("10.6.1.12"));
        QCOMPARE(stepLines({script.buildAdHocStep(4, std::nullopt, DeviceRole::encoder)}), QStringList{"4:encoder:1:10.6.0.10:1:1"});
    }

    void plannerActions_data()
    {
        QTest::addColumn<int>("model");
        // The readiness of each switch operation of the plan.
        QTest::addColumn<QString>("readiness");
        QTest::newRow("KV-735") << int(SwitchModel::kv735)
                                << "connect=A disablePorts=A enablePort=A disablePort=M enablePorts=A saveToBoot=A";
        QTest::newRow("KV-736") << int(SwitchModel::kv736)
                                << "connect=A disablePorts=A enablePort=A disablePort=M enablePorts=A saveToBoot=A";
        QTest::newRow("KV-652") << int(SwitchModel::kv652)
                                << "connect=A disablePorts=M enablePort=M disablePort=M enablePorts=M saveToBoot=P";
        QTest::newRow("KV-653") << int(SwitchModel::kv653)
                                << "connect=A disablePorts=M enablePort=M disablePort=M enablePorts=M saveToBoot=P";
        QTest::newRow("KV-612") << int(SwitchModel::kv612)
                                << "connect=A disablePorts=M enablePort=M disablePort=M enablePorts=M saveToBoot=M";
        QTest::newRow("KV-613") << int(SwitchModel::kv613)
                                << "connect=A disablePorts=M enablePort=M disablePort=M enablePorts=M saveToBoot=M";
    }
    void plannerActions()
    {
        QFETCH(int, model);
        QFETCH(QString, readiness);
        ProvisionJob job = scriptJob(EndpointProductLine::kv687, PortIsolationMode::switchAutomated, 3);
        job.switchModel = SwitchModel(model);
        job.criticalPorts = {3};
        planRoles(job, "ed");
        QStringList steps;
        QMap<QString, QString> switchReadiness;
        for (const PlannedAction &a : DryRunPlanner(job).buildFullPlan()) {
            steps << a.phase + '|' + a.operation;
            if (a.target == job.switchLabel() && a.operation != QStringLiteral("validateCriticalPorts"))
                switchReadiness[a.operation] = enumName(a.readiness).left(1).toUpper();
            else
                QCOMPARE(a.readiness, ApiReadiness::availableInApp);
        }
        QCOMPARE(steps, (QStringList{"Preflight|connect", "Preflight|validateCriticalPorts", "Isolation|disablePorts",
                                     "Port 1|enablePort", "Port 1|detect", "Port 1|setMac", "Port 1|setStaticIp",
                                     "Port 1|reboot", "Port 1|disablePort", "Port 2|enablePort", "Port 2|detect",
                                     "Port 2|setMac", "Port 2|setStaticIp", "Port 2|reboot", "Port 2|disablePort",
                                     "Post-run|enablePorts", "Verify|verify", "Commit|saveToBoot"}));
        QStringList got;
        for (const QString &op : QStringList{"connect", "disablePorts", "enablePort", "disablePort", "enablePorts", "saveToBoot"})
            got << op + '=' + switchReadiness.value(op);
        QCOMPARE(got.join(' '), readiness);
    }

    void manualPlanHasNoSwitchAction()
    {
        ProvisionJob job = scriptJob(EndpointProductLine::kv687, PortIsolationMode::manualPhysical, 3);
        planRoles(job, "ed");
        QStringList steps;
        for (const PlannedAction &a : DryRunPlanner(job).buildFullPlan()) {
            steps << a.phase + '|' + a.operation;
            QVERIFY(a.target != job.switchLabel());
        }
        QCOMPARE(steps, (QStringList{"Before run|manualPrep", "Port 1|manualConnect", "Port 1|detect", "Port 1|setMac",
                                     "Port 1|setStaticIp", "Port 1|reboot", "Port 2|manualConnect", "Port 2|detect",
                                     "Port 2|setMac", "Port 2|setStaticIp", "Port 2|reboot", "After run|manualReconnect",
                                     "Verify|verify"}));
    }

    void plannerTexts()
    {
        ProvisionJob job = scriptJob(EndpointProductLine::kv681, PortIsolationMode::switchAutomated, 6);
        job.routingMode = RoutingMode::switchBasedRouting;
        job.criticalPorts = {6};
        job.switchUsername = QStringLiteral("ops");
        job.ipPools = IpPoolConfig::of({"10.7.0.10", "10.7.0.20", "10.7.1.10", "10.7.1.20"});
        planRoles(job, "edsse");
        const QList<PlannedAction> plan = DryRunPlanner(job).buildFullPlan();
        QStringList lines;
        for (const PlannedAction &a : plan)
            lines << DryRunPlanner::toLogLine(a);
        auto has = [&lines](const QString &line) { return lines.contains(line); };
        QVERIFY2(has(QString::fromUtf8("[DRY RUN] Preflight | KV-735 | connect: Connect to 10.0.0.2 as ops (Available in "
                                       "app (not wired to tool)) [GET switch.cgi?cmd=get&target=ports]")),
                 qPrintable(lines.join('\n')));
        QVERIFY(has(QString::fromUtf8("[DRY RUN] Isolation | KV-735 | disablePorts: Disable ports 1, 2, 3, 4, 5 in one "
                                      "command (uplinks 6 stay enabled) (Available in app (not wired to tool)) "
                                      "[ensureVlan(debugN) + setPortAccessPvid per port]")));
        QVERIFY(has(QString::fromUtf8("[DRY RUN] Port 5 | KV-735 | ensureVlan: Create VLAN 102 if missing (Available in "
                                      "app (not wired to tool)) [setVlan]")));
        QVERIFY(has(QString::fromUtf8("[DRY RUN] Port 5 | KV-735 | setPortVlan: Move encoder port 5 to VLAN 102 "
                                      "(encoder 2) (Available in app (not wired to tool)) [setInput/setPvid + setVlan commands map]")));
        QVERIFY(has(QString::fromUtf8("[DRY RUN] Port 2 | KV-735 | setPortVlan: Leave port 2 on VLAN 001 (Available "
                                      "in app (not wired to tool)) [setInput/setPvid + setVlan commands map]")));
        int verifies = 0;
        for (const PlannedAction &a : plan)
            verifies += a.operation == QStringLiteral("verify") ? 1 : 0;
        // Ports 3 and 4 are visited with their role still to be found, as encoders.
        QCOMPARE(verifies, 5);
        QCOMPARE(plan.last().operation, QStringLiteral("saveToBoot"));

        // Every port critical: no isolation in either direction.
        job.criticalPorts = {1, 2, 3, 4, 5, 6};
        for (const PlannedAction &a : DryRunPlanner(job).buildFullPlan())
            QVERIFY(a.operation != QStringLiteral("disablePorts") && a.operation != QStringLiteral("enablePorts"));
    }

    void plannerRefusals()
    {
        ProvisionJob job = scriptJob(EndpointProductLine::kv687, PortIsolationMode::switchAutomated, 60);
        job.criticalPorts = {};
        planRoles(job, "e");
        try {
            DryRunPlanner(job).buildFullPlan();
            QFAIL("port 53 has no debug VLAN");
        } catch (const KelzoException &e) {
            QVERIFY2(e.message().contains(QString::fromUtf8("expected 1–52")), qPrintable(e.message()));
        }
        job.switchModel.reset();
        job.portCount = 4;
        job.portPlan = PortPlan::defaultPortPlan(4);
        QVERIFY_THROWS_EXCEPTION(KelzoException, DryRunPlanner(job).buildFullPlan());
    }

    void manualStepsAreNumbered()
    {
        ProvisionJob job = scriptJob(EndpointProductLine::kv687, PortIsolationMode::manualPhysical, 8);
        planRoles(job, "ede");
        QStringList details;
        for (const PlannedAction &a : DryRunPlanner(job).buildFullPlan())
            if (a.operation == QStringLiteral("manualConnect"))
                details << a.detail;
        QCOMPARE(details, (QStringList{"Connect only port 1 (encoder); installer step 1 of 3",
                                       "Connect only port 2 (decoder); installer step 2 of 3",
                                       "Connect only port 3 (encoder); installer step 3 of 3"}));
    }
};

QTEST_GUILESS_MAIN(TestProvisioningRunScript)
#include "tst_provisioning_run_script.moc"
