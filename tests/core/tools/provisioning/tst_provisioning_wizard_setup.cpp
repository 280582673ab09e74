// The setup steps' edits: product line defaults, switch models and their
// ports, the port plan and the ports taking part with the progress they
// drop, preview and strict mode, the refusals while work uses the job, and
// the switch address suggestions from the scanner's last session.
#include "wizard_test_access.h"

#include "core/tools/network_scanner/scanner_session_store.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::provisioning;
using test::waitTask;
using Access = AvBulkProvisionControllerTestAccess;

namespace {

// Encoders on 1–2, a decoder on 3, all provisioned.
ProvisionJob setupRunJob()
{
    // The sixth argument aside, the values here matter to the tests below: model kv736 with 24
    // ports, 23 and 24 as its critical ports, and the switch at 10.0.0.2. Several tests compare
    // against exactly these, so changing one means changing their expectations too.
    ProvisionJob job =
        test::switchIsolatedJob(QStringLiteral("5"), SwitchModel::kv736, 24, {23, 24}, QStringLiteral("10.0.0.2"));
    // The plan is indexed from zero while ports count from one, so port n sits at index n - 1 and
    // these three lines cover ports 1 to 3.
    job.portPlan[0].role = PortPlanRole::encoder;
    job.portPlan[1].role = PortPlanRole::encoder;
    job.portPlan[2].role = PortPlanRole::decoder;
    for (int port = 1; port <= 3; ++port) {
        job.registry << test::registryEntry(port, port == 3 ? DeviceRole::decoder : DeviceRole::encoder,
                                            ProvisioningStatus::provisioned,
                                            QStringLiteral("192.168.168.%1").arg(60 + port));
        // Each port gets a ledger entry beside its registry entry, because an edit that drops
        // progress has to remove both and the tests look at the two separately.
        job.recordPortLedgerOutcome(port, PortLedgerStatus::provisioned);
    }
    return job;
}

using SetupEdit = std::function<void(AvBulkProvisionController &)>;

// Edits by name, so that a data row can carry the name as text and the test can look the function
// up again.
QMap<QString, SetupEdit> wizardSetupEdits()
{
    // An edit proves nothing about refusal if it would leave the job of setupRunJob as it is. That
    // is why "default ports" empties the critical ports first: the job already has the default
    // pair 23 and 24, so a reset alone would find nothing to alter.
    return {
        {"switch model", [](AvBulkProvisionController &c) { c.setup().setSwitchModel(SwitchModel::kv735); }},
        {"no switch model", [](AvBulkProvisionController &c) { c.setup().setSwitchModel(std::nullopt); }},
        {"switch address", [](AvBulkProvisionController &c) { c.setup().setSwitchIp(QStringLiteral("10.0.0.3")); }},
        {"product line", [](AvBulkProvisionController &c) { c.setup().setEndpointProductLine(EndpointProductLine::kv681); }},
        {"pools", [](AvBulkProvisionController &c) {
             c.setup().setIpPools(IpPoolConfig::of({"10.1.0.10", "10.1.0.20", "10.1.1.10", "10.1.1.20"}));
         }},
        {"default pools", [](AvBulkProvisionController &c) { c.setup().resetIpPoolsToDefaults(); }},
        {"strict mode", [](AvBulkProvisionController &c) { c.setup().setFastMode(false); }},
        {"preview", [](AvBulkProvisionController &c) { c.setup().setDryRun(true); }},
        {"isolation mode", [](AvBulkProvisionController &c) { c.isolation().setPortIsolationMode(PortIsolationMode::manualPhysical); }},
        {"role", [](AvBulkProvisionController &c) { c.setup().setPortPlanRole(1, PortPlanRole::decoder); }},
        {"role cycle", [](AvBulkProvisionController &c) { c.setup().cyclePortRole(3); }},
        {"role range", [](AvBulkProvisionController &c) { c.setup().setPortRangeRole(4, 8, PortPlanRole::encoder); }},
        {"clear plan", [](AvBulkProvisionController &c) { c.setup().clearAllNonCriticalPorts(); }},
        {"label", [](AvBulkProvisionController &c) { c.setup().setPortInstallerLabel(2, QStringLiteral("Stage left")); }},
        {"toggle port", [](AvBulkProvisionController &c) { c.setup().toggleProvisionPort(5); }},
        {"critical ports", [](AvBulkProvisionController &c) { c.setup().setCriticalPorts({1, 24}); }},
        {"all ports", [](AvBulkProvisionController &c) { c.setup().selectAllProvisionPorts(); }},
        {"no ports", [](AvBulkProvisionController &c) { c.setup().deselectAllProvisionPorts(); }},
        {"default ports", [](AvBulkProvisionController &c) { c.setup().setCriticalPorts({}); c.setup().resetProvisionPortsToDefault(); }},
    };
}

} // namespace

// Tests start from withJob or a fresh controller, make edits through setup() and read the outcome
// from job(). A spy on changed counts notifications, and it is created after the preparing calls
// so that only the edit under test is counted.
class TestProvisioningWizardSetup : public QObject
{
    Q_OBJECT
private:
    // QtTest calls init and cleanup around each data row as well as each test function, so no row
    // sees settings or saved jobs left by another. Controllers are locals of the test functions
    // and are gone before cleanup drops the fixture.
    std::unique_ptr<test::WizardFixture> m_fixture;

    // The job is assigned straight into a ready controller through the test access. No setter
    // runs, so none of the resets that the setters perform can touch the prepared progress before
    // the test begins.
    std::unique_ptr<AvBulkProvisionController> withJob(const ProvisionJob &job)
    {
        auto controller = m_fixture->ready();
        Access::job(*controller) = job;
        return controller;
    }

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<test::WizardFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void productLineSetsItsDefaults_data()
    {
        // Only the first encoder address and the last decoder address are listed. They sit at
        // opposite ends of the pools, so a pass needs both the encoder and the decoder pool to
        // have been replaced.
        QTest::addColumn<EndpointProductLine>("line");
        QTest::addColumn<QString>("encoderStart");
        QTest::addColumn<QString>("decoderEnd");
        QTest::newRow("kv687") << EndpointProductLine::kv687 << "192.168.168.57" << "192.168.168.253";
        QTest::newRow("kv681") << EndpointProductLine::kv681 << "192.168.1.13" << "192.168.1.253";
        QTest::newRow("kv763tr") << EndpointProductLine::kv763tr << "169.254.8.10" << "169.254.20.100";
    }
    void productLineSetsItsDefaults()
    {
        QFETCH(EndpointProductLine, line);
        QFETCH(QString, encoderStart);
        QFETCH(QString, decoderEnd);
        auto controller = withJob(setupRunJob());
        // Pools of its own go in first, so the defaults checked below can only come from choosing
        // the product line. The spy follows this call and does not count it.
        controller->setup().setIpPools(IpPoolConfig::of({"10.1.0.10", "10.1.0.20", "10.1.1.10", "10.1.1.20"}));
        QSignalSpy changed(controller.get(), &AvBulkProvisionController::changed);
        controller->setup().setEndpointProductLine(line);
        // Pools, isolation mode, ports, plan and progress all change, yet listeners hear of it
        // once.
        QCOMPARE(changed.count(), 1);
        const ProvisionJob &job = controller->job();
        QCOMPARE(job.endpointProductLine, line);
        QCOMPARE(job.ipPools.encoderStart, encoderStart);
        QCOMPARE(job.ipPools.decoderEnd, decoderEnd);
        // The job came in as a switch-isolated one with a plan. Choosing a product line takes it
        // back to manual isolation, with no critical ports and no plan, even when the line can be
        // used with a switch.
        QCOMPARE(job.portIsolationMode, PortIsolationMode::manualPhysical);
        QVERIFY(job.criticalPorts.isEmpty());
        QVERIFY(job.portPlan.isEmpty());
        QVERIFY(!job.usePortPlanTemplate);
        QVERIFY(job.registry.isEmpty());
        QVERIFY(job.portLedger.isEmpty());
        // Dropping the three registry entries does not lose their addresses: .61, .62 and .63 move
        // to the reclaimable list.
        QCOMPARE(job.reclaimablePoolIps, (QStringList{"192.168.168.61", "192.168.168.62", "192.168.168.63"}));
        QCOMPARE(AvBulkProvisionController::includedWizardStepCount(job), 3);
    }

    void productLineThatCannotBeProvisionedChangesNothing()
    {
        // The job is compared as JSON before and after, so a change to any field that toJson
        // writes would show, not just one to the product line.
        auto controller = withJob(setupRunJob());
        const Json before = controller->job().toJson();
        QSignalSpy changed(controller.get(), &AvBulkProvisionController::changed);
        controller->setup().setEndpointProductLine(EndpointProductLine::kv691);
        QCOMPARE(controller->job().toJson(), before);
        QCOMPARE(changed.count(), 0);
    }

    void switchModelSetsItsPorts_data()
    {
        // The expected critical ports are the last two of the switch where the application
        // controls its ports, 47 and 48 of 48 or 23 and 24 of 24, and none where it does not.
        QTest::addColumn<SwitchModel>("model");
        QTest::addColumn<int>("ports");
        QTest::addColumn<PortIsolationMode>("mode");
        QTest::addColumn<QList<int>>("critical");
        QTest::newRow("kv735") << SwitchModel::kv735 << 48 << PortIsolationMode::switchAutomated << QList<int>{47, 48};
        QTest::newRow("kv736") << SwitchModel::kv736 << 24 << PortIsolationMode::switchAutomated << QList<int>{23, 24};
        // No port control from the application: left to manual cabling.
        QTest::newRow("kv613") << SwitchModel::kv613 << 48 << PortIsolationMode::manualPhysical << QList<int>{};
        QTest::newRow("kv652") << SwitchModel::kv652 << 24 << PortIsolationMode::manualPhysical << QList<int>{};
    }
    void switchModelSetsItsPorts()
    {
        QFETCH(SwitchModel, model);
        QFETCH(int, ports);
        QFETCH(PortIsolationMode, mode);
        QFETCH(QList<int>, critical);
        auto controller = withJob(setupRunJob());
        QSignalSpy changed(controller.get(), &AvBulkProvisionController::changed);
        controller->setup().setSwitchModel(model);
        // The kv736 row chooses the model the job already has. It still counts as an edit: one
        // notification, and the progress is dropped as for a different model.
        QCOMPARE(changed.count(), 1);
        const ProvisionJob &job = controller->job();
        QCOMPARE(job.portCount, ports);
        QCOMPARE(job.portIsolationMode, mode);
        QCOMPARE(job.criticalPorts, critical);
        // The address outlives a change of model; only choosing no model at all clears it, as
        // noSwitchModelClearsTheAddress shows.
        QCOMPARE(job.switchIp, QStringLiteral("10.0.0.2"));
        QVERIFY(job.registry.isEmpty());
        // The default plan and the ports taking part are checked just for the automated models.
        // Two critical ports are held back, so 48 ports leave 46 and 24 leave 22.
        if (mode == PortIsolationMode::switchAutomated) {
            QCOMPARE(job.portPlan, PortPlan::defaultPortPlan(ports));
            QCOMPARE(controller->setup().provisionPorts().size(), ports - 2);
        }
    }

    void noSwitchModelClearsTheAddress()
    {
        auto controller = withJob(setupRunJob());
        // Without a model the address has no switch to belong to, so it goes along with the
        // progress, and the first step (index 0) no longer validates.
        controller->setup().setSwitchModel(std::nullopt);
        QVERIFY(!controller->job().switchModel);
        QVERIFY(controller->job().switchIp.isEmpty());
        QVERIFY(controller->job().registry.isEmpty());
        QVERIFY(!controller->validateStep(0));
    }

    void switchAddressIsKeptAsTyped()
    {
        auto controller = withJob(setupRunJob());
        // Outer spaces are trimmed, but the leading zero in 010 is neither rewritten nor refused
        // by the setter. The text is stored and validateStep(0) is what rejects it, so a
        // half-typed address can sit in the job.
        controller->setup().setSwitchIp(QStringLiteral("  010.0.0.1 "));
        QCOMPARE(controller->job().switchIp, QStringLiteral("010.0.0.1"));
        QVERIFY(!controller->validateStep(0));
        // Unlike a change of model, a change of address leaves the three registry entries in
        // place.
        QCOMPARE(controller->job().registry.size(), 3);
    }

    // While a run, bench work or a sweep walks the job, no setup edit reaches it.
    void editsAreRefusedWhileWorkUsesTheJob_data()
    {
        QTest::addColumn<QString>("work");
        QTest::addColumn<QString>("edit");
        // A held run is tried against each of the 19 edits. keys() returns a list of its own, so
        // the loop does not depend on the temporary map it came from.
        for (const QString &edit : wizardSetupEdits().keys())
            QTest::addRow("run: %s", qPrintable(edit)) << "run" << edit;
        // The other three kinds of work are tried with five edits each, which adds 15 rows to the
        // 19. These names must match keys of wizardSetupEdits exactly.
        for (const char *work : {"bench auto", "bench lane", "sweep"})
            for (const char *edit : {"switch model", "switch address", "product line", "role", "critical ports"})
                QTest::addRow("%s: %s", work, edit) << work << edit;
    }
    void editsAreRefusedWhileWorkUsesTheJob()
    {
        QFETCH(QString, work);
        QFETCH(QString, edit);
        auto controller = withJob(setupRunJob());
        // Declared outside the branches so that the run stays held until the test ends, and after
        // the controller so that it is destroyed before the controller it works on.
        std::optional<test::HeldRun> run;
        if (work == QLatin1String("run"))
            run.emplace(*m_fixture, *controller);
        else if (work == QLatin1String("bench auto"))
            Access::setBenchAutoActive(*controller, true);
        else if (work == QLatin1String("bench lane"))
            Access::setBenchPhase(*controller, BenchAutoPhase::provisioning);
        else
            Access::setSweepRunning(*controller, true);
        // The snapshot is taken once the work is under way. Anything that starting it changes in
        // the job is then part of the starting point and is not mistaken for the edit.
        const Json before = controller->job().toJson();
        QSignalSpy changed(controller.get(), &AvBulkProvisionController::changed);
        // value() gives an empty function for an unknown name, and calling that throws
        // std::bad_function_call, so a misspelt row fails instead of passing as a refused edit.
        wizardSetupEdits().value(edit)(*controller);
        QCOMPARE(controller->job().toJson(), before);
        QCOMPARE(changed.count(), 0);
    }

    void roleEditsDropOnlyTheirPortsProgress()
    {
        auto controller = withJob(setupRunJob());
        QSignalSpy changed(controller.get(), &AvBulkProvisionController::changed);
        // Port 23 is critical, so cycling its role is ignored and nobody is notified.
        controller->setup().cyclePortRole(23);
        QCOMPARE(changed.count(), 0);
        // Port 2 goes from encoder to decoder. Its registry and ledger entries go and .62 becomes
        // reclaimable, while ports 1 and 3 keep theirs: three entries become two.
        controller->setup().cyclePortRole(2);
        QCOMPARE(controller->job().portPlan.at(1).role, PortPlanRole::decoder);
        QCOMPARE(controller->job().registry.size(), 2);
        QVERIFY(!controller->job().ledgerEntry(2));
        QVERIFY(controller->job().ledgerEntry(1));
        QCOMPARE(controller->job().reclaimablePoolIps, QStringList{"192.168.168.62"});
        // Port 3 starts as decoder, so two turns show the rest of the cycle: decoder, skip,
        // encoder. The first turn drops its entry and the second finds nothing left to drop, which
        // leaves port 1 alone in the registry.
        controller->setup().cyclePortRole(3);
        QCOMPARE(controller->job().portPlan.at(2).role, PortPlanRole::skip);
        controller->setup().cyclePortRole(3);
        QCOMPARE(controller->job().portPlan.at(2).role, PortPlanRole::encoder);
        QCOMPARE(controller->job().registry.size(), 1);

        // An empty range changes no role but is still one edit.
        const int before = int(changed.count());
        controller->setup().setPortRangeRole(5, 3, PortPlanRole::encoder);
        QCOMPARE(changed.count(), before + 1);
        QCOMPARE(controller->job().registry.size(), 1);

        // Critical ports are passed over: index 22 is port 23 and stays skip, while index 21 is
        // port 22 and becomes an encoder. Port 1 already was an encoder, so its role does not
        // change and its progress stays.
        controller->setup().setAllPortRoles(PortPlanRole::encoder);
        QCOMPARE(controller->job().portPlan.at(22).role, PortPlanRole::skip);
        QCOMPARE(controller->job().portPlan.at(21).role, PortPlanRole::encoder);
        QCOMPARE(controller->job().registry.size(), 1);
        // Port 1 now loses its role as well, and the last registry entry goes with it.
        controller->setup().clearAllNonCriticalPorts();
        QVERIFY(PortPlan::activePortPlanEntries(controller->job().portPlan).isEmpty());
        QVERIFY(controller->job().registry.isEmpty());
    }

    void labels_data()
    {
        QTest::addColumn<QString>("text");
        // The column type is std::optional<QString>, and QtTest checks the type of each value
        // streamed into a row. The rows therefore spell the optional out; a bare string or
        // std::nullopt would not match.
        QTest::addColumn<std::optional<QString>>("label");
        QTest::newRow("text") << " Rack 2 " << std::optional<QString>(QStringLiteral("Rack 2"));
        QTest::newRow("blank removes") << "   " << std::optional<QString>();
        QTest::newRow("empty removes") << "" << std::optional<QString>();
    }
    void labels()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QString>, label);
        auto controller = withJob(setupRunJob());
        // A label is set beforehand, so the blank and empty rows show that an existing label is
        // removed rather than that none was ever there.
        controller->setup().setPortInstallerLabel(2, QStringLiteral("Old"));
        controller->setup().setPortInstallerLabel(2, text);
        QCOMPARE(controller->job().portPlan.at(1).installerLabel, label);
        QCOMPARE(controller->job().portPlan.at(1).role, PortPlanRole::encoder);
        // A label is only a note on the port: neither its role nor the recorded progress is
        // touched.
        QCOMPARE(controller->job().registry.size(), 3);
    }

    void portsTakingPart()
    {
        auto controller = withJob(setupRunJob());
        // Ports count from 1 to 24 here, so 0 and 25 lie just outside on either side and are
        // ignored.
        controller->setup().toggleProvisionPort(0);
        controller->setup().toggleProvisionPort(25);
        QCOMPARE(controller->job().criticalPorts, (QList<int>{23, 24}));
        // The same set in another order keeps the progress.
        controller->setup().setCriticalPorts({24, 23});
        QCOMPARE(controller->job().registry.size(), 3);
        // Taking part is the reverse of being critical, so toggling port 23 takes it off the
        // critical list. The set has really changed this time, and the progress of all ports is
        // dropped, not just that of port 23.
        controller->setup().toggleProvisionPort(23);
        QCOMPARE(controller->job().criticalPorts, QList<int>{24});
        QVERIFY(controller->job().registry.isEmpty());
        // Port 99 does not exist on a 24-port switch and is left out, which leaves 2 and 4.
        controller->setup().setProvisionPorts({2, 4, 99});
        QCOMPARE(controller->setup().provisionPorts(), (QList<int>{2, 4}));
        controller->setup().deselectAllProvisionPorts();
        QVERIFY(controller->setup().provisionPorts().isEmpty());
        // With no port taking part there is nothing to provision, so step 1 does not validate.
        QVERIFY(!controller->validateStep(1));
        controller->setup().resetProvisionPortsToDefault();
        QCOMPARE(controller->job().criticalPorts, (QList<int>{23, 24}));
        // Selecting all includes the default critical ports 23 and 24, hence 24 ports and not the
        // 22 that the reset gave.
        controller->setup().selectAllProvisionPorts();
        QCOMPARE(controller->setup().provisionPorts().size(), 24);
    }

    void leavingPreviewDropsItsProgressAndSaves()
    {
        ProvisionJob preview = setupRunJob();
        preview.dryRun = true;
        // The phase is set to ready so that its return to setup can be seen once the simulated
        // progress is gone.
        preview.phase = JobPhase::ready;
        auto controller = withJob(preview);
        controller->setup().setDryRun(false);
        QVERIFY(!controller->job().dryRun);
        QVERIFY(controller->job().registry.isEmpty());
        QCOMPARE(controller->job().phase, JobPhase::setup);
        // setDryRun returns before its save has finished, so the store is polled until a job
        // appears. The line after it can then dereference the loaded job.
        QTRY_VERIFY(waitTask(m_fixture->registry().loadJob()));
        QVERIFY(!waitTask(m_fixture->registry().loadJob())->dryRun);
        // Entering preview keeps what there is.
        controller->setup().setPortRangeRole(1, 1, PortPlanRole::decoder);
        controller->setup().setDryRun(true);
        QCOMPARE(controller->job().portPlan.at(0).role, PortPlanRole::decoder);
    }

    void suggestionsFromTheScannersLastSession()
    {
        scanner::ScannerSessionStore store(m_fixture->settings());
        waitTask(store.save({"10.0.0.2", "10.0.0.7", "10.0.0.9"}, {"10.0.0.2", "10.0.0.9"}));
        auto controller = m_fixture->ready();
        QCOMPARE(controller->setup().scannerSuggestionIps(), (QStringList{"10.0.0.2", "10.0.0.9"}));
        QVERIFY(controller->setup().scannerSessionAt());
        // The save stamps the session with the current time, so the expected label is built from
        // the stored time, converted to local time as the label does.
        const QString time = controller->setup().scannerSessionAt()->toLocalTime().toString(QStringLiteral("HH:mm"));
        QCOMPARE(controller->setup().scannerSessionLabel(),
                 std::optional<QString>(QStringLiteral("Last scan ") + time + QStringLiteral(" \u00b7 2 reachable")));

        waitTask(store.save({}, {"10.0.0.4"}));
        QSignalSpy changed(controller.get(), &AvBulkProvisionController::changed);
        waitTask(controller->setup().loadScannerSuggestions());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(controller->setup().scannerSuggestionIps(), QStringList{"10.0.0.4"});
    }

    void openingTheScannerLoadsWhatItFound()
    {
        auto services = m_fixture->services();
        // The callback is copied into the services and runs later, so it captures a pointer to the
        // settings. The fixture owns them and outlives the controller.
        AppData *settings = &m_fixture->settings();
        // Takes the place of the scanner window: it stores a session with two hosts and finishes.
        // The controller waits for it and then reads the session back, so the save must be
        // complete before the coroutine returns.
        services.openNetworkScanner = [settings]() -> QCoro::Task<void> {
            scanner::ScannerSessionStore store(*settings);
            const QStringList found{QStringLiteral("10.0.0.2"), QStringLiteral("10.0.0.3")};
            co_await store.save(found, found);
        };
        auto controller = m_fixture->make(services);
        waitTask(controller->initialize());
        // The store holds no session yet, so whatever is loaded afterwards comes from the
        // callback.
        QVERIFY(!controller->setup().scannerSessionLabel());
        waitTask(controller->setup().openNetworkScanner());
        QCOMPARE(controller->setup().discoveryMessage(), std::optional<QString>(QStringLiteral("Loaded 2 from network scanner")));
        QCOMPARE(controller->setup().scannerSuggestionIps().size(), 2);
    }

    void quickDiscoveryWithoutWifiSaysSo()
    {
        auto controller = m_fixture->ready();
        QSignalSpy changed(controller.get(), &AvBulkProvisionController::changed);
        waitTask(controller->setup().runQuickNetworkDiscovery());
        QVERIFY(!controller->setup().isDiscovering());
        QVERIFY(!controller->setup().discoveryMessage());
        QVERIFY(controller->setup().discoveryError());
        // Only the start of the text is compared, and it ends before the hyphen of Wi-Fi. The
        // messages in discoveryMessages write that as the non-breaking hyphen U+2011, which looks
        // the same but does not compare equal to a plain one.
        QVERIFY(controller->setup().discoveryError()->startsWith(QStringLiteral("Could not detect Wi")));
        // A discovery that fails still ends properly: the busy flag is down again, the error is
        // set, and listeners were notified twice along the way.
        QCOMPARE(changed.count(), 2);
    }

    void discoveryMessages_data()
    {
        QTest::addColumn<int>("found");
        QTest::addColumn<std::optional<QString>>("label");
        QTest::addColumn<QString>("message");
        // The label is put into the message unchanged, including its non-breaking hyphen. Without
        // a label the text falls back to the plain word "subnet".
        const std::optional<QString> wifi(QStringLiteral("Wi\u2011Fi subnet 10.0.0.5/24"));
        QTest::newRow("none") << 0 << wifi << QStringLiteral("No hosts responded on Wi\u2011Fi subnet 10.0.0.5/24");
        QTest::newRow("some") << 3 << wifi << QStringLiteral("Found 3 on Wi\u2011Fi subnet 10.0.0.5/24");
        QTest::newRow("no label") << 0 << std::optional<QString>() << QStringLiteral("No hosts responded on subnet");
    }
    void discoveryMessages()
    {
        QFETCH(int, found);
        QFETCH(std::optional<QString>, label);
        QFETCH(QString, message);
        // The function is static and works from its arguments alone, so no controller is needed.
        QCOMPARE(SetupStepController::discoveryMessageFor(found, label), message);
    }
};

// Runs the tests under a QCoreApplication: there is an event loop for the coroutines and signals
// but no window system is needed. The moc include after it is required because the Q_OBJECT class
// is defined in this source file.
QTEST_GUILESS_MAIN(TestProvisioningWizardSetup)
#include "tst_provisioning_wizard_setup.moc"
