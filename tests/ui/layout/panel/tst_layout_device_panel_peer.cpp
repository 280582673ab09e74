// The device panel of a layout device page, opened as the home list opens
// the page, against a fake Roku's ECP server and a fake KV-719 switch: the
// Roku's own page beside the layout, its keys at the fake, the hub's
// "remote" command held back while the panel is open, two panel buttons
// pressed one after the other, a kind without a panel that is never logged
// in to, and back, Escape and edit mode closing the panel first.
#include "core/data/device_data.h"
#include "core/layout/exec/transports/remote_key_sender.h"
#include "core/layout/model/component_factory.h"
#include "core/layout/model/layout_json.h"
#include "core/layout/model/layout_model.h"
#include "core/layout/model/operation_page.h"
#include "core/remotes/hub/remote_controller_pool.h"
#include "core/remote_hub/remote_hub.h"
#include "core/remotes/hub/remote_hub_store.h"
#include "core/remotes/roku/roku_pad_settings.h"
#include "peers/kv719/fake_kv719_switch.h"
#include "peers/kv719/kv719_records.h"
#include "peers/roku/fake_roku_ecp.h"
#include "support/ui/device_page_fixture.h"
#include "support/wait_task.h"
#include "ui/layout/page/layout_device_page.h"
#include "ui/layout/page/layout_operation_page.h"
#include "ui/layout/panel/device_panel_host.h"
#include "ui/layout/panel/device_panel_overlay.h"
#include "ui/layout/panel/layout_device_panel_button.h"
#include "ui/layout/runtime/button_feedback.h"
#include "ui/remotes/remote_main_scaffold.h"
#include "ui/remotes/roku/main_page.h"
#include "ui/remotes/roku/roku_graphic_pad.h"
#include "ui/remotes/roku/roku_icon_button.h"
#include "ui/widgets/busy_spinner.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using test::DevicePageFixture;
using test::waitTask;

namespace {

constexpr qint64 kLayoutId = 50;
constexpr qint64 kDenRoku = 51;
constexpr qint64 kBarRoku = 52;
constexpr qint64 kMatrixDevice = 53;
constexpr qint64 kHub = 54;

// Unlike the tag, address and kind, the layout text and the data have defaults, as only the layout
// device carries a layout. The display name equals the tag.
DeviceItem item(qint64 id, const QString &tag, const QString &kvId, const QString &address,
                const QString &layoutText = QString(), const QString &data = QStringLiteral("{}"))
{
    return DeviceItem::fromMap(Json{{"id", id},          {"tag", tag},          {"ipaddr", address},
                                    {"username", ""},     {"password", ""},      {"modelid", 0},
                                    {"kvId", kvId},       {"kvIdAlt", ""},       {"displayName", tag},
                                    {"modenamelist", ""}, {"portnamelist", ""}, {"savemodelist", ""},
                                    {"data", data},       {"layoutData", layoutText}, {"listorder", id}});
}

// One page with a panel button per target and one without a target.
QString panelLayout()
{
    LayoutModel layout;
    layout.name = QStringLiteral("Lounge");
    auto page = std::make_shared<OperationPage>(QStringLiteral("main"), QStringLiteral("Main"));
    page->canvasWidth = 520;
    page->canvasHeight = 260;
    // Buttons are made from JSON, the form in which a stored layout holds them, so they pass
    // through the same factory.
    const auto button = [](const char *id, int x, const char *text, std::optional<qint64> target) {
        Json object{{"type", "devicePanelButton"}, {"id", id}, {"x", x},     {"y", 20},
                    {"width", 110},               {"height", 48}, {"text", text}};
        // Without a target the key is left out altogether and not written as null.
        if (target)
            object["targetDeviceId"] = *target;
        return createComponentFromJson(object);
    };
    // Each button is 110 wide and starts 120 after the one before, leaving gaps of 10; the last
    // ends at 480, inside the canvas of 520. The menu sits below them, from 100 down, clear of
    // their lower edge at 68.
    page->components << button("den", 10, "Den TV", kDenRoku) << button("bar", 130, "Bar TV", kBarRoku)
                     << button("matrix", 250, "Matrix", kMatrixDevice) << button("none", 370, "Nothing", std::nullopt)
                     << createComponentFromJson(Json{{"type", "popupMenu"},
                                                     {"id", "menu"},
                                                     {"x", 10},
                                                     {"y", 100},
                                                     {"width", 110},
                                                     {"height", 48},
                                                     {"label", "Menu"},
                                                     {"items", Json::array({Json{{"label", "Bar remote"},
                                                                                 {"openDeviceId", kBarRoku}}})}});
    layout.pages << page;
    layout.lastModifiedEpochMs = 1000;
    return toJsonText(layout.toJson());
}

// Stores two Rokus, a matrix, a hub and a layout device, then opens the layout's page through the
// fixture. The fakes must already be listening, because their addresses are written into the
// records here. Tests press buttons on the page and look at the host, the overlay, the pool and
// what arrived at the fakes.
class PanelBench
{
public:
    PanelBench(test::FakeRokuEcp &den, test::FakeRokuEcp &bar, test::FakeKv719Switch &matrix)
    {
        waitTask(roku::RokuPadSettings::of(f.context()).load());
        DeviceItem hub = item(kHub, QStringLiteral("Lounge hub"), hub::RemoteHubStore::kHubKind, QString());
        // Makes both Rokus members of the hub. It changes the record in memory, so it has to come
        // before the inserts below.
        hub::RemoteHubStore::writeMembership(hub, kDenRoku, {kDenRoku, kBarRoku});
        const QList<DeviceItem> records{item(kDenRoku, QStringLiteral("Den Roku"), QStringLiteral("-10"), den.address()),
                                  item(kBarRoku, QStringLiteral("Bar Roku"), QStringLiteral("-10"), bar.address()),
                                  item(kMatrixDevice, QStringLiteral("Matrix"), QStringLiteral("719"),
                                       matrix.address()),
                                  hub};
        for (DeviceItem record : records)
            waitTask(f.devices().insertDevice(record));
        DeviceItem layoutDevice =
            item(kLayoutId, QStringLiteral("Lounge"), QStringLiteral("-2"), QString(), panelLayout());
        waitTask(f.devices().insertDevice(layoutDevice));
        page = f.open<LayoutDevicePage>(f.stored(kLayoutId), QStringLiteral("/MainPageRU-2"));
        // The host is fetched only once the page has loaded and shows its controls. If that does
        // not happen in time the pointer stays null, which is why the tests check it before
        // anything else.
        if (page && QTest::qWaitFor([this] { return !page->isLoading() && page->pageView(); }))
            host = page->devicePanelHost();
    }

    // Null for an id that is no panel button, such as "menu"; that control is clicked directly and
    // not through press().
    LayoutDevicePanelButton *button(const QString &id) const
    {
        return qobject_cast<LayoutDevicePanelButton *>(page->pageView()->control(id));
    }
    void press(const QString &id) const { QTest::mouseClick(button(id), Qt::LeftButton); }
    hub::RemoteControllerPool &pool() { return hub::RemoteHub::of(f.context()).pool(); }
    DevicePanelOverlay *overlay() const { return page->devicePanelOverlay(); }
    // Null as well while the page exists but is not visible, so polling it waits until the user
    // could see it.
    roku::MainPage *shownRoku() const
    {
        auto *roku = overlay()->sheet()->findChild<roku::MainPage *>();
        return roku && roku->isVisible() ? roku : nullptr;
    }
    // The hub's "remote" road to one member, as a layout command takes it.
    RemoteSendAggregateResult sendHome(qint64 member)
    {
        // Reads the hub from the store on each call, so the send works on the record as it is now.
        const DeviceItem hub = f.stored(kHub);
        return waitTask(hub::RemoteHub::of(f.context()).keySender().sendToHub(hub, RemoteKey::home, member,
                                                                                 RemoteScope::one));
    }
    void shots(const QString &name)
    {
        for (QSize size : {QSize(800, 600), QSize(1920, 1080)}) {
            f.resize(size);
            f.screenshot(QStringLiteral("device_panel_%1_%2x%3").arg(name).arg(size.width()).arg(size.height()));
        }
        // Back to the small size, so that what follows does not depend on the last picture.
        f.resize(QSize(800, 600));
    }

    // Declared first and so destroyed last, after the pointers into the page it opened.
    DevicePageFixture f;
    LayoutDevicePage *page = nullptr;
    // A guarded pointer, as the host belongs to the page and can go before the bench does.
    QPointer<DevicePanelHost> host;
};

// Accepts a missing host or session, so it can be polled from the moment of the press. Phase and
// device are compared together: an open panel of another device does not pass.
bool phaseIs(const DevicePanelHost *host, DevicePanelPhase phase, qint64 id)
{
    return host && host->session() && host->session()->phase == phase && host->session()->request.targetDeviceId == id;
}

} // namespace

class TestLayoutDevicePanelPeer : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::FakeRokuEcp> den;
    std::unique_ptr<test::FakeRokuEcp> bar;
    std::unique_ptr<test::FakeKv719Switch> matrix;

private Q_SLOTS:
    // Runs before each test and each data row, so every one gets fresh fakes with empty logs. The
    // bench lives inside the test function and is gone before cleanup() takes the fakes down.
    void init()
    {
        den = std::make_unique<test::FakeRokuEcp>();
        bar = std::make_unique<test::FakeRokuEcp>();
        matrix = std::make_unique<test::FakeKv719Switch>();
        QVERIFY(den->start());
        QVERIFY(bar->start());
        QVERIFY(matrix->listen());
    }
    void cleanup()
    {
        den.reset();
        bar.reset();
        matrix.reset();
    }

    // The Roku's page opens beside the layout; its keys reach the Roku; the
    // hub leaves the member alone until the panel closes.
    void rokuPanelWorksTheTvAndHoldsTheHubBack()
    {
        PanelBench b(*den, *bar, *matrix);
        QVERIFY(b.host);
        b.press(QStringLiteral("den"));
        QTRY_VERIFY(phaseIs(b.host, DevicePanelPhase::open, kDenRoku));
        QTRY_VERIFY(b.shownRoku());
        roku::MainPage *roku = b.shownRoku();
        QVERIFY(roku->scaffold()->embedded());
        QCOMPARE(b.overlay()->titleLabel()->text(), QStringLiteral("Den Roku"));
        QVERIFY(b.overlay()->sheet()->findChild<QWidget *>(QStringLiteral("device-panel-nav-51")));
        QCOMPARE(b.overlay()->sheet()->width(), 400);
        // The feedback frame may have vanished by the time this looks. If one is still there, it
        // has to report success.
        QTRY_VERIFY(ButtonFeedback::frames(b.page->window()).isEmpty() || ButtonFeedback::frames(b.page->window()).last()->success());
        QTRY_COMPARE(roku->controller()->connectionState(), RemoteConnectionState::ready);
        QVERIFY(b.pool().isPadActive(kDenRoku));
        b.shots(QStringLiteral("open"));

        // Drops what the login and the page's start asked of the fake, so the command list can be
        // compared exactly.
        den->clearLog();
        auto *pad = qobject_cast<roku::RokuGraphicPad *>(roku->scaffold()->padWidget());
        QVERIFY(pad);
        QTest::mouseClick(pad->key("Home"), Qt::LeftButton);
        QTRY_COMPARE(den->commands(), QStringList{"/keypress/Home"});
        // The keyboard's keys go to the panel's pad.
        QTRY_VERIFY(b.overlay()->sheet()->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        // The log was not cleared in between, so both keys must be there, in the order they were
        // pressed.
        QTRY_COMPARE(den->commands(), (QStringList{"/keypress/Home", "/keypress/Up"}));

        den->clearLog();
        // The hub answers with one result marked as skipped, with the open pad as the reason, and
        // the Roku receives nothing.
        RemoteSendAggregateResult held = b.sendHome(kDenRoku);
        QCOMPARE(held.results.size(), 1);
        QVERIFY(held.results.first().skipped);
        QVERIFY(held.results.first().error.contains(QStringLiteral("dedicated pad open")));
        QVERIFY(den->commands().isEmpty());

        // Back closes the panel and stays on the layout.
        QVERIFY(!b.f.navigator()->maybePop());
        QTRY_VERIFY(!b.host->isOpen());
        QVERIFY(b.overlay()->isHidden());
        QCOMPARE(b.f.navigator()->top()->findChild<LayoutDevicePage *>(), b.page);
        QTRY_VERIFY(!b.pool().isPadActive(kDenRoku));
        // The focus returns to the button that opened the panel.
        QCOMPARE(QApplication::focusWidget(), b.button(QStringLiteral("den")));

        // The same call as before, now let through. Only the closed panel differs, so the skip
        // came from its mark.
        RemoteSendAggregateResult sent = b.sendHome(kDenRoku);
        QVERIFY(sent.allOk());
        QVERIFY(!sent.results.first().skipped);
        QTRY_COMPARE(den->commands(), QStringList{"/keypress/Home"});
    }

    // Bar's button while Den's panel is still opening: only Bar's opens, and
    // Den keeps no mark. The hub holds Den's lane meanwhile with a slow key.
    void secondButtonWinsOverAnOpeningPanel()
    {
        PanelBench b(*den, *bar, *matrix);
        QVERIFY(b.host);
        // The fake takes 1.5 seconds over a command. While the hub's key waits for its answer,
        // Den's panel cannot finish opening, and Bar's button has to be pressed within that time.
        den->commandDelay_ms = 1500;
        QCoro::Task<RemoteSendAggregateResult> slow =
            hub::RemoteHub::of(b.f.context()).keySender().sendToHub(b.f.stored(kHub), RemoteKey::home, kDenRoku,
                                                                    RemoteScope::one);
        // The key must have reached the fake before Den's button is pressed, or the panel could
        // get ahead of it and open at once.
        QTRY_VERIFY(den->log().contains(QStringLiteral("POST /keypress/Home")) || den->requestCount() > 0);
        b.press(QStringLiteral("den"));
        QTRY_VERIFY(phaseIs(b.host, DevicePanelPhase::opening, kDenRoku));
        QVERIFY(b.overlay()->headerSpinner()->isVisible());
        b.shots(QStringLiteral("opening"));

        b.press(QStringLiteral("bar"));
        QTRY_VERIFY(phaseIs(b.host, DevicePanelPhase::open, kBarRoku));
        // Overtaking the panel does not disturb the key that was already on its way: it still ends
        // well.
        QVERIFY(waitTask(std::move(slow)).allOk());
        QTRY_VERIFY(!b.pool().isPadActive(kDenRoku));
        QVERIFY(b.pool().isPadActive(kBarRoku));
        // Looked at again after Den's request has wound down, since a late finish must not push
        // Bar's panel aside.
        QVERIFY(phaseIs(b.host, DevicePanelPhase::open, kBarRoku));
        // Searches hidden children too, so a page of Den's left behind under Bar's would be
        // counted.
        const QList<roku::MainPage *> pages = b.overlay()->findChildren<roku::MainPage *>();
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages.first()->scaffold()->record()->id.get(), kBarRoku);

        // A menu item that opens a device panel takes the same road.
        waitTask(b.host->close());
        QVERIFY(!b.host->isOpen());
        // One click is enough here: the menu has a single entry, and no list is opened to choose
        // from.
        QTest::mouseClick(b.page->pageView()->control(QStringLiteral("menu")), Qt::LeftButton);
        QTRY_VERIFY(phaseIs(b.host, DevicePanelPhase::open, kBarRoku));

        // Entering edit mode closes it.
        QVERIFY(waitTask(b.page->setEditMode(true)));
        // Edit mode is on when its task ends, but the panel's close may still be running, so it is
        // polled.
        QTRY_VERIFY(!b.host->isOpen());
        QTRY_VERIFY(!b.pool().isPadActive(kBarRoku));
    }

    void libraryTabClosesThePanel_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::newRow("Commands") << "Commands";
        QTest::newRow("Macros") << "Macros";
        QTest::newRow("Variables") << "Variables";
    }
    // Going to a library tab closes the panel and gives the Roku back to the
    // hub; the tab shows without the panel over it.
    void libraryTabClosesThePanel()
    {
        QFETCH(QString, tab);
        PanelBench b(*den, *bar, *matrix);
        QVERIFY(b.host);
        b.press(QStringLiteral("den"));
        QTRY_VERIFY(phaseIs(b.host, DevicePanelPhase::open, kDenRoku));
        QTRY_VERIFY(b.pool().isPadActive(kDenRoku));

        // The tab buttons are named after their labels, as in "tab_Macros".
        auto *item = b.page->findChild<QToolButton *>(QStringLiteral("tab_") + tab);
        QVERIFY(item && item->isVisible());
        QTest::mouseClick(item, Qt::LeftButton);
        QTRY_VERIFY(!b.host->isOpen());
        QTRY_VERIFY(!b.pool().isPadActive(kDenRoku));
        QVERIFY(b.overlay()->isHidden());
        QCOMPARE(b.page->tabLabels().value(b.page->selectedTab()), tab);
        // A library tab has no page view, so the bench's button() and press() cannot be used from
        // here on.
        QVERIFY(!b.page->pageView());
        b.f.screenshot(QStringLiteral("device_panel_closed_on_%1").arg(tab.toLower()));

        // The closed panel must also have let go of the Roku: the hub's key is sent, not skipped,
        // and is the one command the fake sees.
        den->clearLog();
        RemoteSendAggregateResult sent = b.sendHome(kDenRoku);
        QVERIFY(sent.allOk());
        QVERIFY(!sent.results.first().skipped);
        QTRY_COMPARE(den->commands(), QStringList{"/keypress/Home"});
    }

    // A matrix has no panel: the note, and no login at its switch. A button
    // without a target opens nothing. Escape closes the panel first.
    void kindWithoutPanelIsNotLoggedIn()
    {
        PanelBench b(*den, *bar, *matrix);
        QVERIFY(b.host);
        // Forgets any request made while the page was loading, so whatever shows up later comes
        // from the press.
        matrix->clearRequests();
        b.press(QStringLiteral("matrix"));
        // The note is a panel in the open phase, not an error.
        QTRY_VERIFY(phaseIs(b.host, DevicePanelPhase::open, kMatrixDevice));
        QLabel *title = b.overlay()->sheet()->findChild<QLabel *>(QStringLiteral("unsupportedPanelTitle"));
        QVERIFY(title && title->isVisible());
        QCOMPARE(title->text(), QStringLiteral("Panel not supported"));
        QVERIFY(matrix->requests.isEmpty());
        b.shots(QStringLiteral("unsupported"));

        // Sent to whichever widget has the focus, as a real key press would be. The check after it
        // shows that the layout page is still on top.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!b.host->isOpen());
        QCOMPARE(b.f.navigator()->top()->findChild<LayoutDevicePage *>(), b.page);

        b.press(QStringLiteral("none"));
        // Nothing is expected to happen, so there is no state to poll for. The page gets time to
        // handle its events before the checks.
        test::settle(b.page);
        QVERIFY(!b.host->isOpen());
        QVERIFY(matrix->requests.isEmpty());
    }
};

QTEST_MAIN(TestLayoutDevicePanelPeer)
#include "tst_layout_device_panel_peer.moc"
