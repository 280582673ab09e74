// A KV-719 opened the way a user opens it: a tap on its row in the home list
// logs in to the fake switch through the login dispatch and shows the device
// page, which routes, goes to the background and comes back, and closes.
#include "support/ui/home_rows.h"
#include "core/devices/framework/page_lifecycle.h"
#include "support/wait_task.h"
#include "core/devices/kv719/device.h"
#include "peers/kv719/fake_kv719_switch.h"
#include "peers/kv719/kv719_records.h"
#include "ui/devices/kv719/main_page.h"
#include "ui/devices/framework/matrix_operation_tab.h"
#include "ui/widgets/matrix/routing_chip.h"
#include "ui/add_edit/add_edit_fixture.h"
#include "ui/devices/add_edit/add_edit_page.h"
#include "ui/home/home_fixture.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/product_list_tile.h"
#include "support/ui/widget_steps.h"

#include <QLabel>

#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv719;
using kelzo::test::chipFor;
using kelzo::test::FakeKv719Switch;

namespace {

DeviceItem storedRecord(DeviceData &store, qint64 id)
{
    kelzo::test::waitTask(store.getAllDevice());
    for (const DeviceItem &item : std::as_const(store.allDevices))
        if (item.id.get() == id)
            return item;
    return DeviceItem();
}

} // namespace

class TestKv719FromHome : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void openRouteBackgroundResumeAndClose()
    {
        auto fake = std::make_unique<FakeKv719Switch>(24);
        QVERIFY(fake->listen());
        test::HomeFixture home;
        home.store({test::kv719Record(fake->address())});
        MyHomePage *homePage = home.showHome();
        QVERIFY(homePage);

        test::clickHomeRow(homePage, 0);
        QTRY_VERIFY(home.navigator()->top()->findChild<MainPage *>());
        auto *page = home.navigator()->top()->findChild<MainPage *>();
        Device *device = page->device();
        QVERIFY(fake->loggedIn());
        QTRY_VERIFY(!device->state().outputs.isEmpty());
        QCOMPARE(page->tabLabels(), (QStringList{"Operation", "Inputs", "Outputs", "Status"}));

        // Route output P13 to input P4 on the operation tab.
        auto *operation = qobject_cast<MatrixOperationTab *>(page->currentTab());
        QVERIFY(operation);
        QTRY_VERIFY(chipFor(operation->outputs(), 12));
        chipFor(operation->outputs(), 12)->tap();
        chipFor(operation->inputs(), 3)->tap();
        QTRY_COMPARE(fake->outputsOf(3), QList<int>{12});
        test::saveScreenshot(home.window(), QStringLiteral("kv719_opened_from_home"));

        // Background: logged out, state written to the record.
        device->settings["options"]["filterMode"] = "Input";
        test::waitTask(page->didChangeAppLifecycleState(AppLifecycleState::paused));
        QVERIFY(!fake->loggedIn());
        QVERIFY(storedRecord(home.devices(), 7).savemodelist.get().contains(QStringLiteral("\"filterMode\":\"Input\"")));
        QVERIFY(storedRecord(home.devices(), 7).portnamelist.get().contains(QStringLiteral("outPort")));

        // Routes changed at the switch meanwhile show with the first poll after
        // the return (the poll runs every 5 s).
        fake->setRoutes({{5, {13}}});
        QSignalSpy changes(device, &DeviceObject::changed);
        test::waitTask(page->didChangeAppLifecycleState(AppLifecycleState::resumed));
        QVERIFY(fake->loggedIn());
        QVERIFY(!changes.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(chipFor(operation->outputs(), 13)->source(), QStringLiteral("P6"), 15000);

        // Closing returns to the list, logs out and keeps the record.
        QVERIFY(home.navigator()->pop());
        kelzo::test::waitTask(awaitPendingStandardDisposeWrite(home.context()));
        QTRY_VERIFY(!fake->loggedIn());
        QCOMPARE(home.navigator()->depth(), 1);
        QTRY_VERIFY(!homePage->controller()->isOpening);
    }
    // A refused login tells on the home list why, and what to do.
    void aRefusedLoginSaysWhy()
    {
        auto fake = std::make_unique<FakeKv719Switch>(24);
        QVERIFY(fake->listen());
        test::HomeFixture home;
        home.store({test::kv719Record(fake->address(), QStringLiteral("719"), QStringLiteral("admin"), QStringLiteral("nope"))});
        MyHomePage *homePage = home.showHome();
        QVERIFY(homePage);
        test::clickHomeRow(homePage, 0);
        QTRY_VERIFY(!homePage->controller()->isOpening);
        QTRY_VERIFY(pageMessageBar(homePage));
        const QString shown = pageMessageBar(homePage)->findChild<QLabel *>(QStringLiteral("messageText"))->text();
        QVERIFY2(shown.contains(QStringLiteral("refused the user name or password")), qPrintable(shown));
        QVERIFY(overlayMessageBars().isEmpty());
        QCOMPARE(home.navigator()->depth(), 1);
        test::saveScreenshot(home.window(), QStringLiteral("kv719_refused_login"));
    }
    // A KV-719 added from its catalog entry gets an address field; once
    // stored it opens from the home list and routes.
    void addedFromTheCatalogOpensAndRoutes()
    {
        // The add form takes a bare IP address: this switch needs port 80.
        auto fake = std::make_unique<FakeKv719Switch>(24);
        if (!fake->listen(FakeKv719Switch::Binding::Port80))
            QSKIP("binding port 80 on a loopback address is not allowed here");
        test::AddEditFixture f;
        MyHomePage *homePage = f.showHome();
        QVERIFY(homePage);
        auto *add = f.open<AddEditPage>(QStringLiteral("719"), QStringLiteral("add"));
        QVERIFY(add);
        QVERIFY(add->ipField());
        test::type(add->nameField(), QStringLiteral("Matrix"));
        test::type(add->ipField(), fake->address());
        test::type(add->userField(), QStringLiteral("admin"));
        test::type(add->passwordField(), QStringLiteral("admin"));
        QTest::mouseClick(add->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(f.atHome());
        QCOMPARE(f.storedByName(QStringLiteral("Matrix"))->ipaddr.get(), fake->address());

        homePage = qobject_cast<MyHomePage *>(f.navigator()->top());
        QTRY_COMPARE(test::homeRowCount(homePage), 1);
        test::clickHomeRow(homePage, 0);
        QTRY_VERIFY(f.navigator()->top()->findChild<MainPage *>());
        auto *page = f.navigator()->top()->findChild<MainPage *>();
        QVERIFY(fake->loggedIn());
        auto *operation = qobject_cast<MatrixOperationTab *>(page->currentTab());
        QVERIFY(operation);
        QTRY_VERIFY(chipFor(operation->outputs(), 12));
        chipFor(operation->outputs(), 12)->tap();
        chipFor(operation->inputs(), 3)->tap();
        QTRY_COMPARE(fake->outputsOf(3), QList<int>{12});
        QVERIFY(f.navigator()->pop());
        QTRY_VERIFY(!fake->loggedIn());
    }
};

QTEST_MAIN(TestKv719FromHome)
#include "tst_kv719_from_home_peer.moc"
