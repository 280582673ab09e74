// The units' journeys: the stage of each status, a plan with skips walked in
// plan order, the registry's latest entry of a port, sequence numbering of
// ad-hoc units, planned ports the run leaves out, a pool too small for the
// plan, and the rows' texts.
#include "wizard_test_access.h"

#include "core/tools/provisioning/wizard/device_journeys.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::provisioning;

namespace {

// Leaves the address out, so these entries carry whatever the shared builder puts there. A test
// that needs an address sets it on the entry, as the retried entry of port 3 does.
DeviceRegistryEntry journeyEntry(int port, DeviceRole role, ProvisioningStatus status)
{
    return test::registryEntry(port, role, status);
}

// Manual cabling with the plan template: ports 1–8, 2 and 5 skipped.
ProvisionJob journeyPlannedJob()
{
    ProvisionJob job(QStringLiteral("9"), std::nullopt, EndpointProductLine::kv687);
    // The template flag makes the job's plan the source of the journeys. The ad-hoc test leaves it
    // alone and gets its rows from the registry instead.
    job.usePortPlanTemplate = true;
    job.dryRun = false;
    job.portPlan = PortPlan::defaultPortPlan(8);
    // Index 0 is port 1, so the encoders are on ports 1, 3 and 7 and the decoders on 4, 6 and 8.
    // The tests below count on these positions: without the two skips, the journeys are 1, 3, 4,
    // 6, 7, 8.
    const QList<PortPlanRole> roles{PortPlanRole::encoder, PortPlanRole::skip,    PortPlanRole::encoder,
                                    PortPlanRole::decoder, PortPlanRole::skip,    PortPlanRole::decoder,
                                    PortPlanRole::encoder, PortPlanRole::decoder};
    // The role list and the plan must have the same length, eight here, because the index is used
    // on both.
    for (int i = 0; i < roles.size(); ++i)
        job.portPlan[i].role = roles.at(i);
    return job;
}

// Keeps the order of the journeys, so one comparison checks both which ports are listed and how
// they are sorted.
QList<int> journeyPorts(const QList<DeviceJourneyView> &journeys)
{
    QList<int> ports;
    for (const DeviceJourneyView &j : journeys)
        ports << j.port;
    return ports;
}

} // namespace

class TestProvisioningWizardJourneys : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void stageOfAPlannedPort_data()
    {
        QTest::addColumn<std::optional<ProvisioningStatus>>("status");
        QTest::addColumn<bool>("savedToBoot");
        QTest::addColumn<std::optional<int>>("activePort");
        QTest::addColumn<DeviceJourneyStage>("stage");
        using S = ProvisioningStatus;
        using J = DeviceJourneyStage;
        // A typed empty value, because a row's values must have exactly the type of their column;
        // a bare std::nullopt would not match std::optional<int>.
        const std::optional<int> none;
        QTest::newRow("pending") << std::optional(S::pending) << false << none << J::planned;
        QTest::newRow("reset") << std::optional(S::reset) << false << none << J::planned;
        QTest::newRow("skipped") << std::optional(S::skipped) << false << none << J::planned;
        QTest::newRow("provisioning") << std::optional(S::provisioning) << false << none << J::provisioning;
        QTest::newRow("provisioned") << std::optional(S::provisioned) << false << none << J::provisioned;
        QTest::newRow("verified") << std::optional(S::verified) << false << none << J::verified;
        // The same status as the row above with only the job's saved flag changed, so the flag
        // alone lifts verified to saved.
        QTest::newRow("verified and saved") << std::optional(S::verified) << true << none << J::saved;
        QTest::newRow("failed") << std::optional(S::failed) << false << none << J::failed;
        QTest::newRow("no entry") << std::optional<S>() << false << none << J::planned;
        // The port under test is 3. With no entry, an active port of 3 means the run is on it,
        // while 4 in the next row leaves it planned.
        QTest::newRow("no entry, run on it") << std::optional<S>() << false << std::optional(3) << J::provisioning;
        QTest::newRow("no entry, run elsewhere") << std::optional<S>() << false << std::optional(4) << J::planned;
        // A registry entry outranks the active port: the failed status stays visible even while
        // the run is on port 3.
        QTest::newRow("entry, run on it") << std::optional(S::failed) << false << std::optional(3) << J::failed;
    }
    void stageOfAPlannedPort()
    {
        QFETCH(std::optional<ProvisioningStatus>, status);
        QFETCH(bool, savedToBoot);
        QFETCH(std::optional<int>, activePort);
        QFETCH(DeviceJourneyStage, stage);
        ProvisionJob job = journeyPlannedJob();
        job.savedToBoot = savedToBoot;
        // Without a status the registry stays empty, and the stage can come only from the plan and
        // the active port.
        if (status)
            job.registry << journeyEntry(3, DeviceRole::encoder, *status);
        const QList<DeviceJourneyView> journeys = DeviceJourneys::build(job, activePort, true);
        // Port 2 is skipped, so port 3 is the second journey. The port is checked first, so that a
        // change in the order is not mistaken for a wrong stage.
        QCOMPARE(journeys.at(1).port, 3);
        QCOMPARE(journeys.at(1).stage, stage);
    }

    void planWithSkipsInPlanOrder()
    {
        ProvisionJob job = journeyPlannedJob();
        // Ports 1 and 7 get no entry on purpose: port 1 shows a purely planned row, port 7 one
        // that only the active port marks.
        job.registry << journeyEntry(3, DeviceRole::encoder, ProvisioningStatus::failed)
                     << journeyEntry(4, DeviceRole::decoder, ProvisioningStatus::provisioned)
                     << journeyEntry(6, DeviceRole::decoder, ProvisioningStatus::verified)
                     << journeyEntry(8, DeviceRole::decoder, ProvisioningStatus::failed);
        // The later entry of a port wins.
        DeviceRegistryEntry retried = journeyEntry(3, DeviceRole::encoder, ProvisioningStatus::provisioned);
        // The retry's address, VLAN and index are set to known values, so the checks on journey 1
        // show that they were read from this entry and not from the earlier failed one.
        retried.assignedIp = QStringLiteral("192.168.168.58");
        retried.assignedMac = QStringLiteral("02:00:00:00:00:03");
        retried.vlanAfter = 12;
        retried.encoderIndex = 2;
        job.registry << retried;

        const QList<DeviceJourneyView> journeys = DeviceJourneys::build(job, 7, true);
        // Plan order, not registry order: 7 is listed between 6 and 8 although it has no entry.
        QCOMPARE(journeyPorts(journeys), (QList<int>{1, 3, 4, 6, 7, 8}));
        QCOMPARE(journeys.at(0).stage, DeviceJourneyStage::planned);
        // No pools are set on this job, so the first planned encoder gets the first address of the
        // pool it starts with, and the index 1.
        QCOMPARE(journeys.at(0).plannedIp, std::optional<QString>(QStringLiteral("192.168.168.57")));
        QCOMPARE(journeys.at(0).encoderIndex, std::optional<int>(1));
        QCOMPARE(journeys.at(1).stage, DeviceJourneyStage::provisioned);
        QCOMPARE(journeys.at(1).assignedIp, retried.assignedIp);
        QCOMPARE(journeys.at(1).vlan, 12);
        QCOMPARE(journeys.at(1).encoderIndex, std::optional<int>(2));
        QCOMPARE(journeys.at(3).stage, DeviceJourneyStage::verified);
        QCOMPARE(journeys.at(4).stage, DeviceJourneyStage::provisioning);
        // Port 7 has no entry, so its role must come from the plan.
        QCOMPARE(journeys.at(4).role, DeviceRole::encoder);

        const QMap<DeviceJourneyStage, int> counts = DeviceJourneys::countByStage(journeys);
        // QMap returns its keys sorted, so this also fixes the order of the stages in the enum.
        // Saved is present although no journey has reached it.
        QCOMPARE(counts.keys(), (QList<DeviceJourneyStage>{DeviceJourneyStage::planned, DeviceJourneyStage::provisioning,
                                                          DeviceJourneyStage::provisioned, DeviceJourneyStage::verified,
                                                          DeviceJourneyStage::saved, DeviceJourneyStage::failed}));
        // Port 1 is planned, 7 provisioning, 3 and 4 provisioned, 6 verified, none saved and 8
        // failed, which adds up to the six journeys.
        QCOMPARE(counts.values(), (QList<int>{1, 1, 2, 1, 0, 1}));
        QCOMPARE(journeys.at(5).stage, DeviceJourneyStage::failed);
    }

    void nothingPlannedNothingRegistered()
    {
        ProvisionJob job(QStringLiteral("1"), std::nullopt, EndpointProductLine::kv681);
        const QList<DeviceJourneyView> journeys = DeviceJourneys::build(job, std::nullopt, false);
        QVERIFY(journeys.isEmpty());
        const QMap<DeviceJourneyStage, int> counts = DeviceJourneys::countByStage(journeys);
        // The counts hold all six stages even for an empty list, so a reader of the map finds a
        // zero and not a missing key.
        QCOMPARE(counts.size(), 6);
        QCOMPARE(counts.values(), (QList<int>{0, 0, 0, 0, 0, 0}));
    }

    // Ad-hoc units have no plan: the registry, encoders first, numbered by device.
    void adHocUnitsInSequenceNumbering()
    {
        ProvisionJob job(QStringLiteral("2"), std::nullopt, EndpointProductLine::kv687);
        DeviceRegistryEntry first = journeyEntry(3, DeviceRole::encoder, ProvisioningStatus::verified);
        // An index that differs from the port, so that the two ways of numbering in the title can
        // be told apart below.
        first.encoderIndex = 7;
        // Registered in the order 2, 3, 1. Encoders first and then by port gives 1, 3, 2.
        job.registry << journeyEntry(2, DeviceRole::decoder, ProvisioningStatus::provisioned) << first
                     << journeyEntry(1, DeviceRole::encoder, ProvisioningStatus::failed);
        job.savedToBoot = true;
        const QList<DeviceJourneyView> journeys = DeviceJourneys::build(job, 2, true);
        QCOMPARE(journeyPorts(journeys), (QList<int>{1, 3, 2}));
        // Saving to boot turns only the verified unit into saved. The provisioned decoder on port
        // 2 keeps its stage, although it is also the active port.
        QCOMPARE(journeys.at(1).stage, DeviceJourneyStage::saved);
        QCOMPARE(journeys.at(2).stage, DeviceJourneyStage::provisioned);
        QVERIFY(!journeys.at(2).plannedIp);
        // With true the title takes the port, 3; with false it takes the encoder index, 7.
        QCOMPARE(journeys.at(1).roleTitle(true), QStringLiteral("Encoder #3"));
        QCOMPARE(journeys.at(1).roleTitle(false), QStringLiteral("Encoder #7"));
        QCOMPARE(journeys.at(2).roleTitle(true), QStringLiteral("Decoder #2"));
    }

    // A switch-isolated job never runs its critical ports, whatever role the plan gives them.
    void plannedPortTheRunLeavesOut()
    {
        ProvisionJob job = test::switchIsolatedJob(QStringLiteral("3"), SwitchModel::kv736, 24, {23, 24}, QString());
        job.portPlan[0].role = PortPlanRole::encoder;
        // Index 23 is port 24, one of the two critical ports. Port 1 gets a role as well, so that
        // one planned port remains to be listed.
        job.portPlan[23].role = PortPlanRole::decoder;
        const QList<DeviceJourneyView> journeys = DeviceJourneys::build(job, std::nullopt, false);
        // The braces make a list that holds the port 1, not a list of length 1.
        QCOMPARE(journeyPorts(journeys), QList<int>{1});
    }

    void poolTooSmallFallsBackToTheRegistry()
    {
        ProvisionJob job = journeyPlannedJob();
        // The encoder range starts and ends at the same address, so it has one address for the
        // plan's three encoders.
        job.ipPools = IpPoolConfig::of({"192.168.168.57", "192.168.168.57", "192.168.168.127", "192.168.168.253"});
        job.registry << journeyEntry(8, DeviceRole::decoder, ProvisioningStatus::provisioned)
                     << journeyEntry(4, DeviceRole::decoder, ProvisioningStatus::failed)
                     << journeyEntry(3, DeviceRole::encoder, ProvisioningStatus::provisioned);
        const QList<DeviceJourneyView> journeys = DeviceJourneys::build(job, std::nullopt, false);
        // Only the registered ports are left, in the order used for ad-hoc units: encoder 3, then
        // decoders 4 and 8, although they were registered as 8, 4, 3. The planned ports 1, 6 and 7
        // are gone.
        QCOMPARE(journeyPorts(journeys), (QList<int>{3, 4, 8}));
        QCOMPARE(journeys.at(1).stage, DeviceJourneyStage::failed);
    }

    void texts_data()
    {
        QTest::addColumn<EndpointProductLine>("line");
        QTest::addColumn<RoutingMode>("routing");
        QTest::addColumn<DeviceRole>("role");
        QTest::addColumn<int>("vlan");
        QTest::addColumn<std::optional<QString>>("assigned");
        QTest::addColumn<std::optional<QString>>("mac");
        QTest::addColumn<QString>("vlanLabel");
        QTest::addColumn<QString>("subtitle");
        const std::optional<QString> ip(QStringLiteral("192.168.1.20"));
        const std::optional<QString> mac(QStringLiteral("02:00:00:00:00:14"));
        const std::optional<QString> none;
        // The label pads to three digits, 7 to 007, and does not cut a longer number such as 1234.
        // With nothing assigned, the subtitle falls back to the planned address.
        QTest::newRow("planned only") << EndpointProductLine::kv687 << RoutingMode::perEncoderIsolation
                                      << DeviceRole::encoder << 7 << none << none << "007" << "192.168.1.50";
        QTest::newRow("assigned with MAC") << EndpointProductLine::kv687 << RoutingMode::perEncoderIsolation
                                           << DeviceRole::decoder << 1234 << ip << mac << "1234"
                                           << "192.168.1.20 \u00b7 02:00:00:00:00:14";
        // For a VLAN-routed encoder the VLAN takes the place of the MAC, although a MAC is
        // assigned. The decoder of the next row has the same routing and shows its address alone.
        QTest::newRow("VLAN-routed encoder") << EndpointProductLine::kv681 << RoutingMode::switchBasedRouting
                                             << DeviceRole::encoder << 12 << ip << mac << "012"
                                             << "192.168.1.20 \u2192 VLAN 012";
        QTest::newRow("VLAN-routed decoder") << EndpointProductLine::kv681 << RoutingMode::switchBasedRouting
                                             << DeviceRole::decoder << 12 << ip << none << "012" << "192.168.1.20";
    }
    void texts()
    {
        QFETCH(EndpointProductLine, line);
        QFETCH(RoutingMode, routing);
        QFETCH(DeviceRole, role);
        QFETCH(int, vlan);
        QFETCH(std::optional<QString>, assigned);
        QFETCH(std::optional<QString>, mac);
        QFETCH(QString, vlanLabel);
        QFETCH(QString, subtitle);
        ProvisionJob job(QStringLiteral("4"), std::nullopt, line);
        job.routingMode = routing;
        // The view is filled by hand and not built from the job; the job passed to the subtitle
        // supplies only the product line and the routing mode set above.
        DeviceJourneyView view;
        view.role = role;
        view.vlan = vlan;
        view.plannedIp = QStringLiteral("192.168.1.50");
        view.assignedIp = assigned;
        view.assignedMac = mac;
        QCOMPARE(view.vlanLabel(), vlanLabel);
        QCOMPARE(view.networkSubtitle(job), subtitle);
        // With no address at all the text must begin with a dash. Only the beginning is compared,
        // because the rows differ in routing and role, and so may differ in what follows.
        view.plannedIp.reset();
        view.assignedIp.reset();
        view.assignedMac.reset();
        QVERIFY(view.networkSubtitle(job).startsWith(QStringLiteral("\u2014")));
    }
};

// The tests need an event loop but no window system, so a core application is enough. The moc file
// is included below because the test class is declared in this source file.
QTEST_GUILESS_MAIN(TestProvisioningWizardJourneys)
#include "tst_provisioning_wizard_journeys.moc"
