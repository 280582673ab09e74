// Wake-on-LAN and broadcast UDP commands, sent inside this test's own network
// namespace (never onto a real network) over a veth pair, captured with tshark
// and compared with the packet of the wakeonlan tool.
#include "core/layout/exec/command_executor.h"
#include "peers/udp_receiver_peer.h"
#include "support/packet_capture.h"
#include "support/wait_task.h"

#include <QProcess>
#include <QUdpSocket>
#include <QStandardPaths>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

using kelzo::test::PacketCapture;
using ToolRun = kelzo::test::ToolRun;

namespace {

const QString kMac = QStringLiteral("aa-bb-cc-dd-ee-ff");

} // namespace

class TestLayoutBroadcastPeer : public QObject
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
            {"link", "add", "kzw0", "type", "veth", "peer", "name", "kzw1"},
            {"link", "set", "kzw1", "up"},
            {"addr", "add", "10.77.0.1/24", "dev", "kzw0"},
            {"link", "set", "kzw0", "up"},
            {"route", "add", "default", "dev", "kzw0"},
            // The target is not on the link: a fixed neighbour lets its packets leave.
            {"neigh", "add", "10.77.0.50", "lladdr", "02:00:00:00:00:50", "dev", "kzw0", "nud", "permanent"},
        };
        for (const QStringList &step : steps)
            if (test::runTool(QStringLiteral("ip"), step).code != 0)
                QSKIP(qPrintable("cannot set up the link: ip " + step.join(' ')));
    }

    void wakeOnLanAndBroadcastMatchTheReference()
    {
        const QString tshark = QStandardPaths::findExecutable(QStringLiteral("tshark"));
        const QString wakeonlan = QStandardPaths::findExecutable(QStringLiteral("wakeonlan"));
        if (tshark.isEmpty() || wakeonlan.isEmpty())
            QSKIP("needs tshark and wakeonlan (packages tshark, wakeonlan)");

        PacketCapture capturing(m_dir.filePath(QStringLiteral("wol.pcapng")));
        if (!capturing.start(QStringLiteral("kzw0"), QStringLiteral("udp"), QHostAddress(QStringLiteral("10.77.0.50"))))
            QSKIP(qPrintable("tshark cannot capture here: " + capturing.printed().trimmed()));

        test::UdpReceiverPeer broadcastReceiver(QHostAddress::AnyIPv4, 5000);
        QVERIFY(broadcastReceiver.isBound());
        CommandExecutor executor;
        auto wol = LayoutCommand::custom(QStringLiteral("w"), QStringLiteral("Wake"), Protocol::wol, QString(),
                                         PayloadFormat::string, QStringLiteral("10.77.0.50"), std::nullopt);
        wol.parameters = Json{{"mac", kMac.toStdString()}};
        QCOMPARE(test::waitTask(executor.queue(wol)),
                 QStringLiteral("WoL sent to aa-bb-cc-dd-ee-ff → 255.255.255.255, 10.77.0.50, 10.77.0.255"));
        QCOMPARE(test::runTool(wakeonlan, {"-i", "10.77.0.50", "-p", "9", "aa:bb:cc:dd:ee:ff"}).code, 0);

        // A blank target sends to the limited broadcast address.
        const auto udp = LayoutCommand::custom(QStringLiteral("u"), QStringLiteral("Hello all"), Protocol::udp,
                                               QStringLiteral("hello"), PayloadFormat::string, QStringLiteral(" "), 5000);
        QCOMPARE(test::waitTask(executor.queue(udp)), QStringLiteral("UDP command sent: 5 bytes to  :5000"));
        QTRY_COMPARE(broadcastReceiver.received, QList<QByteArray>{"hello"});

        QVERIFY(capturing.catchUp(QHostAddress(QStringLiteral("10.77.0.50"))));
        QVERIFY(capturing.stop());

        // Port 7 is the echo service to tshark; without it the packet is dissected as Wake-on-LAN.
        const ToolRun dissected = test::runTool(tshark, {"-r", capturing.file(), "--disable-protocol", "echo", "-Y", "wol", "-T", "fields",
                                           "-e", "ip.dst", "-e", "udp.dstport", "-e", "udp.payload"});
        QCOMPARE(dissected.code, 0);
        QStringList lines = dissected.out.trimmed().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 7);
        const QString reference = lines.takeLast();
        QVERIFY(reference.startsWith(QStringLiteral("10.77.0.50\t9\t")));
        const QString packet = reference.section(QLatin1Char('\t'), 2);
        QCOMPARE(packet.size(), 102 * 2);
        QStringList expected;
        for (const char *host : {"255.255.255.255", "10.77.0.50", "10.77.0.255"})
            for (const char *port : {"9", "7"})
                expected << QStringLiteral("%1\t%2\t%3").arg(QLatin1String(host), QLatin1String(port), packet);
        QCOMPARE(lines, expected);

        const ToolRun broadcast = test::runTool(tshark, {"-r", capturing.file(), "-Y", "udp.dstport == 5000", "-T", "fields", "-e", "ip.dst"});
        QCOMPARE(broadcast.out.trimmed(), QStringLiteral("255.255.255.255"));
    }
};

QTEST_GUILESS_MAIN(TestLayoutBroadcastPeer)
#include "tst_layout_broadcast_peer.moc"
