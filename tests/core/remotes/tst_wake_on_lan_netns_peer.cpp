// Wake-on-LAN on the wire, inside this test's own network namespace (never
// onto a real network) over a veth pair: tshark dissects what we send, in
// order, and our packet equals the one of the wakeonlan tool.
#include "core/net/wake_on_lan.h"
#include "support/packet_capture.h"
#include "support/wait_task.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUdpSocket>
#include <QtTest>

using namespace kelzo;

using kelzo::test::PacketCapture;
using kelzo::test::runTool;
using kelzo::test::ToolRun;

class TestWakeOnLanNetnsPeer : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty())
            QSKIP("needs the ip tool (iproute2)");
        // Only a namespace of our own, holding nothing but loopback, may see broadcasts.
        if (!test::inOwnNetworkNamespace())
            QSKIP("not inside a network namespace of its own (ctest runs this test in one where user namespaces are allowed)");
        const QList<QStringList> steps{
            {"link", "add", "kwl0", "type", "veth", "peer", "name", "kwl1"},
            {"link", "set", "kwl1", "up"},
            {"addr", "add", "10.78.0.1/24", "dev", "kwl0"},
            {"addr", "add", "10.78.0.2/24", "dev", "kwl0"},
            {"link", "set", "kwl0", "up"},
            {"route", "add", "default", "dev", "kwl0"},
            // The TV is not on the link: a fixed neighbour lets its packets leave.
            {"neigh", "add", "10.78.0.60", "lladdr", "02:00:00:00:00:60", "dev", "kwl0", "nud", "permanent"},
            // Nor is the broadcast of a /30 around it, which the link does not know as one.
            {"neigh", "add", "10.78.0.63", "lladdr", "ff:ff:ff:ff:ff:ff", "dev", "kwl0", "nud", "permanent"},
        };
        for (const QStringList &step : steps)
            if (runTool(QStringLiteral("ip"), step).code != 0)
                QSKIP(qPrintable("cannot set up the link: ip " + step.join(' ')));
    }

    void packetsInOrderEqualTheReference()
    {
        const QString tshark = QStandardPaths::findExecutable(QStringLiteral("tshark"));
        const QString wakeonlan = QStandardPaths::findExecutable(QStringLiteral("wakeonlan"));
        if (tshark.isEmpty() || wakeonlan.isEmpty())
            QSKIP("needs tshark and wakeonlan (packages tshark, wakeonlan)");

        PacketCapture capturing(m_dir.filePath(QStringLiteral("wol.pcapng")));
        if (!capturing.start(QStringLiteral("kwl0"), QStringLiteral("udp"), QHostAddress(QStringLiteral("10.78.0.60"))))
            QSKIP(qPrintable("tshark cannot capture here: " + capturing.printed().trimmed()));

        // The default: port 9 and then 7 to each destination.
        QVERIFY(test::waitTask(WakeOnLan::wake(QStringLiteral("AA-BB-CC-DD-EE-FF"), QStringLiteral("10.78.0.60"))));
        // Port 4000 from a chosen local address, a /30 subnet.
        const WakeOnLanResult bound = test::waitTask(WakeOnLan::wakeDetailed(
            QStringLiteral("aabb.ccdd.eeff"), QStringLiteral("10.78.0.60"), 4000, QStringLiteral(" 10.78.0.2 "), 30));
        QVERIFY2(bound.sent, qPrintable(bound.summaryLine()));
        QCOMPARE(bound.summaryLine(),
                 QStringLiteral("WoL sent to aabb.ccdd.eeff :4000 via 10.78.0.2 → 255.255.255.255, 10.78.0.60, 10.78.0.63"));
        QCOMPARE(runTool(wakeonlan, {"-i", "10.78.0.60", "-p", "9", "aa:bb:cc:dd:ee:ff"}).code, 0);

        // Stop once tshark has printed all 13 packets, however slow it is today
        // (the comparison below says what is missing if it never does).
        const auto packetsSeen = [&capturing] {
            static const QRegularExpression probeLine(QStringLiteral("\\bLen=5\\b"));
            int seen = 0;
            for (const QString &line : capturing.printed().split(QLatin1Char('\n')))
                if (line.contains(QLatin1String("10.78.0.")) && !probeLine.match(line).hasMatch())
                    ++seen;
            return seen;
        };
        if (!QTest::qWaitFor([&] { return packetsSeen() >= 13 || !capturing.running(); }, 30000))
            qInfo().noquote() << "tshark printed only:\n" + capturing.printed();
        QVERIFY(capturing.stop());

        // Port 7 is the echo service to tshark; without it the packet is dissected as Wake-on-LAN.
        const ToolRun dissected = runTool(tshark, {"-r", capturing.file(), "--disable-protocol", "echo", "-Y", "wol", "-T", "fields",
                                                  "-e", "ip.src", "-e", "ip.dst", "-e", "udp.dstport", "-e", "udp.payload"});
        QCOMPARE(dissected.code, 0);
        QStringList lines = dissected.out.trimmed().split(QLatin1Char('\n'));
        QStringList heads;
        for (const QString &line : std::as_const(lines))
            heads << line.section(QLatin1Char('\t'), 0, 2);
        QVERIFY2(lines.size() == 13, qPrintable(heads.join(QStringLiteral(" | "))));
        const QString reference = lines.takeLast();
        QVERIFY2(reference.contains(QStringLiteral("\t10.78.0.60\t9\t")), qPrintable(reference));
        const QString packet = reference.section(QLatin1Char('\t'), 3);
        QCOMPARE(packet.size(), 102 * 2);

        QStringList expected;
        for (const char *host : {"255.255.255.255", "10.78.0.60", "10.78.0.255"})
            for (const char *port : {"9", "7"})
                expected << QStringLiteral("%1\t%2\t%3").arg(QLatin1String(host), QLatin1String(port), packet);
        for (const char *host : {"255.255.255.255", "10.78.0.60", "10.78.0.63"})
            for (const char *port : {"4000", "7"})
                expected << QStringLiteral("10.78.0.2\t%1\t%2\t%3")
                                .arg(QLatin1String(host), QLatin1String(port), packet);
        QStringList got;
        for (int i = 0; i < lines.size(); ++i)
            got << (i < 6 ? lines[i].section(QLatin1Char('\t'), 1) : lines[i]);
        QCOMPARE(got, expected);
    }
};

QTEST_GUILESS_MAIN(TestWakeOnLanNetnsPeer)
#include "tst_wake_on_lan_netns_peer.moc"
