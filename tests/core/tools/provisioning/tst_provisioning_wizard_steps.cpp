// The wizard's steps: which steps a job goes through by isolation mode and
// template, when the operator may go on (and the hint when not), where a
// saved job resumes and how it is summed up, jumps between steps, and what
// keeps the operator in the wizard.
#include "wizard_test_access.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::provisioning;
using test::waitTask;
using Access = AvBulkProvisionControllerTestAccess;

namespace {

DeviceRegistryEntry stepsEntry(int port, DeviceRole role, ProvisioningStatus status)
{
    return test::registryEntry(port, role, status, QStringLiteral("10.8.0.%1").arg(10 + port));
}

// Ports 1–8 run, 9 and 10 are uplinks.
ProvisionJob stepsSwitchJob()
{
    // The plan covers ten ports, but the two critical ones stay out of the count, which is why the
    // summaries below expect "8 ports planned" and "3/8 ports done".
    return test::switchIsolatedJob(QStringLiteral("7"), SwitchModel::kv735, 10, {9, 10}, QStringLiteral("10.0.0.2"));
}

// A live job with no switch model, no switch address and no port plan template. Fixtures that need
// one of these add it themselves.
ProvisionJob stepsManualJob()
{
    ProvisionJob job(QStringLiteral("8"), std::nullopt, EndpointProductLine::kv687);
    job.portIsolationMode = PortIsolationMode::manualPhysical;
    job.dryRun = false;
    return job;
}

// Builds the job that a data row names, so that rows can carry a plain string. Several fixtures
// start from another one by recursion; a change to "mid-run" also reaches "interrupted" and
// "preview", and "verified" feeds "complete".
ProvisionJob stepsFixture(const QString &name)
{
    if (name == QLatin1String("setup"))
        return stepsSwitchJob();
    if (name == QLatin1String("manual setup"))
        return stepsManualJob();
    if (name == QLatin1String("setup, no model")) {
        ProvisionJob job = stepsSwitchJob();
        job.switchModel.reset();
        return job;
    }
    if (name == QLatin1String("setup, pools reversed")) {
        ProvisionJob job = stepsSwitchJob();
        // The first two addresses are the start and end of the encoder pool, here from .50 down to
        // .10. The second pair is in order, so only one range is reversed.
        job.ipPools = IpPoolConfig::of({"10.0.0.50", "10.0.0.10", "10.0.1.10", "10.0.1.50"});
        return job;
    }
    if (name == QLatin1String("manual planned")) {
        ProvisionJob job = stepsManualJob();
        job.usePortPlanTemplate = true;
        job.switchIp = QStringLiteral("10.0.0.3");
        job.portPlan = PortPlan::defaultPortPlan(4);
        // Index 1 is the second of four entries. It is the only one moved off the default skip
        // role, which gives "1 port planned" in the summary.
        job.portPlan[1].role = PortPlanRole::decoder;
        return job;
    }
    if (name == QLatin1String("mid-run")) {
        ProvisionJob job = stepsSwitchJob();
        // With fast mode off, the summary ends in "Strict mode".
        job.fastMode = false;
        for (int port = 1; port <= 3; ++port) {
            job.registry << stepsEntry(port, DeviceRole::encoder, ProvisioningStatus::provisioned);
            // The ledger is filled beside the registry because the summary draws on both: ledger
            // outcomes give "3/8 ports done", registry entries give "3 devices". The "verified"
            // fixture fills no ledger and its summary has no "done" part.
            job.recordPortLedgerOutcome(port, PortLedgerStatus::provisioned);
        }
        return job;
    }
    if (name == QLatin1String("interrupted")) {
        ProvisionJob job = stepsFixture(QStringLiteral("mid-run"));
        // Only the registry entry of port 3 changes. Its ledger outcome stays provisioned, so the
        // summary still says 3/8.
        job.registry[2].status = ProvisioningStatus::provisioning;
        return job;
    }
    if (name == QLatin1String("verified")) {
        ProvisionJob job = stepsSwitchJob();
        // The skipped third entry still counts as a device, and does not keep the job from passing
        // verification, which is set by the flag below.
        job.registry << stepsEntry(1, DeviceRole::encoder, ProvisioningStatus::verified)
                     << stepsEntry(2, DeviceRole::decoder, ProvisioningStatus::verified)
                     << stepsEntry(3, DeviceRole::decoder, ProvisioningStatus::skipped);
        job.verificationPassed = true;
        return job;
    }
    if (name == QLatin1String("manual failed")) {
        ProvisionJob job = stepsManualJob();
        job.switchIp = QStringLiteral("10.0.0.4");
        job.registry << stepsEntry(1, DeviceRole::encoder, ProvisioningStatus::provisioned)
                     << stepsEntry(2, DeviceRole::decoder, ProvisioningStatus::failed);
        return job;
    }
    if (name == QLatin1String("manual, one unit")) {
        ProvisionJob job = stepsFixture(QStringLiteral("manual failed"));
        // Drops the failed decoder and leaves port 1, so that the summary has to use the singular
        // "1 device".
        job.registry.removeLast();
        return job;
    }
    if (name == QLatin1String("complete")) {
        ProvisionJob job = stepsFixture(QStringLiteral("verified"));
        job.savedToBoot = true;
        return job;
    }
    if (name == QLatin1String("preview")) {
        ProvisionJob job = stepsFixture(QStringLiteral("mid-run"));
        job.dryRun = true;
        return job;
    }
    // A misspelt name in a data row ends the test program here instead of testing some default
    // job. qFatal does not return, so no value is needed after it.
    qFatal("no fixture %s", qPrintable(name));
}

} // namespace

class TestProvisioningWizardSteps : public QObject
{
    Q_OBJECT
private:
    // Qt Test calls init and cleanup around each data row as well as each plain test, so every row
    // gets its own registry, settings and fakes, and no saved job leaks into the next one.
    std::unique_ptr<test::WizardFixture> m_fixture;

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<test::WizardFixture>(); }
    void cleanup() { m_fixture.reset(); }

    // The template flag matters only for manual cabling, where it brings in step 2. A switch
    // isolated job goes through the same six steps with or without it.
    void stepInclusion_data()
    {
        QTest::addColumn<PortIsolationMode>("mode");
        QTest::addColumn<bool>("usesTemplate");
        QTest::addColumn<QList<int>>("included");
        QTest::newRow("switch isolated") << PortIsolationMode::switchAutomated << false << QList<int>{0, 1, 2, 3, 4, 5};
        QTest::newRow("switch isolated, template flag") << PortIsolationMode::switchAutomated << true
                                                        << QList<int>{0, 1, 2, 3, 4, 5};
        QTest::newRow("manual cabling") << PortIsolationMode::manualPhysical << false << QList<int>{0, 3, 4};
        QTest::newRow("manual cabling with template") << PortIsolationMode::manualPhysical << true
                                                      << QList<int>{0, 2, 3, 4};
    }
    void stepInclusion()
    {
        QFETCH(PortIsolationMode, mode);
        QFETCH(bool, usesTemplate);
        QFETCH(QList<int>, included);
        // The base job has no switch model in any row, so the expected steps follow from the mode
        // and the flag alone.
        ProvisionJob job = stepsManualJob();
        job.portIsolationMode = mode;
        job.usePortPlanTemplate = usesTemplate;
        using C = AvBulkProvisionController;
        QList<int> seen;
        for (int s = 0; s < C::kStepCount; ++s)
            if (C::isWizardStepIncluded(job, s))
                seen << s;
        QCOMPARE(seen, included);
        QCOMPARE(C::includedWizardStepCount(job), int(included.size()));
        // Walks the included steps and checks the navigation helpers against their neighbours. For
        // manual cabling, {0, 3, 4}, raw step 3 is at position 1, is displayed as 2, and has 4
        // after it and 0 before it.
        for (int position = 0; position < included.size(); ++position) {
            const int raw = included.at(position);
            QCOMPARE(C::rawStepAtDisplayIndex(job, position), raw);
            // Positions passed to rawStepAtDisplayIndex count from 0, whereas wizardDisplayIndex
            // returns a number counted from 1.
            QCOMPARE(C::wizardDisplayIndex(job, raw), position + 1);
            // At the last included step there is nowhere to go, so the next step is the step
            // itself; likewise the step before the first is 0.
            QCOMPARE(C::nextWizardStep(job, raw), position + 1 < included.size() ? included.at(position + 1) : raw);
            QCOMPARE(C::previousWizardStep(job, raw), position > 0 ? included.at(position - 1) : 0);
            QCOMPARE(C::isWizardLastStep(job, raw), position + 1 == included.size());
        }
        // A position past the end gives raw step 5 in every row, even for manual cabling, where
        // step 5 is not included.
        QCOMPARE(C::rawStepAtDisplayIndex(job, 7), 5);
    }

    // The hint is compared in passing rows too: validationHint answers for the step and job it is
    // given, whether or not the step passes. Callers should therefore show it only after
    // validateStep has refused.
    void validateStepAndHints_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("switchIp");
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<QString>("hint");
        const QString ipHint = QStringLiteral("Enter the switch IP to continue.");
        QTest::newRow("0 address") << "setup" << "10.0.0.1" << 0 << true << ipHint;
        // Blanks around the address are tolerated, but the rows below show that leading zeros in
        // an octet are not.
        QTest::newRow("0 address with blanks") << "setup" << " 10.0.0.1 " << 0 << true << ipHint;
        QTest::newRow("0 word") << "setup" << "abc" << 0 << false << ipHint;
        QTest::newRow("0 address and host") << "setup" << "10.0.0.1@host" << 0 << false << ipHint;
        QTest::newRow("0 leading zero") << "setup" << "010.0.0.1" << 0 << false << ipHint;
        QTest::newRow("0 padded octets") << "setup" << "010.000.000.001" << 0 << false << ipHint;
        QTest::newRow("0 blank") << "setup" << "   " << 0 << false << ipHint;
        QTest::newRow("0 manual, no switch") << "manual setup" << "" << 0 << true << "Finish Setup before continuing.";
        QTest::newRow("0 no switch model") << "setup, no model" << "10.0.0.1" << 0 << false
                                           << "Choose the switch model to continue.";
        // With both the model and the address missing, the hint asks for the model first.
        QTest::newRow("0 no switch model, no address") << "setup, no model" << "" << 0 << false
                                                       << "Choose the switch model to continue.";
        QTest::newRow("0 address, pools reversed") << "setup, pools reversed" << "10.0.0.1" << 0 << false
                                                   << "Finish Setup before continuing.";
        QTest::newRow("1 ports") << "setup" << "10.0.0.2" << 1 << true << "Select at least one port to provision.";
        // Every port is still planned as skip here, and step 2 passes nonetheless; it is a pool
        // that is too small that stops it, as poolCapacityBlocksThePlanStep shows.
        QTest::newRow("2 no role planned") << "setup" << "10.0.0.2" << 2 << true << "Finish this step first.";
        QTest::newRow("3 no device") << "setup" << "10.0.0.2" << 3 << false << "Provision a device before Verify.";
        QTest::newRow("3 devices") << "mid-run" << "10.0.0.2" << 3 << true << "Provision a device before Verify.";
        QTest::newRow("4 not verified") << "mid-run" << "10.0.0.2" << 4 << false << "Finish verification first.";
        QTest::newRow("4 verified") << "verified" << "10.0.0.2" << 4 << true << "Finish verification first.";
        QTest::newRow("5 not verified") << "mid-run" << "10.0.0.2" << 5 << false << "Finish verification before saving.";
        // Manual cabling passes step 5 without verification, although that step is not among the
        // ones it goes through.
        QTest::newRow("5 manual") << "manual failed" << "10.0.0.4" << 5 << true << "Finish verification before saving.";
        // Step 6 lies past the last step, so it is refused even for a verified job.
        QTest::newRow("other") << "verified" << "10.0.0.2" << 6 << false << "Finish this step first.";
    }
    void validateStepAndHints()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, switchIp);
        QFETCH(int, step);
        QFETCH(bool, passes);
        QFETCH(QString, hint);
        auto controller = m_fixture->ready();
        Access::job(*controller) = ::stepsFixture(fixture);
        // Must follow the job assignment, which would otherwise overwrite the address with the
        // fixture's own.
        controller->setup().setSwitchIp(switchIp);
        QCOMPARE(controller->validateStep(step), passes);
        QCOMPARE(controller->validationHint(step), hint);
    }

    void poolCapacityBlocksThePlanStep()
    {
        auto controller = m_fixture->ready();
        Access::job(*controller) = stepsSwitchJob();
        // The encoder pool .10 to .11 holds two addresses. Ports 1 to 3 become encoders and none
        // is registered yet, so three are needed and the pool is one short.
        controller->setup().setIpPools(IpPoolConfig::of({"10.8.0.10", "10.8.0.11", "10.8.1.10", "10.8.1.20"}));
        controller->setup().setPortRangeRole(1, 3, PortPlanRole::encoder);
        QVERIFY(!controller->validateStep(2));
        QVERIFY(controller->validationHint(2).startsWith(QStringLiteral("encoder pool 10.8.0.10\u201310.8.0.11 has 2 free addresses but 3 unfinished encoders remain (1 short).")));
    }

    // These checks take the job as it stands, without loading it. That is why "interrupted"
    // suggests step 3 here, while savedJobResumesWhereItStands lands on step 4 once loading has
    // marked the unit as failed.
    void resumeOfFixtureJobs_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("resumable");
        QTest::addColumn<int>("suggested");
        QTest::addColumn<QString>("summary");
        QTest::newRow("setup") << "setup" << true << 3 << "Switch 10.0.0.2 \u00b7 8 ports planned";
        // Without a switch address, planned ports or devices there is nothing to resume or to
        // list, so the summary falls back to a fixed text.
        QTest::newRow("manual setup") << "manual setup" << false << 0 << "Saved configuration";
        QTest::newRow("manual planned") << "manual planned" << true << 2 << "Switch 10.0.0.3 \u00b7 1 port planned";
        QTest::newRow("mid-run") << "mid-run" << true << 3
                                 << "Switch 10.0.0.2 \u00b7 3/8 ports done \u00b7 3 devices \u00b7 Strict mode";
        QTest::newRow("interrupted") << "interrupted" << true << 3
                                     << "Switch 10.0.0.2 \u00b7 3/8 ports done \u00b7 3 devices \u00b7 Strict mode";
        QTest::newRow("verified") << "verified" << true << 5 << "Switch 10.0.0.2 \u00b7 8 ports planned \u00b7 3 devices";
        QTest::newRow("manual failed") << "manual failed" << true << 4 << "Switch 10.0.0.4 \u00b7 2 devices";
        QTest::newRow("manual, one unit") << "manual, one unit" << true << 4 << "Switch 10.0.0.4 \u00b7 1 device";
        QTest::newRow("complete") << "complete" << true << 5 << "Switch 10.0.0.2 \u00b7 8 ports planned \u00b7 3 devices";
        // A preview job is not resumable, yet still gets a suggested step and a summary; callers
        // have to ask isResumableJob separately.
        QTest::newRow("preview") << "preview" << false << 3
                                 << "Switch 10.0.0.2 \u00b7 3/8 ports done \u00b7 3 devices \u00b7 Preview mode \u00b7 Strict mode";
    }
    void resumeOfFixtureJobs()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, resumable);
        QFETCH(int, suggested);
        QFETCH(QString, summary);
        const ProvisionJob job = ::stepsFixture(fixture);
        QCOMPARE(AvBulkProvisionController::isResumableJob(job), resumable);
        QCOMPARE(AvBulkProvisionController::suggestedStepForJob(job), suggested);
        QCOMPARE(AvBulkProvisionController::resumeSummary(job), summary);
    }

    // A saved live job asks first; the answer puts the wizard where the job stands.
    void savedJobResumesWhereItStands()
    {
        // The job has to be in the registry before ready(), since initialize() is what picks it up
        // and raises the resume question.
        waitTask(m_fixture->registry().saveJob(std::make_shared<ProvisionJob>(stepsFixture(QStringLiteral("interrupted")))));
        auto controller = m_fixture->ready();
        QVERIFY(controller->resumePending());
        QVERIFY(!controller->canContinueFromCurrentStep());
        // The unit that was being provisioned when the wizard closed is failed now.
        QCOMPARE(controller->job().registry.at(2).status, ProvisioningStatus::failed);
        QCOMPARE(controller->job().registry.at(2).lastError, QStringLiteral("Interrupted before provision finished"));
        // Still three, although the entry of port 3 has just turned to failed.
        QCOMPARE(controller->run().completedCount(), 3);
        controller->confirmResume();
        QVERIFY(!controller->resumePending());
        // The failed unit sends the wizard to port review, with the focus on port 3, the one that
        // was interrupted.
        QCOMPARE(controller->step(), 4);
        QVERIFY(controller->review().portReviewMode());
        QCOMPARE(controller->isolation().isolationFocusPort(), std::optional<int>(3));
        QVERIFY(controller->canContinueFromCurrentStep());

        // Declining also works after the resume was confirmed: it empties the job, goes back to
        // step 0 and removes the saved copy, so the next start has nothing to ask about.
        waitTask(controller->declineResumeAndStartNew());
        QCOMPARE(controller->step(), 0);
        QVERIFY(controller->job().registry.isEmpty());
        QVERIFY(!waitTask(m_fixture->registry().loadJob()));
    }

    void blocksWizardExit_data()
    {
        QTest::addColumn<QString>("work");
        QTest::addColumn<bool>("blocks");
        QTest::newRow("idle") << "idle" << false;
        QTest::newRow("run") << "run" << true;
        QTest::newRow("bench auto") << "bench auto" << true;
        QTest::newRow("bench lane provisioning") << "bench busy" << true;
        QTest::newRow("bench paused on error") << "bench error" << true;
        QTest::newRow("subnet sweep") << "sweep" << true;
    }
    void blocksWizardExit()
    {
        QFETCH(QString, work);
        QFETCH(bool, blocks);
        auto controller = m_fixture->ready();
        // A valid setup lets the idle row continue, so in the other rows a refusal can come only
        // from the work that was started.
        Access::job(*controller) = stepsSwitchJob();
        // Optional because constructing a HeldRun starts a run at once. It is declared after the
        // controller so that it is destroyed first; its destructor still aborts and awaits the run
        // through that controller.
        std::optional<test::HeldRun> run;
        if (work == QLatin1String("run"))
            run.emplace(*m_fixture, *controller);
        else if (work == QLatin1String("bench auto"))
            Access::setBenchAutoActive(*controller, true);
        else if (work == QLatin1String("bench busy"))
            Access::setBenchBusy(*controller, DeviceRole::decoder);
        else if (work == QLatin1String("bench error"))
            Access::setBenchPhase(*controller, BenchAutoPhase::error);
        else if (work == QLatin1String("sweep"))
            Access::setSweepRunning(*controller, true);
        QCOMPARE(controller->blocksWizardExit(), blocks);
        QCOMPARE(controller->canContinueFromCurrentStep(), !blocks);
        // Blocking the exit is wider than writing to a unit: automatic bench mode, a bench error
        // and a sweep block it with no write in flight.
        QCOMPARE(controller->isProvisionWriteInFlight(), work == QLatin1String("run") || work == QLatin1String("bench busy"));
    }

    // A target that is not included is moved to one that is. From 3 to 1, manual cabling lands on
    // 0, but with the template, which includes step 2, it lands on 2. Targets out of range end at
    // the first or last included step.
    void goToStep_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("lands");
        QTest::newRow("manual back over hidden steps") << "manual setup" << 3 << 1 << 0;
        QTest::newRow("manual with template back") << "manual planned" << 3 << 1 << 2;
        QTest::newRow("manual forward over commit") << "manual setup" << 4 << 9 << 4;
        QTest::newRow("switch isolated clamped") << "setup" << 0 << 9 << 5;
        QTest::newRow("switch isolated below 0") << "setup" << 3 << -2 << 0;
    }
    void goToStep()
    {
        QFETCH(QString, fixture);
        QFETCH(int, from);
        QFETCH(int, target);
        QFETCH(int, lands);
        auto controller = m_fixture->ready();
        Access::job(*controller) = ::stepsFixture(fixture);
        controller->goToStep(from);
        QCOMPARE(controller->step(), from);
        // The spy is created after the first jump, so it counts only the second. One signal is
        // expected even when the step stays the same, as in the row from 4 to 9 that lands on 4.
        QSignalSpy changed(controller.get(), &AvBulkProvisionController::changed);
        controller->goToStep(target);
        QCOMPARE(controller->step(), lands);
        QCOMPARE(changed.count(), 1);
    }

    // The refused jump still has an effect: it stops automatic bench mode and the subnet sweep,
    // while the step stays at 3.
    void goToStepDuringARunKeepsTheStep()
    {
        auto controller = m_fixture->ready();
        Access::job(*controller) = stepsSwitchJob();
        controller->goToStep(3);
        // A real run, parked in its first save, keeps the controller running for the whole test.
        // It ends in the destructor, before the controller goes away.
        test::HeldRun run(*m_fixture, *controller);
        Access::setBenchAutoActive(*controller, true);
        Access::setSweepRunning(*controller, true);
        controller->goToStep(4);
        QCOMPARE(controller->step(), 3);
        QVERIFY(!controller->bench().benchAutoActive());
        QVERIFY(!controller->sweep().isPoolSweepRunning());
    }

    // A save queued for the old job never writes it back once a new job started.
    void startNewJobOutrunsQueuedSaves()
    {
        auto controller = m_fixture->ready();
        Access::job(*controller) = stepsFixture(QStringLiteral("mid-run"));
        // This first save shows that the old job does reach the registry, so the empty registry at
        // the end means something.
        waitTask(Access::persistJob(*controller));
        QVERIFY(waitTask(m_fixture->registry().loadJob()));
        const int epoch = controller->persistEpoch();

        // Called while the old job is current but awaited only after the new job has started,
        // which puts the two in the order under test.
        QCoro::Task<void> queued = Access::persistJob(*controller);
        waitTask(controller->startNewJob());
        waitTask(std::move(queued));
        // Starting a new job raises the epoch by one, which marks saves begun under the old epoch
        // as out of date.
        QCOMPARE(controller->persistEpoch(), epoch + 1);
        QVERIFY(!waitTask(m_fixture->registry().loadJob()));
        QCOMPARE(controller->step(), 0);
        QVERIFY(controller->job().registry.isEmpty());
        QVERIFY(controller->job().switchIp.isEmpty());
    }

    void startNewJobWaitsForRunsToEnd()
    {
        auto controller = m_fixture->ready();
        Access::job(*controller) = stepsFixture(QStringLiteral("mid-run"));
        test::HeldRun run(*m_fixture, *controller);
        QVERIFY(controller->isRunning());
        // The call returns while the run is still parked in its save, and leaves the job alone:
        // the three entries remain and the epoch has not moved from 0.
        waitTask(controller->startNewJob());
        QCOMPARE(controller->job().registry.size(), 3);
        QCOMPARE(controller->persistEpoch(), 0);
    }
};

// A QCoreApplication is enough here: the coroutines need an event loop but no screen. The moc
// include has to stay because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestProvisioningWizardSteps)
#include "tst_provisioning_wizard_steps.moc"
