// Whole provisioning runs inside this test's own network namespace, never
// onto a real network: a scripted KV-735 switch on port 80 of loopback and
// scripted IP687 units on their factory addresses. A live run isolates the
// working ports, opens one at a time, readdresses each unit and saves the
// job after each port, and tshark shows the order of its switch calls; a
// preview puts no packet on the wire; an abort, a gate that throws and a
// refused login end with the ports re-enabled and the job aborted; a port
// count the switch cannot have, and a second live run while one runs, are
// refused before any packet; a unit that serves only telnet at the first
// pool address keeps it.
#include "core/app/app_context.h"
#include "core/data/app_data.h"
#include "core/data/device_data.h"
#include "core/tools/provisioning/switch/kv735_switch_client.h"
#include "core/tools/provisioning/endpoints/av_endpoint_provisioner_604605.h"
#include "core/tools/provisioning/job_registry.h"
#include "core/tools/provisioning/provisioning_orchestrator.h"
#include "core/tools/provisioning/provisioning_run_guard.h"
#include "core/tools/provisioning/switch/switch_login_exception.h"
#include "peers/kv627/fake_ip687_unit.h"
#include "peers/listener_process.h"
#include "peers/provisioning/fake_kv735_switch.h"
#include "platform/linux_services.h"
#include "support/packet_capture.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QCoro/QCoroSignal>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::provisioning;
using kelzo::test::runTool;
using kelzo::test::waitTask;
using std::chrono::milliseconds;

namespace {

const QString kRunSwitch = QStringLiteral("127.0.0.1");
const QString kRunUser = QStringLiteral("admin");
// Looked for later in the stored settings document and in the job's log lines, so it has to be a
// text that would not occur there by itself.
const QString kRunSecret = QStringLiteral("Canary-5172:pw");
// Both units listen on port 80 at the same time, which works because each has an address of its
// own on the loopback interface.
const QString kRunEncoderFactory = QStringLiteral("192.168.168.55");
const QString kRunDecoderFactory = QStringLiteral("192.168.168.56");
// Serves telnet only: its port 80 answers with a reset.
const QString kTelnetOnly = QStringLiteral("192.168.168.100");

// Ports 1 to 4 are the working ports, alternating encoder and decoder. Ports 5 and 6 are critical,
// and the expected port changes below contain neither of them.
std::shared_ptr<ProvisionJob> netnsJob(bool preview)
{
    auto job = std::make_shared<ProvisionJob>(QStringLiteral("88"), SwitchModel::kv735, EndpointProductLine::kv687);
    job->portIsolationMode = PortIsolationMode::switchAutomated;
    job->switchIp = kRunSwitch;
    job->switchUsername = kRunUser;
    job->switchPassword = kRunSecret;
    job->portCount = 6;
    job->criticalPorts = {5, 6};
    job->portPlan = PortPlan::defaultPortPlan(6);
    job->portPlan[0].role = PortPlanRole::encoder;
    job->portPlan[1].role = PortPlanRole::decoder;
    job->portPlan[2].role = PortPlanRole::encoder;
    job->portPlan[3].role = PortPlanRole::decoder;
    // The first two addresses bound the encoder pool and the last two the decoder pool. The
    // encoder pool begins at the address held by the telnet listener, so the run has to pass over
    // .100 and start at .101.
    job->ipPools = IpPoolConfig::of({"192.168.168.100", "192.168.168.104", "192.168.168.110", "192.168.168.114"});
    job->dryRun = preview;
    job->macSalt = 0;
    return job;
}

// "port:pvid" of every port change the switch was sent, in order.
QStringList portChanges(const QList<Json> &requests)
{
    QStringList out;
    for (const Json &r : requests) {
        const QString raw = jsonText(r, "raw");
        // Matches only when select and pvid follow each other in this order with numbers as
        // values, so reads and other commands are left out. A request with "select=3&pvid=3803"
        // becomes "3:3803".
        const QRegularExpression change(QStringLiteral("target=ports&select=(\\d+)&pvid=(\\d+)"));
        const QRegularExpressionMatch m = change.match(raw);
        if (m.hasMatch())
            out << m.captured(1) + ':' + m.captured(2);
    }
    return out;
}

QStringList lansetPosts(const test::FakeIp687Unit &unit)
{
    QStringList out;
    for (const Json &r : unit.requests())
        if (jsonText(r, "method") == QStringLiteral("POST"))
            out << jsonText(r, "body").section(u'&', 0, 0);
    return out;
}

// Answers a gate as if the expected unit had been found at its factory address. A step without a
// factory MAC gives an empty string, not a failure.
FactoryDetectGateResult hitAt(const PortProvisionStep &step)
{
    return FactoryDetectHit{{step.identity.factoryIp, step.identity.factoryMac.value_or(QString()), step.role}};
}

} // namespace

// Keeps one gate waiting until the test calls release(). It is a QObject because the gate's
// coroutine waits for a signal.
class GateHold : public QObject
{
    Q_OBJECT
public:
    // Tells the test that the gate has been reached, and keeps later gates from waiting as well.
    bool entered = false;
    // A signal is not remembered for those who connect later, so this must come after the gate has
    // begun to wait. The test makes sure by waiting for entered first.
    void release() { Q_EMIT released(); }
Q_SIGNALS:
    void released();
};

// The scripted switch and units run for the whole class, while the sandbox and the registry are
// new for each test. Requests therefore pile up across tests, and a test compares against a count
// or list taken before its own run.
class TestProvisioningRunNetnsPeer : public QObject
{
    Q_OBJECT

    test::FakeKv735Switch m_switch;
    test::FakeIp687Unit m_encoder;
    test::FakeIp687Unit m_decoder;
    test::ListenerProcess m_telnet;
    std::unique_ptr<test::Sandbox> m_sandbox;
    std::unique_ptr<JobRegistry> m_registry;
    LinuxNetworkInfo m_network;
    int m_saves = 0;

    // The options hold pointers to the members of this test object and to the current registry, so
    // an orchestrator built from them must be gone before cleanup() runs.
    ProvisioningOrchestratorOptions options()
    {
        ProvisioningOrchestratorOptions o;
        o.switchApis = SwitchSession::defaultFactory(m_sandbox->context().http());
        const NetworkInfo *network = &m_network;
        // Model and role are ignored: each unit gets the same kind of provisioner, with shorter
        // waits so that a four-port run ends quickly.
        o.endpoints = [network](EndpointModel, DeviceRole) -> std::unique_ptr<AvEndpointProvisioner> {
            Ip687ProvisionerTimings quick;
            quick.pageTimeout = milliseconds(3000);
            quick.restartWait = milliseconds(100);
            quick.pollInterval = milliseconds(200);
            quick.pollLimit = milliseconds(3000);
            return std::make_unique<AvEndpointProvisioner604605>(network, quick);
        };
        // Only the waits are shortened; what is sent is the same.
        o.settleDelay = milliseconds(50);
        // The guard is looked up through the sandbox's platform, so orchestrators built in the
        // same test share it. That sharing is what makes the second live run in
        // refusedBeforeAnyPacket() fail.
        o.guard = &ProvisioningRunGuard::of(m_sandbox->context().platform());
        JobRegistry *registry = m_registry.get();
        // The count goes up before the save is awaited, so it tells how often the run asked for a
        // save. The captures live in the function object, which has to stay alive while a save is
        // suspended.
        o.persist = [this, registry](std::shared_ptr<const ProvisionJob> job) -> QCoro::Task<> {
            ++m_saves;
            co_await registry->saveJob(std::move(job));
        };
        return o;
    }

    // The job as the wizard has it: saved once, read back with the password
    // from the secret store.
    std::shared_ptr<ProvisionJob> storedJob(bool preview)
    {
        // The job goes through the registry and back, so a run uses what loading restores and not
        // the object that was built. A null result means that nothing could be loaded.
        waitTask(m_registry->saveJob(netnsJob(preview)));
        const std::optional<ProvisionJob> loaded = waitTask(m_registry->loadJob());
        if (!loaded)
            return nullptr;
        return std::make_shared<ProvisionJob>(*loaded);
    }

    // Clears a forced status first, since the port calls below would otherwise be answered with
    // it. That also recovers from a test that returned early with the status still set. The calls
    // reach the same scripted switch as a run, so a test has to take its request count after
    // init().
    void resetSwitch()
    {
        m_switch.forceStatus(0);
        Kv735SwitchClient client(m_sandbox->context().http(), kRunSwitch, kRunUser, kRunSecret);
        for (int port = 1; port <= 8; ++port)
            waitTask(client.setPortAccessPvid(port, 1));
    }

    bool capture(test::PacketCapture &capture)
    {
        // The filter also lets UDP port 9999 through, so printed lines are not all TCP. The checks
        // for silence go through tcpLines() for that reason.
        return capture.start(QStringLiteral("lo"), QStringLiteral("tcp or udp port 9999"), QHostAddress(kRunSwitch));
    }

    // Keeps the lines that tshark labels as TCP or HTTP and drops the UDP ones that the capture
    // filter admits.
    static QStringList tcpLines(const QString &printed)
    {
        QStringList out;
        for (const QString &line : printed.split(u'\n'))
            if (line.contains(QStringLiteral("TCP")) || line.contains(QStringLiteral("HTTP")))
                out << line;
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A missing tool fails the test, while a missing namespace only skips it.
        for (const char *tool : {"ip", "python3", "tshark", "socat"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QFAIL(qPrintable(QStringLiteral("needs %1 (packages iproute2, python3, tshark, socat)").arg(QLatin1String(tool))));
        // This has to come before the ip calls: without a namespace of its own, the test would add
        // the factory addresses to the loopback interface of the machine it runs on.
        if (!test::inOwnNetworkNamespace())
            QSKIP("not inside a network namespace of its own (ctest runs this test in one where user namespaces are allowed)");
        // The units and the listener can bind to their addresses only once these exist, so they
        // are added before anything is started. A /32 adds the single address and no subnet.
        for (const QString &address : {kRunEncoderFactory, kRunDecoderFactory, kTelnetOnly}) {
            const test::ToolRun r = runTool(QStringLiteral("ip"), {"addr", "add", address + "/32", "dev", "lo"});
            QVERIFY2(r.code == 0, qPrintable(r.err));
        }
        QVERIFY(m_switch.start(kRunUser, kRunSecret));
        QVERIFY(m_encoder.start(kRunEncoderFactory, 80, {"--ip", kRunEncoderFactory, "--mac", "00:0b:78:00:60:01"}));
        QVERIFY(m_decoder.start(kRunDecoderFactory, 80, {"--ip", kRunDecoderFactory, "--mac", "00:0b:78:00:60:02"}));
        // With fork, socat goes on listening after the first connection, so the address still
        // looks occupied when it is probed again for a later port.
        QVERIFY2(m_telnet.start(test::ListenerProcess::find(QStringLiteral("socat")),
                                {"TCP-LISTEN:23,bind=" + kTelnetOnly + ",fork,reuseaddr", "SYSTEM:echo login"}, kTelnetOnly, 23),
                 qPrintable(m_telnet.error()));
    }

    void init()
    {
        // The order matters: the registry is built on the sandbox's settings and secret store, and
        // resetSwitch() sends its requests through the sandbox's HTTP client.
        m_sandbox = std::make_unique<test::Sandbox>();
        // The settings store lives beside the device list.
        waitTask(m_sandbox->context().devices().initDatabase());
        m_registry = std::make_unique<JobRegistry>(m_sandbox->context().settings(), m_sandbox->secrets());
        m_saves = 0;
        resetSwitch();
    }

    // The registry was given the sandbox's settings and secrets, so it goes first.
    void cleanup()
    {
        m_registry.reset();
        m_sandbox.reset();
    }

    void liveRunOfFourPorts()
    {
        auto job = storedJob(false);
        QVERIFY(job);
        // The password survived the round trip through the secret store. Without it the switch
        // would refuse the run's login.
        QCOMPARE(job->switchPassword, kRunSecret);
        const qsizetype before = m_switch.requests().size();
        const QStringList encoderBefore = lansetPosts(m_encoder);
        const QStringList decoderBefore = lansetPosts(m_decoder);
        QTemporaryDir dir;
        test::PacketCapture wire(dir.filePath(QStringLiteral("run.pcapng")));
        // Capturing begins before the orchestrator exists, so that the first request of the run is
        // on record.
        QVERIFY2(capture(wire), qPrintable(wire.printed()));

        ProvisioningOrchestrator run(job, options());
        QStringList logged;
        waitTask(run.runProvisioning([&logged](const OrchestratorEvent &e) {
            if (const auto *log = std::get_if<OrchestratorLogEvent>(&e))
                logged << log->message;
        }));
        QCOMPARE(job->phase, JobPhase::ready);
        // tshark prints from a process of its own and may lag behind, so the capture is brought up
        // to date before its output is read.
        QVERIFY(wire.catchUp(QHostAddress(kRunSwitch)));

        const QStringList changes = portChanges(m_switch.requests().mid(before));
        // Isolation uses VLAN 3800 plus the port number. The sixteen changes are four to isolate,
        // then two for each port (to VLAN 1 and back to its own), then four that return the
        // working ports to VLAN 1. A port goes back into isolation before the next opens, so two
        // units never share VLAN 1 at their common factory address.
        QCOMPARE(changes, (QStringList{"1:3801", "2:3802", "3:3803", "4:3804",   // isolation
                                       "1:1",    "1:3801", "2:1",    "2:3802", "3:1", "3:3803", "4:1", "4:3804",
                                       "1:1",    "2:1",    "3:1",    "4:1"}));     // re-enabled
        // tshark saw the same calls in the same order.
        const QString printed = wire.printed();
        qsizetype at = 0;
        // Each search begins behind the previous hit. That proves the order, and it makes the
        // second "1:1" match the re-enabling at the end and not the earlier opening of port 1.
        for (const QString &change : changes) {
            const QString get = QStringLiteral("select=%1&pvid=%2").arg(change.section(u':', 0, 0), change.section(u':', 1, 1));
            const qsizetype next = printed.indexOf(get, at);
            QVERIFY2(next >= 0, qPrintable("tshark did not show " + get + " in order"));
            at = next + 1;
        }
        QVERIFY(wire.stop());

        // The telnet-only unit keeps .100; each unit got the next free address.
        QCOMPARE(lansetPosts(m_encoder).mid(encoderBefore.size()), (QStringList{"IP=192.168.168.101", "IP=192.168.168.102"}));
        // One scripted unit serves both decoder ports, so its list shows ports 2 and 4 in turn.
        // The decoder pool has no occupied address and starts at .110 as configured.
        QCOMPARE(lansetPosts(m_decoder).mid(decoderBefore.size()), (QStringList{"IP=192.168.168.110", "IP=192.168.168.111"}));
        QVERIFY(logged.contains(QString::fromUtf8("Assignee 192.168.168.100 in use or reserved — using 192.168.168.101 instead")));
        for (int port = 1; port <= 4; ++port)
            QCOMPARE(job->ledgerEntry(port)->status, PortLedgerStatus::provisioned);
        // After the start, after each port, at the end.
        QCOMPARE(m_saves, 6);
        // Read back from the registry and not from the job in memory, so this shows that the last
        // save happened after the phase had changed to ready.
        const std::optional<ProvisionJob> saved = waitTask(m_registry->loadJob());
        QVERIFY(saved);
        QCOMPARE(saved->phase, JobPhase::ready);
        QCOMPARE(saved->registry.size(), 4);
        // Reads the raw settings text, because loadJob() puts the password back from the secret
        // store and could not show whether the document itself holds it.
        const QString document = waitTask(m_sandbox->context().settings().get(JobRegistry::kKey)).value_or(QString());
        QVERIFY(!document.isEmpty());
        QVERIFY(!document.contains(kRunSecret));
        for (const QString &line : std::as_const(job->logLines))
            QVERIFY2(!line.contains(kRunSecret), qPrintable(line));
    }

    void previewPutsNoPacketOnTheWire()
    {
        auto job = storedJob(true);
        QVERIFY(job);
        // Both counts are taken after storedJob() and init(), whose own requests to the switch
        // must not be held against the preview.
        const qsizetype before = m_switch.requests().size();
        const qsizetype unitsBefore = m_encoder.requests().size() + m_decoder.requests().size();
        QTemporaryDir dir;
        test::PacketCapture wire(dir.filePath(QStringLiteral("preview.pcapng")));
        QVERIFY2(capture(wire), qPrintable(wire.printed()));
        ProvisioningOrchestrator run(job, options());
        // All three stages run in preview, so the silence covers provisioning, verification and
        // the save to boot.
        waitTask(run.runProvisioning({}));
        waitTask(run.runVerification({}));
        QVERIFY(waitTask(run.saveToBoot({})));
        QVERIFY(wire.catchUp(QHostAddress(kRunSwitch)));
        const QStringList tcp = tcpLines(wire.printed());
        QVERIFY(wire.stop());
        QVERIFY2(tcp.isEmpty(), qPrintable(tcp.join('\n')));
        QCOMPARE(m_switch.requests().size(), before);
        QCOMPARE(m_encoder.requests().size() + m_decoder.requests().size(), unitsBefore);
        // Shows that the preview did its planning, as a run that stopped at once would also have
        // sent nothing.
        QVERIFY(!job->plannedActions.isEmpty());
        QCOMPARE(job->phase, JobPhase::complete);
    }

    void endsWithThePortsReEnabled_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("abort at port 3") << "abort";
        QTest::newRow("gate throws at port 3") << "throw";
    }
    void endsWithThePortsReEnabled()
    {
        QFETCH(QString, how);
        auto job = storedJob(false);
        QVERIFY(job);
        const qsizetype before = m_switch.requests().size();
        ProvisioningOrchestrator run(job, options());
        ProvisioningRunGates gates;
        // The step arrives by value and so stays valid inside the coroutine. An exception thrown
        // here is kept in the task and comes out where the run awaits the gate.
        gates.waitForFactoryDetect = [&run, how](PortProvisionStep step, int, int) -> QCoro::Task<FactoryDetectGateResult> {
            if (step.port == 3 && how == QStringLiteral("throw"))
                throw KelzoException(QStringLiteral("wizard closed"));
            // The gate still answers with a hit after abort(), so the run itself has to notice the
            // request once the gate has returned.
            if (step.port == 3)
                run.abort();
            co_return hitAt(step);
        };
        const bool threw = how == QStringLiteral("throw");
        bool caught = false;
        try {
            waitTask(run.runProvisioning({}, gates));
        } catch (const KelzoException &e) {
            caught = true;
            QCOMPARE(e.message(), QStringLiteral("wizard closed"));
        }
        // Only the throwing gate lets an exception out of the run. An abort ends the task
        // normally, and both ways leave the job aborted.
        QCOMPARE(caught, threw);
        QCOMPARE(job->phase, JobPhase::aborted);
        const QStringList changes = portChanges(m_switch.requests().mid(before));
        // The last four changes put every working port on VLAN 1, including port 4, which the run
        // had not reached when it stopped.
        QCOMPARE(changes.mid(changes.size() - 4), (QStringList{"1:1", "2:1", "3:1", "4:1"}));
        QVERIFY(changes.contains(QStringLiteral("3:1")));
        const std::optional<ProvisionJob> saved = waitTask(m_registry->loadJob());
        QCOMPARE(saved->phase, JobPhase::aborted);
    }

    void refusedLoginFailsTheRun()
    {
        auto job = storedJob(false);
        QVERIFY(job);
        // Set after the job is stored and after init(), whose calls to the switch need a normal
        // answer.
        m_switch.forceStatus(401);
        ProvisioningOrchestrator run(job, options());
        QStringList logged;
        bool refused = false;
        try {
            waitTask(run.runProvisioning([&logged](const OrchestratorEvent &e) {
                if (const auto *log = std::get_if<OrchestratorLogEvent>(&e))
                    logged << log->message;
            }));
        } catch (const SwitchLoginException &e) {
            refused = true;
            QCOMPARE(e.status(), 401);
        }
        QVERIFY(refused);
        QCOMPARE(job->phase, JobPhase::aborted);
        // Saving to boot after a failed run reports false and does not throw.
        QVERIFY(!waitTask(run.saveToBoot({})));
        QVERIFY(!job->savedToBoot);
        for (const QString &line : std::as_const(logged))
            QVERIFY2(!line.contains(QStringLiteral("saved to boot")), qPrintable(line));
        m_switch.forceStatus(0);
    }

    void refusedBeforeAnyPacket()
    {
        auto job = storedJob(false);
        QVERIFY(job);
        // Changed after loading, so the stored job keeps its six ports and the refusal comes from
        // the run's own check.
        job->portCount = 100;
        auto other = storedJob(false);
        QTemporaryDir dir;
        test::PacketCapture wire(dir.filePath(QStringLiteral("refused.pcapng")));
        QVERIFY2(capture(wire), qPrintable(wire.printed()));
        // Both jobs are stored and the capture is running by now, so any request beyond this count
        // comes from the runs below.
        const qsizetype before = m_switch.requests().size();

        ProvisioningOrchestrator tooMany(job, options());
        QString message;
        try {
            waitTask(tooMany.runProvisioning({}));
        } catch (const KelzoException &e) {
            message = e.message();
        }
        QCOMPARE(message, QStringLiteral("Port count 100 does not fit KV-735"));

        // A run of the wizard holds its first gate; the agent's run is refused meanwhile.
        GateHold hold;
        ProvisioningOrchestrator wizard(other, options());
        ProvisioningRunGates gates;
        gates.waitForFactoryDetect = [&hold](PortProvisionStep step, int, int) -> QCoro::Task<FactoryDetectGateResult> {
            // Only the first gate waits. Later ports find entered already set and are answered at
            // once, so a single release() lets the whole run finish.
            if (!hold.entered) {
                hold.entered = true;
                co_await qCoro(&hold, &GateHold::released);
            }
            co_return hitAt(step);
        };
        // Checked before the wizard's run starts, because that run does send packets. The silence
        // up to here belongs to the refused port count.
        QVERIFY(wire.catchUp(QHostAddress(kRunSwitch)));
        const QStringList quiet = tcpLines(wire.printed());
        QVERIFY2(quiet.isEmpty(), qPrintable(quiet.join('\n')));
        QCOMPARE(m_switch.requests().size(), before);

        // The task starts at once and runs until it has to wait, so the gates, the hold and the
        // orchestrator must all outlive it. They are locals that last until it is awaited below.
        QCoro::Task<> running = wizard.runProvisioning({}, gates);
        QTRY_VERIFY_WITH_TIMEOUT(hold.entered, test::kPeerWait_ms);
        // The wizard has already isolated its ports and opened the first, so the earlier count no
        // longer serves. Both the requests and the printed text get a new starting point.
        const qsizetype during = m_switch.requests().size();
        QVERIFY(wire.catchUp(QHostAddress(kRunSwitch)));
        const qsizetype printedBefore = wire.printed().size();
        // Uses the bare job and not storedJob(), which would save over the job of the wizard's run
        // while that is in progress.
        auto agentJob = netnsJob(false);
        ProvisioningOrchestrator agent(agentJob, options());
        message.clear();
        try {
            waitTask(agent.runProvisioning({}));
        } catch (const KelzoException &e) {
            message = e.message();
        }
        QCOMPARE(message, QStringLiteral("Another provisioning run is in progress"));
        QVERIFY(wire.catchUp(QHostAddress(kRunSwitch)));
        // Looks only at what tshark printed after the new starting point, so the wizard's own
        // traffic does not count.
        const QStringList duringRefusal = tcpLines(wire.printed().mid(printedBefore));
        QCOMPARE(m_switch.requests().size(), during);
        QVERIFY2(duringRefusal.isEmpty(), qPrintable(duringRefusal.join('\n')));
        hold.release();
        waitTask(std::move(running));
        // The refused run must neither end nor disturb the one in progress, which still reaches
        // its normal end.
        QCOMPARE(other->phase, JobPhase::ready);
        QVERIFY(wire.stop());
    }
};

QTEST_GUILESS_MAIN(TestProvisioningRunNetnsPeer)
#include "tst_provisioning_run_netns_peer.moc"
