// The wizard's isolation controls, review watch and factory-detect gate
// against a scripted KV-735 switch on port 80 of loopback and a scripted
// IP687 unit at its factory address, inside this test's own network
// namespace: a port the switch refuses shows as error with the ports that
// may still be isolated; a watch whose restore fails names its ports; a unit
// seen while other ports are open is not provisioned until they are
// isolated again; and a preview sends no switch.cgi request at all.
#include "core/app/app_context.h"
#include "core/data/device_data.h"
#include "core/tools/provisioning/endpoints/av_endpoint_provisioner_604605.h"
#include "core/tools/provisioning/job_registry.h"
#include "core/tools/provisioning/provisioning_run_guard.h"
#include "core/tools/provisioning/switch/kv735_switch_client.h"
#include "core/tools/provisioning/wizard/av_bulk_provision_controller.h"
#include "core/tools/provisioning/wizard/isolation_step_controller.h"
#include "core/tools/provisioning/wizard/review_step_controller.h"
#include "core/tools/provisioning/wizard/run_step_controller.h"
#include "peers/kv627/fake_ip687_unit.h"
#include "peers/provisioning/fake_kv735_switch.h"
#include "platform/linux_services.h"
#include "support/packet_capture.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::provisioning;
using kelzo::test::runTool;
using kelzo::test::waitTask;
using std::chrono::milliseconds;

namespace {

// Builds the real bulk provisioning controller with shortened timings and lets it talk over
// loopback to the fake switch and unit. The job passes through the registry: wizardOver saves it,
// the controller loads it and resumes it, and the tests then act through the isolation, review and
// run steps. Outcomes are judged by the step messages, the job and the requests the fakes
// received. Every test has to end with closeWizard, because the controller uses the sandbox,
// registry and guard that cleanup destroys.
const QString kWizardSwitch = QStringLiteral("127.0.0.1");
const QString kWizardUser = QStringLiteral("admin");
const QString kWizardSecret = QStringLiteral("Canary-6613:pw");
const QString kWizardEncoderFactory = QStringLiteral("192.168.168.55");
// Added to loopback next to the encoder address, though no test here starts a unit on it.
const QString kWizardDecoderFactory = QStringLiteral("192.168.168.56");

// Eight ports, 8 the uplink; encoders planned on ports 3 and 7, ports 1 and
// 2 already provisioned.
ProvisionJob isolationJob(bool preview)
{
    ProvisionJob job(QStringLiteral("91"), SwitchModel::kv735, EndpointProductLine::kv687);
    job.portIsolationMode = PortIsolationMode::switchAutomated;
    job.usePortPlanTemplate = true;
    job.switchIp = kWizardSwitch;
    job.switchUsername = kWizardUser;
    job.switchPassword = kWizardSecret;
    job.portCount = 8;
    job.criticalPorts = {8};
    job.portPlan = PortPlan::defaultPortPlan(8);
    // The plan is indexed from zero, so index 2 is port 3 and index 6 is port 7.
    job.portPlan[2].role = PortPlanRole::encoder;
    job.portPlan[6].role = PortPlanRole::encoder;
    job.ipPools = IpPoolConfig::of({"192.168.168.100", "192.168.168.104", "192.168.168.110", "192.168.168.114"});
    job.macSalt = 0;
    job.dryRun = preview;
    // The finished ports are put in both the registry and the ledger. With 1 and 2 done, port 3 is
    // the first planned encoder left, which is where the run test expects the gate to wait.
    for (int port : {1, 2}) {
        DeviceRegistryEntry e;
        e.id = QStringLiteral("done%1").arg(port);
        e.port = port;
        e.role = DeviceRole::encoder;
        e.status = ProvisioningStatus::provisioned;
        job.registry << e;
        job.recordPortLedgerOutcome(port, PortLedgerStatus::provisioned);
    }
    return job;
}

// Returns the first form field of each POST the unit received, so a body of "a=1&b=2" gives "a=1".
// Reads made while probing are left out, which lets an empty list mean that nothing has been
// written to the unit.
QStringList unitLansetPosts(const test::FakeIp687Unit &unit)
{
    QStringList out;
    for (const Json &r : unit.requests())
        if (jsonText(r, "method") == QStringLiteral("POST"))
            out << jsonText(r, "body").section(u'&', 0, 0);
    return out;
}

} // namespace

// The fake switch is started once and keeps its port state and forced status from test to test, so
// init has to reset it. Sandbox, registry and guard are made anew for each test.
class TestProvisioningWizardIsolationNetnsPeer : public QObject
{
    Q_OBJECT

    test::FakeKv735Switch m_switch;
    std::unique_ptr<test::Sandbox> m_sandbox;
    std::unique_ptr<JobRegistry> m_registry;
    std::unique_ptr<ProvisioningRunGuard> m_guard;
    LinuxNetworkInfo m_network;

    // Returns a controller already working on the given job. It keeps plain pointers to m_guard
    // and m_network and uses m_registry, so it must be gone before cleanup runs.
    std::unique_ptr<AvBulkProvisionController> wizardOver(const ProvisionJob &job)
    {
        waitTask(m_registry->saveJob(std::make_shared<ProvisionJob>(job)));
        AvBulkProvisionServices s = AvBulkProvisionServices::over(m_sandbox->context(), *m_registry);
        const NetworkInfo *network = &m_network;
        s.network = network;
        // The factory ignores model and role and makes the same provisioner type for both. It
        // captures the pointer by value because it is called long after this function has
        // returned.
        s.orchestrator.endpoints = [network](EndpointModel, DeviceRole) -> std::unique_ptr<AvEndpointProvisioner> {
            Ip687ProvisionerTimings quick;
            quick.pageTimeout = milliseconds(3000);
            quick.restartWait = milliseconds(100);
            quick.pollInterval = milliseconds(200);
            quick.pollLimit = milliseconds(2000);
            return std::make_unique<AvEndpointProvisioner604605>(network, quick);
        };
        s.orchestrator.settleDelay = milliseconds(50);
        s.orchestrator.guard = m_guard.get();
        s.probeTools.network = network;
        s.probeTools.ip687Timeout = milliseconds(1000);
        // A short poll lets the gate look many times within one peer wait, so the tests see its
        // message change soon after the ports do.
        s.timings.factoryPoll = milliseconds(100);
        s.timings.isolationSettle = milliseconds(0);
        auto controller = std::make_unique<AvBulkProvisionController>(std::move(s));
        waitTask(controller->initialize());
        // The job saved above comes back as a pending resume. Until that is confirmed the wizard
        // has not taken it up, and the steps would have no job to act on.
        if (controller->resumePending())
            controller->confirmResume();
        return controller;
    }

    // Clears the forced status first, since a failure left by an earlier test would refuse the
    // requests that follow. Then all eight ports, the uplink included, go back to PVID 1, the open
    // state.
    void resetSwitch()
    {
        m_switch.forceStatus(0);
        Kv735SwitchClient client(m_sandbox->context().http(), kWizardSwitch, kWizardUser, kWizardSecret);
        for (int port = 1; port <= 8; ++port)
            waitTask(client.setPortAccessPvid(port, 1));
    }

    // The wizard's switch session ends before the wizard closes, so nothing
    // of it outlives the test.
    void closeWizard(std::unique_ptr<AvBulkProvisionController> &controller)
    {
        // Any forced refusal has to go first, or the closing requests to the switch would fail as
        // well.
        m_switch.forceStatus(0);
        // Called even when the test never opened a watch, because closing the watch is also what
        // ends the isolation session checked next.
        waitTask(controller->review().closeReviewPortWatch());
        QVERIFY(!controller->isolation().hasIsolationSession());
        controller.reset();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A missing tool fails the run, while a missing namespace only skips it. The namespace
        // check must stay ahead of the address setup, which would otherwise change the loopback
        // interface of the machine itself.
        for (const char *tool : {"ip", "python3", "tshark"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QFAIL(qPrintable(QStringLiteral("needs %1 (packages iproute2, python3, tshark)").arg(QLatin1String(tool))));
        if (!test::inOwnNetworkNamespace())
            QSKIP("not inside a network namespace of its own (ctest runs this test in one where user namespaces are allowed)");
        for (const QString &address : {kWizardEncoderFactory, kWizardDecoderFactory}) {
            const test::ToolRun r = runTool(QStringLiteral("ip"), {"addr", "add", address + "/32", "dev", "lo"});
            QVERIFY2(r.code == 0, qPrintable(r.err));
        }
        QVERIFY(m_switch.start(kWizardUser, kWizardSecret));
    }

    void init()
    {
        m_sandbox = std::make_unique<test::Sandbox>();
        waitTask(m_sandbox->context().devices().initDatabase());
        m_registry = std::make_unique<JobRegistry>(m_sandbox->context().settings(), m_sandbox->secrets());
        m_guard = std::make_unique<ProvisioningRunGuard>();
        // Comes last because it sends its requests through the HTTP client of the sandbox made
        // above.
        resetSwitch();
    }

    void cleanup()
    {
        // The registry was built on the sandbox's settings and secrets, so it is released before
        // the sandbox.
        m_registry.reset();
        m_guard.reset();
        m_sandbox.reset();
    }

    void refusedPortShowsAsError()
    {
        auto controller = wizardOver(isolationJob(false));
        // The text selects which requests get status 500. Its closing ampersand ends the port
        // number, so a port such as 50 would not match.
        m_switch.forceStatus(500, QStringLiteral("select=5&"));
        controller->isolation().setIsolationFocusPort(5);
        QVERIFY(controller->isolation().canUseIsolationControls());
        waitTask(controller->isolation().isolateFocusPort());
        QCOMPARE(controller->isolation().isolationStatusFor(5), PortIsolationUiStatus::error);
        const QString message = controller->isolation().isolationMessage().value_or(QString());
        // Only the two ends of the message are pinned. The reason between them comes from the
        // failed request and may be worded differently.
        QVERIFY2(message.startsWith(QStringLiteral("Isolate port 5 failed: ")), qPrintable(message));
        QVERIFY2(message.endsWith(QStringLiteral(" — Port 5 may still be isolated")), qPrintable(message));
        QVERIFY(controller->job().logLines.last().endsWith(message));
        // A failed operation must still clear the busy state, or the isolation controls would stay
        // locked.
        QVERIFY(!controller->isolation().isolationBusy());
        closeWizard(controller);
    }

    void watchWhoseRestoreFailsNamesItsPorts()
    {
        ProvisionJob job = isolationJob(false);
        // With nothing provisioned and an empty ledger, review begins at port 1, the port the
        // switch is told to refuse.
        job.registry.clear();
        job.clearPortLedger();
        auto controller = wizardOver(job);
        controller->review().enterPortReviewMode();
        // Matches only port 1 being set to PVID 1, which is opening it. Isolating port 1 uses
        // another PVID and still succeeds, so the sequence gets as far as the opening and fails
        // there.
        QCOMPARE(controller->review().portReviewEntry()->port, 1);
        // Port 1 will not open, neither for the watch nor for the restore.
        m_switch.forceStatus(500, QStringLiteral("select=1&pvid=1&"));
        waitTask(controller->review().openReviewPortWatch());
        // Lists the seven working ports. Port 8 is critical, is never isolated and so must not be
        // named.
        const QString note = QStringLiteral("Ports 1, 2, 3, 4, 5, 6, 7 may still be isolated");
        const QString message = controller->review().reviewWatchMessage().value_or(QString());
        QVERIFY2(message.startsWith(QStringLiteral("Could not open port 1: ")), qPrintable(message));
        QVERIFY2(message.endsWith(QStringLiteral(" · ") + note), qPrintable(message));
        QVERIFY(controller->job().logLines.last().endsWith(note));
        QVERIFY(!controller->review().reviewWatchPort());
        // Port 4 was not refused itself, but after a failed restore its state can't be vouched
        // for, so it shows as unknown and not as open.
        QCOMPARE(controller->isolation().isolationStatusFor(4), PortIsolationUiStatus::unknown);
        closeWizard(controller);
    }

    void unitSeenWhileOtherPortsAreOpenWaits()
    {
        auto controller = wizardOver(isolationJob(false));
        test::FakeIp687Unit unit;
        // The task is held, not awaited, because it stops at the factory-detect gate until the
        // test changes the ports. It goes on whenever one of the waits below runs the event loop.
        QCoro::Task<void> run = controller->run().startProvisioning();
        QTRY_VERIFY_WITH_TIMEOUT(controller->run().awaitingFactoryDetect(), test::kPeerWait_ms);
        QCOMPARE(controller->run().gatePort(), std::optional<int>(3));
        waitTask(controller->isolation().restoreAllPorts());
        QCOMPARE(controller->isolation().isolationMessage(), std::optional<QString>(QStringLiteral("All working ports open")));

        // The unit on port 7 answers at the factory address now that its port is open.
        QVERIFY(unit.start(kWizardEncoderFactory, 80, {"--ip", kWizardEncoderFactory, "--mac", "00:0b:78:00:60:07"}));
        // The unit answers, but with several ports open it can't be tied to port 3. The gate
        // therefore asks for isolation, and the checks below require no write to the unit and no
        // third registry entry.
        QTRY_COMPARE_WITH_TIMEOUT(controller->run().gateMessage(),
                                  std::optional<QString>(QStringLiteral("Ports besides 3 are open — isolate them to detect")),
                                  test::kPeerWait_ms);
        QVERIFY(controller->run().awaitingFactoryDetect());
        QVERIFY(unitLansetPosts(unit).isEmpty());
        QCOMPARE(controller->job().registry.size(), 2);

        // This closes port 3 along with the others, so the gate moves from asking for isolation to
        // asking for port 3 to be fetched.
        waitTask(controller->isolation().isolateAll());
        QTRY_COMPARE_WITH_TIMEOUT(controller->run().gateMessage(),
                                  std::optional<QString>(QStringLiteral("Port 3 is isolated — fetch it to detect")),
                                  test::kPeerWait_ms);
        QVERIFY(unitLansetPosts(unit).isEmpty());
        // Opening port 3 alone removes the doubt about which port the unit is on. Only now may the
        // gate let go and the first POST reach the unit.
        QVERIFY(waitTask(controller->isolation().fetchFocusPort()));
        QTRY_VERIFY_WITH_TIMEOUT(!unitLansetPosts(unit).isEmpty(), test::kPeerWait_ms);
        QVERIFY(std::any_of(controller->job().registry.cbegin(), controller->job().registry.cend(),
                            [](const DeviceRegistryEntry &e) { return e.port == 3; }));

        // The run is stopped once the first write and the entry for port 3 are seen. Its task is
        // awaited only after the controller reports idle, so its result or exception is collected
        // before the wizard closes.
        waitTask(controller->run().abortProvisioning());
        QTRY_VERIFY_WITH_TIMEOUT(!controller->isRunning(), test::kPeerWait_ms);
        try {
            waitTask(std::move(run));
        } catch (const std::exception &) {
            // A unit that moved to an address nobody answers on may end the run; the wizard shows it.
        }
        unit.stop();
        closeWizard(controller);
    }

    void previewSendsNoSwitchRequest()
    {
        auto controller = wizardOver(isolationJob(true));
        // Counted once the wizard is up, because resetting the switch in init has already sent
        // requests of its own.
        const qsizetype before = m_switch.requests().size();
        QTemporaryDir dir;
        // The directory is declared before the capture, so it is destroyed after it and the
        // capture file has a place for as long as it is needed.
        test::PacketCapture wire(dir.filePath(QStringLiteral("preview.pcapng")));
        QVERIFY2(wire.start(QStringLiteral("lo"), QStringLiteral("tcp port 80 or udp port 9999"), QHostAddress(kWizardSwitch)),
                 qPrintable(wire.printed()));
        waitTask(controller->isolation().isolateAll());
        waitTask(controller->isolation().restoreAllPorts());
        QCOMPARE(controller->isolation().isolationMessage(), std::optional<QString>(QStringLiteral("Preview: restore all (no switch ops)")));
        controller->review().enterPortReviewMode();
        QVERIFY(controller->review().canOpenReviewPortWatch());
        waitTask(controller->review().openReviewPortWatch());
        // The preview still sets the watch port, so the review step behaves as in a real run while
        // nothing goes to the switch.
        QVERIFY(controller->review().reviewWatchPort());
        waitTask(controller->review().closeReviewPortWatch());
        // The capture has to catch up before its output is read, or a missing switch.cgi might
        // only mean that packets were not yet printed.
        QVERIFY(wire.catchUp(QHostAddress(kWizardSwitch)));
        const QString printed = wire.printed();
        QVERIFY(wire.stop());
        QVERIFY2(!printed.contains(QStringLiteral("switch.cgi")), qPrintable(printed));
        // The fake's own request count is a second witness beside the capture. It is compared
        // before closeWizard, so the closing steps stay out of the count.
        QCOMPARE(m_switch.requests().size(), before);
        closeWizard(controller);
    }
};

QTEST_GUILESS_MAIN(TestProvisioningWizardIsolationNetnsPeer)
#include "tst_provisioning_wizard_isolation_netns_peer.moc"
