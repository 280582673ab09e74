// The endpoint protocol on the wire, inside this test's own network namespace
// (never onto a real network): a veth pair leads to a second namespace where a
// scripted unit owns 192.168.0.200. tshark shows what leaves our card.
#include "core/data/device_data.h"
#include "core/devices/ip694/discovery_bind_preference.h"
#include "core/devices/ip694/ip694_allocate.h"
#include "core/devices/ip694/ip694_reclaim.h"
#include "core/devices/ip694/ip694_schd.h"
#include "core/devices/ip694/zuze_codec.h"
#include "platform/linux_services.h"
#include "support/sandbox.h"
#include "support/packet_capture.h"
#include "support/wait_task.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUdpSocket>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::ip694;

using Run = kelzo::test::ToolRun;
using kelzo::test::runTool;

namespace {

// Our end of the veth pair. The other end, u694, is moved into the unit's namespace, so traffic
// between the two can be captured on this card.
const QString kCard = QStringLiteral("eth694");
const QString kLocal = QStringLiteral("192.168.0.10");
const QString kTarget = QStringLiteral("192.168.0.201");

} // namespace

// initTestCase builds the link, starts the capture and then the unit; wholeRoad is one long test
// because its final checks read the capture of everything sent before. The unit reports on its
// standard output, one JSON object per line, which readUnit collects into m_received.
class TestIp694NetnsPeer : public QObject
{
    Q_OBJECT

    QString m_unitNs;
    // Set right after the namespace has been created. Cleanup also runs when the setup stopped
    // early, and must then delete just what exists.
    bool m_made = false;
    QTemporaryDir m_dir;
    QProcess m_unit;
    std::unique_ptr<test::PacketCapture> m_capture;
    // Grows with each readUnit call until a test step clears it, so the lists compared later
    // depend on where that happens.
    QList<Json> m_received;

    // What the scripted unit has logged so far.
    void readUnit()
    {
        // Takes complete lines only. A line that has arrived in part stays in the process buffer
        // for the next call and is not parsed half.
        while (m_unit.canReadLine()) {
            const QByteArray line = m_unit.readLine().trimmed();
            // Exceptions are switched off, so output that is not JSON gives a discarded value,
            // which fails the object test and is passed over.
            const Json entry = Json::parse(line.toStdString(), nullptr, false);
            if (entry.is_object())
                m_received.push_back(entry);
        }
    }
    // Commands the unit got, as "port cmd first-param-key" from their sender port.
    QStringList received(const std::function<bool(const Json &)> &keep)
    {
        // Reading here lets a QTRY_COMPARE around this method see fresh lines on each attempt,
        // while its event processing fills the process buffer.
        readUnit();
        QStringList out;
        // A datagram that decoded to JSON shows its cmd, as in "13003<-13013 config"; others show
        // their bytes in hex. Each logged object needs a "json" member, since operator[] on a
        // const object does not add a missing key.
        for (const Json &e : std::as_const(m_received))
            if (keep(e))
                out << QStringLiteral("%1<-%2 %3").arg(e.value("port", 0)).arg(e.value("sport", 0)).arg(
                           QString::fromStdString(e["json"].is_object() ? e["json"].value("cmd", std::string())
                                                                          : e.value("hex", std::string())));
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A missing tool fails the test, whereas a missing private namespace below merely skips
        // it.
        for (const char *tool : {"ip", "tshark", "ping"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QFAIL(qPrintable(QStringLiteral("needs %1 (packages iproute2, tshark, iputils-ping)").arg(QLatin1String(tool))));
        // Has to come before the first ip command: the steps below create links and addresses,
        // which must not land in the computer's normal network.
        if (!test::inOwnNetworkNamespace())
            QSKIP("not inside a network namespace of its own (ctest runs this test in one where user namespaces are allowed)");
        // The process id keeps the namespace names of simultaneous runs apart.
        m_unitNs = QStringLiteral("kzu694_") + QString::number(QCoreApplication::applicationPid());
        QCOMPARE(runTool(QStringLiteral("ip"), {"netns", "add", m_unitNs}).code, 0);
        m_made = true;
        // The order matters. The pair must exist before u694 can be moved, and u694 gets its
        // addresses after the move because an interface loses them when it changes namespace.
        const QList<QStringList> steps{
            {"link", "add", kCard, "type", "veth", "peer", "name", "u694"},
            {"link", "set", "u694", "netns", m_unitNs},
            {"addr", "add", kLocal + "/24", "dev", kCard},
            {"link", "set", kCard, "up"},
            {"-n", m_unitNs, "addr", "add", "192.168.0.200/24", "dev", "u694"},
            {"-n", m_unitNs, "addr", "add", kTarget + "/24", "dev", "u694"},
            {"-n", m_unitNs, "addr", "add", "192.168.0.202/24", "dev", "u694"},
            {"-n", m_unitNs, "link", "set", "u694", "up"},
            {"-n", m_unitNs, "link", "set", "lo", "up"},
        };
        for (const QStringList &step : steps) {
            const Run r = runTool(QStringLiteral("ip"), step);
            QVERIFY2(r.code == 0, qPrintable("ip " + step.join(' ') + ": " + r.err));
        }

        // Capturing begins before the unit starts and before the client sends anything, so the
        // nine scan datagrams can later be compared as a complete list.
        m_capture = std::make_unique<test::PacketCapture>(m_dir.filePath(QStringLiteral("ip694.pcapng")));
        QVERIFY2(m_capture->start(kCard, QStringLiteral("udp or igmp"), QHostAddress(QStringLiteral("192.168.0.200"))),
                 qPrintable("tshark cannot capture here: " + m_capture->printed()));

        // Without KELZO_SOURCE_DIR the script is looked up relative to the current directory.
        const QString script = qEnvironmentVariable("KELZO_SOURCE_DIR", QStringLiteral(".")) + "/tests/peers/ip694/fake_ip694_unit.py";
        const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                 : QStringLiteral("python3");
        m_unit.start(QStringLiteral("ip"), {"netns", "exec", m_unitNs, python, script});
        // Waits for the unit's first line, at most ten seconds. "ready" is consumed here, so it
        // does not reach m_received, and no traffic is sent to a unit that has not reported in.
        QVERIFY(m_unit.waitForReadyRead(10000));
        QCOMPARE(m_unit.readLine().trimmed(), QByteArray("ready"));
    }

    void cleanupTestCase()
    {
        // Closing the unit's standard input asks it to end by itself; it is killed if it is still
        // running after three seconds. It goes first because it runs inside the namespace that is
        // deleted last.
        if (m_unit.state() != QProcess::NotRunning) {
            m_unit.closeWriteChannel();
            if (!m_unit.waitForFinished(3000))
                m_unit.kill();
            m_unit.waitForFinished(2000);
        }
        m_capture.reset();
        if (m_made)
            runTool(QStringLiteral("ip"), {"netns", "del", m_unitNs});
    }

    void wholeRoad()
    {
        // The real service is used here, so the bind address is checked against the card created
        // in initTestCase.
        LinuxNetworkInfo network;
        test::Sandbox sandbox;
        test::waitTask(sandbox.context().devices().initDatabase());
        const DiscoveryBindPreference preference(sandbox.context().settings(), &network);
        test::waitTask(preference.save(kLocal));
        const Ip694UdpClient client = test::waitTask(preference.createIp694Client());
        QCOMPARE(client.bindLocalIp(), kLocal);

        // Scan: nine destinations, replies of every shape merged per channel.
        const QList<Ip694ScanCandidate> found = test::waitTask(client.scan(std::chrono::milliseconds(1500)));
        // Both entries come from the one unit at 192.168.0.200. They stay separate because the
        // channel ids differ in the last group, 00-00 and 00-01; merging goes by channel, not by
        // address.
        QCOMPARE(found.size(), 2);
        QCOMPARE(found[0].channelId, QStringLiteral("aa-bb-cc-dd-ee-ff-00-00"));
        QCOMPARE(found[0].address, QStringLiteral("192.168.0.200"));
        QCOMPARE(found[0].name, QStringLiteral("Lobby"));
        QVERIFY(found[0].isDecoderChannel());
        QCOMPARE(found[1].channelId, QStringLiteral("aa-bb-cc-dd-ee-ff-00-01"));
        QCOMPARE(found[1].model, QStringLiteral("E1"));
        QCOMPARE(found[1].address, QStringLiteral("192.168.0.200"));

        // Allocation: the unit's answer counts; a neighbour's "registe" and
        // "config ok" for a silent unit do not.
        QVERIFY(test::waitTask(client.sendAllocate(QStringLiteral("AA:BB:CC:DD:EE:FF"), kTarget, true)).echo);
        // The same allocation again, this time naming the unit's present address, so the direct
        // way is covered as well as the group.
        QVERIFY(test::waitTask(client.sendAllocate(QStringLiteral("AA:BB:CC:DD:EE:FF"), kTarget, false,
                                                   QStringLiteral("192.168.0.200"))).echo);
        QVERIFY(!test::waitTask(client.sendAllocate(QStringLiteral("11:22:33:44:55:66"), kTarget, false,
                                                    QStringLiteral("192.168.0.200"))).echo);

        QVERIFY(test::waitTask(client.pingReachable(QStringLiteral("192.168.0.200"))));
        QVERIFY(!test::waitTask(client.pingReachable(QStringLiteral("192.168.0.77"), std::chrono::milliseconds(800))));

        // Reclaim of a unit at the target address: reset, back at the factory
        // address, allocated, configured, its registrations answered.
        m_received.clear();
        // Collects what the scan and the allocations left in the process buffer so that the next
        // clear discards it. Otherwise those commands would head the lists compared below.
        readUnit();
        m_received.clear();
        // The session address and the target are the same here: the unit already sits where it is
        // meant to end up, and the reset goes to that address.
        const Ip694ReclaimResult reclaimed = test::waitTask(
            Ip694Reclaim::run(QStringLiteral("aabbccddeeff"), QStringLiteral("Lobby"), kTarget, kTarget, client));
        QCOMPARE(reclaimed.error, std::nullopt);
        QCOMPARE(reclaimed.warning, std::nullopt);
        QCOMPARE(reclaimed.targetIp, kTarget);
        // One unit, two ports: the repeat within a second is not answered again,
        // the neighbour not at all.
        QCOMPARE(reclaimed.acks, 2);

        // The units' answers come in on their own time.
        const QString resetHex = QString::fromLatin1(Ip694Schd::buildCommand(QStringLiteral("aabbccddeeff"), 7).toHex());
        // Two reset frames, 7 before 3, both sent from port 8002. The list is polled because
        // reclaim can finish before the unit's log lines have been read.
        QTRY_COMPARE(received([](const Json &e) { return e.value("port", 0) == 1180; }),
                 (QStringList{QStringLiteral("1180<-8002 ") + resetHex,
                              QStringLiteral("1180<-8002 ")
                                  + QString::fromLatin1(Ip694Schd::buildCommand(QStringLiteral("aabbccddeeff"), 3).toHex())}));
        // The allocation to the group, then the six configuration commands in order.
        QTRY_COMPARE(received([](const Json &e) {
                     // Seven entries are expected: one allocation and six commands. Each text
                     // holds both ports, so the comparison also fixes which local port sends what,
                     // 13013 or 13011.
                     const int port = e.value("port", 0);
                     return port == 13003 || port == 13000 || port == 13001;
                 }),
                 (QStringList{"13003<-13013 config", "13003<-13013 config", "13003<-13011 config", "13000<-13011 config",
                              "13001<-13011 config", "13003<-13011 config", "13003<-13011 config"}));
        // The filter takes every port from 14001 up, so an answer to any further registration port
        // would appear as an extra entry and fail the comparison.
        QTRY_COMPARE(received([](const Json &e) { return e.value("port", 0) >= 14001; }),
                 (QStringList{"14001<-13010 registe ok", "14002<-13010 registe ok"}));

        QStringList macs;
        // Gathers the ids the commands were addressed to. Reclaim was given the bare twelve
        // digits, so ids ending in 00-02 and 00-03 show that the sub-channels were configured too.
        for (const Json &e : std::as_const(m_received))
            if (e["json"].is_object() && e["json"].contains("mac") && e.value("port", 0) != 14003)
                macs << QString::fromStdString(e["json"].value("mac", std::string()));
        QVERIFY2(macs.contains(QStringLiteral("aa-bb-cc-dd-ee-ff-00-02")) && macs.contains(QStringLiteral("aa-bb-cc-dd-ee-ff-00-03")),
                 qPrintable(macs.join(' ')));
        // What left our card: the scan's nine destinations in order, multicast
        // with hop limit 4, everything from the chosen address; the group joins.
        QVERIFY(m_capture->stop());
        // Read after the capture has been stopped, so tshark is given a finished file.
        const QString capture = m_capture->file();
        const Run scans = runTool(QStringLiteral("tshark"),
                              {"-r", capture, "-Y", "ip.src == 192.168.0.10 && udp && frame contains 7b22636d64223a227363616e227d",
                               "-T", "fields", "-e", "ip.dst", "-e", "udp.dstport", "-e", "ip.ttl", "-e", "udp.length"});
        QCOMPARE(scans.code, 0);
        // Three hosts times three ports give nine lines, grouped by host. The length 33 is the
        // 25-byte scan frame plus the 8-byte UDP header. Hosts starting with "23" are the
        // multicast group and carry hop limit 4; the others keep 64.
        QStringList expected;
        for (const char *host : {"230.0.0.15", "192.168.0.200", "255.255.255.255"})
            for (const char *port : {"13003", "13002", "8002"})
                expected << QStringLiteral("%1\t%2\t%3\t33").arg(QLatin1String(host), QLatin1String(port),
                                                                 host[0] == '2' && host[1] == '3' ? QStringLiteral("4")
                                                                                                  : QStringLiteral("64"));
        const QStringList scanLines = scans.out.trimmed().split(QLatin1Char('\n'));
        QVERIFY2(scanLines == expected, qPrintable(scanLines.join(QStringLiteral(" | "))));
        // Selects by destination port and leaves out the scan datagrams. The four allocations are
        // the three sendAllocate calls and the one inside reclaim.
        const Run sources = runTool(QStringLiteral("tshark"), {"-r", capture, "-Y", "(udp.dstport == 13003 || udp.dstport == 13000 || udp.dstport == 13001 || udp.dstport == 1180)"
                                                           " && !(frame contains 7b22636d64223a227363616e227d)",
                                                          "-T", "fields", "-e", "ip.src"});
        const QStringList sourceAddresses = sources.out.trimmed().split(QLatin1Char('\n'));
        QVERIFY2(sourceAddresses.size() == 12, qPrintable(sourceAddresses.join(' ') + sources.err)); // four allocations, the reset pair, six commands
        for (const QString &address : sourceAddresses)
            QCOMPARE(address, kLocal);
        const Run joins = runTool(QStringLiteral("tshark"), {"-r", capture, "-Y", "igmp && ip.src == 192.168.0.10", "-T", "fields",
                                                        "-e", "ip.ttl", "-e", "igmp.maddr"});
        QVERIFY2(joins.out.contains(QStringLiteral("230.0.0.15")) && joins.out.contains(QStringLiteral("230.0.0.10")),
                 qPrintable(joins.out));
        // IGMP messages are sent with a time to live of 1, so they stay on the link. Each line is
        // that value, a tab and the group.
        for (const QString &line : joins.out.trimmed().split(QLatin1Char('\n')))
            QVERIFY2(line.startsWith(QStringLiteral("1\t")), qPrintable(line));
    }
};

QTEST_GUILESS_MAIN(TestIp694NetnsPeer)
#include "tst_ip694_netns_peer.moc"
