// The KV-652/653 Routing tab against two fake switches: it opens where the
// user left it, outputs are selected and routed to an input by tapping chips,
// the unlink button shows with a selection and disconnects it, select-all
// toggles, and the input column keeps its width in landscape and portrait.
#include "core/devices/kv652/device.h"
#include "core/devices/kv652/page_scraping.h"
#include "peers/poe/fake_poe_switch.h"
#include "support/ui/device_page_fixture.h"
#include "ui/devices/kv652/main_page.h"
#include "ui/devices/kv652/routing_page.h"
#include "ui/widgets/switch_chip.h"

#include <QScrollArea>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv652;
using kelzo::test::FakePoeSwitch;
using kelzo::test::kVlanModifyPath;
using kelzo::test::PoeSwitchSetup;

namespace {

// Builds the device row the page is opened with. The settings and port layout travel as JSON text
// inside modenamelist and portnamelist, hence the dump() calls.
DeviceItem kv652RoutingPageRecord(const QString &address, const Json &settings, const Json &ports)
{
    Json map = {{"id", 72},          {"tag", "PoE routing"},   {"ipaddr", address},    {"username", "admin"},
                {"password", "admin"}, {"modelid", 652},       {"kvId", "652"},         {"kvIdAlt", ""},
                {"displayName", "KV-652"}, {"modenamelist", settings.dump()}, {"portnamelist", ports.dump()},
                {"savemodelist", ""}, {"data", "{}"},          {"layoutData", ""},      {"listorder", 0}};
    return DeviceItem::fromMap(map);
}

// Clicks a chip near its top left corner. Callers pass value(i), which gives null past the end of
// the list, and QVERIFY turns that into a failure. It returns only from this helper, so the
// calling test runs on after it.
void kv652Tap(QWidget *chip)
{
    QVERIFY(chip);
    QTest::mouseClick(chip, Qt::LeftButton, {}, QPoint(10, 10));
}

} // namespace

// Each data row gets two fresh switches, so the counts of recorded requests start from zero. The
// fixture is local to the test function, so the page is gone before cleanup() destroys the
// switches it talks to.
class TestKv652RoutingPagePeer : public QObject
{
    Q_OBJECT
    std::unique_ptr<FakePoeSwitch> m_one;
    std::unique_ptr<FakePoeSwitch> m_two;

    // Switch 1: input on port 2 (VLAN 102), outputs on 5, 6, 7 and 8;
    // switch 2: input on port 3 (VLAN 203), output on 9. Port 24 links them.
    RoutingPage *open(test::DevicePageFixture &env)
    {
        // The order here fixes the chip indexes used below: outputs 0 to 3 are ports 5 to 8 of
        // switch 1, output 4 is port 9 of switch 2, input 0 is port 2 and input 1 is port 3.
        const QList<PoeSwitchSetup> setup{{m_one->address(), "admin", "admin", 24, {2}, {5, 6, 7, 8}},
                                          {m_two->address(), "admin", "admin", 24, {3}, {9}}};
        Json settings = test::poeSettings(setup, true);
        // This stored value makes the page open on the Routing tab, which the test checks as page
        // index 1.
        settings["settings"]["lastViewed"] = "routing";
        for (const char *id : {"1", "2"})
            settings[id]["settings"]["linkPorts"] = Json::array({{{"portNumber", 24}, {"switchId", id}, {"type", "Link"}}});
        auto *page = env.open<MainPage>(kv652RoutingPageRecord(m_one->address(), settings, test::poePorts(setup)),
                                        QStringLiteral("/MainPageKV652"));
        // The page exists before the device has its time, so wait for that; on a timeout the
        // caller gets null and fails its own check.
        if (!page || !QTest::qWaitFor([&] { return page->device()->time != nullptr; }, 5000))
            return nullptr;
        return page->findChild<RoutingPage *>();
    }

private slots:
    void init()
    {
        m_one = std::make_unique<FakePoeSwitch>(24);
        m_two = std::make_unique<FakePoeSwitch>(24);
        // Masks carry port n in bit n-1, so 32 (0x20) is port 6. It is set before listen() so that
        // the first answer already holds it.
        m_one->vlanMasks.insert(102, {QStringLiteral("32"), QStringLiteral("0")}); // input 1 feeds port 6
        QVERIFY(m_one->listen());
        QVERIFY(m_two->listen());
    }
    void cleanup()
    {
        m_one.reset();
        m_two.reset();
    }

    void routeAndUnlinkByTapping_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("inputWidth");
        QTest::newRow("800x600") << QSize(800, 600) << 240;
        QTest::newRow("1920x1080") << QSize(1920, 1080) << 240;
        QTest::newRow("600x800") << QSize(600, 800) << 150;
    }
    void routeAndUnlinkByTapping()
    {
        QFETCH(QSize, size);
        QFETCH(int, inputWidth);
        test::DevicePageFixture env(size);
        RoutingPage *routing = open(env);
        QVERIFY(routing);
        Device *device = routing->window()->findChild<MainPage *>()->device();
        QCOMPARE(device->pageIndex(), 1);
        QCOMPARE(routing->outputChips().size(), 5);
        QCOMPARE(routing->inputChips().size(), 2);
        // Output index 1 is port 6, the one port in the mask that init() gave VLAN 102.
        QTRY_COMPARE(routing->outputChips().value(1)->connectionsText(), QStringLiteral("Input 1"));
        QCOMPARE(routing->outputChips().value(0)->labelText(), QStringLiteral("Output 1"));
        QTRY_COMPARE(routing->inputColumn()->width(), inputWidth);
        QVERIFY(!routing->unlinkButton()->isVisible());

        // Nothing selected: an input tap does nothing.
        kv652Tap(routing->inputChips().value(1));
        QVERIFY(device->selectedInputs().isEmpty());

        // Indexes 0, 1 and 4 cover both switches and include port 6, which is already routed and
        // so has to leave its old VLAN.
        kv652Tap(routing->outputChips().value(0));
        kv652Tap(routing->outputChips().value(1));
        kv652Tap(routing->outputChips().value(4));
        QTRY_VERIFY(routing->outputChips().value(4) && routing->outputChips().value(4)->isSelected());
        QVERIFY(routing->unlinkButton()->isVisible());
        env.screenshot(QStringLiteral("kv652_routing_selected_%1x%2").arg(size.width()).arg(size.height()));

        // Outputs 5 and 6 of switch 1 and 9 of switch 2 go to the input of switch 2.
        kv652Tap(routing->inputChips().value(1));
        // Switch 1 gets two posts, one for the VLAN that loses port 6 and one for the VLAN that
        // gains ports.
        QTRY_COMPARE(m_one->bodiesTo(kVlanModifyPath).size(), 2);
        QStringList bodies = m_one->bodiesTo(kVlanModifyPath);
        // Sorted because the order of the two posts is not part of what is checked.
        bodies.sort();
        // VLAN 102 ends up empty. In VLAN 203, 0x00800030 is link port 24 (0x00800000) plus ports
        // 5 (0x10) and 6 (0x20).
        QCOMPARE(bodies, (QStringList{"VID=102&MskLow=0x00000000&MskHi=0x00000000&is_desc=255&ok=Apply",
                                      "VID=203&MskLow=0x00800030&MskHi=0x00000000&is_desc=255&ok=Apply"}));
        // On the input's own switch the mask is link port 24, output 9 (0x100) and the input
        // itself, port 3 (0x4).
        QTRY_COMPARE(m_two->bodiesTo(kVlanModifyPath),
                     QStringList{"VID=203&MskLow=0x00800104&MskHi=0x00000000&is_desc=255&ok=Apply"});
        QTRY_COMPARE(routing->outputChips().value(0)->connectionsText(), QStringLiteral("Input 2"));
        QCOMPARE(routing->outputChips().value(4)->connectionsText(), QStringLiteral("Input 2"));
        QVERIFY(!routing->unlinkButton()->isVisible());
        env.screenshot(QStringLiteral("kv652_routing_routed_%1x%2").arg(size.width()).arg(size.height()));

        // Select-all, then none; then unlink output 9 of switch 2 alone.
        routing->selectAllButton()->click();
        // The selection holds chip indexes, not port numbers.
        QTRY_COMPARE(device->selectedOutputs(), (QList<int>{0, 1, 2, 3, 4}));
        routing->selectAllButton()->click();
        QTRY_VERIFY(device->selectedOutputs().isEmpty());
        kv652Tap(routing->outputChips().value(4));
        QTRY_VERIFY(routing->unlinkButton()->isVisible());
        routing->unlinkButton()->click();
        QTRY_COMPARE(m_two->bodiesTo(kVlanModifyPath).size(), 2);
        // Only bit 0x100 of port 9 goes: 0x00800104 becomes 0x00800004, so the input and the link
        // stay members.
        QCOMPARE(m_two->bodiesTo(kVlanModifyPath).value(1), QStringLiteral("VID=203&MskLow=0x00800004&MskHi=0x00000000&is_desc=255&ok=Apply"));
        // Still the two posts from the routing step: unlinking an output of switch 2 writes
        // nothing to switch 1, whose ports 5 and 6 stay on the input.
        QCOMPARE(m_one->bodiesTo(kVlanModifyPath).size(), 2);
        QTRY_COMPARE(routing->outputChips().value(4)->connectionsText(), QString());
    }
};

QTEST_MAIN(TestKv652RoutingPagePeer)
#include "tst_kv652_routing_page_peer.moc"
