#include "core/app/app_context.h"
#include "core/app/app_lifecycle.h"
#include "platform/kelzo_exception.h"
#include "peers/fake_matrix.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/wait_task.h"
#include "ui/app/main_window.h"
#include "ui/base/navigator.h"
#include "ui/devices/framework/device_page.h"
#include "ui/widgets/message_bars.h"

#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
namespace fake = kelzo::test::fakematrix;

namespace {

// The smallest family page: tabs named by the test, a few menu entries, and a
// record of the family's own steps.
class FakePage : public DevicePage
{
public:
    FakePage(AppContext &context, DeviceObjectPtr device) : DevicePage(context, std::move(device))
    {
        startPolling(QStringLiteral("fake"));
        offer({QStringLiteral("Routes"), QStringLiteral("Status")});
    }

    void offer(const QStringList &labels)
    {
        QList<Tab> tabs;
        for (const QString &label : labels)
            tabs.append({label, QStringLiteral("input"), [label](QWidget *parent) -> QWidget * {
                             auto *page = new QLabel(label, parent);
                             page->setObjectName(label);
                             return page;
                         }});
        setTabs(std::move(tabs));
    }

    QStringList steps;
    bool previews = false;

protected:
    QList<MenuEntry> menuEntries() override
    {
        MenuEntry line{QStringLiteral("Unit 7")};
        MenuEntry checked{QStringLiteral("Previews"), QString(), [this]() -> QCoro::Task<void> {
                              previews = !previews;
                              co_return;
                          }};
        checked.checked = previews;
        MenuEntry failing{QStringLiteral("Sync"), QString(), []() -> QCoro::Task<void> {
                              throw KelzoException(QStringLiteral("the unit did not answer"));
                              co_return;
                          }};
        failing.group = 1;
        return {line, checked, failing, aboutEntry()};
    }
    QCoro::Task<void> enteredBackground(AppLifecycleState state) override
    {
        steps << QStringLiteral("background ") + QString::fromLatin1(lifecycleStateName(state));
        co_return;
    }
    void returned() override { steps << QStringLiteral("returned"); }
};

} // namespace

class TestDevicePage : public QObject
{
    Q_OBJECT

    struct Opened
    {
        std::unique_ptr<test::Sandbox> sandbox = std::make_unique<test::Sandbox>();
        std::unique_ptr<fake::Peer> peer = std::make_unique<fake::Peer>();
        std::shared_ptr<fake::Device> device;
        std::unique_ptr<MainWindow> window;
        FakePage *page = nullptr;
    };

    static std::unique_ptr<Opened> open()
    {
        auto opened = std::make_unique<Opened>();
        AppContext &context = opened->sandbox->context();
        opened->device = std::make_shared<fake::Device>(context);
        opened->device->item = fake::record(opened->peer->port());
        if (kelzo::test::waitTask(opened->device->login(opened->device->item)) != ConnResult::success)
            return nullptr;
        opened->window = std::make_unique<MainWindow>(context);
        opened->window->show();
        opened->page = new FakePage(context, opened->device);
        opened->window->navigator()->push(opened->page, QStringLiteral("/FakePage"));
        return opened;
    }

private Q_SLOTS:
    // Leaving stops the poll before the family's own step; coming back logs
    // in again, restarts the poll and then runs the family's step. A refused
    // login on the way back is shown and the poll goes on all the same.
    void leavingAndComingBack()
    {
        auto opened = open();
        QVERIFY(opened);
        FakePage *page = opened->page;
        auto &device = *opened->device;
        AppLifecycle &lifecycle = opened->sandbox->context().lifecycle();
        QVERIFY(device.time);
        const int loginsBefore = opened->peer->logins;

        lifecycle.setWindowShown(false);
        QTRY_COMPARE(page->steps, QStringList{QStringLiteral("background paused")});
        QVERIFY(!device.time);
        lifecycle.setWindowShown(true);
        QTRY_COMPARE(page->steps.size(), 2);
        QCOMPARE(page->steps.last(), QStringLiteral("returned"));
        QCOMPARE(opened->peer->logins, loginsBefore + 1);
        QVERIFY(device.time);
        QVERIFY(!pageMessageBar(page));

        lifecycle.setWindowShown(false);
        QTRY_VERIFY(!device.time);
        opened->peer->password = QStringLiteral("changed");
        lifecycle.setWindowShown(true);
        QTRY_VERIFY(device.time);
        QTRY_VERIFY(pageMessageBar(page));
        const QString shown = pageMessageBar(page)->findChild<QLabel *>(QStringLiteral("messageText"))->text();
        QVERIFY2(shown.startsWith(QStringLiteral("Could not log in to")), qPrintable(shown));
    }

    // A sub-page holds the poll for as long as it is open, however it closes.
    void subPagesHoldThePoll()
    {
        auto opened = open();
        QVERIFY(opened);
        auto &device = *opened->device;
        Navigator *nav = opened->window->navigator();
        for (bool byBackControl : {false, true}) {
            auto opening = opened->page->openHeld(new QWidget, QStringLiteral("/Sub"));
            QVERIFY(device.pollingHeld());
            if (byBackControl)
                QVERIFY(nav->maybePop());
            else
                QVERIFY(nav->pop());
            kelzo::test::waitTask(std::move(opening));
            QVERIFY(!device.pollingHeld());
        }
    }

    // The tab shown stays while it is still offered; a tab that is gone
    // gives way to the first one. One tab needs no navigation bar.
    void tabsFollowWhatTheFamilyOffers()
    {
        auto opened = open();
        QVERIFY(opened);
        FakePage *page = opened->page;
        QCOMPARE(page->tabLabels(), (QStringList{QStringLiteral("Routes"), QStringLiteral("Status")}));
        page->selectTab(1);
        QPointer<QWidget> shown = page->currentTab();
        QCOMPARE(shown->objectName(), QStringLiteral("Status"));

        page->offer({QStringLiteral("Routes"), QStringLiteral("Status")});
        QCOMPARE(page->currentTab(), shown.data());

        // Tabs offered while the page is shown have their buttons at once.
        const QStringList three{QStringLiteral("Routes"), QStringLiteral("Status"), QStringLiteral("Log")};
        page->offer(three);
        for (const QString &label : three)
            QVERIFY2(page->findChild<QToolButton *>(QStringLiteral("tab_") + label)->isVisible(), qPrintable(label));

        page->offer({QStringLiteral("Routes")});
        QCOMPARE(page->selectedTab(), 0);
        QCOMPARE(page->currentTab()->objectName(), QStringLiteral("Routes"));
        QTRY_VERIFY(!shown);
        QVERIFY(!page->findChild<QWidget *>(QStringLiteral("bottomNavigation"))->isVisible());
        QVERIFY(page->menuButton()->menu());
        test::saveScreenshot(opened->window.get(), QStringLiteral("device_page_frame"));
    }

    // The menu is drawn from the family's table: a line of information is
    // greyed, a setting carries its check mark, groups are divided. Running
    // an entry by its label does what it says; a failure is shown on the
    // page with what failed, and a label the page lacks does nothing.
    void menuFromTheTable()
    {
        auto opened = open();
        QVERIFY(opened);
        FakePage *page = opened->page;
        QMenu *menu = page->menuButton()->menu();
        Q_EMIT menu->aboutToShow();
        QStringList shape;
        for (QAction *action : menu->actions())
            shape << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(shape, (QStringList{"Unit 7", "Previews", "-", "Sync", "-", "About"}));
        QVERIFY(!menu->actions().at(0)->isEnabled());
        QVERIFY(menu->actions().at(1)->isCheckable() && !menu->actions().at(1)->isChecked());

        kelzo::test::waitTask(page->runMenuEntry(QStringLiteral("Previews")));
        QVERIFY(page->previews);
        Q_EMIT menu->aboutToShow();
        QVERIFY(menu->actions().at(1)->isChecked());

        kelzo::test::waitTask(page->runMenuEntry(QStringLiteral("Unit 7")));
        kelzo::test::waitTask(page->runMenuEntry(QStringLiteral("Reboot")));
        QVERIFY(!pageMessageBar(page));
        kelzo::test::waitTask(page->runMenuEntry(QStringLiteral("Sync")));
        QTRY_VERIFY(pageMessageBar(page));
        QCOMPARE(pageMessageBar(page)->findChild<QLabel *>(QStringLiteral("messageText"))->text(),
                 QStringLiteral("Sync failed: the unit did not answer"));
    }
};

QTEST_MAIN(TestDevicePage)
#include "tst_device_page.moc"
