// The KV-652/653 device against fake switches on loopback: each switch read,
// posted to and rebooted with its own address and login, one login per
// switch and poll, the cookie's values encoded and unsafe ones refused, PoE
// changes with each port's own priority and legacy mode, the logout's
// retries, and switch passwords kept out of the record's JSON.
#include "core/data/device_data.h"
#include "core/devices/kv652/device.h"
#include "core/devices/kv652/page_scraping.h"
#include "core/devices/kv652/web_session.h"
#include "core/services/http/http_service.h"
#include "peers/poe/fake_poe_switch.h"
#include "support/log_capture.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QTcpServer>
#include <QtTest>
#include <memory>

using namespace kelzo;
using namespace kelzo::kv652;
using kelzo::test::FakePoeSwitch;
using kelzo::test::PoeSwitchSetup;
using kelzo::test::waitTask;

namespace {

// The id is fixed at 52, and the tests look up secrets under that same number. An empty settings
// or ports argument gives a record without stored lists, which makes the device fill in its
// defaults.
DeviceItem kv652Record(const QString &address, const QString &kvId = QStringLiteral("652"), const Json &settings = Json(),
                       const Json &ports = Json(), const QString &password = QStringLiteral("admin"))
{
    Json map = {{"id", 52},
                {"tag", "PoE rack"},
                {"ipaddr", address},
                {"username", "admin"},
                {"password", password},
                {"modelid", 652},
                {"kvId", kvId},
                {"kvIdAlt", ""},
                {"displayName", "KV-" + kvId},
                {"modenamelist", settings.is_null() ? std::string() : settings.dump()},
                {"portnamelist", ports.is_null() ? std::string() : ports.dump()},
                {"savemodelist", ""},
                {"data", "{}"},
                {"layoutData", ""},
                {"listorder", 0}};
    return DeviceItem::fromMap(map);
}

// Counts the POSTs alone, so a GET of the login page would not pass for a login.
int kv652Logins(FakePoeSwitch &fake)
{
    int n = 0;
    for (const auto &request : fake.requestsTo(QStringLiteral("/en/login_cookie.htm")))
        n += request.method == "POST";
    return n;
}

} // namespace

class TestKv652DevicePeer : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::Sandbox> m_sandbox;
    // Both fakes listen on loopback with 24 ports. Ports of the first have the keys 1 to 24 in a
    // two-switch device, ports of the second 25 to 48.
    std::unique_ptr<FakePoeSwitch> m_one;
    std::unique_ptr<FakePoeSwitch> m_two;
    // The device whose transport the session's own exchanges go through.
    std::unique_ptr<Device> m_link;

    // Two switches with their own logins, stored as a device of both.
    std::unique_ptr<Device> twoSwitches()
    {
        // The logins must match those set in init(), and the addresses are known only once the
        // fakes listen. The device comes back with its record filled in but not yet read: a caller
        // has to wait for ready(), log in or run a pass before using its settings.
        const QList<PoeSwitchSetup> setup{{m_one->address(), "admin", "first pw", 24, {}, {}},
                                          {m_two->address(), "operator", "second&pw%", 24, {}, {}}};
        auto device = std::make_unique<Device>(m_sandbox->context());
        device->item = kv652Record(m_one->address(), "652", test::poeSettings(setup, false), test::poePorts(setup));
        return device;
    }

private slots:
    void init()
    {
        m_sandbox = std::make_unique<test::Sandbox>();
        // Made after the sandbox because it is built on the sandbox's context.
        m_link = std::make_unique<Device>(m_sandbox->context());
        m_one = std::make_unique<FakePoeSwitch>(24);
        m_two = std::make_unique<FakePoeSwitch>(24);
        m_one->password = QStringLiteral("first pw");
        m_two->user = QStringLiteral("operator");
        // The & and % are there to test the encoding. Sent raw in a form body, the & would end the
        // password and start another field.
        m_two->password = QStringLiteral("second&pw%");
        QVERIFY(m_one->listen());
        QVERIFY(m_two->listen());
    }
    void cleanup()
    {
        // The reverse dependency of init(): the device goes before the sandbox whose context it
        // uses.
        m_one.reset();
        m_two.reset();
        m_link.reset();
        m_sandbox.reset();
    }

    void newRecordDefaults_data()
    {
        QTest::addColumn<QString>("kvId");
        QTest::addColumn<int>("ports");
        QTest::newRow("652") << "652" << 24;
        QTest::newRow("653") << "653" << 48;
    }
    void newRecordDefaults()
    {
        QFETCH(QString, kvId);
        QFETCH(int, ports);
        Device device(m_sandbox->context());
        device.item = kv652Record(QStringLiteral("10.0.0.2"), kvId, Json(), Json(), QStringLiteral("s3cret"));
        // Nothing is stored for the switches, so ready() builds the defaults from kvId and the
        // record's address and password.
        waitTask(device.ready());
        QCOMPARE(device.portCount, ports);
        QCOMPARE(int(device.ports.size()), ports);
        QCOMPARE(device.ports["1"]["name"].get<QString>(), QStringLiteral("101"));
        // Port names start at 101, so the last one is 100 plus the port count: "124" for a 652 and
        // "148" for a 653.
        QCOMPARE(device.ports[std::to_string(ports)]["name"].get<QString>(), QString::number(100 + ports));
        QVERIFY(device.ports["1"]["poeEnabled"].get<bool>());
        // Both fields hold the defaults; the password is in the secret store only.
        const Json stored = Json::parse(device.item.modenamelist.get().toStdString());
        QCOMPARE(stored["1"]["settings"]["switchIp"].get<QString>(), QStringLiteral("10.0.0.2"));
        QCOMPARE(stored["1"]["settings"]["password"].get<QString>(), QString());
        QVERIFY(!device.item.modenamelist.get().contains(QLatin1String("s3cret")));
        QCOMPARE(Json::parse(device.item.portnamelist.get().toStdString()).size(), size_t(ports));
        // The secret is polled for, as its write may finish after ready() does. Its name is made
        // of the record's id and the switch's id.
        QTRY_COMPARE(m_sandbox->secrets().secrets.value(Device::secretName(52, "1")), QByteArray("s3cret"));
    }

    // Each switch is read with its own login, logged in to once per pass,
    // and the record's JSON keeps none of the passwords.
    void pollReadsEverySwitchWithItsOwnLogin()
    {
        // The list needs one entry per port: three given ones and 21 more make 24. The mix of on
        // and off shows that the states land on the right ports.
        m_one->poeState = QStringList{"1", "0", "1"} + QStringList(21, "0");
        m_two->poeState = QStringList(24, "1");
        // Four kinds of value for ports 1 to 4 of switch 2, which are keys 25 to 28: "12" counts
        // as drawing power, while "30000", "0" and the unreadable "x" do not.
        m_two->powerInfo = QStringList{"12", "30000", "0", "x"} + QStringList(20, "0");
        auto device = twoSwitches();
        device->markSummaryDue();
        // The spy is set up before the pass, because the signal expected from it is a single one
        // for both switches together.
        QSignalSpy changes(device.get(), &DeviceObject::changed);
        waitTask(device->getAllSettings());
        QCOMPARE(kv652Logins(*m_one), 1);
        QCOMPARE(kv652Logins(*m_two), 1);
        QCOMPARE(m_one->requestsTo(QString::fromLatin1(kPoeSummaryPath)).size(), 1);
        const auto page = m_two->requestsTo(QString::fromLatin1(kPoeSummaryPath)).value(0);
        // The cookie carries switch 2's own login, encoded; Qt asked for the packed page itself.
        QCOMPARE(page.header("Cookie"), QByteArray("userName=operator; password=second%26pw%25"));
        QVERIFY(page.header("Accept-Encoding").contains("gzip"));
        const Json &p = device->ports;
        QCOMPARE((QList<bool>{p["1"]["poeEnabled"].get<bool>(), p["2"]["poeEnabled"].get<bool>(),
                              p["3"]["poeEnabled"].get<bool>()}),
                 (QList<bool>{true, false, true}));
        // The odd values are not dropped from the stored list, so an entry's position still tells
        // its port.
        QCOMPARE(device->settings["2"][kPoeSummaryPath]["port_poe_power_info"].size(), size_t(24));
        QCOMPARE((QList<bool>{p["25"]["powerDraw"].get<bool>(), p["26"]["powerDraw"].get<bool>(),
                              p["27"]["powerDraw"].get<bool>(), p["28"]["powerDraw"].get<bool>()}),
                 (QList<bool>{true, false, false, false}));
        QCOMPARE(changes.size(), 1);
        QVERIFY(changes.first().first().value<DeviceChanges>().testFlag(DeviceChange::status));
        // The record started out with both passwords in its JSON, put there by twoSwitches(), so
        // this shows that the pass rewrote the field.
        QVERIFY(!device->item.modenamelist.get().contains(QLatin1String("first pw")));
        QVERIFY(!device->item.modenamelist.get().contains(QLatin1String("second")));
        QTRY_COMPARE(m_sandbox->secrets().secrets.value(Device::secretName(52, "2")), QByteArray("second&pw%"));
        QTRY_COMPARE(m_sandbox->secrets().secrets.value(Device::secretName(52, "1")), QByteArray("first pw"));

        // The next pass reads no summary; a fresh device reads the passwords back.
        waitTask(device->getAllSettings());
        QCOMPARE(m_one->requestsTo(QString::fromLatin1(kPoeSummaryPath)).size(), 1);
        // A login does not carry over to the next pass: even one that skips the summary logs in
        // again, which makes two.
        QCOMPARE(kv652Logins(*m_two), 2);
        Device reopened(m_sandbox->context());
        // The copied record holds no password any more, as checked above, so the one found here
        // can only come from the secret store. The waits for both secrets must therefore come
        // first.
        reopened.item = device->item;
        waitTask(reopened.ready());
        QCOMPARE(reopened.switchAccess("2").password, QStringLiteral("second&pw%"));
    }

    void loginAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("result");
        QTest::newRow("200") << 200 << int(ConnResult::success);
        QTest::newRow("401") << 401 << int(ConnResult::nameOrPassError);
        QTest::newRow("403") << 403 << int(ConnResult::nameOrPassError);
        // A redirect counts as a failure but not as a wrong name or password; those are told by
        // 401 and 403 alone.
        QTest::newRow("302") << 302 << int(ConnResult::failed);
        QTest::newRow("503") << 503 << int(ConnResult::failed);
    }
    void loginAnswers()
    {
        QFETCH(int, status);
        QFETCH(int, result);
        // The redirect row needs a target as well as a status, so it is queued as a whole reply on
        // the peer instead of being set through loginStatus.
        m_one->loginStatus = status == 302 ? 0 : status;
        if (status == 302)
            m_one->peer().enqueue(test::HttpPeerReply::redirect("/en/login.htm"));
        const SwitchAccess access{m_one->address(), "admin", "first pw"};
        QCOMPARE(int(waitTask(webLogin(*m_link, access))), result);
        const auto form = m_one->requestsTo(QStringLiteral("/en/login_cookie.htm")).value(0);
        // The space in the password is sent as %20, not as a plus sign.
        QCOMPARE(form.body, QByteArray("cookie_exist=true&userName=admin&password=first%20pw"));
        QVERIFY(!form.hasHeader("Host") || form.header("Host") == m_one->address().toUtf8());
    }

    void unsafeAccessIsRefusedWithoutARequest_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        // A semicolon separates the pairs of a cookie, so this password would add a second
        // userName to it. A line break, as in the next row, would end the header line.
        QTest::newRow("semicolon in password") << "" << "admin" << "a;userName=root";
        QTest::newRow("line break in user") << "" << "ad\r\nmin" << "x";
        // The address has to be a numeric one of four parts: a name is turned down even when it
        // would resolve, and so is a fifth part.
        QTest::newRow("host name") << "localhost" << "admin" << "x";
        QTest::newRow("fifth part") << "127.0.0.1.5" << "admin" << "x";
    }
    void unsafeAccessIsRefusedWithoutARequest()
    {
        QFETCH(QString, address);
        QFETCH(QString, user);
        QFETCH(QString, password);
        // An empty address in a row stands for the first fake's. It is listening, so the refusal
        // can't be explained by an unreachable switch.
        const SwitchAccess access{address.isEmpty() ? m_one->address() : address, user, password};
        QString why;
        QCOMPARE(waitTask(webLogin(*m_link, access, &why)), ConnResult::failed);
        QVERIFY(!why.isEmpty());
        // The same check guards page requests. The 500 is made up on this side, as no switch was
        // asked.
        const WebReply reply = waitTask(authenticatedRequest(*m_link, access, "GET", "/en/poe_summary.htm"));
        QCOMPARE(reply.statusCode, 500);
        QCOMPARE(m_one->peer().requests().size(), 0);
    }

    void failedLoginSendsNoRequest()
    {
        const SwitchAccess access{m_one->address(), "admin", "wrong"};
        // The login is tried first and refused, so the page is never asked for. The caller gets
        // the substitute reply of 500 and "error", and the one request the fake saw is the login.
        const WebReply reply = waitTask(authenticatedRequest(*m_link, access, "GET", "/en/poe_summary.htm"));
        QCOMPARE(reply.statusCode, 500);
        QCOMPARE(reply.data, QStringLiteral("error"));
        QCOMPARE(m_one->peer().requests().size(), 1);
    }

    // "All On" goes to its own switch in one body; a port of switch 2 to
    // switch 2 with that port's stored priority and legacy mode.
    void poeChangesGoToTheirSwitch()
    {
        auto device = twoSwitches();
        // The settings edited below exist only after the stored lists have been read.
        waitTask(device->ready());
        QList<int> all;
        for (int p = 1; p <= 24; ++p)
            all << p;
        // All 24 ports share the same priority and legacy mode here, so one request is enough for
        // them.
        QVERIFY(waitTask(device->batchSetPoe(all, true, 0)));
        QStringList expected{QStringLiteral("PortPoeState=1&PortPoePri=1&PortPoeLegacy=2&port_list=") +
                             QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24")};
        QCOMPARE(m_one->bodiesTo(QStringLiteral("/en/poe_set.cgi")), expected);
        QVERIFY(m_two->bodiesTo(QStringLiteral("/en/poe_set.cgi")).isEmpty());

        // Entry 4 is port 5. The form counts priority from 1 where the page counts from 0, so a
        // stored 2 is posted as 3. Legacy mode is 1 for on and 2 for off in the form, so a stored
        // 1 stays 1, while the other ports post 2.
        device->settings["2"][kPoeSummaryPath]["port_poe_priority"][4] = 2;
        device->settings["2"][kPoeSummaryPath]["port_poe_legacy_en"][4] = 1;
        // This call takes the key over the whole device, 24 + 5 = 29, and changes the local state
        // without a request. setPoe below takes the port's number on its own switch plus the
        // switch's position from 0, here 5 and 1.
        device->setLocalPoe(QStringLiteral("29"), false);
        QCOMPARE(device->settings["2"][kPoeSummaryPath]["port_poe_state"][4].get<int>(), 0);
        QVERIFY(waitTask(device->setPoe(5, false, 1)));
        QCOMPARE(m_two->bodiesTo(QStringLiteral("/en/poe_set.cgi")),
                 QStringList{"PortPoeState=2&PortPoePri=3&PortPoeLegacy=1&port_list=5"});
        QCOMPARE(m_one->bodiesTo(QStringLiteral("/en/poe_set.cgi")).size(), 1);
        // Off is posted as 2, but the switch holds it as 0.
        QCOMPARE(m_two->poeState.value(4), QStringLiteral("0"));

        // Ports that differ in priority go in one request per group.
        QVERIFY(waitTask(device->batchSetPoe({4, 5, 6}, true, 1)));
        QCOMPARE(m_two->bodiesTo(QStringLiteral("/en/poe_set.cgi")).mid(1),
                 (QStringList{"PortPoeState=1&PortPoePri=1&PortPoeLegacy=2&port_list=4,6",
                              "PortPoeState=1&PortPoePri=3&PortPoeLegacy=1&port_list=5"}));
    }

    void rebootNeedsEverySwitch_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("result");
        QTest::newRow("both") << 200 << 200 << true;
        QTest::newRow("last fails") << 200 << 404 << false;
        // A failure of the first switch must not end the round: the checks below want the reboot
        // posted to the second one in this row too.
        QTest::newRow("first fails") << 404 << 200 << false;
    }
    void rebootNeedsEverySwitch()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(bool, result);
        m_one->rebootStatus = first;
        m_two->rebootStatus = second;
        auto device = twoSwitches();
        waitTask(device->ready());
        QCOMPARE(waitTask(device->reboot()), result);
        QCOMPARE(m_one->bodiesTo(QStringLiteral("/en/reset.asp")), QStringList{"act=warm"});
        QCOMPARE(m_two->bodiesTo(QStringLiteral("/en/reset.asp")), QStringList{"act=warm"});
        // The second switch gets its own login with the reboot, not the record's.
        QCOMPARE(m_two->requestsTo(QStringLiteral("/en/reset.asp")).value(0).header("Cookie"),
                 QByteArray("userName=operator; password=second%26pw%25"));
    }

    void logoutTries_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("requests");
        // The answer is judged the other way round from a login: 401 means the switch no longer
        // accepts the session. A 200 is a final failure after one request, and only a connection
        // that fails is tried again, up to three times in all.
        QTest::newRow("401 ends the session") << true << 401 << int(ConnResult::success) << 1;
        QTest::newRow("200 is no logout") << true << 200 << int(ConnResult::failed) << 1;
        QTest::newRow("unreachable: three tries") << false << 0 << int(ConnResult::failed) << 3;
    }
    void logoutTries()
    {
        QFETCH(bool, reachable);
        QFETCH(int, status);
        QFETCH(int, result);
        QFETCH(int, requests);
        test::HttpPeer peer;
        QVERIFY(peer.listen());
        // The address is taken while the peer listens, so the unreachable row still has a port to
        // try after close().
        const QString address = peer.hostAndPort();
        peer.setDefaultReply(test::HttpPeerReply::text(status, ""));
        if (!reachable)
            peer.close(); // connections are refused from now on
        test::LogCapture log;
        QCOMPARE(int(waitTask(webLogout(*m_link, address))), result);
        if (reachable) {
            QCOMPARE(peer.requests().size(), requests);
            // The logout overwrites the login in the cookie with an empty name and password.
            QCOMPARE(peer.requests().value(0).header("Cookie"),
                     QByteArray("globalLangCode=en; vldcode=; userName=; password="));
        } else {
            // A closed peer records nothing, so the tries are counted by the line that each failed
            // one writes to the log. The capture has to be in place before the logout starts.
            QCOMPARE(log.lines().filter(QStringLiteral("logout error: ")).size(), requests);
        }
    }

    // An older record with a switch password in its JSON logs in with it and
    // keeps it only in the secret store from the next write on.
    void passwordInStoredJsonMovesToSecretStore()
    {
        const QList<PoeSwitchSetup> setup{{m_one->address(), "admin", "first pw", 24, {}, {}}};
        auto device = std::make_unique<Device>(m_sandbox->context());
        device->item = kv652Record(m_one->address(), "652", test::poeSettings(setup, false), test::poePorts(setup));
        // Makes sure that the password is in the JSON to begin with; without this the check after
        // the pass would prove nothing.
        QVERIFY(device->item.modenamelist.get().contains(QLatin1String("first pw")));
        device->markSummaryDue();
        waitTask(device->getAllSettings());
        QCOMPARE(kv652Logins(*m_one), 1);
        // The summary was read, so the password from the JSON was accepted by the switch.
        QCOMPARE(m_one->requestsTo(QString::fromLatin1(kPoeSummaryPath)).size(), 1);
        QVERIFY(!device->item.modenamelist.get().contains(QLatin1String("first pw")));
        QTRY_COMPARE(m_sandbox->secrets().secrets.value(Device::secretName(52, "1")), QByteArray("first pw"));
    }

    // The demo's record carries the sample list's id: storing its state
    // leaves the stored device of that id as it was.
    void demoStoresNothing()
    {
        DeviceData &store = m_sandbox->context().devices();
        waitTask(store.initDatabase());
        // kv652Record gives this record and the demo's below the same id, 52, so a write by the
        // demo would land on the stored one.
        DeviceItem stored = kv652Record(QStringLiteral("10.0.0.52"));
        QVERIFY(waitTask(store.updateDevice(stored)));
        Device device(m_sandbox->context());
        device.item = kv652Record(kDemoAddress);
        device.item.tag = QStringLiteral("Demo KV-652");
        QCOMPARE(waitTask(device.login(device.item)), ConnResult::success);
        // Changes the device's state, so that there is something to store.
        device.toggleFavorite(QStringLiteral("1"));
        // Storing still reports success for a demo; that nothing was written shows only in the
        // list read back from the database.
        QVERIFY(waitTask(device.storeState()));
        QVERIFY(waitTask(store.getAllDevice()));
        QCOMPARE(store.allDevices.size(), 1);
        QCOMPARE(store.allDevices.first().ipaddr.get(), QStringLiteral("10.0.0.52"));
        QCOMPARE(store.allDevices.first().tag.get(), QStringLiteral("PoE rack"));
    }

    // A demo whose switches name the addresses of real ones: every request
    // goes to the demo's switches, which take them all; none reaches a switch.
    void demoReachesNoSwitch()
    {
        auto device = twoSwitches();
        // Only the record's address makes it a demo. The switches in its settings keep the
        // loopback addresses of the two fakes, which would record any request that got through.
        device->item.ipaddr = kDemoAddress;
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);
        device->markSummaryDue();
        waitTask(device->getAllSettings());
        // Key 25 is port 1 of the second switch, so both switches of the demo were read.
        QVERIFY(device->poePort(QStringLiteral("25")).poeEnabled);
        QVERIFY(waitTask(device->setPoe(1, false, 1)));
        QVERIFY(waitTask(device->reboot()));
        waitTask(device->saveConfigurations());
        QCOMPARE(waitTask(device->logout()), ConnResult::success);
        // Checked last, after reading, a PoE change, a reboot, saving and logging out, so it
        // covers all of them.
        QCOMPARE(m_one->peer().requests().size(), 0);
        QCOMPARE(m_two->peer().requests().size(), 0);
    }
};

// No GUI is needed, but the loopback traffic and the QTRY checks need an event loop, which the
// QCoreApplication made here provides.
QTEST_GUILESS_MAIN(TestKv652DevicePeer)
#include "tst_kv652_device_peer.moc"
