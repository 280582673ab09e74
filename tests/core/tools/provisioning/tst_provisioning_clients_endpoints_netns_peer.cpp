// The endpoint provisioners against scripted units on their factory
// addresses, inside this test's own network namespace (never onto a real
// network): IP687 units on 192.168.168.x and IP681 units on 192.168.1.x on
// loopback, and an IP694 unit owning 192.168.0.200 in a second namespace at
// the end of a veth pair. The waits of the lines are shortened; what is sent
// and what each step concludes are the same.
#include "core/devices/ip694/ip694_udp_client.h"
#include "core/devices/kv627/provisioning/ip681_telnet_pacer.h"
#include "core/tools/provisioning/endpoints/av_endpoint_provisioner_604605.h"
#include "core/tools/provisioning/endpoints/av_endpoint_provisioner_627628.h"
#include "core/tools/provisioning/endpoints/av_endpoint_provisioner_ip694.h"
#include "peers/kv627/fake_ip687_unit.h"
#include "peers/kv627/fake_kv627_units.h"
#include "platform/linux_services.h"
#include "support/log_capture.h"
#include "support/packet_capture.h"
#include "support/wait_task.h"

#include <QProcess>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::provisioning;
using Run = kelzo::test::ToolRun;
using kelzo::test::runTool;
using kelzo::test::waitTask;
using std::chrono::milliseconds;

namespace {

const QString kIp687Factory = QStringLiteral("192.168.168.55");
// Stays in the form when setMac was not called before setStaticIp, as the failure rows show.
const QString kIp687FactoryMac = QStringLiteral("00:0b:78:00:60:01");
const QString kIp687New = QStringLiteral("192.168.168.60");
// Answers ping, serves no page.
const QString kIp687Stuck = QStringLiteral("192.168.168.61");
// The full lower-case form of the 00:1C:2D:0:0:7 that the test passes to setMac.
const QString kIp687Mac = QStringLiteral("00:1c:2d:00:00:07");

const QString kIp681Factory = QStringLiteral("192.168.1.11");
// Upper case on purpose: detect and the messages of verify give it back in lower case, so the
// tests compare with toLower().
const QString kIp681Mac = QStringLiteral("00:1A:2B:A8:01:0B");
const QString kIp681Quiet = QStringLiteral("192.168.1.12");
// Lies outside the 192.168.1.x factory subnet, so the move crosses subnets.
const QString kIp681New = QStringLiteral("10.1.2.30");

const QString kIp694Card = QStringLiteral("eth694");
const QString kIp694Local = QStringLiteral("192.168.0.10");
// One of the three addresses in the unit's namespace, and the one at which the script places
// channel 11:22:33:44:55:77.
const QString kIp694Second = QStringLiteral("192.168.0.201");
// The MAC 11:22:33:44:55:77 written as a channel id: hyphens for colons and two zero bytes at the
// end.
const QString kIp694Channel = QStringLiteral("11-22-33-44-55-77-00-00");

// Designated initializers must follow the declaration order of the struct. The poll limit leaves
// room for about 15 intervals (3000 / 200), enough for a fake unit that already listens at the new
// address.
Ip687ProvisionerTimings quickIp687()
{
    return {.pageTimeout = milliseconds(3000), .restartWait = milliseconds(100), .pollInterval = milliseconds(200),
            .pollLimit = milliseconds(3000)};
}

kv627::Ip681TelnetClientSettings quickIp681()
{
    kv627::Ip681TelnetClientSettings s;
    // Pauses only; the waits for replies stay as they are.
    s.commandGap = milliseconds(100);
    s.connectSettle = milliseconds(50);
    s.closePause = milliseconds(100);
    s.applyPollDelay = milliseconds(200);
    s.applyPollInterval = milliseconds(300);
    s.applyPollTimeout = milliseconds(4000);
    return s;
}

// Only the ping limit is changed; the other waits keep their defaults.
Ip694ProvisionerTimings quickIp694()
{
    Ip694ProvisionerTimings t;
    t.pingLimit = milliseconds(3000);
    return t;
}

// Turns the outcome of a step into a string: the message of a KelzoException, or empty on success,
// so a test can expect "" for a step that must pass. The caller creates the task before the try
// block is entered, so this counts on a failure being held in the task and rethrown by waitTask.
QString endpointFailureOf(QCoro::Task<> task)
{
    try {
        waitTask(std::move(task));
    } catch (const KelzoException &e) {
        return e.message();
    }
    return QString();
}

} // namespace

// The fake units start once in initTestCase and serve all the tests, so their request logs keep
// growing. A test therefore either notes the log size first and looks only at what follows, or
// relies on running before others that use the same unit. Qt Test runs the slots in the order they
// are declared, so moving one can change what another sees.
class TestProvisioningClientsEndpointsNetnsPeer : public QObject
{
    Q_OBJECT

    LinuxNetworkInfo m_network;
    test::FakeIp687Unit m_ip687;
    // Plays the same device as m_ip687 after its move. Being a separate process object, it has its
    // own log, which shows what was sent to the new address alone.
    test::FakeIp687Unit m_ip687Moved;
    test::FakeKv627Units m_ip681;
    // Handed to all IP681 provisioners in this class, so they share one pacer across the tests.
    std::shared_ptr<kv627::Ip681TelnetPacer> m_pacer = std::make_shared<kv627::Ip681TelnetPacer>();
    QString m_unitNs;
    // Set once the namespace exists. cleanupTestCase runs even after initTestCase has failed or
    // skipped, and must not delete a namespace that was never made.
    bool m_made = false;
    QProcess m_ip694;

    // Gives each POST as path, a space, then body, and leaves out the GETs used for reading and
    // polling. A POST without a body keeps the space at its end, as in "/tgi/restart.tgi ".
    QStringList ip687Posts() const
    {
        QStringList out;
        for (const Json &r : m_ip687.requests())
            if (jsonText(r, "method") == QStringLiteral("POST"))
                out << jsonText(r, "path") + QLatin1Char(' ') + jsonText(r, "body");
        return out;
    }
    // The console lines that change a unit (reads left out).
    QStringList ip681Changes(const QString &unit) const
    {
        QStringList out;
        for (const Json &r : m_ip681.requests(QStringLiteral("telnet"), unit))
            if (!jsonText(r, "line").startsWith(QStringLiteral("get_")))
                out << jsonText(r, "line");
        return out;
    }
    // Each call gives a new client that uses the near end of the veth pair. It is handed a pointer
    // to m_network, which as a member outlives the provisioners made inside the tests.
    ip694::Ip694UdpClient ip694Client() const
    {
        return ip694::Ip694UdpClient(kIp694Local, QStringLiteral("192.168.0."), &m_network);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A missing tool fails the test, whereas a missing namespace below only skips it.
        for (const char *tool : {"ip", "python3", "ping"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QFAIL(qPrintable(QStringLiteral("needs %1 (packages iproute2, python3, iputils-ping)").arg(QLatin1String(tool))));
        // Must stay ahead of the first ip command, or the addresses below would be added to the
        // machine's real interfaces.
        if (!test::inOwnNetworkNamespace())
            QSKIP("not inside a network namespace of its own (ctest runs this test in one where user namespaces are allowed)");
        // Names of network namespaces are kept in the file system and can be visible to other
        // runs, so the process id keeps parallel runs apart.
        m_unitNs = QStringLiteral("kzp694_") + QString::number(QCoreApplication::applicationPid());
        QCOMPARE(runTool(QStringLiteral("ip"), {"netns", "add", m_unitNs}).code, 0);
        m_made = true;
        QList<QStringList> steps;
        for (const QString &address : {kIp687Factory, kIp687New, kIp687Stuck, kIp681Factory, kIp681Quiet, kIp681New})
            steps.append({"addr", "add", address + "/32", "dev", "lo"});
        // The order counts. An interface loses its addresses and goes down when it changes
        // namespace, so u694 is moved first and set up afterwards with -n. Its three addresses let
        // the scan find three channels.
        steps += QList<QStringList>{
            {"link", "add", kIp694Card, "type", "veth", "peer", "name", "u694"},
            {"link", "set", "u694", "netns", m_unitNs},
            {"addr", "add", kIp694Local + "/24", "dev", kIp694Card},
            {"link", "set", kIp694Card, "up"},
            {"-n", m_unitNs, "addr", "add", "192.168.0.200/24", "dev", "u694"},
            {"-n", m_unitNs, "addr", "add", kIp694Second + "/24", "dev", "u694"},
            {"-n", m_unitNs, "addr", "add", "192.168.0.202/24", "dev", "u694"},
            {"-n", m_unitNs, "link", "set", "u694", "up"},
            {"-n", m_unitNs, "link", "set", "lo", "up"},
        };
        for (const QStringList &step : steps) {
            const Run r = runTool(QStringLiteral("ip"), step);
            QVERIFY2(r.code == 0, qPrintable("ip " + step.join(' ') + ": " + r.err));
        }
        // Both IP687 fakes run from the start, so the unit at the new address answers as soon as
        // the provisioner begins to poll.
        QVERIFY(m_ip687.start(kIp687Factory, 80, {"--ip", kIp687Factory, "--mac", kIp687FactoryMac}));
        // The same unit after its restart, at its new address with the MAC it was given.
        QVERIFY(m_ip687Moved.start(kIp687New, 80, {"--ip", kIp687New, "--mac", kIp687Mac}));
        // The third entry is the first one after its move: it already has group 7, the value the
        // verify step expects, and the MAC of the factory entry, because setMac changes nothing on
        // this line.
        QVERIFY(m_ip681.start({{kIp681Factory, "Encoder", "tx", 0, {"rebooting"}},
                               {kIp681Quiet, "Quiet", "rx", 0, {"silent"}},
                               {kIp681New, "Encoder", "tx", 7, {"rebooting", "mac=" + kIp681Mac}}}));

        const QString script = qEnvironmentVariable("KELZO_SOURCE_DIR", QStringLiteral(".")) + "/tests/peers/ip694/fake_ip694_unit.py";
        m_ip694.start(QStringLiteral("ip"), {"netns", "exec", m_unitNs, "python3", script, "11:22:33:44:55:77@" + kIp694Second});
        // Holds back the tests until the script reports that it is ready, so that no scan runs too
        // early.
        QVERIFY(m_ip694.waitForReadyRead(10000));
        QCOMPARE(m_ip694.readLine().trimmed(), QByteArray("ready"));
    }

    void cleanupTestCase()
    {
        // The process goes before the namespace, since a process left inside would keep the
        // namespace alive after its name is deleted. Closing its input comes first, and kill
        // follows only if it still runs after 3 seconds.
        if (m_ip694.state() != QProcess::NotRunning) {
            m_ip694.closeWriteChannel();
            if (!m_ip694.waitForFinished(3000))
                m_ip694.kill();
            m_ip694.waitForFinished(2000);
        }
        if (m_made)
            runTool(QStringLiteral("ip"), {"netns", "del", m_unitNs});
    }

    void ip687ReaddressedAndVerifiedAtItsNewAddress()
    {
        AvEndpointProvisioner604605 unit(&m_network, quickIp687());
        const auto found = waitTask(unit.detect({DeviceRole::encoder, kIp687Factory, std::nullopt}));
        QCOMPARE(found, (std::optional<EndpointDetection>(EndpointDetection{kIp687Factory, kIp687FactoryMac, DeviceRole::encoder})));
        // Single-digit groups are accepted and padded: 0:0:7 becomes 00:00:07. The value is held
        // back and sent with the address form.
        waitTask(unit.setMac(QStringLiteral("00:1C:2D:0:0:7")));
        const qsizetype before = ip687Posts().size();
        // With true the step returns only after the unit has answered at its new address.
        waitTask(unit.setStaticIp(kIp687New, true));
        waitTask(unit.setMulticastGroup(5));
        // The form restarted the unit already.
        waitTask(unit.reboot());
        // One form carries both address and MAC, with the colons encoded as %3A. Setting the group
        // and rebooting add no POST of their own.
        QCOMPARE(ip687Posts().mid(before),
                 QStringList{"/tgi/lanset.tgi IP=192.168.168.60&MK=255.255.255.0&MA=00%3A1c%3A2d%3A00%3A00%3A07"});
        // The wait for the new address must have reached the moved unit, and with reads only.
        QVERIFY(m_ip687Moved.requests().size() >= 1);
        for (const Json &r : m_ip687Moved.requests())
            QCOMPARE(jsonText(r, "method"), QStringLiteral("GET"));

        // The MAC is compared without regard to case. Group 3 is passed although 5 was set, and
        // verify still succeeds, so the group is not checked on this line.
        QCOMPARE(waitTask(unit.verify({kIp687New, QStringLiteral("00:1C:2D:00:00:07"), 3})), (EndpointVerification{true, std::nullopt}));
        QCOMPARE(waitTask(unit.verify({kIp687New, QStringLiteral("00:1c:2d:00:00:99"), std::nullopt})),
                 (EndpointVerification{false, "Expected 192.168.168.60 / 00:1c:2d:00:00:99, got 192.168.168.60 / 00:1c:2d:00:00:07"}));
        QCOMPARE(waitTask(unit.verify({QStringLiteral("192.168.168.77"), kIp687Mac, std::nullopt})),
                 (EndpointVerification{false, QStringLiteral("Device not reachable at 192.168.168.77")}));
    }

    void ip687Failures_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("wait");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // The messages show the MAC with plain colons, unlike the encoded body that is sent. It is
        // the factory MAC, as these rows never call setMac.
        const QString form = QStringLiteral("IP=%1&MK=255.255.255.0&MA=00:0b:78:00:60:01");
        // The address exists on lo, so ping succeeds, but nothing serves HTTP there. The step
        // gives up when the poll limit is reached.
        QTest::newRow("silent after the form") << kIp687Stuck << true << 200
            << "Device did not answer HTTP at 192.168.168.61 after LAN apply (POST " + form.arg(kIp687Stuck)
                   + " via 192.168.168.55). Device may be stuck — try reboot or power-cycle.";
        QTest::newRow("form refused") << kIp687New << true << 403
            << "LAN apply rejected at http://192.168.168.55/tgi/lanset.tgi (" + form.arg(kIp687New) + ") HTTP 403: denied";
        QTest::newRow("not an address") << "192.168.168.60/x" << false << 200 << "Endpoint IP must be an IPv4 address";
    }
    void ip687Failures()
    {
        QFETCH(QString, target);
        QFETCH(bool, wait);
        QFETCH(int, status);
        QFETCH(QString, message);
        // Changes a fake that the other tests share, which is why the last line puts the normal
        // reply back.
        m_ip687.setLansetReply(status, status == 200 ? QStringLiteral("Please wait") : QStringLiteral("denied"));
        AvEndpointProvisioner604605 unit(&m_network, quickIp687());
        if (!message.startsWith(QStringLiteral("Endpoint IP")))
            QCOMPARE(endpointFailureOf(unit.setStaticIp(target, wait)), QStringLiteral("detect() must run before setStaticIp"));
        // Stands in for detect(): it supplies the host that the form is sent to, without any
        // request.
        unit.adoptDetected({kIp687Factory, kIp687FactoryMac, DeviceRole::decoder});
        const qsizetype before = ip687Posts().size();
        QCOMPARE(endpointFailureOf(unit.setStaticIp(target, wait)), message);
        // A form that is refused or followed by silence was still sent once, while a malformed
        // target must be stopped before any POST.
        QCOMPARE(ip687Posts().size(), before + (message.startsWith("Endpoint IP") ? 0 : 1));
        m_ip687.setLansetReply(200, QStringLiteral("Please wait"));
    }

    void ip687RebootWhenTheFormDidNotRestart()
    {
        AvEndpointProvisioner604605 unit(&m_network, quickIp687());
        unit.adoptDetected({kIp687Factory, kIp687FactoryMac, DeviceRole::encoder});
        // Without a wait the step ends with the accepted form, and the form restarted the unit.
        waitTask(unit.setStaticIp(kIp687New, false));
        // Counted after the form was sent, so the first comparison proves that reboot() added
        // nothing.
        qsizetype before = ip687Posts().size();
        waitTask(unit.reboot());
        QCOMPARE(ip687Posts().size(), before);
        // Adopting a detection again clears the note that the form has restarted the unit, so the
        // next reboot() must send a request of its own.
        unit.adoptDetected({kIp687Factory, kIp687FactoryMac, DeviceRole::encoder});
        waitTask(unit.reboot());
        QCOMPARE(ip687Posts().mid(before), QStringList{"/tgi/restart.tgi "});
    }

    void ip681ThroughItsConsoleVerbs()
    {
        AvEndpointProvisioner627628 unit(DeviceRole::encoder, m_pacer, quickIp681());
        const auto found = waitTask(unit.detect({DeviceRole::encoder, kIp681Factory, std::nullopt}));
        QVERIFY(found);
        QCOMPARE(found->ip, kIp681Factory);
        QCOMPARE(found->mac, kIp681Mac.toLower());
        // Has no effect on this line: no console command for it appears in the list below, and
        // verify still finds the original MAC.
        waitTask(unit.setMac(QStringLiteral("00:00:00:00:00:01")));
        waitTask(unit.setStaticIp(kIp681New, true));
        waitTask(unit.setMulticastGroup(7));
        waitTask(unit.reboot());
        // Once only.
        waitTask(unit.reboot());
        // Compares the whole log of the factory unit, so this test has to run before
        // ip681SilentAfterReboot, which sends changes to the same unit. The reboot comes last,
        // after address, DHCP and group have been set.
        QCOMPARE(ip681Changes(kIp681Factory), (QStringList{"set_static_ip ip 10.1.2.30 netmask 255.255.255.0 gateway 10.1.2.1",
                                                             "set_dhcp off", "set_group_id 7", "reboot"}));
        QCOMPARE(waitTask(unit.verify({kIp681New, kIp681Mac, 7})), (EndpointVerification{true, std::nullopt}));
        // Here the group is compared, unlike on the IP687 line. The MAC is right in this call, so
        // the message can only be about the group.
        QCOMPARE(waitTask(unit.verify({kIp681New, kIp681Mac, 9})),
                 (EndpointVerification{false, QStringLiteral("Expected group 9, got 7")}));
        QCOMPARE(waitTask(unit.verify({kIp681New, QStringLiteral("00:1a:2b:00:00:00"), std::nullopt})),
                 (EndpointVerification{false, "Expected 10.1.2.30 / 00:1a:2b:00:00:00, got 10.1.2.30 / " + kIp681Mac.toLower()}));
    }

    void ip681SilentAfterReboot_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        // Nothing owns 192.168.1.50. It shares the subnet of the factory address, so silence there
        // counts as a failure.
        QTest::newRow("on the bench subnet") << "192.168.1.50"
            << "Device did not answer at 192.168.1.50 after telnet LAN apply. Wait for reboot — do not power-cycle during apply.";
        // With a target in another subnet the same silence is accepted, and the empty message
        // stands for a step that throws nothing.
        QTest::newRow("elsewhere: taken as moved") << "10.1.2.99" << "";
    }
    void ip681SilentAfterReboot()
    {
        QFETCH(QString, target);
        QFETCH(QString, message);
        AvEndpointProvisioner627628 unit(DeviceRole::decoder, m_pacer, quickIp681());
        unit.adoptDetected({kIp681Factory, kIp681Mac, DeviceRole::decoder});
        // Succeeds even though nobody will ever answer at the target, because the wait for the new
        // address belongs to reboot().
        waitTask(unit.setStaticIp(target, true));
        QCOMPARE(endpointFailureOf(unit.reboot()), message);
    }

    void ip681Refusals()
    {
        AvEndpointProvisioner627628 decoder(DeviceRole::decoder, m_pacer, quickIp681());
        // A decoder takes no group, and needs no detection for it.
        waitTask(decoder.setMulticastGroup(3));
        // An encoder does need a detection first, for the group as well as for the address.
        AvEndpointProvisioner627628 encoder(DeviceRole::encoder, m_pacer, quickIp681());
        QCOMPARE(endpointFailureOf(encoder.setMulticastGroup(3)), QStringLiteral("detect() must run before setMulticastGroup"));
        QCOMPARE(endpointFailureOf(encoder.setStaticIp(kIp681New, false)), QStringLiteral("detect() must run before setStaticIp"));
        // A console that says nothing refuses the address; the session is ended and a
        // later step on another unit opens its own.
        encoder.adoptDetected({kIp681Quiet, kIp681Mac, DeviceRole::encoder});
        // The message names both ends: the console that was asked, then the address it was meant
        // to take.
        QCOMPARE(endpointFailureOf(encoder.setStaticIp(QStringLiteral("10.1.2.31"), false)),
                 QStringLiteral("telnet set_static_ip rejected at 192.168.1.12 → 10.1.2.31"));
        QCOMPARE(waitTask(encoder.verify({QStringLiteral("10.1.2.77"), kIp681Mac, std::nullopt})),
                 (EndpointVerification{false, QStringLiteral("Device not reachable at 10.1.2.77")}));
    }

    void ip694FoundByScanAllocatedAndVerified()
    {
        // Created before the provisioner so that it sees the log lines of every step below.
        test::LogCapture logs;
        AvEndpointProvisionerIp694 unit(ip694Client(), quickIp694());
        // Three channels answer: one must be asked for.
        QCOMPARE([&] {
            // Written out by hand because endpointFailureOf takes a task without a result, and
            // detect() yields one.
            try {
                waitTask(unit.detect({DeviceRole::decoder, QString(), std::nullopt}));
            } catch (const KelzoException &e) {
                return e.message();
            }
            return QString();
        }(), QStringLiteral("Multiple IP694 units discovered (3); pass expectedMac (zuZe channel id) to select one."));
        // The MAC with colons selects the channel, and the detection returns the full channel id.
        // Verify below accepts the bare form 112233445577 as well.
        const auto found = waitTask(unit.detect({DeviceRole::decoder, QString(), QStringLiteral("11:22:33:44:55:77")}));
        QCOMPARE(found, (std::optional<EndpointDetection>(EndpointDetection{kIp694Second, kIp694Channel, DeviceRole::decoder})));
        // The target is the address at which the unit was found, so the fake need not move for
        // verify to succeed.
        waitTask(unit.setStaticIp(kIp694Second, false));
        waitTask(unit.reboot());
        // These two steps return nothing to compare, so the log is the evidence: the polish line
        // must appear, and the line about a missing echo must not.
        QVERIFY2(logs.contains(QStringLiteral("Ip694 polish: ")), qPrintable(logs.lines().join('\n')));
        QVERIFY(!logs.contains(QStringLiteral("Ip694 allocate: no echo")));

        QCOMPARE(waitTask(unit.verify({kIp694Second, QStringLiteral("112233445577"), std::nullopt})), (EndpointVerification{true, std::nullopt}));
        // After detect() the provisioner holds a channel, so the expected id is compared with that
        // one and not looked up on the network.
        QCOMPARE(waitTask(unit.verify({kIp694Second, QStringLiteral("aa-bb-cc-dd-ee-ff-00-00"), std::nullopt})),
                 (EndpointVerification{false, "Expected channel aa-bb-cc-dd-ee-ff-00-00, session is " + kIp694Channel}));
        // A provisioner that holds no channel asks the scan.
        AvEndpointProvisionerIp694 other(ip694Client(), quickIp694());
        QCOMPARE(waitTask(other.verify({kIp694Second, QStringLiteral("aa-bb-cc-dd-ee-ff-00-00"), std::nullopt})),
                 (EndpointVerification{false, QStringLiteral("Expected 192.168.0.201, scan reports 192.168.0.200")}));
        QCOMPARE(waitTask(other.verify({QStringLiteral("192.168.0.99"), kIp694Channel, std::nullopt})),
                 (EndpointVerification{false, QStringLiteral("Device not reachable at 192.168.0.99")}));
        // The scans made by verify() do not count as a detection, so setStaticIp is still refused.
        QCOMPARE(endpointFailureOf(other.setStaticIp(kIp694Second, false)), QStringLiteral("detect() must run before setStaticIp"));
    }
};

QTEST_GUILESS_MAIN(TestProvisioningClientsEndpointsNetnsPeer)
#include "tst_provisioning_clients_endpoints_netns_peer.moc"
