// The wizard's run control over a switch and units in memory and factory
// addresses the test fills: the preview's simulated detection, a live run
// that stops at each gate and detects when a unit appears, a gate answered
// once, detection held back while other ports are open, aborting, a failed
// run that leaves the port state unknown, the review watch's switch calls,
// the manual isolation controls, verification, the registry edits and their
// blocking rule, save to boot and the export to the device list.
#include "wizard_test_access.h"

#include "core/app/app_context.h"
#include "core/data/app_data.h"
#include "core/tools/provisioning/provision_job_device_list_exporter.h"
#include "platform/kelzo_exception.h"
#include "platform/secret_store.h"
#include "support/locked_secret_service.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::provisioning;
using test::waitTask;
using Access = AvBulkProvisionControllerTestAccess;

namespace {

// Six ports, 5 and 6 the uplinks; an encoder on port 1 and a decoder on
// port 2. A run also walks ports 3 and 4 (their roles inferred) unless they
// are made uplinks too.
ProvisionJob wizardRunJob(bool preview, QList<int> critical = {5, 6})
{
    // The working ports are those not in the critical list: 1 to 4 by default, 1 and 2 with {3, 4,
    // 5, 6}, and port 1 alone with {2, 3, 4, 5, 6}. Tests choose the list to set how many gates a
    // run passes.
    ProvisionJob job = test::switchIsolatedJob(QStringLiteral("61"), SwitchModel::kv735, 6, std::move(critical),
                                               QStringLiteral("10.0.0.9"));
    job.portPlan[0].role = PortPlanRole::encoder;
    job.portPlan[1].role = PortPlanRole::decoder;
    job.ipPools = IpPoolConfig::of({"10.8.0.10", "10.8.0.20", "10.8.1.10", "10.8.1.20"});
    job.macSalt = 0;
    job.dryRun = preview;
    return job;
}

// Describes a unit that answers at a factory address. Storing it in the bench's encoder or decoder
// slot makes the unit appear, and resetting the slot unplugs it.
BenchFactorySettings benchUnitAt(const QString &ip, const QString &mac)
{
    return BenchFactorySettings{ip, mac};
}

int registryCount(const ProvisionJob &job, ProvisioningStatus status)
{
    // The cast gives the checks a plain int to compare, since std::count_if returns the iterator's
    // difference type.
    return int(std::count_if(job.registry.cbegin(), job.registry.cend(),
                             [status](const DeviceRegistryEntry &e) { return e.status == status; }));
}

} // namespace

// Most tests start a run, keep its task and let the QTRY checks turn the event loop until the run
// stops at a gate. Then they answer the gate, put a unit on the bench or abort, and wait for
// isRunning() to clear. The kept task is awaited last, so an exception from the run reaches the
// test.
class TestProvisioningWizardRun : public QObject
{
    Q_OBJECT
private:
    // Holds the fakes for the switch, the units, the bench and the storage. The controllers use
    // them, so a controller must be gone before cleanup() drops the fixture.
    std::unique_ptr<test::WizardFixture> m_fixture;

    // Writes the job straight into a ready controller and saves nothing. A test that looks at the
    // stored job therefore sees what the code under test saved, unless the test stored one itself.
    std::unique_ptr<AvBulkProvisionController> readyWith(const ProvisionJob &job)
    {
        auto controller = m_fixture->ready();
        Access::job(*controller) = job;
        return controller;
    }
    // The switch session ends before the wizard closes, so nothing of it outlives the test's fakes.
    void closeWizard(std::unique_ptr<AvBulkProvisionController> &controller)
    {
        // A refusal left over from the test would also hit the restore that the close sends.
        m_fixture->switchFake().failWith = nullptr;
        // Closing the watch also ends a session that only the isolation controls opened, so this
        // works for tests that never opened a watch.
        waitTask(controller->review().closeReviewPortWatch());
        QVERIFY(!controller->isolation().hasIsolationSession());
        // The pointer is taken by reference, so the caller's controller is destroyed here and its
        // pointer is null afterwards.
        controller.reset();
    }
    // The factory addresses are asked from the job and not written out, so the expected texts
    // follow the job's own settings.
    QString encoderIp(const AvBulkProvisionController &c) const { return c.job().factoryIpFor(DeviceRole::encoder); }
    QString decoderIp(const AvBulkProvisionController &c) const { return c.job().factoryIpFor(DeviceRole::decoder); }

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<test::WizardFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void previewRunDetectsThroughTheCountdown()
    {
        // Only port 1 is left to walk, so the messages of a single countdown are collected.
        auto controller = readyWith(wizardRunJob(true, {2, 3, 4, 5, 6}));
        QStringList messages;
        AvBulkProvisionController *c = controller.get();
        // The signal carries no text and may come several times for one message. Comparing with
        // the last stored text keeps each message once, in the order shown.
        connect(c, &AvBulkProvisionController::changed, this, [c, &messages] {
            if (c->run().gateMessage() && (messages.isEmpty() || messages.last() != *c->run().gateMessage()))
                messages << *c->run().gateMessage();
        });
        // A QCoro task begins at once and runs to its first suspension, so the run already counts
        // as running on the next line. The task is kept to be awaited later.
        QCoro::Task<void> run = controller->run().startProvisioning();
        QVERIFY(controller->isRunning());
        // The limit is above the default of five seconds, because the countdown goes through
        // seconds before the simulated unit is detected.
        QTRY_VERIFY_WITH_TIMEOUT(!controller->isRunning(), 20000);
        waitTask(std::move(run));
        const QString at = encoderIp(*controller);
        // value() gives an empty text for a missing index, so a message that never came fails the
        // comparison and does not end the program.
        QCOMPARE(messages.value(0), QStringLiteral("Preview · auto in 2s (simulated Encoder at %1)").arg(at));
        QCOMPARE(messages.value(1), QStringLiteral("Preview · auto in 1s (simulated Encoder at %1)").arg(at));
        QCOMPARE(messages.value(2), QStringLiteral("Preview · simulated detect at %1 — provisioning").arg(at));
        QCOMPARE(controller->job().registry.size(), 1);
        QCOMPARE(controller->job().registry.first().status, ProvisioningStatus::provisioned);
        QCOMPARE(controller->job().registry.first().assignedMac, std::optional<QString>(QStringLiteral("aa:bb:cc:dd:ee:01")));
        // A preview leaves both the switch and the units alone; the registry entry above comes
        // from the simulation.
        QVERIFY(m_fixture->switchFake().calls.isEmpty());
        QVERIFY(m_fixture->units().calls.isEmpty());
        // The countdown value is cleared at the end, so no old number of seconds is left to show.
        QVERIFY(!controller->run().previewAutoSecondsRemaining());
    }

    void liveRunStopsAtEachGateAndDetects()
    {
        // Ports 1 and 2 are the working ports, which gives two gates: the encoder's and then the
        // decoder's.
        auto controller = readyWith(wizardRunJob(false, {3, 4, 5, 6}));
        test::FactoryBench &bench = m_fixture->bench();
        QCoro::Task<void> run = controller->run().startProvisioning();
        // Turns the event loop until the run has isolated the ports, opened port 1 and begun to
        // wait for a unit.
        QTRY_VERIFY(controller->run().awaitingFactoryDetect());
        QCOMPARE(controller->run().gatePort(), std::optional<int>(1));
        QCOMPARE(controller->isolation().isolationFocusPort(), std::optional<int>(1));
        QTRY_COMPARE(*controller->run().gateMessage(), QStringLiteral("Watching %1 / %2 on port 1…")
                                                     .arg(encoderIp(*controller), decoderIp(*controller)));
        // At a gate only its own port is open. That is what lets a unit that answers be assigned
        // to this port.
        QCOMPARE(controller->isolation().isolationStatusFor(1), PortIsolationUiStatus::open);
        QCOMPARE(controller->isolation().isolationStatusFor(2), PortIsolationUiStatus::isolated);
        QVERIFY(controller->job().registry.isEmpty());

        // The run has been waiting with an empty bench. The unit that now appears is detected and
        // provisioned without any answer from the operator.
        bench.encoder = benchUnitAt(encoderIp(*controller), QStringLiteral("00:0b:78:00:60:01"));
        QTRY_COMPARE(controller->run().gatePort(), std::optional<int>(2));
        QTRY_VERIFY(controller->run().awaitingFactoryDetect());
        QCOMPARE(registryCount(controller->job(), ProvisioningStatus::provisioned), 1);
        // Port 1 is closed again when the gate moves on, otherwise its encoder and the unit on
        // port 2 could answer together.
        QCOMPARE(controller->isolation().isolationStatusFor(1), PortIsolationUiStatus::isolated);
        // The encoder still answers at its factory address; the gate waits for the decoder.
        const QString saw = QStringLiteral("Saw Encoder at %1 — waiting for Decoder or Next").arg(encoderIp(*controller));
        QTRY_COMPARE(controller->run().gateSightingNote(), std::optional<QString>(saw));
        QCOMPARE(controller->run().gateMessage(), std::optional<QString>(saw));

        // Exchanges the units: the encoder leaves its factory address and the expected decoder
        // appears, which releases the second gate.
        bench.encoder.reset();
        bench.decoder = benchUnitAt(decoderIp(*controller), QStringLiteral("00:0b:78:00:60:02"));
        QTRY_VERIFY(!controller->isRunning());
        waitTask(std::move(run));
        QCOMPARE(registryCount(controller->job(), ProvisioningStatus::provisioned), 2);
        QCOMPARE(controller->run().completedCount(), 2);
        // Counts by role, then those verified. Both units are provisioned only, hence 0 verified.
        QCOMPARE(controller->run().provisionResultsSummary(), QStringLiteral("1 encoder · 1 decoder · 0 verified"));
        // The end of the run opens the working ports again and goes straight into review mode.
        QCOMPARE(controller->isolation().isolationStatusFor(2), PortIsolationUiStatus::open);
        QVERIFY(!controller->isolation().workingPortsIsolated());
        QVERIFY(controller->review().portReviewMode());
        const QStringList calls = m_fixture->switchFake().calls;
        // Index 0 is the connect. The uplinks are not in the list of ports to disable, so the
        // switch itself stays reachable.
        QCOMPARE(calls.value(1), QStringLiteral("disablePorts 1,2"));
        QCOMPARE(calls.value(2), QStringLiteral("enablePort 1"));
        QVERIFY(calls.contains(QStringLiteral("enablePorts 1,2")));
        // Reads the job back from storage, which shows that the run saved both entries and did not
        // only keep them in memory.
        QVERIFY(waitTask(m_fixture->registry().loadJob())->registry.size() == 2);
    }

    // Only the gate's port may be open when a unit is taken for that port's.
    void detectionWaitsUntilOtherPortsAreIsolated()
    {
        auto controller = readyWith(wizardRunJob(false));
        test::FactoryBench &bench = m_fixture->bench();
        QCoro::Task<void> run = controller->run().startProvisioning();
        QTRY_VERIFY(controller->run().awaitingFactoryDetect());
        QVERIFY(controller->isolation().canUseIsolationControls());
        // The operator may use the controls while the run waits at its gate. This opens ports 2, 3
        // and 4 beside the gate's port 1.
        waitTask(controller->isolation().restoreAllPorts());
        QCOMPARE(controller->isolation().isolationMessage(), std::optional<QString>(QStringLiteral("All working ports open")));
        bench.encoder = benchUnitAt(encoderIp(*controller), QStringLiteral("00:0b:78:00:60:07"));
        QTRY_COMPARE(controller->run().gateMessage(),
                     std::optional<QString>(QStringLiteral("Ports besides 1 are open — isolate them to detect")));
        // Waits for at least three more probes. Without that, the checks below could pass simply
        // because no probe had yet looked at the unit.
        const int probes = bench.probes;
        QTRY_VERIFY(bench.probes > probes + 2);
        QVERIFY(controller->run().awaitingFactoryDetect());
        QVERIFY(controller->job().registry.isEmpty());
        QVERIFY(m_fixture->units().calls.isEmpty());

        // Isolating all includes the gate's own port. The other ports are no longer in the way,
        // but the unit cannot be reached through port 1 either, so the message changes and still
        // nothing is registered.
        waitTask(controller->isolation().isolateAll());
        QTRY_COMPARE(controller->run().gateMessage(), std::optional<QString>(QStringLiteral("Port 1 is isolated — fetch it to detect")));
        QVERIFY(controller->job().registry.isEmpty());
        // Opening port 1 alone meets both conditions, and the unit that was on the bench all along
        // is now taken.
        QVERIFY(waitTask(controller->isolation().fetchFocusPort()));
        QTRY_COMPARE(controller->run().gatePort(), std::optional<int>(2));
        QCOMPARE(registryCount(controller->job(), ProvisioningStatus::provisioned), 1);
        QCOMPARE(controller->job().registry.first().port, 1);

        // Ports 2 to 4 are still to come and no unit is there for them, so the run is ended here.
        waitTask(controller->run().abortProvisioning());
        QTRY_VERIFY(!controller->isRunning());
        waitTask(std::move(run));
        closeWizard(controller);
    }

    void gateIsAnsweredOnce()
    {
        auto controller = readyWith(wizardRunJob(false, {3, 4, 5, 6}));
        QCoro::Task<void> run = controller->run().startProvisioning();
        QTRY_VERIFY(controller->run().awaitingFactoryDetect());
        // Read before the answer. A later gate must show a higher number, which tells it from the
        // one already answered.
        const int generation = controller->run().factoryDetectGeneration();
        // Three answers in a row without returning to the event loop. Only the first counts: port
        // 1 is skipped and the gate of port 2 opens. If the second counted as well, port 2 would
        // be passed too and the run would be over.
        controller->run().nextSwitchPort();
        controller->run().nextSwitchPort();
        controller->run().previousSwitchPort();
        QVERIFY(controller->run().manualTargeting());
        QTRY_COMPARE(controller->run().gatePort(), std::optional<int>(2));
        QTRY_VERIFY(controller->run().awaitingFactoryDetect());
        QVERIFY(controller->run().factoryDetectGeneration() > generation);
        QCOMPARE(controller->job().registry.size(), 1);
        // Passing a gate by hand leaves a skipped entry for the port, so the registry is not
        // empty.
        QCOMPARE(controller->job().registry.first().status, ProvisioningStatus::skipped);
        QTRY_COMPARE(controller->run().gateMessage(), std::optional<QString>(QStringLiteral("Manual targeting — watching %1 / %2…")
                                                                           .arg(encoderIp(*controller), decoderIp(*controller))));

        // Manual targeting pauses after the port; resume auto ends the pause.
        m_fixture->bench().decoder = benchUnitAt(decoderIp(*controller), QStringLiteral("00:0b:78:00:60:02"));
        QTRY_VERIFY(controller->run().awaitingPortContinue());
        // Only the beginning is compared, since what was provisioned follows the arrow.
        QVERIFY(controller->run().gateMessage()->startsWith(QStringLiteral("Provisioned → ")));
        waitTask(controller->run().resumeFactoryDetectAuto());
        QVERIFY(!controller->run().manualTargeting());
        // Port 2 is the last working port, so ending the pause ends the run.
        QTRY_VERIFY(!controller->isRunning());
        waitTask(std::move(run));
        QCOMPARE(registryCount(controller->job(), ProvisioningStatus::provisioned), 1);
    }

    void failedPortPausesWithItsChoices()
    {
        auto controller = readyWith(wizardRunJob(false, {3, 4, 5, 6}));
        // Refuses only the step that sets the address. The unit is still detected and the attempt
        // fails partway.
        m_fixture->units().failWith = [](const QString &line) {
            return line.startsWith(QStringLiteral("setStaticIp")) ? QStringLiteral("unit refused") : QString();
        };
        QCoro::Task<void> run = controller->run().startProvisioning();
        QTRY_VERIFY(controller->run().awaitingFactoryDetect());
        // Port 1 is the first port, so there is nothing to go back to. The call neither answers
        // the gate nor turns on manual targeting, and the Next that follows still works.
        controller->run().previousSwitchPort();
        QVERIFY(!controller->run().manualTargeting());
        controller->run().nextSwitchPort();
        QTRY_COMPARE(controller->run().gatePort(), std::optional<int>(2));
        m_fixture->bench().decoder = benchUnitAt(decoderIp(*controller), QStringLiteral("00:0b:78:00:60:02"));
        // Manual targeting is on after Next, so the run pauses after the port and offers choices
        // instead of going on or ending with an exception.
        QTRY_VERIFY(controller->run().awaitingPortContinue());
        QCOMPARE(controller->run().gateMessage(),
                 std::optional<QString>(QStringLiteral("Provisioning failed — Next to continue, Previous to revisit, or Resume auto")));
        // At a gate the failed row may be removed; between gates it may not.
        QVERIFY(!controller->isRegistryMutationBlocked());
        // The decoder is unplugged before going back, so it is not detected again when the gate of
        // port 1 opens.
        m_fixture->bench().decoder.reset();
        controller->run().previousSwitchPort();
        QTRY_VERIFY(controller->run().awaitingFactoryDetect());
        // Previous returns to a port that was already passed, and its gate waits as it did the
        // first time.
        QCOMPARE(controller->run().gatePort(), std::optional<int>(1));
        waitTask(controller->run().abortProvisioning());
        QTRY_VERIFY(!controller->isRunning());
        waitTask(std::move(run));
    }

    void resumeAutoNeedsTheGatePortOpen()
    {
        auto controller = readyWith(wizardRunJob(false));
        QCoro::Task<void> run = controller->run().startProvisioning();
        QTRY_VERIFY(controller->run().awaitingFactoryDetect());
        // Closes the gate's own port from the controls, so resuming has to open it before
        // detection can work.
        waitTask(controller->isolation().isolateFocusPort());
        QCOMPARE(controller->isolation().isolationStatusFor(1), PortIsolationUiStatus::isolated);
        // Refuses exactly the call for port 1. It is set only now, because the run needed the same
        // call to open its first gate.
        m_fixture->switchFake().failWith = [](const QString &line) {
            return line == QLatin1String("enablePort 1") ? QStringLiteral("HTTP 500") : QString();
        };
        waitTask(controller->run().resumeFactoryDetectAuto());
        // A failed fetch keeps the run at its gate and names the port. The operator can try again,
        // as the second call below does once the switch accepts.
        QCOMPARE(controller->run().gateMessage(),
                 std::optional<QString>(QStringLiteral("Resume auto blocked — fetch port 1 failed. Fetch manually, then try again.")));
        QVERIFY(controller->run().awaitingFactoryDetect());
        m_fixture->switchFake().failWith = nullptr;
        waitTask(controller->run().resumeFactoryDetectAuto());
        // Resuming opened the port itself; no separate fetch was needed.
        QCOMPARE(controller->isolation().isolationStatusFor(1), PortIsolationUiStatus::open);
        QVERIFY(controller->run().awaitingFactoryDetect());
        waitTask(controller->run().abortProvisioning());
        QTRY_VERIFY(!controller->isRunning());
        waitTask(std::move(run));
        closeWizard(controller);
    }

    void manualCablingWaitsForTheOperator()
    {
        ProvisionJob job = wizardRunJob(false);
        job.portIsolationMode = PortIsolationMode::manualPhysical;
        // Without a switch there are no uplinks to spare, and the plan is cut to two ports, with a
        // role set on port 1 alone.
        job.criticalPorts.clear();
        job.portPlan = PortPlan::defaultPortPlan(2);
        job.portPlan[0].role = PortPlanRole::encoder;
        auto controller = readyWith(job);
        QCoro::Task<void> run = controller->run().startProvisioning();
        // This gate is a different one from factory detection: the run waits until the operator
        // says that the unit is connected.
        QTRY_VERIFY(controller->run().awaitingManualConnect());
        QCOMPARE(controller->run().manualConnectPort(), std::optional<int>(1));
        QCOMPARE(controller->run().manualConnectRole(), std::optional<DeviceRole>(DeviceRole::encoder));
        QVERIFY(controller->job().registry.isEmpty());
        // The second confirmation comes after the gate has been answered and must change nothing;
        // one provisioned entry is expected at the end. No unit is put on the bench, so the
        // confirmation alone lets the port go on.
        controller->run().confirmManualPhysicalConnect();
        controller->run().confirmManualPhysicalConnect();
        QTRY_VERIFY(!controller->isRunning());
        waitTask(std::move(run));
        QVERIFY(!controller->run().awaitingManualConnect());
        QCOMPARE(registryCount(controller->job(), ProvisioningStatus::provisioned), 1);
        QVERIFY(m_fixture->switchFake().calls.isEmpty());
    }

    void abortAndWaitDropsPreviewProgress()
    {
        auto controller = readyWith(wizardRunJob(true, {3, 4, 5, 6}));
        QCoro::Task<void> run = controller->run().startProvisioning();
        QTRY_VERIFY(controller->run().awaitingFactoryDetect());
        // Answers the gate before the countdown does, which leaves a skipped entry for port 1 as
        // the progress to be dropped.
        controller->run().nextSwitchPort();
        QTRY_COMPARE(controller->run().gatePort(), std::optional<int>(2));
        QCOMPARE(controller->job().registry.size(), 1);
        waitTask(controller->run().abortProvisioningAndWait());
        waitTask(std::move(run));
        // A live run that is aborted ends in the aborted phase. A preview goes back to setup with
        // an empty registry, since nothing real was done.
        QCOMPARE(controller->job().phase, JobPhase::setup);
        QVERIFY(controller->job().registry.isEmpty());
        QVERIFY(controller->job().logLines.last().endsWith(QStringLiteral("Discarded preview-mode progress")));
        // The stored job is still there, with its registry emptied like the one in memory.
        QVERIFY(waitTask(m_fixture->registry().loadJob())->registry.isEmpty());
    }

    void abortWithoutARunOnlyStopsBenchAuto()
    {
        auto controller = readyWith(wizardRunJob(false));
        // Set through the test access, so the flag is on without any bench work behind it.
        Access::setBenchAutoActive(*controller, true);
        waitTask(controller->run().abortProvisioning());
        QVERIFY(!controller->bench().benchAutoActive());
        // With no run to stop, no request may be left standing; only bench auto is turned off.
        QVERIFY(!controller->abortRequested());
    }

    void abortAndWaitEndsTheRunAtAGate()
    {
        auto controller = readyWith(wizardRunJob(false));
        QCoro::Task<void> run = controller->run().startProvisioning();
        QTRY_VERIFY(controller->run().awaitingFactoryDetect());
        // Returns once the run has ended, so the checks need no further turn of the event loop.
        waitTask(controller->run().abortProvisioningAndWait());
        QVERIFY(!controller->isRunning());
        QVERIFY(!controller->run().awaitingFactoryDetect());
        QCOMPARE(controller->job().phase, JobPhase::aborted);
        // The restore must be sent once, not by the abort and the run's own end both. The filter
        // does not match disablePorts or the single enablePort 1.
        QCOMPARE(m_fixture->switchFake().calls.filter(QStringLiteral("enablePorts")).size(), 1);
        waitTask(std::move(run));
    }

    // The run sits in a save that does not end: the wait gives up and the run clears isRunning itself.
    void abortAndWaitLeavesARunThatDoesNotStopToItself()
    {
        auto services = m_fixture->services();
        auto hold = std::make_shared<SignalLatch>();
        // Shared pointers, so the save function and the test see the same flag and latch for as
        // long as either needs them.
        auto holding = std::make_shared<bool>(false);
        const auto save = services.jobs.save;
        services.jobs.save = [save, hold, holding](std::shared_ptr<const ProvisionJob> job,
                                                   std::function<bool()> stillCurrent) -> QCoro::Task<void> {
            // The second condition matters for saves after the release: waiting for a signal that
            // has already been sent would never end.
            if (*holding && !hold->isReleased())
                co_await qCoro(hold.get(), &SignalLatch::released);
            // The real save still runs after the hold, so the job is stored as usual once the
            // latch opens.
            co_await save(std::move(job), std::move(stillCurrent));
        };
        // A short limit, so the test does not sit through the normal wait before the abort gives
        // up.
        services.timings.abortWaitLimit = std::chrono::milliseconds(30);
        auto controller = m_fixture->make(services);
        // The hold is turned on only after this and after the job is set, so a save during the
        // start-up would pass straight through.
        waitTask(controller->initialize());
        Access::job(*controller) = wizardRunJob(false);
        *holding = true;
        QCoro::Task<void> run = controller->run().startProvisioning();
        // Returns when the limit is over although the run is still inside its save. The abort
        // request stays set, and the run finds it once the save ends.
        waitTask(controller->run().abortProvisioningAndWait());
        QVERIFY(controller->isRunning());
        QVERIFY(controller->abortRequested());
        // Lets the save finish. From here the run sees the request, stops and clears its own
        // running state, with nobody waiting for it.
        hold->release();
        QTRY_VERIFY(!controller->isRunning());
        waitTask(std::move(run));
        QCOMPARE(controller->job().phase, JobPhase::aborted);
    }

    void failedRunLeavesThePortsUnknown()
    {
        auto controller = readyWith(wizardRunJob(false));
        // The isolation of all the ports goes through, and then the opening of port 1 is refused.
        // The run fails while the working ports are closed.
        m_fixture->switchFake().failWith = [](const QString &line) {
            return line == QLatin1String("enablePort 1") ? QStringLiteral("HTTP 500 from switch.cgi") : QString();
        };
        bool threw = false;
        try {
            waitTask(controller->run().startProvisioning());
        } catch (const KelzoException &e) {
            // True only for the switch's own text, so an exception from elsewhere fails the test.
            threw = e.message() == QLatin1String("HTTP 500 from switch.cgi");
        }
        QVERIFY(threw);
        QVERIFY(!controller->isRunning());
        // The error is kept for the page as well as thrown, because the run that raised it is
        // over.
        QCOMPARE(controller->run().switchLostMessage(), std::optional<QString>(QStringLiteral("HTTP 500 from switch.cgi")));
        // After the failure neither the gate's port nor one that the run had not reached is shown
        // as open or isolated.
        QCOMPARE(controller->isolation().isolationStatusFor(1), PortIsolationUiStatus::unknown);
        QCOMPARE(controller->isolation().isolationStatusFor(4), PortIsolationUiStatus::unknown);
        // The isolation still counts as in force, so the wizard does not take the ports for
        // restored.
        QVERIFY(controller->isolation().workingPortsIsolated());
    }

    void failedOrchestratorSaveReachesJobSaveError()
    {
        auto services = m_fixture->services();
        services.jobs.save = [](std::shared_ptr<const ProvisionJob>, std::function<bool()>) -> QCoro::Task<void> {
            throw KelzoException(QStringLiteral("disk full"));
            // Never reached, but it makes the lambda a coroutine. The exception then travels in
            // the task and is thrown where the save is awaited, not at the call.
            co_return;
        };
        auto controller = m_fixture->make(services);
        waitTask(controller->initialize());
        Access::job(*controller) = wizardRunJob(true);
        QVERIFY_THROWS_EXCEPTION(KelzoException, waitTask(controller->run().startProvisioning()));
        // The run fails with the store's exception, and the controller keeps the same reason with
        // a sentence of its own in front.
        QCOMPARE(controller->jobSaveError(), std::optional<QString>(QStringLiteral("The job could not be saved: disk full")));
        QVERIFY(!controller->isRunning());
    }

    // Without a secret store that answers, the job is still stored and the
    // run goes on; the controller says what is not kept and what works.
    void secretStoreThatRefusesLeavesTheRunGoing_data()
    {
        QTest::addColumn<bool>("preview");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("problem");
        // This row keeps no new password, yet the save still wants to remove one from before. That
        // needs the secret store too, so the notice speaks of removing and not of storing.
        QTest::newRow("preview, a password kept before stays")
            << true << QString() << "A switch password left from before could not be removed from the secret store";
        QTest::newRow("live, the password is not kept")
            << false << "s3cret" << "The switch password could not be stored in the secret store";
    }
    void secretStoreThatRefusesLeavesTheRunGoing()
    {
        QFETCH(bool, preview);
        QFETCH(QString, password);
        QFETCH(QString, problem);
        // Set before the run, so its saves meet a store that does not answer.
        m_fixture->secrets().unavailable = true;
        ProvisionJob job = wizardRunJob(preview, {2, 3, 4, 5, 6});
        job.switchPassword = password;
        auto controller = readyWith(job);
        QCoro::Task<void> run = controller->run().startProvisioning();
        QVERIFY(controller->isRunning());
        // A preview detects a simulated unit by itself, while a live run needs one on the bench.
        if (!preview) {
            QTRY_VERIFY(controller->run().awaitingFactoryDetect());
            m_fixture->bench().encoder = benchUnitAt(encoderIp(*controller), QStringLiteral("00:0b:78:00:60:01"));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!controller->isRunning(), 20000);
        waitTask(std::move(run));
        QCOMPARE(registryCount(controller->job(), ProvisioningStatus::provisioned), 1);
        // The two problems are kept apart: the save error is for a job that was not stored, and
        // the notice is for a password alone.
        QVERIFY(!controller->jobSaveError());
        QCOMPARE(controller->switchPasswordNotice(),
                 std::optional<QString>(problem + QStringLiteral(". The job itself is saved, and previews and runs work; "
                                                                 "a switch password is kept only until the wizard "
                                                                 "closes.")));
        const std::optional<ProvisionJob> stored = waitTask(m_fixture->registry().loadJob());
        // The job must have been written even though the secret store refused.
        QVERIFY(stored);
        QCOMPARE(stored->registry.size(), 1);
        // Looks at the raw stored text, so the password would be found in any field of it,
        // including one that loading ignores.
        QVERIFY(!waitTask(m_fixture->settings().get(JobRegistry::kKey))->contains(QStringLiteral("s3cret")));
        // The notice stays while later saves leave the password alone; a new job starts without it.
        waitTask(Access::persistJob(*controller));
        QVERIFY(controller->switchPasswordNotice());
        // The store answers again before the new job starts, so the notice is not raised afresh.
        m_fixture->secrets().unavailable = false;
        waitTask(controller->startNewJob());
        QVERIFY(!controller->switchPasswordNotice());
        closeWizard(controller);
    }

    // A secret service that refuses: the switch password waits in a key
    // file, and the wizard says so until a save finds it moved into the
    // service.
    void switchPasswordSetAsideIsSaid()
    {
        auto service = std::make_shared<test::LockedSecretService>();
        // A real store over the locked service, with the private key folder to fall back on when
        // the service refuses.
        KeychainSecretStore secrets(QStringLiteral("kelzo-test"), privateKeyFolder(m_fixture->context().paths()), service);
        JobRegistry registry(m_fixture->settings(), secrets);
        auto services = m_fixture->services();
        // Replaces the fixture's job store, so the save below goes through the registry and the
        // secrets made here.
        services.jobs = AvBulkProvisionJobStore::over(registry);
        auto controller = m_fixture->make(services);
        waitTask(controller->initialize());
        Access::job(*controller).switchPassword = QStringLiteral("sw1tch-pw");
        // The warning is expected. QtTest would also fail the test if it never came, so this
        // checks that the refusal is logged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[secrets\\] The secret service would "
                                                                             "not keep the secret named")));
        waitTask(Access::persistJob(*controller));
        // The path is asked from a key file store over the same folder, so the text must name the
        // file that really holds the password.
        QCOMPARE(controller->switchPasswordNotice(),
                 std::optional<QString>(QStringLiteral("The switch password is kept in the private key file %1 for now: "
                                                       "the desktop secret service would not take it (The collection is "
                                                       "locked). It moves into the secret service once that answers "
                                                       "again; unlock the keyring, then reopen this page.")
                                            .arg(KeyFileSecretStore(privateKeyFolder(m_fixture->context().paths()))
                                                     .pathOf(JobRegistry::kPasswordSecret))));
        // A password set aside is not a failed save.
        QVERIFY(!controller->jobSaveError());
        service->locked = false;
        // Nothing moves the password when the service is unlocked; the next save does it and then
        // clears the notice.
        waitTask(Access::persistJob(*controller));
        QVERIFY(!controller->switchPasswordNotice());
        QCOMPARE(service->kept.value(JobRegistry::kPasswordSecret), QByteArray("sw1tch-pw"));
        // The controller's job store is built over the local registry, so the controller goes
        // first.
        controller.reset();
    }

    void isolationModeIsKeptDuringARun()
    {
        auto controller = readyWith(wizardRunJob(false));
        QCoro::Task<void> run = controller->run().startProvisioning();
        QTRY_VERIFY(controller->run().awaitingFactoryDetect());
        // The whole job as text, so a change to any stored field would show and not only one to
        // the mode.
        const QString before = toJsonText(controller->job().toJson());
        // Ignored during a run, because the run has already isolated ports through the switch and
        // has to restore them the same way.
        controller->isolation().setPortIsolationMode(PortIsolationMode::manualPhysical);
        QCOMPARE(toJsonText(controller->job().toJson()), before);
        QCOMPARE(controller->job().portIsolationMode, PortIsolationMode::switchAutomated);
        waitTask(controller->run().abortProvisioning());
        QTRY_VERIFY(!controller->isRunning());
        waitTask(std::move(run));
    }

    void reviewWatchIsolatesAndOpensTheReviewedPort()
    {
        ProvisionJob job = wizardRunJob(false);
        job.portPlan[2].role = PortPlanRole::encoder;
        // Port 1 counts as done, so the review starts at port 2, which the plan makes a decoder.
        job.recordPortLedgerOutcome(1, PortLedgerStatus::provisioned);
        auto controller = readyWith(job);
        controller->review().enterPortReviewMode();
        QVERIFY(controller->showPortReviewCard());
        QCOMPARE(controller->review().portReviewEntry()->port, 2);
        QVERIFY(controller->review().canOpenReviewPortWatch());
        waitTask(controller->review().openReviewPortWatch());
        QCOMPARE(controller->review().reviewWatchPort(), std::optional<int>(2));
        // A reference to the live list: the comparisons further down see calls that are added
        // later.
        QStringList &calls = m_fixture->switchFake().calls;
        QCOMPARE(calls, (QStringList{"connect 10.0.0.9", "disablePorts 1,2,3,4", "enablePort 2"}));
        QCOMPARE(controller->isolation().isolationStatusFor(2), PortIsolationUiStatus::open);
        QCOMPARE(controller->isolation().isolationStatusFor(1), PortIsolationUiStatus::isolated);
        // An encoder appears while port 2 expects a decoder. The watch reports it and goes on
        // waiting, and it registers nothing.
        m_fixture->bench().encoder = benchUnitAt(encoderIp(*controller), QStringLiteral("00:0b:78:00:60:09"));
        QTRY_COMPARE(controller->review().reviewWatchNote(), std::optional<QString>(QStringLiteral("Saw Encoder at %1 — waiting for Decoder")
                                                                                 .arg(encoderIp(*controller))));
        QVERIFY(controller->job().registry.isEmpty());

        // Moving the cursor moves the watch.
        controller->review().nextReviewPort();
        QTRY_COMPARE(controller->review().reviewWatchPort(), std::optional<int>(3));
        // The first three calls belong to the opening. The old port is closed before the next one
        // opens, so the two are not open together.
        QCOMPARE(calls.mid(3), (QStringList{"setPortEnabled 2 off", "enablePort 3"}));
        QCOMPARE(controller->isolation().isolationStatusFor(2), PortIsolationUiStatus::isolated);
        QTRY_VERIFY(controller->review().reviewWatchMessage()->startsWith(QStringLiteral("Saw Encoder at ")));

        waitTask(controller->review().closeReviewPortWatch());
        // Five calls were made so far, three for the opening and two for the move. The close opens
        // all the working ports and not only the watched one.
        QCOMPARE(calls.mid(5), (QStringList{"enablePorts 1,2,3,4", "disconnect"}));
        QCOMPARE(controller->isolation().isolationStatusFor(3), PortIsolationUiStatus::open);
        QVERIFY(!controller->isolation().workingPortsIsolated());
        QVERIFY(!controller->isolation().hasIsolationSession());
    }

    void reviewProbeAsksTheExpectedAddress_data()
    {
        QTest::addColumn<int>("ledger");
        QTest::addColumn<bool>("answers");
        QTest::addColumn<int>("reachable");
        QTest::newRow("answers") << int(PortLedgerStatus::failed) << true << 1;
        QTest::newRow("silent") << int(PortLedgerStatus::failed) << false << 0;
        // The address would answer, but a skipped port has nothing to be probed for. The value -1
        // stands for no result at all, as opposed to 0 for no answer.
        QTest::newRow("skipped: nothing to ask") << int(PortLedgerStatus::skipped) << true << -1;
    }
    void reviewProbeAsksTheExpectedAddress()
    {
        QFETCH(int, ledger);
        QFETCH(bool, answers);
        QFETCH(int, reachable);
        ProvisionJob job = wizardRunJob(false);
        PortOutcome outcome;
        // The probe takes its address from the recorded outcome, the one assigned in the run and
        // not the factory one.
        outcome.assignedIp = QStringLiteral("10.8.0.10");
        job.recordPortLedgerOutcome(1, PortLedgerStatus(ledger), outcome);
        if (answers)
            m_fixture->bench().live << QStringLiteral("10.8.0.10");
        auto controller = readyWith(job);
        controller->review().enterPortReviewMode();
        // A skipped port counts as done, so review starts after it.
        controller->review().jumpReviewPort(1);
        QCOMPARE(controller->review().portReviewEntry()->port, 1);
        if (reachable < 0) {
            QVERIFY(!controller->review().reviewProbeReachable());
            return;
        }
        QTRY_COMPARE(controller->review().reviewProbeReachable(), std::optional<bool>(reachable == 1));
        // The answer is also written to the port's ledger, so it is kept with the port and not
        // only in the review step.
        QCOMPARE(controller->review().portReviewLedger()->lastProbeReachable, std::optional<bool>(reachable == 1));
    }

    void finishWithoutCommitForgetsTheSavedJob()
    {
        ProvisionJob job = wizardRunJob(false);
        job.registry << test::registryEntry(1, DeviceRole::encoder, ProvisioningStatus::verified, QStringLiteral("10.8.0.10"));
        job.recordPortLedgerOutcome(1, PortLedgerStatus::verified);
        job.verificationPassed = true;
        // Stores the job first, so that there is a saved one to forget.
        waitTask(m_fixture->registry().saveJob(std::make_shared<ProvisionJob>(job)));
        auto controller = readyWith(job);
        const int epoch = controller->persistEpoch();
        waitTask(controller->commit().finishVerifiedJobWithoutCommit());
        // Finishing raises the epoch by exactly one.
        QCOMPARE(controller->persistEpoch(), epoch + 1);
        QCOMPARE(controller->job().phase, JobPhase::complete);
        QVERIFY(controller->job().resultsAcknowledged);
        QVERIFY(controller->job().registry.isEmpty());
        QVERIFY(controller->job().portLedger.isEmpty());
        // The unit's address goes back to the list of reclaimable ones when the registry is
        // cleared, so it is not lost to the pool with the entry.
        QVERIFY(controller->job().reclaimablePoolIps.contains(QStringLiteral("10.8.0.10")));
        QVERIFY(!controller->review().portReviewMode());
        // Nothing is stored any more, as opposed to a stored job with an empty registry.
        QVERIFY(!waitTask(m_fixture->registry().loadJob()));
    }

    void failedWatchRestoresThePorts_data()
    {
        QTest::addColumn<bool>("restoreFails");
        QTest::newRow("restored") << false;
        QTest::newRow("restore fails") << true;
    }
    void failedWatchRestoresThePorts()
    {
        QFETCH(bool, restoreFails);
        auto controller = readyWith(wizardRunJob(false));
        m_fixture->switchFake().failWith = [restoreFails](const QString &line) {
            // The first condition stops the opening of port 1 in both rows. The second also
            // refuses the restore that follows, and only in the row that asks for it.
            if (line == QLatin1String("enablePort 1") || (restoreFails && line.startsWith(QStringLiteral("enablePorts"))))
                return QStringLiteral("HTTP 500");
            return QString();
        };
        controller->review().enterPortReviewMode();
        waitTask(controller->review().openReviewPortWatch());
        QVERIFY(!controller->review().reviewWatchPort());
        // False in both rows. When the restore is refused, the doubt shows in the unknown status
        // and in the message, not here.
        QVERIFY(!controller->isolation().workingPortsIsolated());
        // Refused calls are not listed by the fake, so the restore is found only where it was
        // accepted.
        QCOMPARE(m_fixture->switchFake().calls.contains(QStringLiteral("enablePorts 1,2,3,4")), !restoreFails);
        const QString log = controller->job().logLines.join(u'\n');
        QVERIFY(log.contains(QStringLiteral("Review watch open failed on port 1: HTTP 500")));
        if (restoreFails) {
            // The restore's result is added after the reason the opening failed, so neither hides
            // the other. The log carries both as well.
            QCOMPARE(*controller->review().reviewWatchMessage(),
                     QStringLiteral("Could not open port 1: HTTP 500 · Ports 1, 2, 3, 4 may still be isolated"));
            QVERIFY(log.contains(QStringLiteral("Ports 1, 2, 3, 4 may still be isolated")));
            QCOMPARE(controller->isolation().isolationStatusFor(2), PortIsolationUiStatus::unknown);
        } else {
            QCOMPARE(*controller->review().reviewWatchMessage(), QStringLiteral("Could not open port 1: HTTP 500"));
            QCOMPARE(controller->isolation().isolationStatusFor(2), PortIsolationUiStatus::open);
        }
        m_fixture->switchFake().failWith = nullptr;
        closeWizard(controller);
    }

    // The Run step is left (or the wizard closed) while a switch call of the
    // review watch's opening or of "Isolate all" is still under way: the close
    // waits for it, and the working ports end open on the switch, or the
    // wizard says which may still be isolated.
    void leavingWhileASwitchCallIsUnderWay_data()
    {
        QTest::addColumn<QString>("operation");
        // The beginning of the call that the fake keeps waiting; failOn is the beginning of the
        // calls it refuses. A row may use the same text for both, and the call is then held first
        // and refused afterwards.
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("failOn");
        QTest::addColumn<QString>("leave");
        QTest::newRow("watch isolating, Back") << "watch" << "disablePorts" << "" << "back";
        QTest::newRow("watch isolating, another step tapped") << "watch" << "disablePorts" << "" << "tap";
        // Here the ports are already isolated and the call under way is the one that opens port 1.
        // The text does not match enablePorts, so the restore is not held.
        QTest::newRow("watch opening its port, another step tapped") << "watch" << "enablePort 1" << "" << "tap";
        // The only row in which the ports stay isolated, because the restore itself is refused.
        QTest::newRow("watch isolating, the restore refused") << "watch" << "disablePorts" << "enablePorts" << "tap";
        // The controller is destroyed while its watch is still being opened. What is left of the
        // work must end on the switch without it.
        QTest::newRow("watch isolating, the wizard closed") << "watch" << "disablePorts" << "" << "close";
        QTest::newRow("isolate all refused, undone after Back") << "isolate all" << "disablePorts" << "disablePorts"
                                                                << "back";
        QTest::newRow("isolate all refused, another step tapped") << "isolate all" << "disablePorts"
                                                                  << "disablePorts" << "tap";
    }
    void leavingWhileASwitchCallIsUnderWay()
    {
        QFETCH(QString, operation);
        QFETCH(QString, held);
        QFETCH(QString, failOn);
        QFETCH(QString, leave);
        auto controller = readyWith(wizardRunJob(false));
        // The Run step must be the current one, since it is the leaving of this step that cleans
        // up.
        controller->goToStep(3);
        QCOMPARE(controller->step(), 3);
        test::RecordingSwitch &fake = m_fixture->switchFake();
        fake.failWith = [failOn](const QString &line) {
            return !failOn.isEmpty() && line.startsWith(failOn) ? QStringLiteral("HTTP 500") : QString();
        };
        fake.holdOn = held;
        // Optional, because the task is made in one of two branches and awaited only much later,
        // after the leave.
        std::optional<QCoro::Task<void>> operating;
        if (operation == QLatin1String("watch")) {
            controller->review().enterPortReviewMode();
            operating.emplace(controller->review().openReviewPortWatch());
        } else {
            operating.emplace(controller->isolation().isolateAll());
        }
        // Proves that the call has reached the switch and is waiting there; leaving earlier would
        // test nothing.
        QTRY_COMPARE(fake.held, 1);

        std::optional<QCoro::Task<void>> leaving;
        // Back only starts its preparation here. It waits for the held call, so awaiting it before
        // the release would never end.
        if (leave == QLatin1String("back"))
            leaving.emplace(controller->prepareLeaveRunStep());
        else if (leave == QLatin1String("tap"))
            controller->goToStep(2);
        else
            controller.reset();
        // The held call is answered once what the leave sends without waiting for it has been answered.
        QTRY_COMPARE(fake.inFlight, fake.held);
        fake.releaseHeld();
        // The operation must come to its end in each case, even when the controller that started
        // it is gone.
        waitTask(std::move(*operating));
        if (leaving) {
            waitTask(std::move(*leaving));
            // Back changes the step after its preparation is done, whereas a tapped step was asked
            // for at once.
            controller->goToStep(2);
        }
        // The disconnect must be the last call, so nothing reaches the switch after its session is
        // closed.
        QTRY_COMPARE(fake.calls.value(fake.calls.size() - 1), QStringLiteral("disconnect"));
        // A refused disablePorts leaves nothing isolated in the end. Only a refused enablePorts
        // does.
        const bool refused = failOn == QLatin1String("enablePorts");
        // The fake's own record of the ports, independent of what the wizard believes about them.
        QCOMPARE(fake.isolated, refused ? (QSet<int>{1, 2, 3, 4}) : QSet<int>{});
        // After the close there is no controller to ask, so the state of the switch is all that is
        // checked.
        if (!controller)
            return;
        QTRY_VERIFY(!controller->isolation().hasIsolationSession());
        QVERIFY(!controller->review().reviewWatchBusy());
        QVERIFY(!controller->isolation().isolationBusy());
        QVERIFY(!controller->review().reviewWatchPort());
        QCOMPARE(controller->step(), 2);
        // The wizard's view has to agree with the switch: open after a restore, unknown and not
        // isolated when the restore was refused.
        for (int port = 1; port <= 4; ++port)
            QCOMPARE(controller->isolation().isolationStatusFor(port),
                     refused ? PortIsolationUiStatus::unknown : PortIsolationUiStatus::open);
        if (refused)
            QCOMPARE(controller->isolation().isolationMessage(),
                     std::optional<QString>(QStringLiteral("Ports 1, 2, 3, 4 may still be isolated")));
    }

    void previewSendsNothingToTheSwitch()
    {
        auto controller = readyWith(wizardRunJob(true));
        // Moves only the focus of the controls. The review cursor has its own start, which is why
        // the watch below names port 1.
        controller->isolation().setIsolationFocusPort(2);
        waitTask(controller->isolation().isolateAll());
        waitTask(controller->isolation().restoreAllPorts());
        QCOMPARE(controller->isolation().isolationMessage(), std::optional<QString>(QStringLiteral("Preview: restore all (no switch ops)")));
        // The fetch reports success, so a caller that waits for an open port can go on in a
        // preview.
        QVERIFY(waitTask(controller->isolation().fetchFocusPort()));
        waitTask(controller->isolation().refreshPortIsolationStatus());
        controller->review().enterPortReviewMode();
        waitTask(controller->review().openReviewPortWatch());
        QCOMPARE(controller->review().reviewWatchMessage(), std::optional<QString>(QStringLiteral("Preview: Watching %1 / %2 on port 1…")
                                                                              .arg(encoderIp(*controller), decoderIp(*controller))));
        waitTask(controller->review().closeReviewPortWatch());
        // Stronger than an empty list of calls: no switch client was even made.
        QCOMPARE(m_fixture->switchFake().made, 0);
        QVERIFY(m_fixture->switchFake().calls.isEmpty());
    }

    void isolationControls_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("focus");
        QTest::addColumn<QString>("failOn");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("status");
        QTest::newRow("isolate") << "isolate" << 3 << "" << QStringList{"setPortEnabled 3 off"} << "Port 3 isolated"
                                 << int(PortIsolationUiStatus::isolated);
        // Port 5 is an uplink, so the control answers with a message and sends nothing. Its status
        // stays unknown, because uplinks are not tracked.
        QTest::newRow("isolate uplink") << "isolate" << 5 << "" << QStringList{} << "Port 5 is uplink — not isolated"
                                        << int(PortIsolationUiStatus::unknown);
        // The refusal matches only the off call. The undo, the same call with on, goes through, so
        // the message has no warning about the port.
        QTest::newRow("isolate fails, undone") << "isolate" << 3 << "setPortEnabled 3 off"
                                               << QStringList{"setPortEnabled 3 on"} << "Isolate port 3 failed: HTTP 500"
                                               << int(PortIsolationUiStatus::error);
        // The shorter text matches off and on, so the undo is refused too. No call is listed, and
        // the message adds that the port may still be isolated.
        QTest::newRow("isolate fails, undo fails") << "isolate" << 3 << "setPortEnabled 3" << QStringList{}
                                                   << "Isolate port 3 failed: HTTP 500 — Port 3 may still be isolated"
                                                   << int(PortIsolationUiStatus::error);
        QTest::newRow("fetch") << "fetch" << 3 << "" << QStringList{"enablePort 3"} << "Port 3 open"
                               << int(PortIsolationUiStatus::open);
        QTest::newRow("fetch uplink") << "fetch" << 6 << "" << QStringList{} << "Port 6 is uplink — already reachable"
                                      << int(PortIsolationUiStatus::unknown);
        // A refused isolation of all may have reached some ports, so the restore of all four
        // follows it.
        QTest::newRow("isolate all fails") << "isolate all" << 3 << "disablePorts" << QStringList{"enablePorts 1,2,3,4"}
                                           << "Isolate all failed: HTTP 500" << int(PortIsolationUiStatus::error);
        // A failed restore has nothing to undo it with, so the message names the ports that may
        // still be isolated.
        QTest::newRow("restore all fails") << "restore all" << 3 << "enablePorts" << QStringList{}
                                           << "Restore all failed: HTTP 500 — Ports 1, 2, 3, 4 may still be isolated"
                                           << int(PortIsolationUiStatus::error);
    }
    void isolationControls()
    {
        QFETCH(QString, operation);
        QFETCH(int, focus);
        QFETCH(QString, failOn);
        QFETCH(QStringList, calls);
        QFETCH(QString, message);
        QFETCH(int, status);
        auto controller = readyWith(wizardRunJob(false));
        test::RecordingSwitch &fake = m_fixture->switchFake();
        fake.failWith = [failOn](const QString &line) {
            return !failOn.isEmpty() && line.startsWith(failOn) ? QStringLiteral("HTTP 500") : QString();
        };
        controller->isolation().setIsolationFocusPort(focus);
        if (operation == QLatin1String("isolate"))
            waitTask(controller->isolation().isolateFocusPort());
        else if (operation == QLatin1String("fetch"))
            waitTask(controller->isolation().fetchFocusPort());
        else if (operation == QLatin1String("isolate all"))
            waitTask(controller->isolation().isolateAll());
        else
            waitTask(controller->isolation().restoreAllPorts());
        QStringList sent = fake.calls;
        // The connect is taken out, so the rows list only the calls on ports, including the rows
        // that send none.
        sent.removeAll(QStringLiteral("connect 10.0.0.9"));
        QCOMPARE(sent, calls);
        QCOMPARE(controller->isolation().isolationMessage(), std::optional<QString>(message));
        QCOMPARE(int(controller->isolation().isolationStatusFor(focus)), status);
        QVERIFY(!controller->isolation().isolationBusy());
        // Each failure must also be the last line of the job's log, in the same words as on the
        // page.
        if (message.contains(QStringLiteral("failed")))
            QVERIFY(controller->job().logLines.last().endsWith(message));
        fake.failWith = nullptr;
        closeWizard(controller);
    }

    void refreshReadsThePortsFromTheSwitch_data()
    {
        QTest::addColumn<int>("pvid");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("status");
        QTest::newRow("isolation VLAN") << 3805 << true << int(PortIsolationUiStatus::isolated);
        // A VLAN close to the one above is not enough to count as isolated; 3800 and 3853 both
        // read as open on an enabled port.
        QTest::newRow("VLAN 3800") << 3800 << true << int(PortIsolationUiStatus::open);
        // A port that is switched off counts as isolated whatever its VLAN is.
        QTest::newRow("disabled") << 1 << false << int(PortIsolationUiStatus::isolated);
        QTest::newRow("VLAN 3853") << 3853 << true << int(PortIsolationUiStatus::open);
    }
    void refreshReadsThePortsFromTheSwitch()
    {
        QFETCH(int, pvid);
        QFETCH(bool, enabled);
        QFETCH(int, status);
        auto controller = readyWith(wizardRunJob(false));
        controller->isolation().setIsolationFocusPort(4);
        // Gives port 4 a known status before the refresh, to show below that a port missing from
        // the snapshot keeps it.
        waitTask(controller->isolation().fetchFocusPort());
        // The snapshot holds port 1 from the row and uplink port 5, which looks isolated in both
        // ways and must still not be listed.
        m_fixture->switchFake().snapshot.ports = {SwitchPortState{1, enabled, pvid}, SwitchPortState{5, false, 3805}};
        waitTask(controller->isolation().refreshPortIsolationStatus());
        QCOMPARE(controller->isolation().isolationMessage(), std::optional<QString>(QStringLiteral("Port isolation status refreshed")));
        QCOMPARE(int(controller->isolation().isolationStatusFor(1)), status);
        // Absent from the snapshot: an earlier status stays, none stays unknown; uplinks are not shown.
        QCOMPARE(controller->isolation().isolationStatusFor(4), PortIsolationUiStatus::open);
        QCOMPARE(controller->isolation().isolationStatusFor(2), PortIsolationUiStatus::unknown);
        QVERIFY(!controller->isolation().isolationStatus().contains(5));
        closeWizard(controller);
    }

    void verificationFollowsTheRegistry_data()
    {
        QTest::addColumn<bool>("unitsAnswer");
        QTest::newRow("verified") << true;
        QTest::newRow("not verified") << false;
    }
    void verificationFollowsTheRegistry()
    {
        QFETCH(bool, unitsAnswer);
        ProvisionJob job = wizardRunJob(false);
        job.registry << test::registryEntry(1, DeviceRole::encoder, ProvisioningStatus::provisioned, QStringLiteral("10.8.0.10"));
        // The verification has to find a unit with both an address and a MAC, as a run would have
        // left it.
        job.registry.last().assignedMac = QStringLiteral("00:0b:78:00:60:01");
        job.phase = JobPhase::ready;
        auto controller = readyWith(job);
        m_fixture->units().verifyOk = unitsAnswer;
        waitTask(controller->commit().runVerification());
        QVERIFY(!controller->isRunning());
        QCOMPARE(controller->job().verificationPassed, unitsAnswer);
        // The page asks to confirm the results only when the verification passed, and no longer
        // once they are acknowledged.
        QCOMPARE(controller->run().shouldConfirmProvisionResults(), unitsAnswer);
        // The outcome is stored in both cases, so a failed verification is not lost when the
        // wizard is reopened.
        QCOMPARE(waitTask(m_fixture->registry().loadJob())->verificationPassed, unitsAnswer);
        if (unitsAnswer) {
            waitTask(controller->run().acknowledgeProvisionResults());
            QVERIFY(!controller->run().shouldConfirmProvisionResults());
        }
    }

    void registryEditsWaitForBenchWork()
    {
        ProvisionJob job = wizardRunJob(false);
        job.registry << test::registryEntry(1, DeviceRole::encoder, ProvisioningStatus::failed, QStringLiteral("10.8.0.10"))
                     << test::registryEntry(2, DeviceRole::decoder, ProvisioningStatus::verified, QStringLiteral("10.8.1.10"));
        // The failed entry's address is already in the list. Removing the entry must not add it a
        // second time, which the comparison with a single address shows below.
        job.reclaimablePoolIps << QStringLiteral("10.8.0.10");
        auto controller = readyWith(job);
        // Busy bench work blocks the edits even though no run is under way.
        Access::setBenchBusy(*controller, DeviceRole::encoder);
        QVERIFY(controller->isRegistryMutationBlocked());
        // All three edits are dropped without an error while the bench is busy, and both entries
        // stay.
        waitTask(controller->commit().removeRegistryEntry(QStringLiteral("e1")));
        waitTask(controller->commit().retryFailedEntry(QStringLiteral("e1")));
        waitTask(controller->commit().removeAllFailedRegistryEntries());
        QCOMPARE(controller->job().registry.size(), 2);

        // A second controller gets the same job but no bench work, so the only difference between
        // the two is the block.
        auto free = readyWith(job);
        QVERIFY(!free->isRegistryMutationBlocked());
        waitTask(free->commit().removeAllFailedRegistryEntries());
        QCOMPARE(free->job().registry.size(), 1);
        QCOMPARE(free->job().reclaimablePoolIps, QStringList{QStringLiteral("10.8.0.10")});
        QVERIFY(free->job().logLines.last().endsWith(QStringLiteral("Cleared 1 failed registry entries")));
        // Only the verified decoder is left after the failed entry is cleared, so the job now
        // counts as verified although the test never set the flag.
        QVERIFY(free->job().verificationPassed);
        QCOMPARE(waitTask(m_fixture->registry().loadJob())->registry.size(), 1);
        const int lines = int(free->job().logLines.size());
        // With nothing failed, a second clearing adds no line to the log.
        waitTask(free->commit().removeAllFailedRegistryEntries());
        QCOMPARE(free->job().logLines.size(), lines);
    }

    void saveToBoot_data()
    {
        QTest::addColumn<bool>("defer");
        QTest::addColumn<bool>("verified");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("message");
        // Deferring is a valid answer and returns true without verification and without a call to
        // the switch, but it does not mark the job as saved.
        QTest::newRow("deferred") << true << false << true << QStringList{} << "";
        QTest::newRow("not verified") << false << false << false << QStringList{}
                                      << "Save blocked: verification not passed.";
        // The save uses a session of its own, opened before it and closed after it.
        QTest::newRow("saved") << false << true << true << QStringList{"connect 10.0.0.9", "saveToBoot", "disconnect"} << "";
    }
    void saveToBoot()
    {
        QFETCH(bool, defer);
        QFETCH(bool, verified);
        QFETCH(bool, result);
        QFETCH(QStringList, calls);
        QFETCH(QString, message);
        ProvisionJob job = wizardRunJob(false);
        job.verificationPassed = verified;
        auto controller = readyWith(job);
        QCOMPARE(waitTask(controller->commit().saveToBoot(defer)), result);
        QCOMPARE(m_fixture->switchFake().calls, calls);
        // The message may be unset, which the rows without a text expect.
        QCOMPARE(controller->commit().saveToBootMessage().value_or(QString()), message);
        if (!message.isEmpty())
            QVERIFY(controller->job().logLines.last().endsWith(message));
        if (defer)
            QVERIFY(controller->job().logLines.last().endsWith(QStringLiteral("Operator deferred save-to-boot.")));
        // The job counts as saved only in the verified row; the deferred one returned true and
        // still stays unsaved.
        QCOMPARE(controller->job().savedToBoot, verified);
        // The job is stored after each of the three outcomes, the blocked one too.
        QVERIFY(waitTask(m_fixture->registry().loadJob()));
    }

    void exportAddsTheSwitchToTheDeviceList()
    {
        auto services = m_fixture->services();
        ServiceProvider *provider = &servicesOf(m_fixture->context());
        // Uses the real exporter over the test's own services, so the device list read below is
        // really written.
        services.importToDeviceList = [provider](ProvisionJob job, QString tag) {
            return ProvisionJobDeviceListExporter::importToDeviceList(*provider, std::move(job), std::move(tag));
        };
        auto controller = m_fixture->make(services);
        waitTask(controller->initialize());
        ProvisionJob job = wizardRunJob(false);
        job.registry << test::registryEntry(1, DeviceRole::encoder, ProvisioningStatus::verified, QStringLiteral("10.8.0.10"));
        // The verified flag is set next to the verified entry before the export is asked whether
        // it can run.
        job.verificationPassed = true;
        Access::job(*controller) = job;
        QVERIFY(controller->commit().canExportToDeviceList());
        const ProvisionDeviceListImportResult result = waitTask(controller->commit().addToDeviceList(QStringLiteral("Lobby")));
        // The job has a switch and one verified encoder, and the import counts one device.
        QCOMPARE(result.imported, 1);
        // Reads the devices again before the list is counted, so the check does not rest on an
        // older list.
        waitTask(m_fixture->context().devices().getAllDevice());
        QCOMPARE(m_fixture->context().devices().allDevices.size(), 1);
    }
};

// The runs need a turning event loop for their tasks and timers, which the core application gives
// without a window system.
QTEST_GUILESS_MAIN(TestProvisioningWizardRun)
#include "tst_provisioning_wizard_run.moc"
