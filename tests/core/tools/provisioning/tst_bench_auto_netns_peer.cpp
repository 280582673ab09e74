// The wizard's bench automation and subnet sweep against scripted units
// inside this test's own network namespace (never a real network): IP687
// units wait at the factory addresses 192.168.168.55/.56 (IP681 units at
// 192.168.1.11/.12), and the test moves each one to the address the wizard
// gave it as soon as the wizard has sent it. Bench auto provisions both units at once, waits for each at
// its new address, settles and takes the next pair; a unit that reports
// another address there is marked failed; a pool with no free address stops
// bench auto; the IP681 pair is provisioned over its console the same way;
// the IP694 bench takes the scanned channel, then a queued one;
// Stop during a provision lets its outcome count; an operator's
// provision with no unit says so; the sweep's findings change the registry,
// an IP694 channel scan (a scripted unit at the end of a veth pair) keeps
// its units after a registry change, and a preview's sweep puts no packet
// on the wire.
#include "core/tools/provisioning/bench/bench_error_classifier.h"
#include "core/devices/kv627/provisioning/ip681_telnet_pacer.h"
#include "core/tools/provisioning/endpoints/av_endpoint_provisioner_604605.h"
#include "core/tools/provisioning/endpoints/av_endpoint_provisioner_627628.h"
#include "core/tools/provisioning/endpoints/av_endpoint_provisioner_ip694.h"
#include "core/tools/provisioning/wizard_test_access.h"
#include "core/tools/provisioning/wizard/bench_step_controller.h"
#include "core/tools/provisioning/wizard/commit_step_controller.h"
#include "core/tools/provisioning/wizard/ip694_bench_step_controller.h"
#include "core/tools/provisioning/wizard/sweep_step_controller.h"
#include "peers/kv627/fake_ip687_unit.h"
#include "peers/kv627/fake_kv627_units.h"
#include "platform/linux_services.h"
#include "support/packet_capture.h"

#include <QUrl>
#include <QtTest>
#include <list>

using namespace kelzo;
using namespace kelzo::provisioning;
using kelzo::test::runTool;
using kelzo::test::waitTask;
using std::chrono::milliseconds;
using Access = AvBulkProvisionControllerTestAccess;

namespace {

const QString kBenchEncoderFactory = QStringLiteral("192.168.168.55");
const QString kBenchDecoderFactory = QStringLiteral("192.168.168.56");
// Only the capture's probe datagrams go there.
const QString kBenchProbeHost = QStringLiteral("192.168.168.99");
// This is an upper limit, not a pause: the QTRY macros poll and go on as soon as their condition
// holds, so a long limit costs time only when a test is about to fail.
constexpr int kBenchWait_ms = 90000;
// An IP694 allocation waits for the unit's set-up answers first.
constexpr int kIp694Wait_ms = 120000;
// The IP694 bench: this machine's card and the unit's namespace at the end of a veth pair.
const QString kBenchIp694Card = QStringLiteral("eth694");
// startIp694Bench puts this address on the card as a /24 and the clients are built with it, so a
// new value has to stay inside 192.168.0., the prefix that both client constructions spell out.
const QString kBenchIp694Local = QStringLiteral("192.168.0.10");

// The co_return alone makes this a coroutine, which gives the bench and the probe tools the
// awaitable client factory they take; it waits for nothing itself. The network pointer is borrowed
// and has to outlive the task, which holds here because it points at a member of the test object.
QCoro::Task<ip694::Ip694UdpClient> benchIp694Client(const NetworkInfo *network)
{
    co_return ip694::Ip694UdpClient(kBenchIp694Local, QStringLiteral("192.168.0."), network);
}

// A job for a pair of units that are cabled by hand, with the port plan template off, so the
// registry numbers the ports as units come. With preview set, the job is a dry run.
ProvisionJob netnsBenchJob(bool preview)
{
    ProvisionJob job(QStringLiteral("nb1"), std::nullopt, EndpointProductLine::kv687);
    job.portIsolationMode = PortIsolationMode::manualPhysical;
    job.usePortPlanTemplate = false;
    // Two inclusive ranges, encoders first: .60 to .63 for encoders and .70 to .73 for decoders.
    // The first pair therefore gets .60 and .70, the second .61 and .71.
    job.ipPools = IpPoolConfig::of({"192.168.168.60", "192.168.168.63", "192.168.168.70", "192.168.168.73"});
    job.macSalt = 0;
    job.dryRun = preview;
    job.fastMode = false;
    return job;
}

QString benchPagePath(const char *name)
{
    return test::TestRoot::sourceDir() + QStringLiteral("/tests/core/tools/provisioning_bench/pages/")
           + QLatin1String(name);
}

// The form bodies ("IP=…&MK=…&MA=…") the unit was posted, oldest first.
QStringList lanForms(const test::FakeIp687Unit &unit)
{
    // The request log of a unit object goes on through stop() and a new start(), so when the same
    // object plays the next factory unit, its form is entry 1 and the first unit's form is still
    // entry 0.
    QStringList out;
    for (const Json &r : unit.requests())
        if (jsonText(r, "method") == QStringLiteral("POST") && jsonText(r, "path") == QStringLiteral("/tgi/lanset.tgi"))
            out << jsonText(r, "body");
    return out;
}

// Matching on the name with its equals sign keeps a longer field name that starts alike from being
// taken. The value is percent-decoded, so a MAC sent as 00%3A0b comes back as 00:0b. A field that
// is missing gives a null string, the same to isEmpty() as a field without a value.
QString formField(const QString &body, const QString &name)
{
    for (const QString &pair : body.split(u'&'))
        if (pair.startsWith(name + u'='))
            return QUrl::fromPercentEncoding(pair.mid(name.size() + 1).toUtf8());
    return {};
}

// Counts how often the page with the network settings was fetched, by adding each comparison as 0
// or 1. The tests use it to prove that a unit was really read at its new address, not merely
// reached.
int lanReads(const test::FakeIp687Unit &unit)
{
    int n = 0;
    for (const Json &r : unit.requests())
        n += jsonText(r, "method") == QStringLiteral("GET") && jsonText(r, "path") == QStringLiteral("/lanset.htm");
    return n;
}

// The console lines a scripted IP681 unit was sent that change it.
QStringList ip681Changes(const test::FakeKv627Units &units)
{
    // Queries start with get_ and are dropped; any other line counts as a change. The order of the
    // log is kept, so first() is the first change the wizard made to the unit.
    QStringList out;
    for (const Json &r : units.requests(QStringLiteral("telnet")))
        if (!jsonText(r, "line").startsWith(QStringLiteral("get_")))
            out << jsonText(r, "line");
    return out;
}

// Entries still being provisioned or marked failed are left out, so the count rises when a unit is
// finished and not when its address is reserved.
int provisionedCount(const ProvisionJob &job)
{
    return int(std::count_if(job.registry.cbegin(), job.registry.cend(),
                             [](const DeviceRegistryEntry &e) { return e.status == ProvisioningStatus::provisioned; }));
}

} // namespace

// Each test starts scripted units at the factory addresses, builds a controller with wizardOver
// and starts the step it is about. It then waits until a unit's log shows that the wizard has sent
// an address, and plays the unit's restart itself by bringing up a second unit there. What the
// wizard did is read from both sides: the job's registry and log, and the requests the units
// received.
class TestBenchAutoNetnsPeer : public QObject
{
    Q_OBJECT

    LinuxNetworkInfo m_network;
    std::unique_ptr<test::Sandbox> m_sandbox;
    std::unique_ptr<JobRegistry> m_registry;
    std::unique_ptr<ProvisioningRunGuard> m_guard;
    // Made for each test, so that each starts with an empty request log.
    std::unique_ptr<test::FakeIp687Unit> m_encoderUnit;
    std::unique_ptr<test::FakeIp687Unit> m_decoderUnit;
    // Units at the addresses the wizard gave them, and those addresses.
    std::list<test::FakeIp687Unit> m_moved;
    QStringList m_added;
    // Empty until the first IP694 test has run; after that it marks the veth pair and the
    // namespace as built, so that later tests start just the script again.
    QString m_ip694Ns;
    QProcess m_ip694;
    // One pacer is shared by the sweep's probes and the IP681 provisioners, so console sessions
    // from both sides are paced together. Unlike the sandbox it is not renewed between tests.
    std::shared_ptr<kv627::Ip681TelnetPacer> m_pacer = std::make_shared<kv627::Ip681TelnetPacer>();
    // A list and not a vector, because its elements stay where they are when it grows:
    // ip681PairBothUnitsAtOnce holds references to two entries while it adds a third.
    std::list<test::FakeKv627Units> m_consoles;

    // Builds a controller with short pauses around the given job. newAddressWait is how long a
    // provisioner looks for its unit at the new address before it gives up. The controller borrows
    // m_registry, m_guard and m_network, so it has to be gone before cleanup() resets them; the
    // tests ensure this by holding it in a local variable.
    std::unique_ptr<AvBulkProvisionController> wizardOver(const ProvisionJob &job,
                                                          milliseconds newAddressWait = milliseconds(20000))
    {
        AvBulkProvisionServices s = AvBulkProvisionServices::over(m_sandbox->context(), *m_registry);
        // Copied into a local pointer so that the lambdas below can capture it by value. They are
        // called long after this function has returned, when a reference to one of its locals
        // would dangle.
        const NetworkInfo *network = &m_network;
        s.network = network;
        const std::shared_ptr<kv627::Ip681TelnetPacer> pacer = m_pacer;
        s.probeTools.pacer = pacer;
        // The endpoint model decides which provisioner is made: kv763 gets the IP694 one over UDP,
        // kv627 and kv628 get the console one, and any other model falls through to the IP687 one,
        // which works through the unit's web pages. The role matters to the console provisioner
        // alone.
        s.orchestrator.endpoints = [network, newAddressWait, pacer](EndpointModel model,
                                                                     DeviceRole role) -> std::unique_ptr<AvEndpointProvisioner> {
            if (model == EndpointModel::kv763) {
                Ip694ProvisionerTimings quick;
                quick.pingLimit = milliseconds(3000);
                return std::make_unique<AvEndpointProvisionerIp694>(
                    ip694::Ip694UdpClient(kBenchIp694Local, QStringLiteral("192.168.0."), network), quick);
            }
            if (model == EndpointModel::kv627 || model == EndpointModel::kv628) {
                // Pauses only; the waits for replies stay as they are.
                kv627::Ip681TelnetClientSettings console;
                console.commandGap = milliseconds(100);
                console.connectSettle = milliseconds(50);
                console.closePause = milliseconds(100);
                console.applyPollDelay = milliseconds(200);
                console.applyPollInterval = milliseconds(300);
                // The same limit as pollLimit of the IP687 provisioner below, so that one argument
                // sets the wait for both product lines.
                console.applyPollTimeout = newAddressWait;
                return std::make_unique<AvEndpointProvisioner627628>(role, pacer, console);
            }
            Ip687ProvisionerTimings quick;
            quick.pageTimeout = milliseconds(3000);
            quick.restartWait = milliseconds(100);
            quick.pollInterval = milliseconds(200);
            // With polls 200 ms apart, the usual 20000 ms leaves room for about a hundred tries,
            // enough for a test to bring the unit up at its new address. The 1500 ms of the row
            // where the unit never answers allows about seven.
            quick.pollLimit = newAddressWait;
            return std::make_unique<AvEndpointProvisioner604605>(network, quick);
        };
        s.orchestrator.settleDelay = milliseconds(50);
        s.orchestrator.ip694Client = [network]() { return benchIp694Client(network); };
        s.orchestrator.guard = m_guard.get();
        s.probeTools.network = network;
        s.probeTools.ip687Timeout = milliseconds(1000);
        s.probeTools.makeIp694Client = [network]() { return benchIp694Client(network); };
        s.timings.benchPollDelays = {milliseconds(100), milliseconds(200), milliseconds(300)};
        s.timings.benchRepoll = milliseconds(100);
        s.timings.benchRunningWait = milliseconds(50);
        s.timings.benchConfirmInterval = milliseconds(100);
        auto controller = std::make_unique<AvBulkProvisionController>(std::move(s));
        waitTask(controller->initialize());
        // The job is put in after initialize() has finished, so that nothing initialize() sets on
        // the job can replace the one under test.
        Access::job(*controller) = job;
        return controller;
    }

    // ip is where the unit listens and reportedIp is what its page claims; they differ just in the
    // test of a unit that reports another address. The listening address must already be on an
    // interface, and binding port 80 needs the rights this process has inside its own namespace.
    bool startAt(test::FakeIp687Unit &unit, const QString &ip, const QString &reportedIp, const QString &mac)
    {
        return unit.start(ip, 80, {"--ip", reportedIp, "--mac", mac, "--root", benchPagePath("ip687_menu_root.html")});
    }
    // An address is noted only when it was really added, so cleanup() removes exactly what a test
    // brought up. Adding one that is already there makes the ip tool fail, so this returns false
    // for the second of two equal calls in a test.
    bool addAddress(const QString &ip)
    {
        const test::ToolRun r = runTool(QStringLiteral("ip"), {"addr", "add", ip + "/32", "dev", "lo"});
        if (r.code == 0)
            m_added << ip;
        return r.code == 0;
    }
    // The unit restarts at the address it was posted, with the MAC it was
    // posted; `reports` overrides the address its page shows.
    bool move(test::FakeIp687Unit &factory, int form, const QString &reports = {})
    {
        const QStringList forms = lanForms(factory);
        if (forms.size() <= form)
            return false;
        const QString ip = formField(forms.at(form), QStringLiteral("IP"));
        const QString mac = formField(forms.at(form), QStringLiteral("MA"));
        // The factory unit goes silent before its successor appears, as a real unit does when it
        // restarts. Its address stays on the loopback device, so connections there are refused at
        // once instead of running into a timeout.
        factory.stop();
        m_moved.emplace_back();
        // The order matters: the address has to exist before the unit can bind to it, and the &&
        // keeps the unit from being started when adding the address failed.
        return addAddress(ip) && startAt(m_moved.back(), ip, reports.isEmpty() ? ip : reports, mac);
    }

    // The scripted IP694 unit owning 192.168.0.200 in a namespace of its own.
    bool startIp694Bench()
    {
        if (m_ip694Ns.isEmpty()) {
            m_ip694Ns = QStringLiteral("kzba694_") + QString::number(QCoreApplication::applicationPid());
            // The peer end is moved into the namespace before it gets its addresses, because an
            // interface loses its addresses and goes down when it changes namespace. The steps
            // with -n run inside the namespace, the others on this side.
            const QList<QStringList> steps{
                {"netns", "add", m_ip694Ns},
                {"link", "add", kBenchIp694Card, "type", "veth", "peer", "name", "u694"},
                {"link", "set", "u694", "netns", m_ip694Ns},
                {"addr", "add", kBenchIp694Local + "/24", "dev", kBenchIp694Card},
                {"link", "set", kBenchIp694Card, "up"},
                {"-n", m_ip694Ns, "addr", "add", "192.168.0.200/24", "dev", "u694"},
                {"-n", m_ip694Ns, "addr", "add", "192.168.0.202/24", "dev", "u694"},
                {"-n", m_ip694Ns, "link", "set", "u694", "up"},
                {"-n", m_ip694Ns, "link", "set", "lo", "up"},
            };
            for (const QStringList &step : steps)
                if (runTool(QStringLiteral("ip"), step).code != 0)
                    return false;
        }
        const QString script = test::TestRoot::sourceDir() + "/tests/peers/ip694/fake_ip694_unit.py";
        m_ip694.start(QStringLiteral("ip"), QStringList{"netns", "exec", m_ip694Ns, "python3", script});
        // The script's first line has to be the word ready. No output within ten seconds, or
        // another first line, counts as a failed start, so no test talks to a unit that is not
        // listening yet.
        return m_ip694.waitForReadyRead(10000) && m_ip694.readLine().trimmed() == QByteArray("ready");
    }
    // Called after each test and once more at the end, so it returns at once when no script runs.
    // The namespace and the veth pair are left in place for the next IP694 test.
    void stopIp694Bench()
    {
        if (m_ip694.state() == QProcess::NotRunning)
            return;
        // Closing the script's input gives it three seconds to end by itself; kill() is the
        // fallback.
        m_ip694.closeWriteChannel();
        if (!m_ip694.waitForFinished(3000))
            m_ip694.kill();
        // After a kill() this waits until the process is really gone, because a QProcess that is
        // still running cannot be started again by the next test. If the script has already ended,
        // it returns at once.
        m_ip694.waitForFinished(2000);
    }

private Q_SLOTS:
    // A missing tool fails the run, while a missing namespace just skips it. The namespace check
    // stands before the first ip command, so the addresses are never added to the machine's own
    // loopback device.
    void initTestCase()
    {
        for (const char *tool : {"ip", "python3", "tshark", "ping"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QFAIL(qPrintable(QStringLiteral("needs %1 (packages iproute2, python3, tshark, iputils-ping)").arg(QLatin1String(tool))));
        if (!test::inOwnNetworkNamespace())
            QSKIP("not inside a network namespace of its own (ctest runs this test in one where user namespaces are allowed)");
        // These addresses are added with runTool and not with addAddress, so they are not in
        // m_added and stay up for all tests.
        for (const QString &address : {kBenchEncoderFactory, kBenchDecoderFactory, kBenchProbeHost}) {
            const test::ToolRun r = runTool(QStringLiteral("ip"), {"addr", "add", address + "/32", "dev", "lo"});
            QVERIFY2(r.code == 0, qPrintable(r.err));
        }
    }

    // The script is stopped first, since a process still running in a namespace keeps it alive
    // after its name is deleted. When the namespace goes, its end of the veth pair goes too and
    // takes the card on this side with it.
    void cleanupTestCase()
    {
        stopIp694Bench();
        if (!m_ip694Ns.isEmpty())
            runTool(QStringLiteral("ip"), {"netns", "del", m_ip694Ns});
    }

    // Every test gets a new sandbox, database, registry and run guard, so no saved job or held
    // guard carries over from the test before.
    void init()
    {
        m_sandbox = std::make_unique<test::Sandbox>();
        waitTask(m_sandbox->context().devices().initDatabase());
        m_registry = std::make_unique<JobRegistry>(m_sandbox->context().settings(), m_sandbox->secrets());
        m_guard = std::make_unique<ProvisioningRunGuard>();
        m_encoderUnit = std::make_unique<test::FakeIp687Unit>();
        m_decoderUnit = std::make_unique<test::FakeIp687Unit>();
    }

    // Qt Test also calls this after a failed check, so it must cope with units that never started.
    // Units stop before their addresses are taken away, and the registry goes before the sandbox
    // whose settings and secrets it was built on.
    void cleanup()
    {
        stopIp694Bench();
        m_consoles.clear();
        m_encoderUnit.reset();
        m_decoderUnit.reset();
        m_moved.clear();
        for (const QString &ip : std::as_const(m_added))
            runTool(QStringLiteral("ip"), {"addr", "del", ip + "/32", "dev", "lo"});
        m_added.clear();
        m_registry.reset();
        m_guard.reset();
        m_sandbox.reset();
    }

    void bothUnitsAtOnceThenTheNextPair()
    {
        QVERIFY(startAt(*m_encoderUnit, kBenchEncoderFactory, kBenchEncoderFactory, QStringLiteral("00:0b:78:00:60:01")));
        QVERIFY(startAt(*m_decoderUnit, kBenchDecoderFactory, kBenchDecoderFactory, QStringLiteral("00:0b:78:00:60:02")));
        auto c = wizardOver(netnsBenchJob(false));
        QSet<QString> awaited;
        AvBulkProvisionController *raw = c.get();
        // The awaited address is there only for a while, so each change signal is used to collect
        // it; looking at it now and then from the test could miss it.
        connect(raw, &AvBulkProvisionController::changed, this, [raw, &awaited] {
            for (const DeviceRole role : {DeviceRole::encoder, DeviceRole::decoder})
                if (raw->bench().benchAwaitedIp(role))
                    awaited << *raw->bench().benchAwaitedIp(role);
        });
        // A result that tests false means that bench auto has started.
        QVERIFY(!c->bench().startBenchAuto());

        // Both lanes post their unit before either unit answers at its new address.
        QTRY_VERIFY_WITH_TIMEOUT(lanForms(*m_encoderUnit).size() == 1 && lanForms(*m_decoderUnit).size() == 1, kBenchWait_ms);
        // Both lanes are sure to be busy still: .60 and .70 are not even on the loopback device
        // before the moves below, so neither provision can have succeeded yet.
        QCOMPARE(c->bench().benchBusyRoles(), (QSet<DeviceRole>{DeviceRole::encoder, DeviceRole::decoder}));
        QVERIFY(move(*m_encoderUnit, 0));
        QVERIFY(move(*m_decoderUnit, 0));
        // Two provisioned entries are not enough to go on: the lanes must also be free and done
        // cooling before the next units appear at the factory addresses.
        QTRY_VERIFY_WITH_TIMEOUT(provisionedCount(c->job()) == 2 && !c->bench().benchCooling(DeviceRole::encoder) &&
                                     !c->bench().benchCooling(DeviceRole::decoder) && c->bench().benchBusyRoles().isEmpty(),
                                 kBenchWait_ms);
        QVERIFY(!c->bench().benchAutoError());
        QCOMPARE(awaited, (QSet<QString>{QStringLiteral("192.168.168.60"), QStringLiteral("192.168.168.70")}));
        // Each was read at its new address with the MAC it was given.
        for (const test::FakeIp687Unit &unit : m_moved)
            QVERIFY(lanReads(unit) >= 2);
        // Both sides are put in lower case because the registry and the posted form may write the
        // hex digits differently.
        QCOMPARE(c->job().registry.at(0).assignedMac.value_or(QString()).toLower(),
                 formField(lanForms(*m_encoderUnit).first(), QStringLiteral("MA")).toLower());

        // The next pair once the fakes swap.
        QVERIFY(startAt(*m_encoderUnit, kBenchEncoderFactory, kBenchEncoderFactory, QStringLiteral("00:0b:78:00:60:03")));
        QVERIFY(startAt(*m_decoderUnit, kBenchDecoderFactory, kBenchDecoderFactory, QStringLiteral("00:0b:78:00:60:04")));
        QTRY_VERIFY_WITH_TIMEOUT(lanForms(*m_encoderUnit).size() == 2 && lanForms(*m_decoderUnit).size() == 2, kBenchWait_ms);
        QVERIFY(move(*m_encoderUnit, 1));
        QVERIFY(move(*m_decoderUnit, 1));
        QTRY_VERIFY_WITH_TIMEOUT(provisionedCount(c->job()) == 4 && !c->bench().benchCooling(DeviceRole::encoder) &&
                                     !c->bench().benchCooling(DeviceRole::decoder),
                                 kBenchWait_ms);
        QStringList got;
        for (const DeviceRegistryEntry &e : c->job().registry)
            got << QStringLiteral("%1 %2").arg(e.port).arg(e.assignedIp.value_or(QString()));
        // The two lanes may finish in either order, so the lines are sorted. The port stands first
        // and has one digit, so sorting the text sorts by port: encoders hold ports 1 and 3,
        // decoders 2 and 4.
        got.sort();
        QCOMPARE(got, (QStringList{"1 192.168.168.60", "2 192.168.168.70", "3 192.168.168.61", "4 192.168.168.71"}));
        // Bench auto would go on waiting for a third pair. The lanes have to be idle before the
        // controller goes out of scope.
        c->bench().stopBenchAuto();
        QTRY_VERIFY(c->bench().benchBusyRoles().isEmpty());
    }

    // No decoder unit is started, so the encoder lane alone has work. Something does answer at the
    // new address here; it is the address shown on the page that gives the unit away.
    void aUnitReportingAnotherAddressIsMarkedFailed()
    {
        QVERIFY(startAt(*m_encoderUnit, kBenchEncoderFactory, kBenchEncoderFactory, QStringLiteral("00:0b:78:00:61:01")));
        auto c = wizardOver(netnsBenchJob(false));
        QVERIFY(!c->bench().startBenchAuto());
        QTRY_VERIFY_WITH_TIMEOUT(lanForms(*m_encoderUnit).size() == 1, kBenchWait_ms);
        // It answers at its new address, but its page still shows the factory address.
        QVERIFY(move(*m_encoderUnit, 0, kBenchEncoderFactory));
        const QString ip = QStringLiteral("192.168.168.60");
        const QString message = QStringLiteral("Unit silent at new IP (") + ip + u')';
        QTRY_COMPARE_WITH_TIMEOUT(c->bench().benchAutoError(), std::optional(message), kBenchWait_ms);
        // A unit that fails leaves bench auto in the error phase, whereas the full pool in the
        // next test ends in the idle phase with the error text kept.
        QCOMPARE(c->bench().benchAutoPhase(), BenchAutoPhase::error);
        QVERIFY(!c->bench().benchAutoActive());
        QCOMPARE(c->job().registry.first().status, ProvisioningStatus::failed);
        QVERIFY(test::jobLogged(c->job(), QStringLiteral("[bench] Marked Encoder at ") + ip +
                                              QStringLiteral(" as failed (no response at new IP after apply)")));
        // The provisioner's own check, then the twelve reads of the wait.
        QVERIFY(lanReads(m_moved.front()) >= 12);
        QCOMPARE(BenchErrorClassifier::headlineForError(message), QStringLiteral("Unit silent at new IP"));
    }

    void aPoolWithoutAFreeAddressStopsBenchAuto()
    {
        ProvisionJob job = netnsBenchJob(false);
        // Each range holds a single address. The entry below already has the encoders' .60, so the
        // encoder lane finds nothing free, although the decoders' .70 is still unused.
        job.ipPools = IpPoolConfig::of({"192.168.168.60", "192.168.168.60", "192.168.168.70", "192.168.168.70"});
        job.registry << test::registryEntry(1, DeviceRole::encoder, ProvisioningStatus::provisioned,
                                            QStringLiteral("192.168.168.60"));
        QVERIFY(startAt(*m_encoderUnit, kBenchEncoderFactory, kBenchEncoderFactory, QStringLiteral("00:0b:78:00:62:01")));
        auto c = wizardOver(job);
        QVERIFY(!c->bench().startBenchAuto());
        QTRY_VERIFY_WITH_TIMEOUT(c->bench().benchAutoError(), kBenchWait_ms);
        const QString error = *c->bench().benchAutoError();
        QVERIFY2(error.contains(QStringLiteral("IP pool")), qPrintable(error));
        QCOMPARE(BenchErrorClassifier::headlineForError(error), QStringLiteral("IP pool full"));
        QTRY_COMPARE(c->bench().benchAutoPhase(), BenchAutoPhase::idle);
        QVERIFY(!c->bench().benchAutoActive());
        QVERIFY(c->bench().benchAutoError());
        // The address is chosen before the unit is touched: with none free, nothing was posted to
        // the unit and no entry was added to the registry.
        QVERIFY(lanForms(*m_encoderUnit).isEmpty());
        QCOMPARE(c->job().registry.size(), 1);
    }

    // Stop while the lane waits for its unit inside the provision: the
    // provision's outcome still counts.
    void stopDuringAProvision_data()
    {
        QTest::addColumn<bool>("unitMoves");
        QTest::newRow("the unit answers at its new address") << true;
        QTest::newRow("the unit never answers there") << false;
    }
    void stopDuringAProvision()
    {
        QFETCH(bool, unitMoves);
        QVERIFY(startAt(*m_encoderUnit, kBenchEncoderFactory, kBenchEncoderFactory, QStringLiteral("00:0b:78:00:65:01")));
        // The short wait lets the provisioner give up soon in the row where the unit never moves;
        // the other row keeps the usual wait.
        auto c = wizardOver(netnsBenchJob(false), milliseconds(unitMoves ? 20000 : 1500));
        QSet<QString> awaited;
        AvBulkProvisionController *raw = c.get();
        connect(raw, &AvBulkProvisionController::changed, this, [raw, &awaited] {
            if (raw->bench().benchAwaitedIp(DeviceRole::encoder))
                awaited << *raw->bench().benchAwaitedIp(DeviceRole::encoder);
        });
        QVERIFY(!c->bench().startBenchAuto());
        QTRY_VERIFY_WITH_TIMEOUT(lanForms(*m_encoderUnit).size() == 1, kBenchWait_ms);
        QVERIFY(c->bench().benchBusyRoles().contains(DeviceRole::encoder));
        c->bench().stopBenchAuto();
        // Stop takes effect on bench auto at once, even though the encoder lane is still inside
        // its provision.
        QVERIFY(!c->bench().benchAutoActive());
        if (unitMoves)
            QVERIFY(move(*m_encoderUnit, 0));
        // An entry with the status provisioning is in the registry while the provision runs, so a
        // registry that is not empty does not yet mean there is an outcome.
        QTRY_VERIFY_WITH_TIMEOUT(c->bench().benchBusyRoles().isEmpty() && !c->job().registry.isEmpty() &&
                                     c->job().registry.first().status != ProvisioningStatus::provisioning,
                                 kBenchWait_ms);
        const DeviceRegistryEntry entry = c->job().registry.first();
        if (unitMoves) {
            QCOMPARE(entry.status, ProvisioningStatus::provisioned);
            QTRY_VERIFY_WITH_TIMEOUT(awaited.contains(QStringLiteral("192.168.168.60")), kBenchWait_ms);
            QVERIFY(!c->bench().benchAutoError());
        } else {
            QCOMPARE(entry.status, ProvisioningStatus::failed);
            // A provision that fails after Stop is still reported: the phase becomes error and the
            // message is set, but bench auto stays inactive.
            QTRY_COMPARE_WITH_TIMEOUT(c->bench().benchAutoPhase(), BenchAutoPhase::error, kBenchWait_ms);
            QVERIFY(c->bench().benchAutoError());
        }
        QVERIFY(!c->bench().benchAutoActive());
    }

    // A registry change rebuilds the sweep's result; a channel scan keeps its units.
    void aChannelScanKeepsItsUnitsAfterARegistryChange()
    {
        QVERIFY(startIp694Bench());
        ProvisionJob job(QStringLiteral("nb694"), std::nullopt, EndpointProductLine::kv763tr);
        job.portIsolationMode = PortIsolationMode::manualPhysical;
        job.usePortPlanTemplate = false;
        job.ipPools = IpPoolConfig::of({"192.168.0.201", "192.168.0.202", "192.168.0.211", "192.168.0.212"});
        job.dryRun = false;
        // This failed entry is there to be removed later, which is the registry change that makes
        // the sweep's result be built again.
        job.registry << test::registryEntry(1, DeviceRole::decoder, ProvisioningStatus::failed,
                                            QStringLiteral("192.168.0.211"));
        auto c = wizardOver(job);
        waitTask(c->sweep().startPoolSubnetSweep());
        QVERIFY2(!c->sweep().poolSweepMessage(), qPrintable(c->sweep().poolSweepMessage().value_or(QString())));
        const int units = c->sweep().poolSweepResult()->ip694UnitCount();
        QVERIFY(units >= 1);
        QVERIFY(c->sweep().poolSweepResult()->channelFirst);
        // .200 is the scripted unit's own address. It lies in neither pool, yet the sweep has to
        // list it.
        QVERIFY(c->sweep().sweepEntryForIp(QStringLiteral("192.168.0.200"))->alive);

        waitTask(c->commit().removeAllFailedRegistryEntries());
        QVERIFY(c->job().registry.isEmpty());
        // Fetched anew after the registry change, because a reference taken earlier could point at
        // the result that was replaced. The unit count from before was kept as a plain number for
        // the same reason.
        const IpPoolSweepResult &result = *c->sweep().poolSweepResult();
        QVERIFY(result.channelFirst);
        QCOMPARE(result.ip694UnitCount(), units);
        // The address is still listed, being part of the decoder pool, but no longer carries the
        // role of the removed entry.
        QVERIFY(!c->sweep().sweepEntryForIp(QStringLiteral("192.168.0.211"))->registryRole);
    }

    // The IP681 pair over its console: both units at once, each read at its
    // new address with its own MAC.
    void ip681PairBothUnitsAtOnce()
    {
        const QString encoderFactory = QStringLiteral("192.168.1.11");
        const QString decoderFactory = QStringLiteral("192.168.1.12");
        const QString encoderMac = QStringLiteral("51:57:42:00:01:0B");
        const QString decoderMac = QStringLiteral("51:57:42:00:01:0C");
        QVERIFY(addAddress(encoderFactory) && addAddress(decoderFactory));
        test::FakeKv627Units &encoder = m_consoles.emplace_back();
        test::FakeKv627Units &decoder = m_consoles.emplace_back();
        QVERIFY(encoder.start({{encoderFactory, "Encoder", "tx", 0, {"rebooting", "mac=" + encoderMac}}}));
        QVERIFY(decoder.start({{decoderFactory, "Decoder", "rx", 0, {"rebooting", "mac=" + decoderMac}}}));
        ProvisionJob job(QStringLiteral("nb681"), std::nullopt, EndpointProductLine::kv681);
        job.portIsolationMode = PortIsolationMode::manualPhysical;
        job.usePortPlanTemplate = false;
        job.ipPools = IpPoolConfig::of({"192.168.1.20", "192.168.1.23", "192.168.1.30", "192.168.1.33"});
        job.dryRun = false;
        job.fastMode = false;
        auto c = wizardOver(job);
        QVERIFY(c->bench().usesAdHocPairProvisioning());
        QVERIFY(!c->bench().startBenchAuto());

        // The console session gives the address, then turns DHCP off; the
        // unit is then looked for at its new address.
        const auto addressed = [](const test::FakeKv627Units &unit) {
            return ip681Changes(unit).contains(QStringLiteral("set_dhcp off"));
        };
        QTRY_VERIFY_WITH_TIMEOUT(addressed(encoder) && addressed(decoder), kBenchWait_ms);
        QCOMPARE(c->bench().benchBusyRoles(), (QSet<DeviceRole>{DeviceRole::encoder, DeviceRole::decoder}));
        QCOMPARE(ip681Changes(encoder).first(),
                 QStringLiteral("set_static_ip ip 192.168.1.20 netmask 255.255.255.0 gateway 192.168.1.1"));
        QCOMPARE(ip681Changes(decoder).first(),
                 QStringLiteral("set_static_ip ip 192.168.1.30 netmask 255.255.255.0 gateway 192.168.1.1"));
        // The new addresses come up only after both consoles have had their settings, so neither
        // lane can find its unit there too early.
        QVERIFY(addAddress(QStringLiteral("192.168.1.20")) && addAddress(QStringLiteral("192.168.1.30")));
        test::FakeKv627Units &moved = m_consoles.emplace_back();
        QVERIFY(moved.start({{QStringLiteral("192.168.1.20"), "Encoder", "tx", 0, {"rebooting", "mac=" + encoderMac}},
                             {QStringLiteral("192.168.1.30"), "Decoder", "rx", 0, {"rebooting", "mac=" + decoderMac}}}));
        // Both lanes are done with their unit before the factory addresses fall silent.
        QTRY_VERIFY_WITH_TIMEOUT(c->bench().benchBusyRoles().isEmpty(), kBenchWait_ms);
        // Unlike in move(), the old and the new addresses answer side by side until here, so the
        // lanes must tell the units apart by address and MAC.
        encoder.stop();
        decoder.stop();
        QTRY_VERIFY_WITH_TIMEOUT(provisionedCount(c->job()) == 2 && !c->bench().benchCooling(DeviceRole::encoder) &&
                                     !c->bench().benchCooling(DeviceRole::decoder),
                                 kBenchWait_ms);
        QVERIFY2(!c->bench().benchAutoError(), qPrintable(c->bench().benchAutoError().value_or(QString())));
        // The IP681 units keep their own MAC, so the registry must show the one each unit reported
        // and not a newly assigned one.
        QCOMPARE(c->job().registry.at(0).assignedMac.value_or(QString()).toUpper(), encoderMac);
        QCOMPARE(c->job().registry.at(1).assignedMac.value_or(QString()).toUpper(), decoderMac);
        c->bench().stopBenchAuto();
        QTRY_VERIFY(c->bench().benchBusyRoles().isEmpty());
    }

    // The IP694 bench takes the unused decoder channel the scan shows, then
    // a queued channel id the scan misses (for which the one-address pool
    // has no room left).
    void ip694BenchTakesTheScannedChannelThenAQueuedOne()
    {
        QVERIFY(startIp694Bench());
        ProvisionJob job(QStringLiteral("nb694b"), std::nullopt, EndpointProductLine::kv763tr);
        job.portIsolationMode = PortIsolationMode::manualPhysical;
        job.usePortPlanTemplate = false;
        // The unit's namespace owns .201, where it registers once readdressed.
        job.ipPools = IpPoolConfig::of({"192.168.0.211", "192.168.0.212", "192.168.0.201", "192.168.0.201"});
        job.dryRun = false;
        job.fastMode = true;
        auto c = wizardOver(job);
        QVERIFY(c->bench().usesIp694MacBench());
        QVERIFY(!c->bench().startBenchAuto());
        QTRY_VERIFY_WITH_TIMEOUT(provisionedCount(c->job()) == 1, kIp694Wait_ms);
        const DeviceRegistryEntry first = c->job().registry.first();
        // The decoder range is .201 alone, so this first unit uses up the pool; that is what later
        // makes the queued channel fail. For IP694 the registry keeps the channel id in
        // assignedMac, written as eight groups.
        QCOMPARE(first.assignedIp, std::optional<QString>(QStringLiteral("192.168.0.201")));
        QCOMPARE(first.assignedMac, std::optional<QString>(QStringLiteral("aa-bb-cc-dd-ee-ff-00-00")));
        // A channel in use is refused at once.
        QVERIFY(!c->ip694Bench().queueIp694ManualChannel(*first.assignedMac));
        QCOMPARE(c->ip694Bench().ip694QueueError(),
                 std::optional(QStringLiteral("Channel ") + *first.assignedMac + QStringLiteral(" already queued or provisioned")));
        const QString queued = QStringLiteral("11-22-33-44-55-66-00-00");
        QVERIFY(c->ip694Bench().queueIp694ManualChannel(queued));
        QTRY_VERIFY_WITH_TIMEOUT(test::jobLogged(c->job(), QStringLiteral("[bench] Using queued channel ") + queued +
                                                               QStringLiteral(" (scan miss — operator override)")),
                                 kIp694Wait_ms);
        // The queued channel gets as far as the allocation and fails there, since .201 is taken.
        // The phase then goes to idle as with the other full pool, and the channel has left the
        // queue although it got no address.
        QTRY_VERIFY_WITH_TIMEOUT(c->bench().benchAutoError(), kIp694Wait_ms);
        QVERIFY2(c->bench().benchAutoError()->contains(QStringLiteral("IP pool")), qPrintable(*c->bench().benchAutoError()));
        QTRY_COMPARE(c->bench().benchAutoPhase(), BenchAutoPhase::idle);
        QCOMPARE(c->ip694Bench().ip694ManualChannelQueueLength(), 0);
        // The scanned unit was allocated once.
        QCOMPARE(provisionedCount(c->job()), 1);
    }

    // Here a single provision is started directly, without bench auto. The factory address exists
    // but nothing listens on it, so the attempt has to end with a hint in the log, without a
    // registry entry and without leaving the controller running.
    void anOperatorsProvisionWithoutAUnitSaysSo()
    {
        auto c = wizardOver(netnsBenchJob(false));
        waitTask(c->bench().provisionAdHocDevice(DeviceRole::encoder));
        QVERIFY(test::jobLogged(c->job(), QStringLiteral("[manual] No Encoder at ") + kBenchEncoderFactory +
                                              QStringLiteral(" — check PC subnet and cable")));
        QVERIFY(c->job().registry.isEmpty());
        QVERIFY(!c->isRunning());
    }

    void sweepFindingsChangeTheRegistry()
    {
        // .60 holds the MAC the registry gives .61; .62 is nobody's.
        const QString moved = QStringLiteral("192.168.168.60");
        const QString stranger = QStringLiteral("192.168.168.62");
        const QString registeredMac = QStringLiteral("00:0b:78:00:63:01");
        ProvisionJob job = netnsBenchJob(false);
        DeviceRegistryEntry entry = test::registryEntry(1, DeviceRole::encoder, ProvisioningStatus::failed,
                                                        QStringLiteral("192.168.168.61"));
        // The registry expects this MAC at .61, but the unit carrying it runs at .60. The sweep
        // should link the two by MAC and report the host as a registered unit found elsewhere.
        entry.assignedMac = registeredMac;
        job.registry << entry;
        QVERIFY(addAddress(moved) && addAddress(stranger));
        m_moved.emplace_back();
        QVERIFY(startAt(m_moved.back(), moved, moved, registeredMac));
        m_moved.emplace_back();
        QVERIFY(startAt(m_moved.back(), stranger, stranger, QStringLiteral("00:0b:78:00:63:02")));
        auto c = wizardOver(job);

        waitTask(c->sweep().startPoolSubnetSweep());
        QVERIFY(c->sweep().poolSweepResult());
        QVERIFY(!c->sweep().poolSweepMessage());
        QCOMPARE(c->sweep().sweepEntryForIp(moved)->disposition, SweepHostDisposition::registryMacElsewhere);
        QCOMPARE(c->sweep().sweepEntryForIp(stranger)->disposition, SweepHostDisposition::unregisteredIp687);

        // Takes over the address where the unit was found: the entry changes from .61 to .60 and
        // from failed to provisioned. The host's disposition follows without a second sweep.
        waitTask(c->sweep().reconcileSweepRegistryIp(moved, entry.id));
        QCOMPARE(c->job().registry.first().assignedIp, std::optional(moved));
        QCOMPARE(c->job().registry.first().status, ProvisioningStatus::provisioned);
        QCOMPARE(c->sweep().sweepEntryForIp(moved)->disposition, SweepHostDisposition::inRegistry);

        // Adopting adds a second entry with the MAC the sweep read from the unit, and counts it as
        // provisioned although this job never set it up.
        waitTask(c->sweep().adoptSweepHost(stranger));
        QCOMPARE(c->job().registry.size(), 2);
        const DeviceRegistryEntry adopted = c->job().registry.last();
        QCOMPARE(adopted.assignedIp, std::optional(stranger));
        QCOMPARE(adopted.assignedMac, std::optional<QString>(QStringLiteral("00:0b:78:00:63:02")));
        QCOMPARE(adopted.status, ProvisioningStatus::provisioned);
        QCOMPARE(c->sweep().sweepEntryForIp(stranger)->disposition, SweepHostDisposition::inRegistry);

        waitTask(c->sweep().acknowledgeSweepHost(kBenchEncoderFactory));
        QCOMPARE(c->job().acknowledgedBenchHosts.size(), 1);
        // Loaded from the store and not taken from the controller, which proves that the three
        // actions above saved the job without a separate call.
        const std::optional<ProvisionJob> saved = waitTask(m_registry->loadJob());
        QVERIFY(saved);
        QCOMPARE(saved->registry.size(), 2);
        QCOMPARE(saved->acknowledgedBenchHosts.size(), 1);
        // The sweep only read.
        for (const test::FakeIp687Unit &unit : m_moved)
            for (const Json &r : unit.requests())
                QCOMPARE(jsonText(r, "method"), QStringLiteral("GET"));
    }

    void aPreviewSweepSendsNothing()
    {
        // A real listener waits at the factory address, so a packet that did get out would reach a
        // unit and show up in its log too.
        QVERIFY(startAt(*m_encoderUnit, kBenchEncoderFactory, kBenchEncoderFactory, QStringLiteral("00:0b:78:00:64:01")));
        auto c = wizardOver(netnsBenchJob(true));
        QTemporaryDir dir;
        test::PacketCapture wire(dir.filePath(QStringLiteral("preview.pcapng")));
        QVERIFY2(wire.start(QStringLiteral("lo"), QStringLiteral("tcp or udp or icmp"), QHostAddress(kBenchProbeHost)),
                 qPrintable(wire.printed()));
        waitTask(c->sweep().startPoolSubnetSweep());
        // The capture must have seen a probe sent after the sweep before it is stopped; otherwise
        // packets not yet written could be missed and an empty result would prove nothing.
        QVERIFY(wire.catchUp(QHostAddress(kBenchProbeHost)));
        const QString printed = wire.printed();
        QVERIFY(wire.stop());
        // Four encoder addresses, four decoder addresses and the two factory addresses make ten.
        QCOMPARE(c->sweep().poolSweepResult()->entries.size(), 10);
        // The preview shows the factory encoder as alive without asking it; the checks below prove
        // that no request was sent.
        QVERIFY(c->sweep().poolSweepResult()->factoryEncoderAlive());
        // The filter leaves out datagrams on UDP port 9999 and prints one frame number for each
        // frame that remains, so empty output means there was no other traffic.
        const test::ToolRun other = runTool(QStringLiteral("tshark"), {"-r", wire.file(), "-Y", "!(udp.port == 9999)",
                                                                        "-T", "fields", "-e", "frame.number"});
        QCOMPARE(other.code, 0);
        QVERIFY2(other.out.trimmed().isEmpty(), qPrintable(printed));
        QVERIFY(m_encoderUnit->requests().isEmpty());
    }
};

// Runs under a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestBenchAutoNetnsPeer)
#include "tst_bench_auto_netns_peer.moc"
