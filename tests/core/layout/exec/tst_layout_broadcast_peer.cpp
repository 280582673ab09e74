// Wake-on-LAN and broadcast UDP commands, sent inside this test's own network
// namespace (never onto a real network) over a veth pair, captured with tshark
// and compared with the packet of the wakeonlan tool.
#include "core/layout/exec/command_executor.h"
#include "peers/udp_receiver_peer.h"
#include "support/wait_task.h"

#include <QProcess>
#include <QScopeGuard>
#include <QUdpSocket>
#include <QStandardPaths>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

struct Run
{
    int code = -1;
    QString out;
};

Run run(const QString &program, const QStringList &args, int timeoutMs = 20000)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(2000);
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput())};
}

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
        const Run links = run(QStringLiteral("ip"), {"-o", "link", "show"});
        if (links.code != 0 || links.out.trimmed().split(QLatin1Char('\n')).size() != 1)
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
            if (run(QStringLiteral("ip"), step).code != 0)
                QSKIP(qPrintable("cannot set up the link: ip " + step.join(' ')));
    }

    void wakeOnLanAndBroadcastMatchTheReference()
    {
        const QString tshark = QStandardPaths::findExecutable(QStringLiteral("tshark"));
        const QString wakeonlan = QStandardPaths::findExecutable(QStringLiteral("wakeonlan"));
        if (tshark.isEmpty() || wakeonlan.isEmpty())
            QSKIP("needs tshark and wakeonlan (packages tshark, wakeonlan)");

        const QString capture = m_dir.filePath(QStringLiteral("wol.pcapng"));
        QProcess capturing;
        capturing.setProcessChannelMode(QProcess::MergedChannels);
        // -P -l: each packet is also printed at once, so the probes show when capturing has begun.
        capturing.start(tshark, {"-i", "kzw0", "-f", "udp", "-w", capture, "-P", "-l"});
        const auto stopCapture = qScopeGuard([&capturing] {
            if (capturing.state() != QProcess::NotRunning) {
                capturing.kill();
                capturing.waitForFinished(5000);
            }
        });
        QString said;
        QUdpSocket probe;
        QTRY_VERIFY_WITH_TIMEOUT(
            (probe.writeDatagram("probe", QHostAddress(QStringLiteral("10.77.0.50")), 9999),
             (said += QString::fromUtf8(capturing.readAll())).contains(QStringLiteral("9999"))
                 || capturing.state() == QProcess::NotRunning),
            20000);
        if (capturing.state() == QProcess::NotRunning)
            QSKIP(qPrintable("tshark cannot capture here: " + said.trimmed()));

        test::UdpReceiverPeer broadcastReceiver(QHostAddress::AnyIPv4, 5000);
        QVERIFY(broadcastReceiver.isBound());
        CommandExecutor executor;
        auto wol = LayoutCommand::custom(QStringLiteral("w"), QStringLiteral("Wake"), Protocol::wol, QString(),
                                         PayloadFormat::string, QStringLiteral("10.77.0.50"), std::nullopt);
        wol.parameters = Json{{"mac", kMac.toStdString()}};
        QCOMPARE(test::waitTask(executor.queue(wol)),
                 QStringLiteral("WoL sent to aa-bb-cc-dd-ee-ff → 255.255.255.255, 10.77.0.50, 10.77.0.255"));
        QCOMPARE(run(wakeonlan, {"-i", "10.77.0.50", "-p", "9", "aa:bb:cc:dd:ee:ff"}).code, 0);

        // A blank target sends to the limited broadcast address.
        const auto udp = LayoutCommand::custom(QStringLiteral("u"), QStringLiteral("Hello all"), Protocol::udp,
                                               QStringLiteral("hello"), PayloadFormat::string, QStringLiteral(" "), 5000);
        QCOMPARE(test::waitTask(executor.queue(udp)), QStringLiteral("UDP command sent: 5 bytes to  :5000"));
        QTRY_COMPARE(broadcastReceiver.received, QList<QByteArray>{"hello"});

        QTest::qWait(500);
        capturing.terminate();
        QVERIFY(capturing.waitForFinished(10000));

        // Port 7 is the echo service to tshark; without it the packet is dissected as Wake-on-LAN.
        const Run dissected = run(tshark, {"-r", capture, "--disable-protocol", "echo", "-Y", "wol", "-T", "fields",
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

        const Run broadcast = run(tshark, {"-r", capture, "-Y", "udp.dstport == 5000", "-T", "fields", "-e", "ip.dst"});
        QCOMPARE(broadcast.out.trimmed(), QStringLiteral("255.255.255.255"));
    }
};

QTEST_GUILESS_MAIN(TestLayoutBroadcastPeer)
#include "tst_layout_broadcast_peer.moc"
