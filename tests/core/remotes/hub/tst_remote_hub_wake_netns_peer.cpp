// "powerOn" to a sleeping hub member: the Wake-on-LAN packet leaves before the
// reachability probe, inside this test's own network namespace (never onto a
// real network); other keys probe without waking.
#include "core/remotes/hub/remote_controller_pool.h"
#include "hub_records.h"
#include "support/packet_capture.h"
#include "support/sandbox.h"

#include <QStandardPaths>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::hub;
using namespace kelzo::test;

class TestRemoteHubWakeNetnsPeer : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // tshark's "udp.dstport/tcp.dstport" of every packet to the set, in order.
    static QStringList sentPorts(const QString &file)
    {
        const QString tshark = QStandardPaths::findExecutable(QStringLiteral("tshark"));
        const ToolRun run = runTool(tshark, {"-r", file, "-Y", "ip.dst == 10.79.0.60 && !(udp.dstport == 9999)", "-T",
                                             "fields", "-e", "udp.dstport", "-e", "tcp.dstport"});
        QStringList ports;
        for (const QString &line : run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QString port = line.trimmed();
            if (ports.isEmpty() || ports.last() != port)
                ports << port;
        }
        return ports;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty())
            QSKIP("needs the ip tool (iproute2)");
        if (!inOwnNetworkNamespace())
            QSKIP("not inside a network namespace of its own (ctest runs this test in one where user namespaces are allowed)");
        if (QStandardPaths::findExecutable(QStringLiteral("tshark")).isEmpty())
            QSKIP("needs tshark (package tshark)");
        const QList<QStringList> steps{
            {"link", "add", "kwh0", "type", "veth", "peer", "name", "kwh1"},
            {"link", "set", "kwh1", "up"},
            {"addr", "add", "10.79.0.1/24", "dev", "kwh0"},
            {"link", "set", "kwh0", "up"},
            {"route", "add", "default", "dev", "kwh0"},
            // The sleeping set: known on the link, answering nothing.
            {"neigh", "add", "10.79.0.60", "lladdr", "02:00:00:00:00:60", "dev", "kwh0", "nud", "permanent"},
        };
        for (const QStringList &step : steps)
            if (runTool(QStringLiteral("ip"), step).code != 0)
                QSKIP(qPrintable("cannot set up the link: ip " + step.join(' ')));
    }

    void powerOnWakesBeforeProbing_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("ports");
        QTest::newRow("powerOn") << int(RemoteKey::powerOn) << QStringList{"9", "7", "8060"};
        QTest::newRow("volUp") << int(RemoteKey::volUp) << QStringList{"8060"};
    }
    void powerOnWakesBeforeProbing()
    {
        QFETCH(int, key);
        QFETCH(QStringList, ports);
        const QString file = m_dir.filePath(QStringLiteral("%1.pcapng").arg(key));
        PacketCapture capturing(file);
        if (!capturing.start(QStringLiteral("kwh0"), QStringLiteral("udp or tcp"), QHostAddress(QStringLiteral("10.79.0.60"))))
            QSKIP(qPrintable("tshark cannot capture here: " + capturing.printed().trimmed()));

        Sandbox sandbox;
        RemoteControllerPool pool(&sandbox.context().devices());
        pool.probeTimeout_ms = 700;
        DeviceItem member = hubRecord("-10", "Lounge", QStringLiteral("10.79.0.60"),
                                      QStringLiteral(R"({"macAddress":"aa:bb:cc:dd:ee:ff"})"));
        member.id = 5;
        try {
            waitTask(pool.send(member, RemoteKey(key)));
            QFAIL("a set that answers nothing was sent to");
        } catch (const RemoteMemberOfflineException &e) {
            QCOMPARE(e.message(), QStringLiteral("Member 5 (10.79.0.60) appears offline — reachability probe failed"));
        }
        QVERIFY(capturing.catchUp(QHostAddress(QStringLiteral("10.79.0.60"))));
        QVERIFY(capturing.stop());
        QCOMPARE(sentPorts(file), ports);
    }
};

QTEST_GUILESS_MAIN(TestRemoteHubWakeNetnsPeer)
#include "tst_remote_hub_wake_netns_peer.moc"
