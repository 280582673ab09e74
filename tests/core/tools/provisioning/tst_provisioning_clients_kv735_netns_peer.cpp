// The provisioning engine's KV-735 switch client against a scripted switch on
// port 80 of loopback, inside this test's own network namespace: what each
// call sends, that the calls of one client follow each other, which replies
// fail a call, and the switch addresses refused before anything is sent.
#include "core/devices/fabric/cgi_data.h"
#include "core/tools/provisioning/switch/kv735_switch_client.h"
#include "core/tools/provisioning/switch/switch_login_exception.h"
#include "peers/provisioning/fake_kv735_switch.h"
#include "support/packet_capture.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::provisioning;
using kelzo::test::waitTask;

namespace {

const QString kSwitch = QStringLiteral("127.0.0.1");
const QString kSwitchUser = QStringLiteral("admin");
// Basic authentication splits the login at its first colon, so a password may hold a colon of its
// own and still has to arrive whole.
const QString kSwitchPassword = QStringLiteral("s3cret:pass");

// The list keeps the order of the recording, so one comparison checks both the text and the
// sequence of the requests.
QStringList raws(const QList<Json> &requests)
{
    QStringList out;
    for (const Json &r : requests)
        out << jsonText(r, "raw");
    return out;
}

} // namespace

// One scripted switch serves all the test functions, and its recording is not cleared between
// them. A test therefore notes how long the recording is before it acts, or looks at the last
// request.
class TestProvisioningClientsKv735NetnsPeer : public QObject
{
    Q_OBJECT

    test::FakeKv735Switch m_switch;

private Q_SLOTS:
    // QSKIP in initTestCase skips the whole class. The namespace is checked before the switch
    // starts, because port 80 of loopback would otherwise be the one of the machine itself.
    void initTestCase()
    {
        if (!test::inOwnNetworkNamespace())
            QSKIP("not inside a network namespace of its own (ctest runs this test in one where user namespaces are allowed)");
        QVERIFY(m_switch.start(kSwitchUser, kSwitchPassword));
    }

    // QTest runs this before each function and each data row, so a status forced by a row that
    // failed halfway does not reach the next one.
    void init()
    {
        m_switch.forceStatus(0);
    }

    void isolationSendsAccessPvidsInTurn()
    {
        test::Sandbox sandbox;
        Kv735SwitchClient client(sandbox.context().http(), kSwitch, kSwitchUser, kSwitchPassword);
        const int before = m_switch.requests().size();
        // Asked all at once; they reach the switch one after the other.
        QCoro::Task<> first = client.ensureVlan(3803, "debug3");
        // A QCoro task starts running when it is called, not when it is awaited. All three calls
        // are therefore under way before the first wait, and only the client's own queue keeps
        // them apart.
        QCoro::Task<> second = client.setPortAccessPvid(3, 3803);
        QCoro::Task<> third = client.setPortAccessPvid(4, 3804);
        waitTask(std::move(first));
        waitTask(std::move(second));
        waitTask(std::move(third));
        const QList<Json> sent = m_switch.requests().mid(before);
        QCOMPARE(raws(sent), (QStringList{"/switch.cgi?cmd=set&target=vlan&select=3803&vlanAlias=debug3&enabled=true",
                                          "/switch.cgi?cmd=set&target=ports&select=3&pvid=3803&mode=access",
                                          "/switch.cgi?cmd=set&target=ports&select=4&pvid=3804&mode=access"}));
        // Each request must start no earlier than the one before it ended. The first has no
        // predecessor to be measured against.
        for (qsizetype i = 0; i < sent.size(); ++i) {
            QVERIFY(sent[i].value("authorised", false));
            if (i > 0)
                QVERIFY2(sent[i].value("start", 0.0) >= sent[i - 1].value("end", 0.0), "requests overlapped");
        }
        const QList<Json> ports = Kv735SwitchClient::portsList(waitTask(client.getPorts()));
        QCOMPARE(ports.size(), 8);
        // The list starts at port 1, so index 2 is port 3, which was moved to VLAN 3803 above.
        QCOMPARE(ports[2].value("pvid", 0), 3803);
        QCOMPARE(Kv735SwitchClient::poeList(waitTask(client.getPoe())).size(), 1);
        QVERIFY(waitTask(client.pingReachable()));
    }

    void aliasIsOneValue_data()
    {
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("arrived");
        // Sent unescaped, the ampersand would end the alias at "a" and turn "b c" into a parameter
        // of its own.
        QTest::newRow("reserved characters") << "a&b c" << "a&b c";
        // An empty alias is replaced by "vlan" and the VLAN's number, here vlan20 for VLAN 20.
        QTest::newRow("none given") << "" << "vlan20";
    }
    void aliasIsOneValue()
    {
        QFETCH(QString, alias);
        QFETCH(QString, arrived);
        test::Sandbox sandbox;
        Kv735SwitchClient client(sandbox.context().http(), kSwitch, kSwitchUser, kSwitchPassword);
        waitTask(client.ensureVlan(20, alias));
        const Json query = m_switch.requests().last()["query"];
        QCOMPARE(query["vlanAlias"].size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(query["vlanAlias"][0].get<std::string>()), arrived);
        QCOMPARE(QString::fromStdString(query["enabled"][0].get<std::string>()), QStringLiteral("true"));
        // The five are cmd, target, select, vlanAlias and enabled. A split alias would make a
        // sixth.
        QCOMPARE(query.size(), std::size_t(5));
    }

    void failingReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("401") << 401 << "Switch refused the login (HTTP 401)";
        QTest::newRow("403") << 403 << "Switch refused the login (HTTP 403)";
        QTest::newRow("404") << 404 << "Switch answered HTTP 404 for /protected/enCurrentCfgFile.do?applyChanges=1";
        // The message is looked for inside the exception's text, so this row asks for no more than
        // the status number. The other rows pin the client's own wording.
        QTest::newRow("500") << 500 << "500";
    }
    void failingReplies()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        m_switch.forceStatus(status);
        test::Sandbox sandbox;
        Kv735SwitchClient client(sandbox.context().http(), kSwitch, kSwitchUser, kSwitchPassword);
        QString got;
        bool login = false;
        try {
            waitTask(client.saveToBoot());
        } catch (const SwitchLoginException &e) {
            // SwitchLoginException is a KelzoException too, so its handler has to stand first.
            // Behind the wider one, login would stay false for 401 and 403.
            login = true;
            got = e.message();
        } catch (const KelzoException &e) {
            got = e.message();
        }
        QVERIFY2(got.contains(message), qPrintable(got));
        QCOMPARE(login, status == 401 || status == 403);
        // The ping reports a failing reply as false instead of throwing, for a refused login as
        // much as for a 404 or 500.
        QVERIFY(!waitTask(client.pingReachable()));
        // A failure does not stall the queue.
        m_switch.forceStatus(0);
        // This is the same client that has just failed twice. If a failed call kept its place in
        // the queue, this wait would not get its answer.
        waitTask(client.saveToBoot());
    }

    void wrongOrMissingLogin()
    {
        test::Sandbox sandbox;
        Kv735SwitchClient wrong(sandbox.context().http(), kSwitch, kSwitchUser, "guess");
        QVERIFY_THROWS_EXCEPTION(SwitchLoginException, waitTask(wrong.setPortAccessPvid(5, 3805)));
        // No user name, no credentials, whatever the password.
        Kv735SwitchClient anonymous(sandbox.context().http(), kSwitch, QString(), kSwitchPassword);
        QVERIFY_THROWS_EXCEPTION(SwitchLoginException, waitTask(anonymous.getPorts()));
        // The request does reach the switch, but without a login. The default of true makes the
        // check fail if the recording lacks the field.
        QVERIFY(!m_switch.requests().last().value("sentLogin", true));
    }

    void refusedAddressesSendNothing_data()
    {
        QTest::addColumn<QString>("host");
        // In a URL the part before the @ is a user name, so this text would send the request to
        // 127.0.0.2.
        QTest::newRow("user info") << "127.0.0.1@127.0.0.2";
        QTest::newRow("path") << "127.0.0.1/x";
        QTest::newRow("port") << "127.0.0.1:8080";
        QTest::newRow("name") << "switch.example";
        QTest::newRow("leading zero") << "127.0.0.01";
    }
    void refusedAddressesSendNothing()
    {
        QFETCH(QString, host);
        test::Sandbox sandbox;
        const int before = m_switch.requests().size();
        // The constructor itself throws, so a client for such an address does not come to exist
        // and no call can be queued on it.
        QVERIFY_THROWS_EXCEPTION(KelzoException, Kv735SwitchClient(sandbox.context().http(), host, kSwitchUser, kSwitchPassword));
        QCOMPARE(m_switch.requests().size(), before);
        // Blanks around an address are not part of it.
        QCOMPARE(Kv735SwitchClient(sandbox.context().http(), " 127.0.0.1 ", kSwitchUser, kSwitchPassword).host(), kSwitch);
    }

    void decodeCgiData_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("strict") << "{\"ports\": [{\"portNumber\": 1}]}" << "{\"ports\":[{\"portNumber\":1}]}";
        // Commas before a closing bracket or brace are dropped, at both levels here. The expected
        // text has no blanks because dump() writes compact JSON.
        QTest::newRow("trailing commas") << "{\"ports\": [{\"portNumber\": 1,}, ]}" << "{\"ports\":[{\"portNumber\":1}]}";
        QTest::newRow("blank") << " \n" << "{}";
        QTest::newRow("a list") << "[1,2,]" << "[1,2]";
        // Strict parsing comes first, and a body that passes it is left as it is. Dropping commas
        // straight away would turn this alias into "}".
        QTest::newRow("a comma inside text stays when strict") << "{\"alias\": \",}\"}" << "{\"alias\":\",}\"}";
    }
    void decodeCgiData()
    {
        QFETCH(QString, body);
        QFETCH(QString, decoded);
        QCOMPARE(QString::fromStdString(fabric::decodeCgiData(body).dump()), decoded);
    }

    void notJsonFails()
    {
        // A login page sent in place of data has to fail the call; it must not pass for an empty
        // reply as a blank body does.
        QVERIFY_THROWS_EXCEPTION(KelzoException, fabric::decodeCgiData("<html>login</html>"));
    }
};

// The guiless main makes a QCoreApplication, which gives the coroutines and the network an event
// loop without needing a display.
QTEST_GUILESS_MAIN(TestProvisioningClientsKv735NetnsPeer)
#include "tst_provisioning_clients_kv735_netns_peer.moc"
