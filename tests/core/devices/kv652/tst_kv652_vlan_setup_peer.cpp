// KV-652/653 VLAN creation against two fake switches: every switch gets the
// VLAN of every input, 1.5 s apart, with the input's port as the member only
// on its own switch, the switches at the same time; the check reads each
// switch's own inputs' VLAN pages.
#include "core/devices/kv652/device.h"
#include "core/devices/kv652/page_scraping.h"
#include "peers/poe/fake_poe_switch.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QElapsedTimer>
#include <QtTest>
#include <memory>

using namespace kelzo;
using namespace kelzo::kv652;
using kelzo::test::FakePoeSwitch;
using kelzo::test::kVlanCreatePath;
using kelzo::test::kVlanModifyPath;
using kelzo::test::PoeSwitchSetup;
using kelzo::test::waitTask;

namespace {

// Drives a Device's VLAN creation and check against fake switches that record the requests they
// get. init() starts two listening fakes with different logins, settings() builds the
// configuration from their addresses, and each test then compares the returned flags with the
// recorded form bodies. This helper makes both setup calls before it awaits either; a QCoro task
// starts running when it is called, so the two switches overlap in time. Awaiting in a fixed order
// puts switch 1's flags ahead of switch 2's, whichever finishes first.
QCoro::Task<QList<bool>> kv652Both(Device *device, Json settings)
{
    auto one = device->setupSwitchVlans(QStringLiteral("admin"), QStringLiteral("1"),
                                        settings["1"]["settings"]["switchIp"].get<QString>(), settings, QStringLiteral("admin"));
    auto two = device->setupSwitchVlans(QStringLiteral("pw two"), QStringLiteral("2"),
                                        settings["2"]["settings"]["switchIp"].get<QString>(), settings, QStringLiteral("tech"));
    QList<bool> all = co_await std::move(one);
    all += co_await std::move(two);
    co_return all;
}

} // namespace

class TestKv652VlanSetupPeer : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::Sandbox> m_sandbox;
    // Held by pointer so that each test function and data row starts with fresh fakes and no
    // recorded requests.
    std::unique_ptr<FakePoeSwitch> m_one;
    std::unique_ptr<FakePoeSwitch> m_two;

    // Switch 1: input on port 3 (VLAN 103); switch 2: input on port 5 (VLAN 205).
    Json settings() const
    {
        // The addresses come from the listening fakes, so this may only be called after init() has
        // run listen() on both. The logins here must match those the fakes expect.
        return test::poeSettings({{m_one->address(), "admin", "admin", 24, {3}, {}},
                                  {m_two->address(), "tech", "pw two", 24, {5}, {}}},
                                 true);
    }

private slots:
    void init()
    {
        m_sandbox = std::make_unique<test::Sandbox>();
        m_one = std::make_unique<FakePoeSwitch>(24);
        m_two = std::make_unique<FakePoeSwitch>(24);
        // A login unlike switch 1's shows mixed-up credentials, and the space in the password
        // shows whether it is encoded in the cookie.
        m_two->user = QStringLiteral("tech");
        m_two->password = QStringLiteral("pw two");
        m_one->onlyKnownVlans = true;
        m_two->onlyKnownVlans = true;
        QVERIFY(m_one->listen());
        QVERIFY(m_two->listen());
    }
    void cleanup()
    {
        // The fakes go before the sandbox; each test's Device is a local and is already gone by
        // then.
        m_one.reset();
        m_two.reset();
        m_sandbox.reset();
    }

    void createsEveryInputsVlanOnEverySwitch()
    {
        Device device(m_sandbox->context());
        const Json s = settings();
        // Nothing there yet: both switches miss their VLAN.
        QCOMPARE(waitTask(device.checkSwitchVlans(s["1"])), QList<bool>{false});
        // The checks before creation prove that the true results at the end come from the VLANs
        // created in between.
        QCOMPARE(waitTask(device.checkSwitchVlans(s["2"])), QList<bool>{false});

        QElapsedTimer clock;
        clock.start();
        // Four flags: VLANs 103 and 205 on switch 1, then the same two on switch 2. The longer
        // timeout leaves room for the pauses between requests.
        QCOMPARE(waitTask(kv652Both(&device, s), std::chrono::milliseconds(10000)), (QList<bool>{true, true, true, true}));
        const qint64 took = clock.elapsed();
        // 1.5 s apart (a coarse timer may fire up to 5% early), the switches
        // together: one after the other would take 4.5 s.
        QVERIFY2(took >= 1400 && took < 4000, qPrintable(QString::number(took)));

        // The mask has one bit per port, starting at bit 0: port 3 gives 1 << 2 = 0x4. VLAN 205
        // belongs to an input on switch 2, so here it is created with an empty mask.
        QCOMPARE(m_one->bodiesTo(kVlanCreatePath),
                 (QStringList{"MskLow=0x00000004&MskHi=0x00000000&is_range=0&is_desc=1&VID=103&vlanDec=103&ok=Apply",
                              "MskLow=0x00000000&MskHi=0x00000000&is_range=0&is_desc=1&VID=205&vlanDec=205&ok=Apply"}));
        // Only the switch's own input gets a modify request, with the same mask as its create;
        // VLAN 205 gets none here.
        QCOMPARE(m_one->bodiesTo(kVlanModifyPath),
                 QStringList{"VID=103&MskLow=0x00000004&MskHi=0x00000000&is_desc=255&ok=Apply"});
        // The mirror image of switch 1: port 5 gives 1 << 4 = 0x10 and goes with VLAN 205, while
        // VLAN 103 has no member. The order of creation is the same on both switches.
        QCOMPARE(m_two->bodiesTo(kVlanCreatePath),
                 (QStringList{"MskLow=0x00000000&MskHi=0x00000000&is_range=0&is_desc=1&VID=103&vlanDec=103&ok=Apply",
                              "MskLow=0x00000010&MskHi=0x00000000&is_range=0&is_desc=1&VID=205&vlanDec=205&ok=Apply"}));
        QCOMPARE(m_two->bodiesTo(kVlanModifyPath),
                 QStringList{"VID=205&MskLow=0x00000010&MskHi=0x00000000&is_desc=255&ok=Apply"});
        // The first create on switch 2 is for VLAN 103, the other switch's input, so its cookie
        // below ends in an empty mask.
        const test::HttpPeerRequest first = m_two->requestsTo(kVlanCreatePath).value(0);
        QCOMPARE(first.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        // The cookie repeats the form's values. The space in the password becomes %20, and the
        // comma between the low and high mask becomes %2C.
        QCOMPARE(first.header("Cookie"),
                 QByteArray("ItemName=undefined; UserNameUrl=admin; SelectMenu=pic_network; userName=tech; "
                            "password=pw%20two; globalLangCode=en; vldcode=; BeforeTimeoutUrl=en/vlan_create.htm; "
                            "VID_VALUE=103; VALUE_DEC=103; is_range_VALUE=0; Msk_VALUE=0%2C0"));
        // The cookie has the masks in decimal without padding, so port 3's 0x00000004 appears as
        // 4.
        QVERIFY(m_one->requestsTo(kVlanCreatePath).value(0).header("Cookie").endsWith("Msk_VALUE=4%2C0"));

        QCOMPARE(waitTask(device.checkSwitchVlans(s["1"])), QList<bool>{true});
        QCOMPARE(waitTask(device.checkSwitchVlans(s["2"])), QList<bool>{true});
    }

    // Mask 8 is bit 3, which is port 4. The second row therefore has an existing VLAN whose
    // members do not include the input's port, and that must count as missing.
    void check_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("known");
        QTest::addColumn<bool>("exists");
        QTest::newRow("port 4 in masks 8/0") << 4 << true << true;
        QTest::newRow("port 5 not in masks 8/0") << 5 << true << false;
        QTest::newRow("no such VLAN") << 4 << false << false;
    }
    void check()
    {
        QFETCH(int, port);
        QFETCH(bool, known);
        QFETCH(bool, exists);
        const Json s = test::poeSettings({{m_one->address(), "admin", "admin", 24, {port}, {}}}, true);
        // The first switch's input on port p has VLAN 100 + p, so port 5 looks up VLAN 105.
        // Without this entry the fake has no such VLAN to show.
        if (known)
            m_one->vlanMasks.insert(100 + port, {QStringLiteral("8"), QStringLiteral("0")});
        Device device(m_sandbox->context());
        QCOMPARE(waitTask(device.checkSwitchVlans(s["1"])), QList<bool>{exists});
    }

    void refusedCreate()
    {
        Device device(m_sandbox->context());
        m_one->createStatus = 404;
        Json s = settings();
        // One flag per input of the whole configuration, not just of this switch: both creates
        // fail, so both flags are false.
        QCOMPARE(waitTask(device.setupSwitchVlans("admin", "1", m_one->address(), s, "admin"), std::chrono::milliseconds(10000)),
                 (QList<bool>{false, false}));
        QCOMPARE(m_one->bodiesTo(kVlanModifyPath).size(), 1); // sent whatever the create answered
    }

    // The demo's switch creates every VLAN it is sent, and the check reads
    // them back from it; the switch at the named address hears nothing.
    void demoCreatesAndChecks()
    {
        Device device(m_sandbox->context());
        device.item.ipaddr = kDemoAddress;
        device.item.kvId = QStringLiteral("652");
        const Json s = settings();
        // The expected flags are counted from the inputs of the whole configuration, as setup
        // reports one for each of them.
        const int inputs = int(s["settings"]["inputs"].size());
        QCOMPARE(waitTask(device.setupSwitchVlans("", "1", kDemoAddress, s, "")), QList<bool>(inputs, true));
        Json own = s["1"];
        // Only the copy is pointed at the demo; the check takes the switch's address from these
        // settings, not from an argument.
        own["settings"]["switchIp"] = kDemoAddress;
        QCOMPARE(waitTask(device.checkSwitchVlans(own)), QList<bool>(own["settings"]["inputs"].size(), true));
        // settings() still names the fake's real address, so a request that ignored the demo
        // address would be recorded here.
        QVERIFY(m_one->peer().requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestKv652VlanSetupPeer)
#include "tst_kv652_vlan_setup_peer.moc"
