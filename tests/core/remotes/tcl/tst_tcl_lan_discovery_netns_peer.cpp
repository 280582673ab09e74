// TCL discovery on the wire, inside this test's own network namespace (never
// onto a real network): a fake set on port 6537 hears our broadcast text and
// answers; the answers come back one per address, our own broadcast ignored.
#include "core/remotes/tcl/tcl_lan_discovery.h"
#include "support/wait_task.h"

#include <QNetworkDatagram>
#include <QProcess>
#include <QRegularExpression>
#include <QUdpSocket>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::tcl;

namespace {

// Returns the exit code of ip, or -1 when it did not finish within 10 seconds or crashed. The
// output is written to out only once the process has finished, so on -1 from a time-out out is
// left as it was.
int runIp(const QStringList &args, QString *out = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("ip"), args);
    if (!p.waitForFinished(10000))
        return -1;
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

class TestTclLanDiscoveryNetnsPeer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QString links;
        // With -o, ip prints one line per interface, and a new namespace holds just the loopback.
        // A second line therefore means a real machine's links, which the steps below must not
        // touch.
        if (runIp({"-o", "link", "show"}, &links) != 0 || links.trimmed().split(QLatin1Char('\n')).size() != 1)
            QSKIP("not inside a network namespace of its own (ctest runs this test in one where user namespaces are allowed)");
        // The order matters: the address needs ktd0 to exist, and the kernel refuses a route
        // through a link that is down.
        const QList<QStringList> steps{
            {"link", "add", "ktd0", "type", "veth", "peer", "name", "ktd1"},
            {"addr", "add", "10.79.0.1/24", "dev", "ktd0"},
            {"link", "set", "ktd1", "up"},
            {"link", "set", "ktd0", "up"},
            {"route", "add", "default", "dev", "ktd0"},
        };
        for (const QStringList &step : steps)
            if (runIp(step) != 0)
                QSKIP(qPrintable("cannot set up the link: ip " + step.join(' ')));
    }

    void setsAnswerTheBroadcast()
    {
        // The set listens first; our search binds the same port after it.
        QUdpSocket tv;
        // Both flags are needed so that the search can bind the port while this socket holds it.
        QVERIFY(tv.bind(QHostAddress::AnyIPv4, TclLanDiscovery::kPort, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
        QList<QByteArray> heard;
        connect(&tv, &QUdpSocket::readyRead, this, [&tv, &heard] {
            while (tv.hasPendingDatagrams()) {
                const QNetworkDatagram d = tv.receiveDatagram();
                heard << d.data();
                // Two answers from one address: the later one counts.
                tv.writeDatagram("4:1:Old:TV:x:Old name", d.senderAddress(), quint16(d.senderPort()));
                // The explicit length 62 keeps the closing NUL. &#058 is an escaped colon, so the
                // MAC survives a split at colons: 0A&#0581B becomes 0a:1b.
                tv.writeDatagram(QByteArray("4:1:Den:TV:x:Den TV:6:7:0A&#0581B&#0582C&#0583D&#0584E&#0585F\0", 62),
                                 d.senderAddress(), quint16(d.senderPort()));
            }
        });
        TclLanDiscovery discovery;
        const QList<TclDiscoveredTv> found = test::waitTask(discovery.discover());
        // One entry also shows that the answers did not land back here, where the handler would
        // have answered them again.
        QCOMPARE(heard.size(), 1);
        QVERIFY(heard.first().endsWith('\0'));
        QVERIFY2(QRegularExpression(QStringLiteral("^1:\\d{13}:Kelzo Control:PHONE:1:Kelzo Control:[0-9a-f]{8,24}:0:0$"))
                     .match(QString::fromLatin1(heard.first().chopped(1)))
                     .hasMatch(),
                 heard.first().constData());
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().address, QStringLiteral("10.79.0.1"));
        QCOMPARE(found.first().name.value_or(QString()), QStringLiteral("Den TV"));
        QCOMPARE(found.first().mac.value_or(QString()), QStringLiteral("0a:1b:2c:3d:4e:5f"));
    }
};

QTEST_GUILESS_MAIN(TestTclLanDiscoveryNetnsPeer)
#include "tst_tcl_lan_discovery_netns_peer.moc"
