// The IP687 LAN client inside this test's own network namespace (never onto
// a real network). This machine has 192.168.1.10 and 10.1.2.200 on eth687,
// and the scripted unit answers on every address, among them 10.1.2.3 on
// loopback: a request to 10.1.2.3 must leave from 10.1.2.200, the card on
// the unit's subnet, as the unit's log of client addresses shows. Also the
// reachability check with a ping that hangs and without any ping at all.
#include "core/devices/kv627/provisioning/ip687_http_client.h"
#include "core/devices/kv627/provisioning/ip687_http_transport.h"
#include "core/devices/kv627/provisioning/ip687_ping.h"
#include "peers/kv627/fake_ip687_unit.h"
#include "platform/linux_services.h"
#include "support/packet_capture.h"
#include "support/wait_task.h"

#include <QTcpServer>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv627;
using Run = kelzo::test::ToolRun;
using kelzo::test::runTool;
using kelzo::test::waitTask;
using std::chrono::milliseconds;

namespace {

// The unit's address sits on loopback as a /32 and the local one on eth687 as a /24 that covers
// it. Both lie in 10.1.2.x, which is what makes the client choose eth687's address as its source.
const QString kLanUnit = QStringLiteral("10.1.2.3");
const QString kLanLocal = QStringLiteral("10.1.2.200");
// The second unit listens here because the first one already holds port 80 on all addresses.
constexpr quint16 kUpperMacPort = 8687;

// PATH pointed elsewhere for one test.
class PathFor
{
public:
    // The environment belongs to the whole process, so executable lookups and child processes see
    // the new PATH for as long as this object lives.
    explicit PathFor(const QString &path) : m_saved(qgetenv("PATH")) { qputenv("PATH", path.toLocal8Bit()); }
    // Runs as well when a failed QVERIFY returns early from the test, so the changed PATH does not
    // leak into later tests.
    ~PathFor() { qputenv("PATH", m_saved); }

private:
    QByteArray m_saved;
};

} // namespace

class TestKv627Ip687LanNetnsPeer : public QObject
{
    Q_OBJECT

    LinuxNetworkInfo m_network;
    // Listens on port 80. Its request log and the reply set with setLansetReply carry over from
    // one test to the next, so a test that depends on the reply sets it first.
    test::FakeIp687Unit m_unit;
    test::FakeIp687Unit m_upperMacUnit;
    QTemporaryDir m_dir;

    // Yields an empty object when nothing was logged, so the comparisons on its fields fail
    // normally; last() on an empty list would abort the test run.
    Json lastRequest() const
    {
        const QList<Json> all = m_unit.requests();
        return all.isEmpty() ? Json::object() : all.last();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Missing tools fail the run, whereas a missing namespace below only skips it.
        for (const char *tool : {"ip", "python3"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QFAIL(qPrintable(QStringLiteral("needs %1 (packages iproute2, python3)").arg(QLatin1String(tool))));
        // Must come before the ip commands, which would otherwise change the machine's real
        // interfaces. A skip in initTestCase skips the whole class.
        if (!test::inOwnNetworkNamespace())
            QSKIP("not inside a network namespace of its own (ctest runs this test in one where user namespaces are allowed)");
        // The order matters: eth687 has to exist before it can get addresses. It is one end of a
        // veth pair, and such a link has carrier only when its other end, x687, is up too. The
        // addresses on it bring the /24 routes.
        const QList<QStringList> steps{
            {"link", "set", "lo", "up"},
            {"addr", "add", kLanUnit + "/32", "dev", "lo"},
            {"link", "add", "eth687", "type", "veth", "peer", "name", "x687"},
            {"addr", "add", "192.168.1.10/24", "dev", "eth687"},
            {"addr", "add", kLanLocal + "/24", "dev", "eth687"},
            {"link", "set", "eth687", "up"},
            {"link", "set", "x687", "up"},
        };
        // Stops at the first failing step and shows ip's own error text, since later steps build
        // on earlier ones.
        for (const QStringList &step : steps) {
            const Run r = runTool(QStringLiteral("ip"), step);
            QVERIFY2(r.code == 0, qPrintable("ip " + step.join(' ') + ": " + r.err));
        }
        QVERIFY(m_unit.start(QStringLiteral("0.0.0.0"), 80, {"--ip", kLanUnit, "--mac", "00:1c:2d:3e:4f:0a"}));
        QVERIFY(m_upperMacUnit.start(QStringLiteral("0.0.0.0"), kUpperMacPort, {"--ip", kLanUnit, "--mac", "00:1C:2D:3E:4F:5A", "--upper-mac"}));
    }

    void localAddressByTargetSubnet_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("local");
        QTest::newRow("the unit's subnet") << kLanUnit << kLanLocal;
        QTest::newRow("the other card") << "192.168.1.77" << "192.168.1.10";
        // The empty string stands for no result, through value_or in the test below.
        QTest::newRow("no card there") << "172.16.0.1" << "";
        QTest::newRow("a host name") << "localhost" << "";
        // An incomplete address gets no local address, although its three parts match the unit's
        // subnet.
        QTest::newRow("three parts") << "10.1.2" << "";
    }
    void localAddressByTargetSubnet()
    {
        QFETCH(QString, target);
        QFETCH(QString, local);
        QCOMPARE(localAddressForTargetSubnet(&m_network, target).value_or(QString()), local);
    }

    void readLeavesFromTheSubnetCard_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("client");
        QTest::newRow("bound") << kLanUnit << kLanLocal;
        QTest::newRow("a host name goes unbound") << "localhost" << "127.0.0.1";
    }
    void readLeavesFromTheSubnetCard()
    {
        QFETCH(QString, host);
        QFETCH(QString, client);
        Ip687HttpClient lan(&m_network, milliseconds(3000));
        const auto settings = waitTask(lan.readLanSettings(host));
        QVERIFY(settings);
        // The same in both rows: asked through localhost, the unit still reports 10.1.2.3.
        QCOMPARE(*settings, (Ip687LanSettings{kLanUnit, "255.255.255.0", "00:1c:2d:3e:4f:0a"}));
        const Json request = lastRequest();
        QCOMPARE(jsonText(request, "path"), QStringLiteral("/lanset.htm"));
        QCOMPARE(jsonText(request, "client"), client);
    }

    void upperCaseMacReadsLowerCase()
    {
        Ip687HttpClient lan(&m_network, milliseconds(3000));
        const auto settings = waitTask(lan.readLanSettings(kLanUnit + ":" + QString::number(kUpperMacPort)));
        QVERIFY(settings);
        QCOMPARE(settings->mac, QStringLiteral("00:1c:2d:3e:4f:5a"));
    }

    void notFoundIsAReply()
    {
        // A 404 arrives as an ordinary response and must not throw, so the caller can look at the
        // status itself.
        HttpResponse response = waitTask(ip687HttpGet(&m_network, QUrl("http://" + kLanUnit + "/missing.htm"), milliseconds(3000)));
        QCOMPARE(response.statusCode, 404);
    }

    void applyLanSettings_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("seenStatus");
        QTest::addColumn<QString>("body");
        // "Please wait" has 11 characters, and 489 dots bring it to 500. The word looked for
        // stands at the start, so it also survives the cut to 120.
        const QString longWait = "Please wait" + QString(489, QLatin1Char('.'));
        QTest::newRow("wait, any case") << 200 << "<p>Please WAIT</p>" << true << 200 << "<p>Please WAIT</p>";
        QTest::newRow("200 without wait") << 200 << "<p>Saved</p>" << false << 200 << "<p>Saved</p>";
        QTest::newRow("500 characters cut to 120") << 200 << longWait << true << 200 << longWait.left(120);
        // The word "wait" alone is not enough: with a status of 403 the apply still counts as
        // failed, yet status and body are passed on.
        QTest::newRow("refused form") << 403 << "wait, no" << false << 403 << "wait, no";
    }
    void applyLanSettings()
    {
        QFETCH(int, status);
        QFETCH(QString, reply);
        QFETCH(bool, ok);
        QFETCH(int, seenStatus);
        QFETCH(QString, body);
        m_unit.setLansetReply(status, reply);
        Ip687HttpClient lan(&m_network, milliseconds(3000));
        const Ip687LanApplyResult result = waitTask(lan.applyLanSettings(kLanUnit, "00:1c:2d:3e:4f:0a", "10.1.2.50"));
        QCOMPARE(result.ok, ok);
        QCOMPARE(result.status, std::optional<int>(seenStatus));
        QCOMPARE(result.body, body);
        QCOMPARE(result.host, kLanUnit);
        QCOMPARE(result.mask, QStringLiteral("255.255.255.0"));
        QCOMPARE(result.postUrl(), QStringLiteral("http://10.1.2.3/tgi/lanset.tgi"));
        // The result shows the form in readable shape with plain colons, while the body on the
        // wire, compared below, has them encoded as %3A.
        QCOMPARE(result.formBody(), QStringLiteral("IP=10.1.2.50&MK=255.255.255.0&MA=00:1c:2d:3e:4f:0a"));

        const Json request = lastRequest();
        QCOMPARE(jsonText(request, "method"), QStringLiteral("POST"));
        QCOMPARE(jsonText(request, "path"), QStringLiteral("/tgi/lanset.tgi"));
        // The POST has to leave from the card on the unit's subnet just as the page read does.
        QCOMPARE(jsonText(request, "client"), kLanLocal);
        QCOMPARE(jsonText(request, "contentType"), QStringLiteral("application/x-www-form-urlencoded"));
        QCOMPARE(jsonText(request, "body"), QStringLiteral("IP=10.1.2.50&MK=255.255.255.0&MA=00%3A1c%3A2d%3A3e%3A4f%3A0a"));
    }

    void serverErrorIsAFailure()
    {
        m_unit.setLansetReply(500, "broken");
        Ip687HttpClient lan(&m_network, milliseconds(3000));
        const Ip687LanApplyResult result = waitTask(lan.applyLanSettings(kLanUnit, "00:1c:2d:3e:4f:0a", "10.1.2.50"));
        QVERIFY(!result.ok);
        // Unlike the 403 above, a 500 leaves the status empty, and the number appears only in the
        // body text. Code that looks at the status alone cannot tell a 500 from other failures
        // without one.
        QVERIFY(!result.status);
        QVERIFY2(result.body.contains("status 500"), qPrintable(result.body));
    }

    void restart()
    {
        Ip687HttpClient lan(&m_network, milliseconds(3000));
        QVERIFY(waitTask(lan.restart(kLanUnit)));
        const Json request = lastRequest();
        QCOMPARE(jsonText(request, "path"), QStringLiteral("/tgi/restart.tgi"));
        QCOMPARE(jsonText(request, "client"), kLanLocal);
        // Nothing listens there.
        QVERIFY(!waitTask(lan.restart("127.0.0.1:9")));
        // A refused connect comes back as an empty result and not as an exception.
        QVERIFY(!waitTask(lan.readLanSettings("127.0.0.1:9")));
    }

    void hangingPingIsKilled()
    {
        const QString log = m_dir.filePath("ping.log");
        QFile script(m_dir.filePath("ping"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script logs its arguments, then exec replaces the shell with sleep under the same
        // process id, so killing that process ends the sleep as well. Sleep needs its full path
        // because PATH will hold only this directory.
        script.write(QStringLiteral("#!/bin/sh\necho \"$@\" >> %1\nexec /bin/sleep 60\n").arg(log).toLocal8Bit());
        // Closing writes out the buffered text; it must happen before the script is run.
        script.close();
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        // From here on the lookup of ping finds only the script above.
        PathFor path(m_dir.path());

        // A hang is cut by the kill (the check would otherwise take the whole minute).
        QVERIFY(!waitTask(ip687Ping("10.1.2.77"), milliseconds(20000)));
        QFile written(log);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // One request with a wait of one second; the -- ends the options, so the target cannot be
        // read as one.
        QCOMPARE(written.readAll().trimmed(), QByteArray("-c 1 -W 1 -- 10.1.2.77"));
        written.close();

        // Refused before any process starts.
        QVERIFY(!waitTask(ip687Ping("-x")));
        // The text is refused as a whole and not split at the space into a target and an option.
        QVERIFY(!waitTask(ip687Ping("10.1.2.77 -f")));
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Each run of the script appends one line, so a single line break shows that the two
        // refused targets started nothing.
        QCOMPARE(written.readAll().count('\n'), 1);
    }

    // Has to stay the last test that needs the units, because it stops both and does not start
    // them again.
    void withoutPingAnAcceptingPortCounts()
    {
        // Nothing else listens now, so that the refusals below are real.
        m_unit.stop();
        m_upperMacUnit.stop();
        // With an empty directory as PATH no ping can be found, which forces the check by port.
        QTemporaryDir empty;
        PathFor path(empty.path());
        QTcpServer https;
        // Listening is enough: the check needs an accepted connection, not an HTTPS exchange.
        QVERIFY(https.listen(QHostAddress(kLanUnit), 443));
        QVERIFY(waitTask(ip687Ping(kLanUnit)));
        https.close();
        // A refusal on every port is no answer of the unit's own, nor is silence.
        QVERIFY(!waitTask(ip687Ping("127.0.0.2")));
        QVERIFY(!waitTask(ip687Ping("10.1.2.77")));
    }
};

QTEST_GUILESS_MAIN(TestKv627Ip687LanNetnsPeer)
#include "tst_kv627_ip687_lan_netns_peer.moc"
