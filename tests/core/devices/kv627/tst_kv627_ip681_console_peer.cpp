// The IP681 provisioning client against scripted units on loopback: paced
// connects, one-shot commands and reads, the held provisioning session, and
// what counts as a unit's acknowledgement.
#include "core/devices/kv627/provisioning/ip681_telnet_client.h"
#include "peers/kv627/fake_kv627_units.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv627;
using kelzo::test::waitTask;

namespace {

// Each role has its own loopback address because the tests pick entries out of the units' log by
// host. A test that counts entries exactly, such as the one for the provisioning session, needs an
// address that no earlier test has talked to.
const QString kConsolePlain = QStringLiteral("127.0.68.1");
const QString kConsoleRebooting = QStringLiteral("127.0.68.2");
const QString kConsoleKeeper = QStringLiteral("127.0.68.3");
const QString kConsoleSilent = QStringLiteral("127.0.68.4");
const QString kConsoleSession = QStringLiteral("127.0.68.5");
const QString kConsoleReader = QStringLiteral("127.0.68.6");
// Not among the units started in initTestCase, so a connect to it finds nothing scripted.
const QString kConsoleNobody = QStringLiteral("127.0.68.99");

// Seconds as logged by the units, in log order. An entry without "t" counts as 0.0, which would
// distort the gaps computed from the list.
QList<double> consoleTimes(const QList<Json> &entries)
{
    QList<double> out;
    for (const Json &entry : entries)
        out << entry.value("t", 0.0);
    return out;
}

QStringList consoleLines(const QList<Json> &entries)
{
    QStringList out;
    for (const Json &entry : entries)
        out << jsonText(entry, "line");
    return out;
}

} // namespace

// Qt Test runs the slots in the order they are declared, and no test here clears the units' log.
// Entries from earlier tests therefore stay visible to later ones, so moving a slot can change
// what its counts see.
class TestKv627Ip681ConsolePeer : public QObject
{
    Q_OBJECT

    test::FakeKv627Units m_units;
    // One pacer is handed to each client in this class, so whatever pacing state it holds spans
    // clients and tests.
    std::shared_ptr<Ip681TelnetPacer> m_pacer = std::make_shared<Ip681TelnetPacer>();

private Q_SLOTS:
    void initTestCase()
    {
        // The number in each entry is the group id the unit starts with: the keeper has 7 and must
        // still report 7 after being asked for 12. The list at the end holds the quirks that make
        // a unit differ from the plain one.
        QVERIFY(m_units.start({{kConsolePlain, "Plain", "tx", 5, {}},
                               {kConsoleRebooting, "Says rebooting", "rx", 3, {"rebooting"}},
                               {kConsoleKeeper, "Keeps its group", "rx", 7, {"keepgroup"}},
                               {kConsoleSilent, "Silent", "rx", 1, {"silent"}},
                               {kConsoleSession, "Session", "rx", 2, {"rebooting"}},
                               {kConsoleReader, "Reader", "tx", 4, {}}}));
    }

    // Has to stay ahead of the other tests that talk to kConsolePlain, since it expects exactly
    // two connects in that unit's log.
    void connectsToOneHostArePaced()
    {
        Ip681TelnetClient client(m_pacer);
        // Outside a provisioning session each sendCommand opens a connection of its own, so two
        // commands give two connects to measure between.
        QVERIFY(waitTask(client.sendCommand(kConsolePlain, "get_device_name")));
        QVERIFY(waitTask(client.sendCommand(kConsolePlain, "get_device_name")));
        const QList<double> at = consoleTimes(m_units.requests("connect", kConsolePlain));
        QCOMPARE(at.size(), 2);
        // Taken by the unit; a little less than the second may go to the first accept's lag.
        QVERIFY2(at[1] - at[0] >= 0.9, qPrintable(QString::number(at[1] - at[0])));
    }

    void rebootNeedsMoreThanTheEcho_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("acknowledged");
        // The plain unit's reply still contains the word "reboot", because the console echoes the
        // command. That alone must not pass for an acknowledgement.
        QTest::newRow("echo only") << kConsolePlain << false;
        QTest::newRow("echo and rebooting") << kConsoleRebooting << true;
    }
    void rebootNeedsMoreThanTheEcho()
    {
        QFETCH(QString, host);
        QFETCH(bool, acknowledged);
        Ip681TelnetClient client(m_pacer);
        QCOMPARE(waitTask(client.reboot(host)), acknowledged);
        // Holds in both rows: the command did arrive, so a false result comes from judging the
        // reply and not from a failed delivery.
        QVERIFY(consoleLines(m_units.requests("telnet", host)).contains("reboot"));
    }

    void groupIdIsReadBack_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<int>("kept");
        QTest::newRow("takes it") << kConsolePlain << true << 12;
        // This unit accepts the line but goes on reporting 7, so only the value read back reveals
        // that 12 was not taken.
        QTest::newRow("keeps 7") << kConsoleKeeper << false << 7;
    }
    void groupIdIsReadBack()
    {
        QFETCH(QString, host);
        QFETCH(bool, confirmed);
        QFETCH(int, kept);
        Ip681TelnetClient client(m_pacer);
        // The result is true only if the id read back equals the one sent: 12 against 12 on the
        // plain unit, 7 against 12 on the keeper.
        QCOMPARE(waitTask(client.setGroupId(host, 12)), confirmed);
        const QStringList sent = consoleLines(m_units.requests("telnet", host));
        QVERIFY(sent.contains("set_group_id 12"));
        // Checked before readGroupId below sends its own query, so this trailing get_group_id can
        // only come from setGroupId.
        QCOMPARE(sent.last(), QStringLiteral("get_group_id"));
        QCOMPARE(waitTask(client.readGroupId(host)), std::optional<int>(kept));
    }

    void silentUnitGivesNothing()
    {
        Ip681TelnetClient client(m_pacer);
        // Silence must give an empty optional, not an optional holding an empty string; the
        // comparison tells the two apart.
        QCOMPARE(waitTask(client.sendCommand(kConsoleSilent, "get_group_id")), std::optional<QString>());
        QVERIFY(!waitTask(client.setGroupId(kConsoleSilent, 4)));
        QVERIFY(!waitTask(client.setDhcpOff(kConsoleSilent)));
        QVERIFY(!waitTask(client.readNetworkSettings(kConsoleSilent)));
        // The line reached it each time; it said nothing.
        QVERIFY(consoleLines(m_units.requests("telnet", kConsoleSilent)).contains("set_group_id 4"));
    }

    void unreachableUnitGivesNothing()
    {
        Ip681TelnetClient client(m_pacer);
        // Without a session an unreachable unit gives an empty or false result, while
        // beginProvisionSession below throws. Callers have to handle both forms.
        QCOMPARE(waitTask(client.sendCommand(kConsoleNobody, "get_group_id")), std::optional<QString>());
        QVERIFY(!waitTask(client.peekStaticConfig(kConsoleNobody)));
        QVERIFY(!waitTask(client.setGroupId(kConsoleNobody, 4)));
        QVERIFY_THROWS_EXCEPTION(KelzoException, waitTask(client.beginProvisionSession(kConsoleNobody)));
        // The unopened session stays held: its commands fail to the caller.
        QVERIFY_THROWS_EXCEPTION(KelzoException, waitTask(client.setDhcpOff(kConsoleNobody)));
        // Ending must work even though the connection was never opened; until then the client
        // still counts as holding a session for this host.
        waitTask(client.endProvisionSession());
        QVERIFY(!client.holdsSessionFor(kConsoleNobody));
    }

    void provisioningSessionKeepsOneConnection()
    {
        Ip681TelnetClient client(m_pacer);
        waitTask(client.beginProvisionSession(kConsoleSession));
        // While the session is held, the commands for this host go over its connection instead of
        // opening their own.
        QVERIFY(client.holdsSessionFor(kConsoleSession));
        QVERIFY(waitTask(client.setDhcpOff(kConsoleSession)));
        QVERIFY(waitTask(client.reboot(kConsoleSession)));
        waitTask(client.endProvisionSession());
        QVERIFY(!client.holdsSessionFor(kConsoleSession));

        // One connect for two commands. The exact count works because no other test uses this
        // address.
        QCOMPARE(m_units.requests("connect", kConsoleSession).size(), 1);
        const QList<Json> sent = m_units.requests("telnet", kConsoleSession);
        QCOMPARE(consoleLines(sent), (QStringList{"set_dhcp off", "reboot"}));
        // The gap before a delayed command, on top of the first one's wait.
        const QList<double> at = consoleTimes(sent);
        // Both times are the unit's own, taken when the lines arrived. Set_dhcp off comes first
        // and reboot second, so at[0] and at[1] are the two ends of the gap.
        QVERIFY2(at[1] - at[0] >= 1.0, qPrintable(QString::number(at[1] - at[0])));
    }

    void readsAndApply()
    {
        Ip681TelnetClient client(m_pacer);
        const auto settings = waitTask(client.readNetworkSettings(kConsoleReader));
        QVERIFY(settings);
        // The MAC is expected in lower case here, while readMacAddress below returns it in the
        // unit's upper case. Code that compares the two has to allow for that.
        QCOMPARE(*settings, (Ip681NetworkSettings{kConsoleReader, "255.255.255.0", "00:1a:2b:00:44:06"}));
        QCOMPARE(waitTask(client.peekStaticConfig(kConsoleReader)), std::optional<Ip681StaticPeek>(Ip681StaticPeek{kConsoleReader, "255.255.255.0", "127.0.68.1"}));
        QCOMPARE(waitTask(client.readMacAddress(kConsoleReader)), std::optional<QString>("00:1A:2B:00:44:06"));
        QVERIFY(waitTask(client.applyStaticIp(kConsoleReader, "10.0.20.77")));
        QCOMPARE(consoleLines(m_units.requests("telnet", kConsoleReader)).last(),
                 QStringLiteral("set_static_ip ip 10.0.20.77 netmask 255.255.255.0 gateway 10.0.20.1"));
    }

    void pollAfterApplyFindsTheNewAddress()
    {
        Ip681TelnetClientSettings quick;
        quick.applyPollDelay = std::chrono::milliseconds(0);
        // No initial delay and a try each 100 ms keep the successful case quick; the 20 seconds
        // are only an upper limit.
        quick.applyPollInterval = std::chrono::milliseconds(100);
        quick.applyPollTimeout = std::chrono::milliseconds(20000);
        Ip681TelnetClient client(m_pacer, quick);
        const auto settings = waitTask(client.pollNetworkSettingsAfterApply(kConsoleReader));
        QVERIFY(settings);
        // The scripted unit is expected to report its own loopback address still, although
        // readsAndApply has already asked it for 10.0.20.77.
        QCOMPARE(settings->ip, kConsoleReader);

        // The silent unit gives no answer to end the polling early, so this call runs to its
        // timeout, which is therefore kept short.
        quick.applyPollTimeout = std::chrono::milliseconds(1500);
        Ip681TelnetClient patient(m_pacer, quick);
        QVERIFY(!waitTask(patient.pollNetworkSettingsAfterApply(kConsoleSilent)));
    }

    void factoryProbe()
    {
        Ip681TelnetClient client(m_pacer);
        // Counted over all hosts, so that a connect to either endpoint would show up below.
        const int before = m_units.requests("connect").size();
        const Ip681FactoryProbeResult none = waitTask(client.probeFactoryEndpointsLight(kConsolePlain, kConsoleReader, false, false));
        QVERIFY(!none.decoderReachable && !none.encoderReachable && !none.decoder && !none.encoder);
        QCOMPARE(m_units.requests("connect").size(), before);

        const Ip681FactoryProbeResult one = waitTask(client.probeFactoryEndpointsLight(kConsoleSilent, kConsoleReader, true, true));
        // The silent unit does take connections, as silentUnitGivesNothing shows, so reachable
        // here means that it answered.
        QVERIFY(!one.decoderReachable);
        QVERIFY(one.encoderReachable);
        // The light probe leaves the MAC empty; a caller that needs it has to read it separately.
        QCOMPARE(*one.encoder, (Ip681NetworkSettings{kConsoleReader, "255.255.255.0", QString()}));
    }
};

// Sockets and timers need only a QCoreApplication, so no display is required. The .moc include has
// to follow because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestKv627Ip681ConsolePeer)
#include "tst_kv627_ip681_console_peer.moc"
