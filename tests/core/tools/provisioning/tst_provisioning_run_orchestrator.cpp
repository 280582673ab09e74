// The orchestrator over a switch and units in memory: the order of what a
// live run sends, the saves after each port, what a preview leaves alone,
// the paths that leave the job aborted with its ports re-enabled (abort, a
// gate or a port that throws, a verification whose unit dies), the refusals
// made before anything is sent, the one run at a time per instance, and the
// switch password that reaches no saved job, log line or event.
#include "core/tools/provisioning/provisioning_orchestrator.h"
#include "core/tools/provisioning/provisioning_run_guard.h"
#include "peers/provisioning/recording_endpoints.h"
#include "peers/provisioning/recording_switch_api.h"
#include "platform/kelzo_exception.h"
#include "support/wait_task.h"

#include <QCoro/QCoroSignal>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::provisioning;
using kelzo::test::waitTask;

namespace {

// cleanup() looks for this text in each saved job and each logged line, so every test in the class
// checks for the password without doing so itself.
const QString kRunPassword = QStringLiteral("Canary-4410:pw");

// Six ports with 5 and 6 critical leave 1 to 4 as working ports, alternating encoder and decoder.
// The expected switch calls, addresses and VLANs in the tests all follow from these values.
std::shared_ptr<ProvisionJob> runJob(EndpointProductLine line = EndpointProductLine::kv687)
{
    auto job = std::make_shared<ProvisionJob>(QStringLiteral("42"), SwitchModel::kv735, line);
    job->portIsolationMode = PortIsolationMode::switchAutomated;
    job->switchIp = QStringLiteral("10.0.0.9");
    job->switchPassword = kRunPassword;
    job->portCount = 6;
    job->criticalPorts = {5, 6};
    job->portPlan = PortPlan::defaultPortPlan(6);
    job->portPlan[0].role = PortPlanRole::encoder;
    job->portPlan[1].role = PortPlanRole::decoder;
    job->portPlan[2].role = PortPlanRole::encoder;
    job->portPlan[3].role = PortPlanRole::decoder;
    job->ipPools = IpPoolConfig::of({"10.8.0.10", "10.8.0.20", "10.8.1.10", "10.8.1.20"});
    job->dryRun = false;
    // With this salt, port 1 is expected to get 00:0b:78:00:00:0b. Another value could change the
    // MAC addresses that the tests spell out.
    job->macSalt = 0;
    return job;
}

QCoro::Task<bool> nothingAnswers(QString)
{
    co_return false;
}

// Gate answers are made outside the gates' coroutines (a braced temporary
// in a coroutine's body may be destroyed twice by this platform's compiler).
FactoryDetectGateResult hitFor(const PortProvisionStep &step)
{
    // Every hit carries the same MAC address whichever port it is for. Factory address and role
    // follow the step.
    return FactoryDetectHit{{step.identity.factoryIp, QStringLiteral("00:0b:78:00:60:01"), step.role}};
}

FactoryDetectGateResult skipped()
{
    return FactoryDetectSkipped{};
}

// Turns the outcome into text: the message of a KelzoException, or an empty string when the task
// ends normally. An exception of another type passes through and fails the test.
QString failureOf(QCoro::Task<> task)
{
    try {
        waitTask(std::move(task));
    } catch (const KelzoException &e) {
        return e.message();
    }
    return QString();
}

} // namespace

// Holds a gate open until the test lets it go.
class GateLatch : public QObject
{
    Q_OBJECT
public:
    // Set by the gate before it waits. The test waits for it, so that release() does not emit its
    // signal before the gate is listening.
    bool entered = false;
    void release() { Q_EMIT released(); }
Q_SIGNALS:
    void released();
};

// The recording switch and units are replaced for each test, and the saves and events are cleared.
// The guard stays the same throughout, so a run that failed to let go of it would show in
// cleanup().
class TestProvisioningRunOrchestrator : public QObject
{
    Q_OBJECT

    test::RecordingSwitch m_switch;
    test::RecordingEndpoints m_units;
    ProvisioningRunGuard m_guard;
    // The job as text at the moment of each save. The job object goes on changing during a run, so
    // keeping the pointer would show just its final state.
    QStringList m_saved;
    QList<OrchestratorEvent> m_events;

    // Orchestrators built from these options share the recording switch, the units and the guard.
    // Two of them in one test therefore compete as two windows of one program would.
    ProvisioningOrchestratorOptions options()
    {
        ProvisioningOrchestratorOptions o;
        o.switchApis = m_switch.factory();
        o.endpoints = m_units.factory();
        o.settleDelay = std::chrono::milliseconds(0);
        o.guard = &m_guard;
        o.addressProbe = nothingAnswers;
        // Finishes without suspending, so a save is recorded before the run takes its next step.
        o.persist = [this](std::shared_ptr<const ProvisionJob> job) -> QCoro::Task<> {
            m_saved.append(toJsonText(job->toJson()));
            co_return;
        };
        return o;
    }
    OrchestratorListener listener()
    {
        // Copies each event, so it can be examined after the run. Two orchestrators given this
        // listener write into the same list.
        return [this](const OrchestratorEvent &e) { m_events.append(e); };
    }
    // Counts the events that currently hold the alternative E of the variant, so the type is the
    // only thing compared.
    template <typename E>
    int eventCount() const
    {
        return int(std::count_if(m_events.cbegin(), m_events.cend(),
                                 [](const OrchestratorEvent &e) { return std::holds_alternative<E>(e); }));
    }
    QStringList logged() const
    {
        QStringList out;
        for (const OrchestratorEvent &e : m_events)
            if (const auto *log = std::get_if<OrchestratorLogEvent>(&e))
                out << log->message;
        return out;
    }

private Q_SLOTS:
    void init()
    {
        // Assigning new recorders also drops the failWith hook of the previous test, which would
        // otherwise go on failing calls in the next one.
        m_switch = test::RecordingSwitch();
        m_units = test::RecordingEndpoints();
        m_saved.clear();
        m_events.clear();
    }

    // Runs after every test, including those that end in an abort or an exception. It covers
    // saves, log lines and the release of the guard, so a path that leaves the guard held fails
    // here.
    void cleanup()
    {
        for (const QString &saved : std::as_const(m_saved))
            QVERIFY2(!saved.contains(kRunPassword), "a saved job holds the switch password");
        for (const QString &line : logged())
            QVERIFY2(!line.contains(kRunPassword), qPrintable(line));
        QVERIFY(!m_guard.busy());
    }

    void liveRunOpensOnePortAtATime()
    {
        auto job = runJob();
        ProvisioningOrchestrator run(job, options());
        waitTask(run.runProvisioning(listener()));
        // The critical ports 5 and 6 appear in no call. Each working port is switched off again
        // before the next one is switched on, so at most one factory unit can be reached at a
        // time. Re-enabling needs the connection and so comes before the disconnect.
        QCOMPARE(m_switch.calls,
                 (QStringList{"connect 10.0.0.9", "disablePorts 1,2,3,4", "enablePort 1", "setPortEnabled 1 off", "enablePort 2",
                              "setPortEnabled 2 off", "enablePort 3", "setPortEnabled 3 off", "enablePort 4",
                              "setPortEnabled 4 off", "enablePorts 1,2,3,4", "disconnect"}));
        QCOMPARE(job->phase, JobPhase::ready);
        // After the start, after each of the four ports, at the end.
        QCOMPARE(m_saved.size(), 6);
        QCOMPARE(job->registry.size(), 4);
        for (const DeviceRegistryEntry &e : std::as_const(job->registry))
            QCOMPARE(e.status, ProvisioningStatus::provisioned);
        QCOMPARE(job->registry[0].assignedIp, QStringLiteral("10.8.0.10"));
        QCOMPARE(job->registry[0].assignedMac, QStringLiteral("00:0b:78:00:00:0b"));
        QCOMPARE(job->ledgerEntry(4)->status, PortLedgerStatus::provisioned);
        // Port 4 is the second decoder, so it gets the second address of the decoder pool.
        QVERIFY(m_units.calls.contains(QStringLiteral("setStaticIp 10.8.1.11")));
        // The logged line names the request and its fields for port 1, the first encoder, with the
        // first address of the encoder pool.
        QVERIFY(logged().contains(QStringLiteral("LAN apply: POST http://192.168.168.55/tgi/lanset.tgi IP=10.8.0.10 "
                                                 "MK=255.255.255.0 MA=00:0b:78:00:00:0b")));
        QCOMPARE(eventCount<OrchestratorCompleted>(), 1);

        // A second run passes over the done ports and sends only the frame.
        m_switch.calls.clear();
        waitTask(run.runProvisioning(listener()));
        QCOMPARE(m_switch.calls, (QStringList{"connect 10.0.0.9", "disablePorts 1,2,3,4", "enablePorts 1,2,3,4", "disconnect"}));
        QVERIFY(logged().contains(QStringLiteral("Port 3 already provisioned — skipping")));
    }

    // VLAN routing gives each encoder port a VLAN of its own, counted by encoder and not by port:
    // port 1 is the first encoder and gets 101, port 3 is the second and gets 102.
    void vlanRoutingMovesEncoderPorts()
    {
        auto job = runJob(EndpointProductLine::kv681);
        job->routingMode = RoutingMode::switchBasedRouting;
        ProvisioningOrchestrator run(job, options());
        waitTask(run.runProvisioning(listener()));
        // Skips the connect and disablePorts calls and shows port 1 alone. The VLAN has to exist
        // before the port can join it, and the port is switched off again only after it has moved.
        QCOMPARE(m_switch.calls.mid(2, 4), (QStringList{"enablePort 1", "ensureVlan 101", "setPortVlan 1 101", "setPortEnabled 1 off"}));
        QVERIFY(m_units.calls.contains(QStringLiteral("setMulticastGroup 1")));
        QCOMPARE(job->registry[0].vlanAfter, 101);
        QVERIFY(logged().contains(QStringLiteral("Provisioned → 10.8.0.10 (VLAN 101)")));

        // The verification pass moves each encoder port to VLAN 1 and back.
        m_switch.calls.clear();
        waitTask(run.runVerification(listener()));
        // Only the encoder ports 1 and 3 are moved, since the decoder ports were not given a VLAN
        // of their own. Each one returns to its VLAN before the next is touched.
        QCOMPARE(m_switch.calls, (QStringList{"connect 10.0.0.9", "setPortVlan 1 1", "setPortVlan 1 101", "setPortVlan 3 1",
                                              "setPortVlan 3 102", "disconnect"}));
        // A passed verification leaves the phase at ready. The job becomes complete with the save
        // to boot, which requires verificationPassed.
        QCOMPARE(job->phase, JobPhase::ready);
        QVERIFY(job->verificationPassed);
        QVERIFY(waitTask(run.saveToBoot(listener())));
        QVERIFY(job->savedToBoot);
        QCOMPARE(job->phase, JobPhase::complete);
    }

    void previewTouchesNothing()
    {
        auto job = runJob();
        job->dryRun = true;
        // An earlier result for port 1 with an address other than the one the pool gives now. If
        // the preview kept it, port 1 would count as done and .15 would show up in place of .10.
        PortOutcome before;
        before.assignedIp = QStringLiteral("10.8.0.15");
        job->recordPortLedgerOutcome(1, PortLedgerStatus::provisioned, before);
        ProvisioningOrchestrator run(job, options());
        GateLatch never;
        ProvisioningRunGates gates;
        // Skips every port, so the gated preview further down ends with four skipped entries.
        gates.waitForFactoryDetect = [](PortProvisionStep, int, int) -> QCoro::Task<FactoryDetectGateResult> {
            co_return skipped();
        };
        waitTask(run.runProvisioning(listener()));
        QCOMPARE(m_switch.made, 0);
        QCOMPARE(m_units.made, 0);
        QVERIFY(!job->plannedActions.isEmpty());
        QCOMPARE(job->phase, JobPhase::ready);
        // Taken before the events are cleared for the gated run. The header has to be the first
        // line, and its number has to agree with the planned actions.
        const QStringList lines = logged();
        QCOMPARE(lines.first(), QStringLiteral("=== DRY RUN PREVIEW (%1 actions) ===").arg(job->plannedActions.size()));
        QVERIFY(lines.contains(QStringLiteral("Simulate: detect 192.168.168.55 → assign 10.8.0.10 / 00:0b:78:00:00:0b")));
        // The ledger of the earlier run is cleared first.
        QCOMPARE(job->registry[0].assignedIp, QStringLiteral("10.8.0.10"));

        // With the wizard's gates too, a preview never reaches the equipment.
        m_events.clear();
        // The second preview writes the registry anew: still four entries, all of them now skipped
        // in place of the results from the first preview.
        waitTask(run.runProvisioning(listener(), gates));
        QCOMPARE(m_switch.made, 0);
        QCOMPARE(job->registry.size(), 4);
        for (const DeviceRegistryEntry &e : std::as_const(job->registry))
            QCOMPARE(e.status, ProvisioningStatus::skipped);
        // Dry verification and save to boot stay simulated.
        job->registry[0] = job->registry[0].copyWith({.assignedIp = QStringLiteral("10.8.0.10"),
                                                      .assignedMac = QStringLiteral("00:0b:78:00:00:0b"),
                                                      .status = ProvisioningStatus::provisioned});
        // The gated preview left each entry skipped, so port 1 was set to provisioned by hand to
        // give the verification something to pass.
        waitTask(run.runVerification(listener()));
        QVERIFY(job->verificationPassed);
        QVERIFY(waitTask(run.saveToBoot(listener())));
        QCOMPARE(m_switch.made, 0);
        QCOMPARE(m_units.made, 0);
    }

    void escapingErrorsLeaveTheJobAborted_data()
    {
        // failing is the switch call that goes wrong, gate tells whether the gate throws, and
        // message is what should leave the run. An empty message means that the run is expected to
        // end normally.
        QTest::addColumn<QString>("failing");
        QTest::addColumn<bool>("gate");
        QTest::addColumn<QString>("message");
        QTest::newRow("gate throws on port 3") << "" << true << "operator screen went away";
        QTest::newRow("opening port 2 fails") << "enablePort 2" << false << "Switch answered HTTP 500";
        QTest::newRow("settling fails: re-isolating is only logged") << "setPortEnabled 3 off" << false << "";
    }
    void escapingErrorsLeaveTheJobAborted()
    {
        QFETCH(QString, failing);
        QFETCH(bool, gate);
        QFETCH(QString, message);
        auto job = runJob();
        // An empty return value means that the call succeeds. The last row has an empty message
        // but still needs a failure, so a text is put in for it, and the same text is expected in
        // the log below. The whole line is compared, so "enablePort 2" does not hit "enablePorts
        // 1,2,3,4".
        m_switch.failWith = [failing, message](const QString &line) {
            return line == failing ? (message.isEmpty() ? QStringLiteral("Switch answered HTTP 500") : message) : QString();
        };
        ProvisioningRunGates gates;
        // Without this gate the run gets an empty set of gates and finds its units by itself.
        if (gate)
            gates.waitForFactoryDetect = [](PortProvisionStep step, int, int) -> QCoro::Task<FactoryDetectGateResult> {
                if (step.port == 3)
                    throw KelzoException(QStringLiteral("operator screen went away"));
                co_return hitFor(step);
            };
        ProvisioningOrchestrator run(job, options());
        const qsizetype savedBefore = m_saved.size();
        // Covers both outcomes, as failureOf() gives an empty string when the run ends without an
        // exception.
        QCOMPARE(failureOf(run.runProvisioning(listener(), gates)), message);
        if (message.isEmpty()) {
            // A port that cannot be re-isolated does not stop the run.
            QCOMPARE(job->phase, JobPhase::ready);
            QVERIFY(logged().contains(QStringLiteral("Could not re-isolate port 3: Switch answered HTTP 500")));
            return;
        }
        // The error reaches the caller after the run has tidied up: ports on again, connection
        // closed, one abort event, and the aborted phase in the last save. Someone who reopens the
        // job therefore finds it aborted and not halfway through.
        QCOMPARE(job->phase, JobPhase::aborted);
        QCOMPARE(m_switch.calls.last(), QStringLiteral("disconnect"));
        // The disconnect is the last call, and enablePorts comes directly before it. The other way
        // round, there would be no connection left to re-enable the ports with.
        QCOMPARE(m_switch.calls.at(m_switch.calls.size() - 2), QStringLiteral("enablePorts 1,2,3,4"));
        QVERIFY(logged().contains("Run stopped: " + message));
        QCOMPARE(eventCount<OrchestratorAborted>(), 1);
        QVERIFY(m_saved.size() > savedBefore);
        QVERIFY(m_saved.last().contains(QStringLiteral("\"phase\":\"aborted\"")));
    }

    void abortDuringAGate()
    {
        auto job = runJob();
        ProvisioningOrchestrator run(job, options());
        ProvisioningRunGates gates;
        // The index counts from 1, so index 2 is the second port. That is why just port 1 has an
        // entry in the registry at the end.
        gates.waitForFactoryDetect = [&run](PortProvisionStep step, int index, int) -> QCoro::Task<FactoryDetectGateResult> {
            if (index == 2) {
                // The operator aborts; the controller answers the open gate.
                run.abort();
                co_return skipped();
            }
            co_return hitFor(step);
        };
        // An abort is no error: the task ends normally and the phase tells what happened.
        waitTask(run.runProvisioning(listener(), gates));
        QCOMPARE(job->phase, JobPhase::aborted);
        QCOMPARE(job->registry.size(), 1);
        QCOMPARE(job->registry[0].port, 1);
        // Ports 3 and 4 were never opened on their own, yet they are switched on again with the
        // rest, since the run had disabled all four at its start.
        QCOMPARE(m_switch.calls.mid(m_switch.calls.size() - 2), (QStringList{"enablePorts 1,2,3,4", "disconnect"}));
        QVERIFY(logged().contains(QStringLiteral("Abort requested.")));
        QCOMPARE(eventCount<OrchestratorAborted>(), 1);
    }

    void previousReopensTheDonePort()
    {
        auto job = runJob();
        ProvisioningOrchestrator run(job, options());
        ProvisioningRunGates gates;
        gates.waitForFactoryDetect = [](PortProvisionStep step, int, int) -> QCoro::Task<FactoryDetectGateResult> {
            co_return hitFor(step);
        };
        // Makes the run stop after a port and ask waitForPortContinue, which a run without this
        // gate does not do in the other tests.
        gates.shouldPauseAfterPort = [] { return true; };
        int asked = 0;
        gates.waitForPortContinue = [&asked](PortProvisionStep step, int, int, bool succeeded) -> QCoro::Task<PortContinueAction> {
            ++asked;
            // The second question is the one after port 2. Tying the step back to asked == 2 makes
            // it happen once; an answer based on the port alone could send the run back again and
            // again.
            const bool back = step.port == 2 && asked == 2 && succeeded;
            co_return back ? PortContinueAction::previous : PortContinueAction::next;
        };
        waitTask(run.runProvisioning(listener(), gates));
        QCOMPARE(job->phase, JobPhase::ready);
        QVERIFY(logged().contains(QString::fromUtf8("Previous — reopening port 1…")));
        // count() compares whole entries, so the bulk call "enablePorts 1,2,3,4" is not included.
        // Port 1 was opened once in the normal course and once more after going back.
        QCOMPARE(m_switch.calls.count(QStringLiteral("enablePort 1")), 2);
        // The reopened port keeps its address.
        QCOMPARE(m_units.calls.count(QStringLiteral("setStaticIp 10.8.0.10")), 2);
        QCOMPARE(eventCount<OrchestratorAwaitingPortContinue>(), 5);
        // The second pass over port 1 replaces its entry and does not add a fifth one.
        QCOMPARE(job->registry.size(), 4);
    }

    void failedPortGoesOnToTheNext()
    {
        auto job = runJob();
        m_units.failWith = [](const QString &line) {
            return line == QStringLiteral("setStaticIp 10.8.1.10") ? QStringLiteral("Device not reachable") : QString();
        };
        ProvisioningOrchestrator run(job, options());
        waitTask(run.runProvisioning(listener()));
        // A unit that fails is recorded in the ledger and reported once, but the run carries on.
        // This differs from a switch call that fails when a port is opened, which ends the run.
        QCOMPARE(job->phase, JobPhase::ready);
        QCOMPARE(job->ledgerEntry(2)->status, PortLedgerStatus::failed);
        QCOMPARE(job->ledgerEntry(4)->status, PortLedgerStatus::provisioned);
        QCOMPARE(eventCount<OrchestratorErrorEvent>(), 1);
        QVERIFY(logged().contains(QStringLiteral("Provisioning failed: Device not reachable")));
    }

    void unitDyingInVerificationKeepsItsVlan()
    {
        auto job = runJob(EndpointProductLine::kv681);
        job->routingMode = RoutingMode::switchBasedRouting;
        ProvisioningOrchestrator run(job, options());
        waitTask(run.runProvisioning(listener()));
        m_switch.calls.clear();
        m_units.failWith = [](const QString &line) {
            return line.startsWith(QStringLiteral("verify 10.8.0.11")) ? QStringLiteral("Connection reset by unit") : QString();
        };
        QCOMPARE(failureOf(run.runVerification(listener())), QStringLiteral("Connection reset by unit"));
        // Port 3 is moved back to VLAN 102 although its check failed. Left on VLAN 1, it would
        // stay outside the VLAN that its routing depends on.
        QCOMPARE(m_switch.calls.mid(0, 5),
                 (QStringList{"connect 10.0.0.9", "setPortVlan 1 1", "setPortVlan 1 101", "setPortVlan 3 1", "setPortVlan 3 102"}));
        QCOMPARE(job->phase, JobPhase::aborted);
        QVERIFY(!job->verificationPassed);
        // The result for port 1 is kept although the pass as a whole did not succeed.
        QCOMPARE(job->registry[0].status, ProvisioningStatus::verified);
        QVERIFY(logged().contains(QStringLiteral("Run stopped: Connection reset by unit")));
    }

    void saveToBootRefusals_data()
    {
        // The model travels as an int, which QTest can store in a data column without a registered
        // type, and is cast back in the test.
        QTest::addColumn<int>("model");
        QTest::addColumn<bool>("verified");
        QTest::addColumn<QString>("line");
        QTest::newRow("not verified") << int(SwitchModel::kv735) << false << "Save blocked: verification not passed.";
        QTest::newRow("switch cannot save from the app")
            << int(SwitchModel::kv652) << true << "Save blocked: KV-652 cannot save its configuration to boot from the app.";
    }
    void saveToBootRefusals()
    {
        QFETCH(int, model);
        QFETCH(bool, verified);
        QFETCH(QString, line);
        auto job = runJob();
        job->switchModel = SwitchModel(model);
        job->verificationPassed = verified;
        ProvisioningOrchestrator run(job, options());
        // Both refusals return false with one log line and make no contact with the switch. A run
        // in progress elsewhere is treated differently: saveToBoot() then throws, as
        // oneLiveRunAtATime() shows.
        QVERIFY(!waitTask(run.saveToBoot(listener())));
        QVERIFY(!job->savedToBoot);
        QCOMPARE(m_switch.made, 0);
        QCOMPARE(logged(), QStringList{line});
    }

    void refusedBeforeAnythingIsSent_data()
    {
        // The change column is a small code that the test takes apart. "no switch, preview"
        // matches two of its conditions, so that row removes the model and also turns the preview
        // on.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::newRow("port count beyond the switch") << "ports 100" << "Port count 100 does not fit KV-735";
        QTest::newRow("no port") << "ports 0" << "Port count 0 does not fit KV-735";
        QTest::newRow("critical port outside") << "critical 9" << QString::fromUtf8("Critical port 9 is outside ports 1–6");
        QTest::newRow("no switch model") << "no switch" << "No switch model configured";
        QTest::newRow("no switch model in a preview") << "no switch, preview" << "No switch model configured";
        QTest::newRow("switch the engine cannot drive") << "kv652" << "Switch model KV-652 cannot be driven by provisioning yet";
        QTest::newRow("pool across subnets") << "pool" << QString::fromUtf8("Encoder pool must stay inside one /24 (10.8.0.1–10.8.0.254)");
    }
    void refusedBeforeAnythingIsSent()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        auto job = runJob();
        // The number starts behind the six characters of "ports ", so "ports 100" gives 100.
        if (change.startsWith(QStringLiteral("ports ")))
            job->portCount = change.mid(6).toInt();
        if (change == QStringLiteral("critical 9"))
            job->criticalPorts = {5, 9};
        if (change.startsWith(QStringLiteral("no switch")))
            job->switchModel.reset();
        if (change.endsWith(QStringLiteral("preview")))
            job->dryRun = true;
        if (change == QStringLiteral("kv652"))
            job->switchModel = SwitchModel::kv652;
        if (change == QStringLiteral("pool"))
            job->ipPools.encoderEnd = QStringLiteral("10.8.1.5");
        ProvisioningOrchestrator run(job, options());
        QCOMPARE(failureOf(run.runProvisioning(listener())), message);
        QCOMPARE(m_switch.made, 0);
        QCOMPARE(m_units.made, 0);
        // The checks come before the first save, the first event and the change of phase, so a
        // refused job is exactly as it was and can be corrected and started again.
        QVERIFY(m_saved.isEmpty());
        QVERIFY(m_events.isEmpty());
        QCOMPARE(job->phase, JobPhase::setup);
    }

    void switchLostAtTheStart()
    {
        auto job = runJob();
        m_switch.failWith = [](const QString &line) {
            return line.startsWith(QStringLiteral("connect")) ? QStringLiteral("unreachable: Switch at 10.0.0.9 did not answer")
                                                              : QString();
        };
        ProvisioningOrchestrator run(job, options());
        // Not wrapped in failureOf(), because losing the switch at the start ends the run without
        // an exception. It is announced by its own event, and no abort event follows.
        waitTask(run.runProvisioning(listener()));
        QCOMPARE(job->phase, JobPhase::aborted);
        QCOMPARE(eventCount<OrchestratorSwitchLost>(), 1);
        QCOMPARE(eventCount<OrchestratorAborted>(), 0);
        // The failed connect is not among the recorded calls, and nothing comes after it. No port
        // had been disabled yet, so there is none to switch on again.
        QVERIFY(m_switch.calls.isEmpty());
    }

    void oneLiveRunAtATime()
    {
        auto first = runJob();
        auto second = runJob();
        ProvisioningOrchestrator wizard(first, options());
        ProvisioningOrchestrator agent(second, options());
        GateLatch latch;
        ProvisioningRunGates gates;
        // The first gate waits for the latch and the later ones answer at once, so the wizard's
        // run stays open in the middle of port 1 for as long as the test needs.
        gates.waitForFactoryDetect = [&latch](PortProvisionStep step, int, int) -> QCoro::Task<FactoryDetectGateResult> {
            if (!latch.entered) {
                latch.entered = true;
                co_await qCoro(&latch, &GateLatch::released);
            }
            co_return hitFor(step);
        };
        // The task runs until the gate waits. It is kept and awaited near the end, so the latch,
        // the gates and the orchestrator have to live until then.
        QCoro::Task<> running = wizard.runProvisioning(listener(), gates);
        QTRY_VERIFY_WITH_TIMEOUT(latch.entered, test::kPeerWait_ms);
        // The wizard has already sent calls, so the refused attempts are measured against this
        // state and not against an empty list.
        const QStringList sentSoFar = m_switch.calls;
        const int made = m_switch.made;
        // First provisioning, then verification. The lambda captures nothing and takes all it
        // needs as parameters, since captures would be gone with the temporary function object
        // while parameters live on in the coroutine.
        for (int i = 0; i < 2; ++i) {
            const QString refused = i == 0 ? failureOf(agent.runProvisioning(listener()))
                                           : failureOf([](ProvisioningOrchestrator &o, OrchestratorListener l) -> QCoro::Task<> {
                                                 co_await o.runVerification(std::move(l));
                                             }(agent, listener()));
            QCOMPARE(refused, QStringLiteral("Another provisioning run is in progress"));
        }
        // Without this the save would stop at the missing verification and return false, and the
        // check for another run would not be reached.
        second->verificationPassed = true;
        QVERIFY_THROWS_EXCEPTION(KelzoException, waitTask(agent.saveToBoot(listener())));
        QCOMPARE(m_switch.calls, sentSoFar);
        QCOMPARE(m_switch.made, made);
        // The refused attempts left the second job in its first phase, so it can still be run
        // later.
        QCOMPARE(second->phase, JobPhase::setup);
        // A preview sends nothing, so it may run beside.
        second->dryRun = true;
        // The wizard still holds the guard at this point, so this call would throw if a preview
        // needed it.
        waitTask(agent.runProvisioning(listener()));
        latch.release();
        waitTask(std::move(running));
        // The refusals and the preview beside it did not keep the first run from reaching its
        // normal end, which also frees the guard for the next one.
        QCOMPARE(first->phase, JobPhase::ready);
        // Once the run is over the other one may start.
        second->dryRun = false;
        waitTask(agent.runProvisioning(listener()));
        QCOMPARE(second->phase, JobPhase::ready);
    }
};

QTEST_GUILESS_MAIN(TestProvisioningRunOrchestrator)
#include "tst_provisioning_run_orchestrator.moc"
