// The agent's provisioning tools inside this test's own network namespace,
// against the scripted KV-735 switch on port 80 of loopback and scripted
// IP687 units on their factory addresses: a plan puts no packet on the wire
// (tshark), a live run taken from a snapshot logs in with the stored
// password and keeps it stored, and an abort ends the run with its ports
// re-enabled.
#include "core/mcp/domains/provision/mcp_provision_runs.h"
#include "core/tools/provisioning/endpoints/av_endpoint_provisioner_604605.h"
#include "core/tools/provisioning/job_registry.h"
#include "core/tools/provisioning/switch/switch_session.h"
#include "layout_tool_harness.h"
#include "provision_fixtures.h"
#include "peers/kv627/fake_ip687_unit.h"
#include "peers/provisioning/fake_kv735_switch.h"
#include "platform/linux_services.h"
#include "support/packet_capture.h"

#include <QTemporaryDir>

using namespace kelzo;
using namespace kelzo::provisioning;
using kelzo::test::runTool;
using kelzo::test::waitTask;
using std::chrono::milliseconds;

namespace {

// Drives the provisioning tools over real HTTP on loopback, with scripted peers in place of the
// hardware. The switch and both units are started once and keep running, while the harness and its
// context are new for each test function. The switch's request list therefore grows across
// functions, and a test notes its size first and looks at what came later. Runs go on in the
// background, so the tests poll until the run is idle, and cleanup() does so again before it takes
// the context down.
const QString kNetnsSwitch = QStringLiteral("127.0.0.1");
const QString kNetnsSwitchUser = QStringLiteral("admin");
const QString kNetnsSwitchSecret = QStringLiteral("Canary-2219:pw");
const QString kEncoderFactory = QStringLiteral("192.168.168.55");
const QString kDecoderFactory = QStringLiteral("192.168.168.56");

ProvisionJob netnsJob()
{
    ProvisionJob job = test::sixPortJob(QStringLiteral("88"), kNetnsSwitch, kNetnsSwitchSecret,
                                        {"192.168.168.100", "192.168.168.104", "192.168.168.110", "192.168.168.114"});
    // Must match the user the fake switch is started with in initTestCase(), or the login would
    // fail.
    job.switchUsername = kNetnsSwitchUser;
    return job;
}

// "port:pvid" of every port change the switch was sent, in order.
QStringList portChanges(const QList<Json> &requests)
{
    // A request whose raw text holds "target=ports&select=4&pvid=3804" gives "4:3804". Other
    // requests are left out, so a position in this list is not a position in the request list.
    QStringList out;
    const QRegularExpression change(QStringLiteral("target=ports&select=(\\d+)&pvid=(\\d+)"));
    for (const Json &r : requests) {
        const QRegularExpressionMatch m = change.match(jsonText(r, "raw"));
        if (m.hasMatch())
            out << m.captured(1) + ':' + m.captured(2);
    }
    return out;
}

} // namespace

class TestMcpProvisionNetnsPeer : public QObject, protected test::LayoutToolHarness
{
    Q_OBJECT
    test::FakeKv735Switch m_switch;
    // The two units differ in address and MAC, and both listen on port 80, which works because
    // each has its own loopback address.
    test::FakeIp687Unit m_encoder;
    test::FakeIp687Unit m_decoder;
    // The endpoint factory passes a plain pointer to this on to the provisioners, so it has to
    // outlive every run; as a member it does.
    LinuxNetworkInfo m_network;

    McpProvisionRuns &runs() { return context().agent().provisionRuns(); }

    // The wizard's options with the waits shortened; what is sent is the same.
    ProvisioningOrchestratorOptions options(JobRegistry &registry)
    {
        // Starts from the defaults so that the code under test stays the real one; just the
        // endpoint factory and the settle delay are replaced.
        ProvisioningOrchestratorOptions o = ProvisioningOrchestratorOptions::defaults(context(), registry);
        const NetworkInfo *network = &m_network;
        // Model and role are ignored: encoder and decoder go through the same provisioner class,
        // which differs here in its timings alone.
        o.endpoints = [network](EndpointModel, DeviceRole) -> std::unique_ptr<AvEndpointProvisioner> {
            Ip687ProvisionerTimings quick;
            quick.pageTimeout = milliseconds(3000);
            quick.restartWait = milliseconds(100);
            quick.pollInterval = milliseconds(200);
            quick.pollLimit = milliseconds(3000);
            return std::make_unique<AvEndpointProvisioner604605>(network, quick);
        };
        o.settleDelay = milliseconds(50);
        return o;
    }
    // Null when no job has been saved in this context; the plan test relies on that.
    Json snapshot() { return structured("provision_get_job", Json::object())["job"]; }

private Q_SLOTS:
    void initTestCase()
    {
        // A missing program fails the test, while a missing namespace below just skips it.
        for (const char *tool : {"ip", "python3", "tshark"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QFAIL(qPrintable(QStringLiteral("needs %1 (packages iproute2, python3, tshark)").arg(QLatin1String(tool))));
        // Has to come before the loop below, which adds addresses to lo: outside a namespace of
        // its own the test would change the machine's real loopback.
        if (!test::inOwnNetworkNamespace())
            QSKIP("not inside a network namespace of its own (ctest runs this test in one where user namespaces are allowed)");
        // The peers can bind to these addresses once lo carries them, so this precedes their
        // start.
        for (const QString &address : {kEncoderFactory, kDecoderFactory}) {
            const test::ToolRun r = runTool(QStringLiteral("ip"), {"addr", "add", address + "/32", "dev", "lo"});
            QVERIFY2(r.code == 0, qPrintable(r.err));
        }
        QVERIFY(m_switch.start(kNetnsSwitchUser, kNetnsSwitchSecret));
        QVERIFY(m_encoder.start(kEncoderFactory, 80, {"--ip", kEncoderFactory, "--mac", "00:0b:78:00:60:01"}));
        QVERIFY(m_decoder.start(kDecoderFactory, 80, {"--ip", kDecoderFactory, "--mac", "00:0b:78:00:60:02"}));
    }
    void init()
    {
        startHarness();
        runs().setOrchestratorOptions([this](JobRegistry &registry) { return options(registry); });
    }
    void cleanup()
    {
        // A run still going uses the context, so the harness may be stopped just when the run is
        // idle.
        QTRY_VERIFY_WITH_TIMEOUT(runs().idle(), 60000);
        stopHarness();
    }

    void planPutsNoPacketOnTheWire()
    {
        const qsizetype before = m_switch.requests().size();
        QTemporaryDir dir;
        test::PacketCapture wire(dir.filePath(QStringLiteral("plan.pcapng")));
        // The capture has to be running before the plan is asked for. Its filter also lets UDP
        // through, which is why the printed lines are sorted by protocol further down.
        QVERIFY2(wire.start(QStringLiteral("lo"), QStringLiteral("tcp or udp port 9999"), QHostAddress(kNetnsSwitch)),
                 qPrintable(wire.printed()));
        Json job = netnsJob().toJson();
        job["switchPassword"] = kNetnsSwitchSecret;
        // No dry_run argument is given: planning is what the tool does by default.
        const Json plan = structured("provision_run", Json{{"job", job}});
        QCOMPARE(plan["dry_run"], true);
        QVERIFY(plan["action_count"].get<int>() > 0);
        // The capture is brought up to date before its output is read; otherwise an empty list
        // could just mean that it lagged behind.
        QVERIFY(wire.catchUp(QHostAddress(kNetnsSwitch)));
        QStringList tcp;
        for (const QString &line : wire.printed().split(u'\n'))
            if (line.contains(QStringLiteral("TCP")) || line.contains(QStringLiteral("HTTP")))
                tcp << line;
        QVERIFY(wire.stop());
        QVERIFY2(tcp.isEmpty(), qPrintable(tcp.join(u'\n')));
        // A second check from the other end: the switch itself received no request either.
        QCOMPARE(m_switch.requests().size(), before);
        QVERIFY(snapshot().is_null());
    }

    void snapshotRunUsesTheStoredPassword()
    {
        waitTask(runs().registry().saveJob(std::make_shared<const ProvisionJob>(netnsJob())));
        const Json shown = snapshot();
        // Makes sure the job handed back below carries the mask and not the password.
        QCOMPARE(shown["job"]["switchPassword"], "***");
        const qsizetype before = m_switch.requests().size();
        const Json started = structured("provision_run", Json{{"job", shown}, {"dry_run", false}});
        QCOMPARE(started["started"], true);
        QTRY_VERIFY_WITH_TIMEOUT(runs().idle(), 60000);
        const Json after = snapshot();
        QVERIFY2(!after.contains("last_error"), qPrintable(toJsonText(after)));
        QCOMPARE(after["phase_hint"], "ready");
        // The switch answers only its own credentials.
        QCOMPARE(portChanges(m_switch.requests().mid(before)).size(), 16);
        // Running with "***" in the job must not write the mask over the stored password.
        QCOMPARE(secrets().secrets.value(JobRegistry::kPasswordSecret), kNetnsSwitchSecret.toUtf8());
        QVERIFY(!toJsonText(after).contains(kNetnsSwitchSecret));
    }

    void abortReEnablesThePorts()
    {
        const qsizetype before = m_switch.requests().size();
        Json job = netnsJob().toJson();
        // An id other than netnsJob()'s own 88, so this run belongs to a different job from the
        // one used above.
        job["id"] = "89";
        job["switchPassword"] = kNetnsSwitchSecret;
        QCOMPARE(structured("provision_run", Json{{"job", job}, {"dry_run", false}})["started"], true);
        // Waits until port 4 has been given pvid 3804, so the abort arrives while the ports are
        // changed and there is something to put back.
        QTRY_VERIFY_WITH_TIMEOUT(portChanges(m_switch.requests().mid(before)).contains(QStringLiteral("4:3804")), 60000);
        QCOMPARE(structured("provision_abort", Json{{"execute", true}})["aborted"], true);
        QTRY_VERIFY_WITH_TIMEOUT(runs().idle(), 60000);
        const QStringList changes = portChanges(m_switch.requests().mid(before));
        // The last four changes return ports 1 to 4 to pvid 1, in port order. Just the tail is
        // compared, because how far the run got before the abort depends on timing.
        QCOMPARE(changes.mid(changes.size() - 4), (QStringList{"1:1", "2:1", "3:1", "4:1"}));
        QCOMPARE(snapshot()["phase_hint"], "aborted");
    }
};

QTEST_GUILESS_MAIN(TestMcpProvisionNetnsPeer)
#include "tst_mcp_provision_netns_peer.moc"
