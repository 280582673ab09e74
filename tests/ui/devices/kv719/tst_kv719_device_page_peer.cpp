/*
 * Drives the device page of a KV719 matrix from outside: tests open it by its route or build it
 * directly, then read tabs, menus, dialogs and message bars as a user would see them. Where a
 * switch is needed, a fake one answers the requests, and its accounts, port names and login state
 * show what really arrived. The tests share one sandbox and one device database, opened before the
 * first test, so stored records are found again by id. Much of the work is asynchronous: a
 * coroutine is run to its end with waitTask, while effects with no task to wait on are polled with
 * the QTRY macros. Methods ending in _data supply the rows for the test of the same name.
 */
#include "core/app/app_lifecycle.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/app/app_context.h"
#include "support/wait_task.h"
#include "core/data/device_data.h"
#include "core/devices/kv719/device.h"
#include "core/devices/kv719/switch_cgi.h"
#include "peers/kv719/kv719_open.h"
#include "support/memory_secret_store.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/ui/scroll_fit.h"
#include "support/ui/text_fit.h"
#include "ui/app/main_window.h"
#include "ui/base/theme.h"
#include "ui/base/navigator.h"
#include "ui/devices/framework/account_dialogs.h"
#include "ui/devices/framework/matrix_operation_tab.h"
#include "ui/devices/framework/matrix_port_list_tab.h"
#include "ui/devices/framework/matrix_status_tab.h"
#include "ui/devices/kv719/main_page.h"
#include "ui/devices/kinds/vlan_switch/port_cards_page.h"
#include "ui/devices/kinds/vlan_switch/switch_management_page.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/message_bars.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv719;
using kelzo::vlanswitch::PortCardsPage;
using kelzo::vlanswitch::SwitchManagementPage;
using kelzo::test::FakeKv719Switch;

namespace {

// Each part is above 255, the largest an IPv4 address can hold, so no host can answer here. Tests
// that use it work on demo data, without a switch.
const QString kDemo = QStringLiteral("999.999.999.999");

// Waits for the insert before returning, because callers later hand the id of the returned record
// to reload(). The id is set to -1 before the insert.
DeviceItem storedRecord(DeviceData &store, const QString &address, const QString &user = QStringLiteral("admin"))
{
    DeviceItem record = test::kv719Record(address, QStringLiteral("719"), user, user);
    record.id = qint64(-1);
    kelzo::test::waitTask(store.insertDevice(record));
    return record;
}

// Reads the table again rather than relying on a list loaded earlier, so the result shows what was
// really written. An id that matches nothing gives a default-constructed DeviceItem, not an error.
DeviceItem reload(DeviceData &store, qint64 id)
{
    kelzo::test::waitTask(store.getAllDevice());
    for (const DeviceItem &item : std::as_const(store.allDevices))
        if (item.id.get() == id)
            return item;
    return DeviceItem();
}

// The visibility check matters because a closed dialog can stay among the top-level widgets until
// it is deleted. Returns null when none is open, so callers first wait on it with QTRY_VERIFY and
// then dereference it.
template <typename T>
T *topDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<T *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// Takes the first visible window that holds a label of this name, at any depth. With two such
// windows open the order of topLevelWidgets() decides, so a test expecting a second message closes
// the first one beforehand. No match gives an empty string.
QString shownText(const QString &objectName)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            if (auto *label = w->findChild<QLabel *>(objectName))
                return label->text();
    return QString();
}

// What a tab has redrawn so far: its chip grids, or its rows.
int redrawsOf(QWidget *tab)
{
    // The grids are children of the tab, while the list and status views are the tab itself, hence
    // the casts. A tab of another kind adds nothing and would yield 0.
    int total = 0;
    for (MatrixChipGrid *grid : tab->findChildren<MatrixChipGrid *>())
        total += grid->redraws();
    if (auto *list = qobject_cast<MatrixPortListTab *>(tab))
        total += list->redraws();
    if (auto *status = qobject_cast<MatrixStatusTab *>(tab))
        total += status->redraws();
    return total;
}

// Compares the whole text of a label, not a part of it, over all bars now on the overlay.
bool overlaySays(const QString &text)
{
    for (QWidget *bar : overlayMessageBars())
        for (QLabel *label : bar->findChildren<QLabel *>())
            if (label->text() == text)
                return true;
    return false;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. The sandbox base supplies the
// context and the device store that the tests use.
class TestKv719DevicePage : public QObject, protected test::RestartableSandbox
{
    Q_OBJECT


private Q_SLOTS:
    // Runs once before the first test. The theme comes first so that widgets built later are
    // measured with its fonts and sizes, and the database must be ready before a test stores a
    // record.
    void initTestCase()
    {
        applyTheme(*qApp);
        start();
        kelzo::test::waitTask(devices().initDatabase());
    }
    void cleanupTestCase()
    {
        stop();
    }

    // Whole lists are compared, so the order of the entries counts too. A second switch takes away
    // the preset names, the user management and the Status tab; a plain user keeps all four tabs
    // but loses the entries that change the setup.
    void offersFollowPrivilegeAndSwitchCount_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("twoSwitches");
        QTest::addColumn<QStringList>("menu");
        QTest::addColumn<QStringList>("tabs");
        const QStringList four{"Operation", "Inputs", "Outputs", "Status"};
        QTest::newRow("admin, one switch")
            << "admin" << false
            << QStringList{"About", "Product Manual", "Input/Output Setup", "Edit Preset Names", "Manage Users",
                           "Stream Settings", "Filter Ports", "Switch Management", "Reboot"}
            << four;
        QTest::newRow("admin, two switches")
            << "admin" << true
            << QStringList{"About", "Product Manual", "Input/Output Setup", "Stream Settings", "Filter Ports",
                           "Switch Management", "Reboot"}
            << QStringList{"Operation", "Inputs", "Outputs"};
        QTest::newRow("user") << "user" << false
                              << QStringList{"About", "Product Manual", "Stream Settings", "Filter Ports"} << four;
    }
    void offersFollowPrivilegeAndSwitchCount()
    {
        QFETCH(QString, user);
        QFETCH(bool, twoSwitches);
        QFETCH(QStringList, menu);
        QFETCH(QStringList, tabs);
        // The user name decides the privilege here: "admin" and "user" are the two names the rows
        // supply.
        DeviceItem record = test::kv719Record(kDemo, QStringLiteral("719"), user, user);
        MainPage page(context(), DevicePageArguments{record, nullptr});
        // Opens the last tab, Status, before the second switch is added, so that its removal hits
        // the tab being shown.
        page.selectTab(3);
        if (twoSwitches) {
            // Writes straight into the settings, which tells nobody; showSettings() then makes the
            // page work out its menu and tabs anew.
            page.device()->settings["options"]["switches"].push_back({{"switchId", 2}, {"ipaddr", kDemo}});
            page.device()->showSettings();
        }
        QCOMPARE(page.menuLabels(), menu);
        QCOMPARE(page.tabLabels(), tabs);
        // A Status tab that went away leaves the first tab showing.
        QCOMPARE(page.selectedTab(), twoSwitches ? 0 : 3);
    }

    // The chips of the Operation tab lie clear of the scroll bars and use the
    // room beside the inputs: their rows span the width, none is narrower
    // than its texts, and while every output shows at once they grow into
    // cards that take the height as well.
    void operationPanelsGrowWithTheWindow_data()
    {
        // The flags say whether the chips of a grid must all fit without scrolling. At 800x600
        // neither grid has to, at 1280x800 the outputs do, and at 1920x1080 both do.
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("everyOutputShown");
        QTest::addColumn<bool>("everyInputShown");
        QTest::newRow("800x600") << QSize(800, 600) << false << false;
        QTest::newRow("1280x800") << QSize(1280, 800) << true << false;
        QTest::newRow("1920x1080") << QSize(1920, 1080) << true << true;
    }
    void operationPanelsGrowWithTheWindow()
    {
        QFETCH(QSize, window);
        QFETCH(bool, everyOutputShown);
        QFETCH(bool, everyInputShown);
        DeviceItem record = test::kv719Record(kDemo, QStringLiteral("719"), QStringLiteral("admin"), QStringLiteral("admin"));
        MainPage page(context(), DevicePageArguments{record, nullptr});
        page.resize(window);
        page.show();
        // Geometry is settled only once the window is really on screen; measuring earlier would
        // read provisional sizes.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.selectTab(0);
        auto *operation = qobject_cast<MatrixOperationTab *>(page.currentTab());
        QVERIFY(operation);
        QTRY_COMPARE(operation->inputs()->chips().size(), 11);
        QTRY_COMPARE(operation->outputs()->chips().size(), 11);
        // Gathers a line for each chip that breaks the rule, from both grids, so a failure names
        // the chips. It is a lambda so that each retry measures again while the layout is still
        // moving.
        const auto hidden = [&] {
            QStringList found;
            for (MatrixChipGrid *grid : {operation->inputs(), operation->outputs()}) {
                QList<QWidget *> chips;
                for (RoutingChip *chip : grid->chips())
                    chips << chip;
                // QScrollArea puts its content widget inside a viewport, so the scroll area is two
                // parents above the grid.
                auto *scroll = qobject_cast<QScrollArea *>(grid->parentWidget()->parentWidget());
                const bool whole = grid == operation->outputs() ? everyOutputShown : everyInputShown;
                found += test::partlyHidden(scroll, chips, whole);
            }
            return found;
        };
        QTRY_VERIFY2(hidden().isEmpty(), qPrintable(hidden().join(QLatin1Char('\n'))));
        // What the output chips cover of the area they flow in.
        auto *outputArea = qobject_cast<QScrollArea *>(operation->outputs()->parentWidget()->parentWidget());
        // Uniting with a null rectangle returns the other one, so the result starts at the first
        // chip and grows to the bounding box of them all. Gaps between chips count as covered.
        const auto covered = [&] {
            QRect spanned;
            for (RoutingChip *chip : operation->outputs()->chips())
                spanned |= chip->geometry();
            return spanned;
        };
        const QSize room = outputArea->viewport()->size();
        // Multiplying before dividing keeps the integer arithmetic right, as 9 / 10 alone would be
        // 0. In a viewport 1000 pixels wide the chips must span at least 900.
        QTRY_VERIFY2(covered().width() >= room.width() * 9 / 10,
                     qPrintable(QStringLiteral("%1 of %2").arg(covered().width()).arg(room.width())));
        // Height is checked only where all outputs fit. When they overflow, the content is taller
        // than the viewport and the comparison would say nothing about growth. With 600 pixels of
        // room the chips must reach 450.
        if (everyOutputShown)
            QTRY_VERIFY2(covered().height() >= room.height() * 3 / 4,
                         qPrintable(QStringLiteral("%1 of %2").arg(covered().height()).arg(room.height())));
        // The minimum width of the body's layout is what its labels need; a narrower chip would
        // cut them off.
        for (RoutingChip *chip : operation->outputs()->chips())
            QVERIFY2(chip->width() >= chip->body()->layout()->minimumSize().width(), qPrintable(chip->name()));
        KELZO_VERIFY_TEXT_FITS(&page);
        test::saveScreenshot(&page, QStringLiteral("kv719_operation_%1x%2").arg(window.width()).arg(window.height()));
    }

    // Follows a page through its whole life: opened through the navigator with a logged-in device,
    // looked at tab by tab, then popped, which must save the settings and log out.
    void openedFromItsRouteShowsEveryTabAndKeepsTheRecord()
    {
        // Declares the fake switch under the given name. The number is its port count, as the
        // paging test shows, where 48 gives 48 entries.
        START_KV719_SWITCH(fake, 24);
        const DeviceItem record = storedRecord(devices(), fake->address());
        // Shared ownership lets the route carry the device to the page while the test still holds
        // it after the page has gone.
        auto device = std::make_shared<Device>(context());
        QVERIFY(test::openKv719(*device, *fake));
        MainWindow window(context());
        window.resize(1280, 800);
        window.show();
        // Connected before the page is pushed, so that a change signalled during the opening is
        // not missed.
        QSignalSpy changes(device.get(), &DeviceObject::changed);
        Navigator *nav = window.navigator();
        QWidget *shell = nav->pushNamed(QStringLiteral("/MainPageKV719"),
                                        {{QStringLiteral("deviceItem"), QVariant::fromValue(record)},
                                         {QStringLiteral("device"), QVariant::fromValue(DeviceObjectPtr(device))}});
        auto *page = shell->findChild<MainPage *>();
        QVERIFY(page);
        // The page must work on the device it was handed. A second one of its own would have a
        // separate session, and the edits made below would never reach the page.
        QCOMPARE(page->device(), device.get());
        QTRY_VERIFY(!changes.isEmpty());
        for (int tab = 0; tab < 4; ++tab) {
            page->selectTab(tab);
            test::saveScreenshot(&window, QStringLiteral("kv719_device_page_") + page->tabLabels().at(tab));
        }
        // A change of tab drops the picked outputs.
        page->selectTab(0);
        auto *operation = qobject_cast<MatrixOperationTab *>(page->currentTab());
        QVERIFY(operation);
        // Picks an output, goes to another tab and comes back. The tab is looked up again
        // afterwards instead of assuming that the same widget is still in place.
        operation->togglePick(device->outputPorts().first());
        QCOMPARE(operation->picked().size(), 1);
        page->selectTab(1);
        page->selectTab(0);
        operation = qobject_cast<MatrixOperationTab *>(page->currentTab());
        QVERIFY(operation && operation->picked().isEmpty());
        // Changed in the device alone, with no signal or save call, so the write can come only
        // from closing the page.
        device->settings["options"]["filterMode"] = "Output";
        QVERIFY(nav->pop());
        // Closing starts the write but does not wait for it; reading the record before it ends
        // could still return the old one.
        kelzo::test::waitTask(awaitPendingStandardDisposeWrite(context()));
        const DeviceItem saved = reload(devices(), record.id.get());
        // The text is searched for as compact JSON, without a space after the colon.
        QVERIFY(saved.savemodelist.get().contains(QStringLiteral("\"filterMode\":\"Output\"")));
        QVERIFY(saved.portnamelist.get().contains(QStringLiteral("outPort")));
        // Logging out is a request of its own that follows the closing, so it is waited for.
        QTRY_VERIFY(!fake->loggedIn());
    }

    // A poll that brings nothing new leaves every view of the shown tab as
    // it is; one that brings a new route redraws what shows routes.
    void unchangedPollsLeaveTheViewsAlone()
    {
        START_KV719_SWITCH(fake, 24);
        const DeviceItem record = storedRecord(devices(), fake->address());
        auto device = std::make_shared<Device>(context());
        QVERIFY(test::openKv719(*device, *fake));
        MainWindow window(context());
        window.show();
        QWidget *shell = window.navigator()->pushNamed(
            QStringLiteral("/MainPageKV719"), {{QStringLiteral("deviceItem"), QVariant::fromValue(record)},
                                               {QStringLiteral("device"), QVariant::fromValue(DeviceObjectPtr(device))}});
        auto *page = shell->findChild<MainPage *>();
        // Stops the background poll for the rest of the test, so that the fetches made by hand
        // below are the ones that count. The local variable keeps the hold in force.
        auto hold = device->holdPolling();
        for (int tab = 0; tab < page->tabLabels().size(); ++tab) {
            page->selectTab(tab);
            // The first fetch and the event loop pass let outstanding redraws finish, so that the
            // count taken next is a steady base.
            kelzo::test::waitTask(device->getAllSettings());
            QCoreApplication::processEvents();
            QWidget *shown = page->currentTab();
            const int before = redrawsOf(shown);
            // Proves that the counter sees this tab at all. A tab that reported 0 both times would
            // otherwise pass the comparison below without showing anything.
            QVERIFY(before > 0);
            kelzo::test::waitTask(device->getAllSettings());
            // Asks for a refresh outright, so the views have to notice for themselves that the
            // data is the same.
            device->showSettings();
            QCoreApplication::processEvents();
            QVERIFY2(redrawsOf(shown) == before, qPrintable(page->tabLabels().at(tab)));
        }
        page->selectTab(0);
        auto *outputs = page->currentTab()->findChild<MatrixChipGrid *>(QStringLiteral("outputGrid"));
        QVERIFY(outputs);
        const int drawn = outputs->redraws();
        // The counterpart: with changed routes the same fetch and refresh must redraw the outputs,
        // which shows that the views are not simply ignoring updates.
        fake->setRoutes({{0, {12}}});
        kelzo::test::waitTask(device->getAllSettings());
        device->showSettings();
        QTRY_VERIFY(outputs->redraws() > drawn);
    }

    // Another window taking the focus is not leaving the program: the
    // switches keep their session. Minimising is; restoring logs in again.
    // A login that fails on the way back still restarts the poll and says why.
    void onlyLeavingTheProgramLogsOut()
    {
        START_KV719_SWITCH(fake, 24);
        const DeviceItem record = storedRecord(devices(), fake->address());
        auto device = std::make_shared<Device>(context());
        QVERIFY(test::openKv719(*device, *fake));
        MainWindow window(context());
        window.show();
        QSignalSpy changes(device.get(), &DeviceObject::changed);
        QWidget *shell = window.navigator()->pushNamed(
            QStringLiteral("/MainPageKV719"), {{QStringLiteral("deviceItem"), QVariant::fromValue(record)},
                                               {QStringLiteral("device"), QVariant::fromValue(DeviceObjectPtr(device))}});
        auto *page = shell->findChild<MainPage *>();
        QTRY_VERIFY(!changes.isEmpty());
        AppLifecycle &lifecycle = context().lifecycle();

        // Losing the focus alone reports the application as inactive while its window is still
        // shown.
        lifecycle.setApplicationState(Qt::ApplicationInactive);
        test::settle(page); // a pause would have begun with the poll's end
        QVERIFY(fake->loggedIn());
        // The device's time is set while the poll runs and null once it has stopped, so it serves
        // here as the sign of a running poll.
        QVERIFY(device->time);

        // Hiding the window stands for minimising. The logout is waited for, but the timer is
        // checked straight after it, so the poll must have stopped by the time the switch sees the
        // logout.
        lifecycle.setWindowShown(false);
        QTRY_VERIFY(!fake->loggedIn());
        QVERIFY(!device->time);
        lifecycle.setWindowShown(true);
        QTRY_VERIFY(fake->loggedIn());
        QTRY_VERIFY(device->time);

        lifecycle.setWindowShown(false);
        QTRY_VERIFY(!device->time);
        // Cleared only after the pause has taken effect, so it is the login on the way back that
        // fails. The poll must start again all the same, and the page's message bar must give the
        // reason.
        device->item.password = QString();
        lifecycle.setWindowShown(true);
        QTRY_VERIFY(device->time);
        QTRY_VERIFY(pageMessageBar(page));
        const QString shown = pageMessageBar(page)->findChild<QLabel *>(QStringLiteral("messageText"))->text();
        QVERIFY2(shown.contains(QStringLiteral("no user name or password")), qPrintable(shown));
    }

    // The poll waits while a sub-page is open and goes on once it closes,
    // whether it was closed by its own back control or by code.
    void subPagesHoldThePollUntilTheyClose_data()
    {
        // Each entry is a menu label as the page shows it, since runMenuEntry() finds the entry by
        // its text.
        QTest::addColumn<QString>("entry");
        QTest::newRow("Stream Settings") << "Stream Settings";
        QTest::newRow("Switch Management") << "Switch Management";
        QTest::newRow("Input/Output Setup") << "Input/Output Setup";
    }
    void subPagesHoldThePollUntilTheyClose()
    {
        QFETCH(QString, entry);
        START_KV719_SWITCH(fake, 24);
        const DeviceItem record = storedRecord(devices(), fake->address());
        auto device = std::make_shared<Device>(context());
        QVERIFY(test::openKv719(*device, *fake));
        MainWindow window(context());
        window.show();
        Navigator *nav = window.navigator();
        QWidget *shell = nav->pushNamed(QStringLiteral("/MainPageKV719"),
                                        {{QStringLiteral("deviceItem"), QVariant::fromValue(record)},
                                         {QStringLiteral("device"), QVariant::fromValue(DeviceObjectPtr(device))}});
        auto *page = shell->findChild<MainPage *>();
        const int depth = nav->depth();
        page->runMenuEntry(entry);
        // One level more on the navigator is the sign that the sub-page is open; the poll must be
        // held by then.
        QTRY_COMPARE(nav->depth(), depth + 1);
        QVERIFY(device->pollingHeld());
        QVERIFY(nav->pop());
        QTRY_VERIFY(!device->pollingHeld());
        // Holding the poll is not stopping it: the timer is still there, so polling goes on
        // without a new start.
        QVERIFY(device->time);
    }

    // The record itself is in the database, put there by the test; what must stay out are the
    // changed settings. Both moments that could save them are tried, the pause and the closing of
    // the page.
    void aDemoRecordIsNeverStored()
    {
        const DeviceItem record = storedRecord(devices(), kDemo);
        {
            // No device is passed, so the page makes its own, reached through page.device(). The
            // inner block ends the page's life before the database is read.
            MainPage page(context(), DevicePageArguments{record, nullptr});
            page.device()->settings["options"]["filterMode"] = "Input";
            kelzo::test::waitTask(page.didChangeAppLifecycleState(AppLifecycleState::paused));
        }
        kelzo::test::waitTask(awaitPendingStandardDisposeWrite(context()));
        QVERIFY(reload(devices(), record.id.get()).savemodelist.get().isEmpty());
    }

    // Depth 1 means that the page has closed and the start page is left; depth 2 means that it is
    // still open, so the user can retry.
    void rebootClosesThePageOnlyOnceTheSwitchTookIt_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("depth");
        QTest::addColumn<QString>("message");
        QTest::newRow("taken") << 200 << 1 << "Rebooting Matrix";
        QTest::newRow("refused") << 500 << 2
                                 << "Reboot failed: switch 1 did not take the request; check that it is reachable and retry";
    }
    void rebootClosesThePageOnlyOnceTheSwitchTookIt()
    {
        QFETCH(int, status);
        QFETCH(int, depth);
        QFETCH(QString, message);
        START_KV719_SWITCH(fake, 24);
        // Replaces the answer to the reboot request alone; logging in and reading settings still
        // succeed.
        if (status != 200)
            fake->statusOverride.insert(kRebootPath, status);
        auto device = std::make_shared<Device>(context());
        QVERIFY(test::openKv719(*device, *fake));
        MainWindow window(context());
        window.show();
        QWidget *shell = window.navigator()->pushNamed(
            QStringLiteral("/MainPageKV719"), {{QStringLiteral("deviceItem"), QVariant::fromValue(device->item)},
                                               {QStringLiteral("device"), QVariant::fromValue(DeviceObjectPtr(device))}});
        auto *page = shell->findChild<MainPage *>();
        page->runMenuEntry(QStringLiteral("Reboot"));
        QTRY_VERIFY(topDialog<ConfirmationDialog>());
        QCOMPARE(shownText(QStringLiteral("confirmationMessage")), QStringLiteral("Are you sure you want to reboot?"));
        topDialog<ConfirmationDialog>()->findChild<QPushButton *>(QStringLiteral("continueButton"))->click();
        // The message is waited for and the depth compared at once, so the page must have closed
        // by the time the success is announced.
        QTRY_VERIFY(overlaySays(message));
        QCOMPARE(window.navigator()->depth(), depth);
        // The fake counts the reboots it carried out, so a refused request leaves the count at 0.
        QCOMPARE(fake->reboots, status == 200 ? 1 : 0);
    }

    // Pages hold ten cards at first, so 48 ports make four full pages and a fifth with 8.
    // goToPage() counts from 0, which makes 4 the last page, where there is no next one.
    void portNamesArePagedOverAllSwitches()
    {
        START_KV719_SWITCH(fake, 48);
        Device device(context());
        QVERIFY(test::openKv719(device, *fake));
        device.item.kvId = QStringLiteral("720");
        PortCardsPage page(&device);
        page.resize(1280, 800);
        page.show();
        QCOMPARE(page.entryCount(), 48);
        QCOMPARE(page.pageText(), QStringLiteral("Page 1 of 5"));
        QCOMPARE(page.cardTitles().first(), QStringLiteral("S1-P1"));
        page.goToPage(4);
        QCOMPARE(page.cardTitles().size(), 8);
        QCOMPARE(page.cardTitles().last(), QStringLiteral("S1-P48"));
        QVERIFY(!page.nextButton()->isEnabled());
        // No value for the page size means all cards on one page.
        page.setItemsPerPage(std::nullopt);
        QCOMPARE(page.pageText(), QStringLiteral("Page 1 of 1"));
        QCOMPARE(page.cardTitles().size(), 48);

        // With the port data of its one switch removed the page has nothing to list, yet it still
        // counts one page, not zero. isVisibleTo() is used because the page was never shown, and
        // isVisible() would be false whatever its state.
        Device empty(context());
        empty.settings["1"].erase(kPortPath.toStdString());
        PortCardsPage none(&empty);
        QCOMPARE(none.pageText(), QStringLiteral("Page 1 of 1"));
        QVERIFY(none.emptyText()->isVisibleTo(&none));
    }

    void portNamesAndRolesReachTheSwitch()
    {
        START_KV719_SWITCH(fake, 24);
        Device device(context());
        QVERIFY(test::openKv719(device, *fake));
        // Hides a port beforehand, so that the check after the save can tell an updated record
        // from a replaced one, which would lose this flag.
        device.ports["1"]["show"] = false;
        PortCardsPage page(&device);
        page.resize(1280, 800);
        page.show();
        // The blanks around the name must be gone when it reaches the switch, which is to receive
        // "Desk".
        page.nameField(1)->setText(QStringLiteral("  Desk  "));
        page.changePortType(1, QStringLiteral("Output")); // validates: both marks
        QCOMPARE(page.changes(1), (QStringList{"alias", "type"}));
        // One character beyond the limit: 33 is refused and marked, 32 is accepted. The save below
        // must go by the corrected text and not by the error found for the longer one.
        page.nameField(2)->setText(QString(33, u'x'));
        page.validate();
        QCOMPARE(page.errors(2), QStringList{"alias"});
        page.nameField(2)->setText(QString(32, u'x'));
        test::saveScreenshot(&page, QStringLiteral("kv719_port_names"));
        kelzo::test::waitTask(page.save());
        QCOMPARE(shownText(QStringLiteral("messageText")), QStringLiteral("Port names updated successfully."));
        QCOMPARE(fake->portName(1), QStringLiteral("Desk"));
        QCOMPARE(fake->portRole(1), kOutputRole);
        QCOMPARE(fake->portName(2), QString(32, u'x'));
        // The records are updated, not replaced: the hidden port stays hidden.
        QCOMPARE(device.ports["1"]["show"], Json(false));
        QCOMPARE(device.ports["1"]["descp"], Json("Desk"));
        page.validate();
        QVERIFY(page.changes(1).isEmpty()); // the saved role is the new reference
    }

    void savingPortNamesReportsRefusalsAndKeepsUnreadableRoles()
    {
        START_KV719_SWITCH(fake, 24);
        Device device(context());
        QVERIFY(test::openKv719(device, *fake));
        // Alters the role only in the device's copy, to a text the page cannot read; the fake
        // switch still has the port as an input.
        device.settings["1"][kPortPath.toStdString()]["data"]["ports"][3]["modetype"] = "lang('hdmi','txtOther')";
        PortCardsPage page(&device);
        QCOMPARE(page.portType(3), QStringLiteral("Unknown"));
        page.nameField(3)->setText(QStringLiteral("Camera"));
        kelzo::test::waitTask(page.save());
        // Renaming must not send a guessed role along. The port stays an input on the switch and,
        // once the lists are rebuilt, on the device too.
        QCOMPARE(fake->portRole(3), kInputRole);
        device.updateLists();
        QVERIFY(std::any_of(device.inputList.begin(), device.inputList.end(),
                            [](const Json &r) { return r.value("inPort", -1) == 3; }));

        // Closes the message of the first save, because shownText() might otherwise find that one
        // instead of the report of the second.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("messageDialog"))
                w->close();
        fake->statusOverride.insert(kPortEditPath, 500);
        page.nameField(4)->setText(QStringLiteral("Laptop"));
        kelzo::test::waitTask(page.save());
        // Ports are numbered from 0 in the code and from 1 in names, so port 4 is reported as
        // S1-P5.
        QCOMPARE(shownText(QStringLiteral("messageText")),
                 QStringLiteral("These ports could not be updated on the switch: S1-P5"));
        page.validate();
        QCOMPARE(page.changes(4), QStringList{"alias"}); // still marked for the next try
    }

    // The page closes while the switch still answers a save it refuses: the
    // save ends without reading the closed page.
    void leavingWhileSavingPortNames()
    {
        START_KV719_SWITCH(fake, 24);
        Device device(context());
        QVERIFY(test::openKv719(device, *fake));
        fake->statusOverride.insert(kPortEditPath, 500);
        // Created on the heap because the test deletes it in mid-save; the QPointer turns null
        // when that happens.
        QPointer<PortCardsPage> page = new PortCardsPage(&device);
        page->nameField(4)->setText(QStringLiteral("Laptop"));
        // A QCoro task starts running when it is called, so the request is already under way when
        // the page is deleted. Keeping the task lets the test run the rest of it afterwards, where
        // touching a member of the page would read freed memory.
        QCoro::Task<> saving = page->save();
        delete page;
        kelzo::test::waitTask(std::move(saving));
        QVERIFY(!page);
    }

    void switchListIsSavedIntoTheSettings()
    {
        Device device(context());
        device.item = test::kv719Record(kDemo);
        device.init();
        // Sets up a second switch in both places that know it: the list under "options" and the
        // settings kept under its id as text.
        device.settings["options"]["switches"].push_back({{"switchId", 2}, {"ipaddr", "10.0.0.2"}, {"alias", "B"}});
        device.settings["2"] = Json::object();
        SwitchManagementPage page(&device, switchManagementLook());
        page.resize(900, 600);
        page.show();
        QCOMPARE(page.switchCount(), 2);
        // Cards count from 0, so card 2 is the new third one; with ids 1 and 2 taken it is offered
        // 3.
        page.addSwitch();
        QCOMPARE(page.card(2).switchId->text(), QStringLiteral("3"));
        test::saveScreenshot(&page, QStringLiteral("kv719_switch_management"));
        QVERIFY(!page.save()); // the new switch has no address
        QCOMPARE(shownText(QStringLiteral("messageText")), QStringLiteral("IP Address cannot be empty."));
        // Drops the unfinished card, which leaves the two stored switches. The second is then
        // renumbered from 2 to 3.
        page.reload();
        page.card(1).switchId->setText(QStringLiteral("3"));
        // Set up after the edits, so the signals it records come from the save.
        QSignalSpy changes(&device, &DeviceObject::changed);
        QVERIFY(page.save());
        QCOMPARE(device.settings["options"]["switchCount"], Json(2));
        QCOMPARE(device.settings["options"]["switches"][1]["switchId"], Json(3));
        // The entry pushed above had no port count, so this value was filled in along the way.
        QCOMPARE(device.settings["options"]["switches"][1]["portCount"], Json(24));
        // Nothing is listed under id 2 any more, so its settings must go, while those of the
        // untouched switch 1 stay.
        QVERIFY(!device.settings.contains("2"));
        QVERIFY(device.settings.contains("1"));
        // The pages hear of the new list.
        QCOMPARE(changes.last().first().value<DeviceChanges>(), DeviceChanges(DeviceChange::switches));
    }

    void accountsAreManagedOnThePrimarySwitch()
    {
        START_KV719_SWITCH(fake, 24);
        fake->accounts.append({QStringLiteral("ops"), 1, QStringLiteral("opspw")});
        Device device(context());
        QVERIFY(test::openKv719(device, *fake));
        ManageUsersDialog dialog(&device);
        dialog.show();
        // The open dialog holds the poll itself, without a call from the test.
        QVERIFY(device.pollingHeld());
        // The admin account cannot be edited here, while an added account can be deleted.
        QVERIFY(!dialog.editButton(QStringLiteral("admin"))->isEnabled());
        QVERIFY(dialog.deleteButton(QStringLiteral("ops"))->isEnabled());
        test::saveScreenshot(&dialog, QStringLiteral("kv719_manage_users"));

        dialog.addUser();
        QTRY_VERIFY(dialog.details());
        UserDetailsDialog *details = dialog.details();
        // A new account may only operate the matrix until the user says otherwise.
        QCOMPARE(details->privilegeChoice()->currentText(), QStringLiteral("User"));
        details->nameField()->setText(QStringLiteral("guest"));
        details->passwordField()->setText(QStringLiteral("guest1"));
        // Index 0 is the choice that must arrive at the switch as privilege 1, unlike the default
        // "User".
        details->privilegeChoice()->setCurrentIndex(0);
        test::saveScreenshot(details, QStringLiteral("kv719_user_details"));
        QVERIFY(details->submit());
        // submit() only says that the form was accepted; the request to the switch and the refresh
        // of the list come later, so both are waited for.
        QTRY_VERIFY(std::any_of(fake->accounts.begin(), fake->accounts.end(),
                                [](const FakeKv719Switch::Account &a) { return a.user == QLatin1String("guest") && a.priv == 1; }));
        QTRY_VERIFY(dialog.userNames().contains(QStringLiteral("guest")));

        dialog.deleteUser(QStringLiteral("ops"));
        QTRY_VERIFY(std::none_of(fake->accounts.begin(), fake->accounts.end(),
                                 [](const FakeKv719Switch::Account &a) { return a.user == QLatin1String("ops"); }));
    }

    // Each row breaks one rule at most, and an empty error text means that the field must pass.
    // Four characters are too short and five are enough, which pins the limit from both sides.
    void accountFormIsChecked_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("nameError");
        QTest::addColumn<QString>("passwordError");
        QTest::newRow("taken name") << "add" << "user" << "secret" << "User already exists" << "";
        QTest::newRow("empty name") << "add" << "" << "secret" << "Please enter a name" << "";
        QTest::newRow("short password") << "add" << "new" << "abcd" << "" << "Length >= 5";
        QTest::newRow("no password") << "edit" << "user" << "" << "" << "Please enter a password";
        QTest::newRow("five characters pass") << "add" << "new" << "abcde" << "" << "";
    }
    void accountFormIsChecked()
    {
        QFETCH(QString, mode);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, nameError);
        QFETCH(QString, passwordError);
        Device device(context());
        device.item = test::kv719Record(kDemo);
        device.init();
        QStringList taken;
        // The demo device comes with accounts of its own, among them "user", which the row for a
        // taken name relies on.
        for (const DeviceAccount &account : device.accounts())
            taken << account.name;
        const bool adding = mode == QLatin1String("add");
        // The list of taken names is passed when editing too. The "no password" row edits "user",
        // which is in that list, and expects no complaint about the name.
        UserDetailsDialog dialog(adding ? UserDetailsDialog::Mode::add : UserDetailsDialog::Mode::edit, {name, 1}, taken);
        dialog.setMinimumPasswordLength(device.minimumPasswordLength());
        if (mode == QLatin1String("add"))
            dialog.nameField()->setText(name);
        // The name can be typed only for a new account; when editing, it is fixed.
        QCOMPARE(dialog.nameField()->isEnabled(), mode == QLatin1String("add"));
        dialog.passwordField()->setText(password);
        // The form may be accepted only if the row expects no error in either field.
        QCOMPARE(dialog.submit(), nameError.isEmpty() && passwordError.isEmpty());
        QCOMPARE(dialog.nameError(), nameError);
        QCOMPARE(dialog.passwordError(), passwordError);
    }
};

// Creates the QApplication that the widgets need and runs the slots. The generated moc file is
// included because the class with Q_OBJECT is defined in a source file, not in a header.
QTEST_MAIN(TestKv719DevicePage)
#include "tst_kv719_device_page_peer.moc"
