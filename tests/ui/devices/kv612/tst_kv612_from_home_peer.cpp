// A KV-612 opened the way a user opens it: a tap on its row in the home list
// logs in to the fake switch through the login dispatch and shows the device
// page, which routes, goes to the background and comes back, and closes.
#include "support/ui/home_rows.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv612/device.h"
#include "peers/kv612/fake_kv612_switch.h"
#include "peers/kv612/kv612_records.h"
#include "support/ui/widget_steps.h"
#include "support/wait_task.h"
#include "ui/devices/framework/matrix_operation_tab.h"
#include "ui/devices/kv612/main_page.h"
#include "ui/home/home_fixture.h"
#include "ui/widgets/matrix/routing_chip.h"
#include "ui/widgets/product_list_tile.h"

#include <QtTest>

using namespace kelzo;
using kelzo::test::chipNamed;
using kelzo::test::FakeKv612Switch;

class TestKv612FromHome : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void openRouteBackgroundResumeAndClose()
    {
        FakeKv612Switch fake(24);
        QVERIFY(fake.listen());
        test::HomeFixture home;
        home.probePort = quint16(fake.address().section(u':', 1).toUInt());
        home.store({test::kv612Record(fake.address())});
        MyHomePage *homePage = home.showHome();
        QVERIFY(homePage);
        QTRY_VERIFY(test::homeRowCount(homePage) > 0);
        test::clickHomeRow(homePage, 0);
        QTRY_VERIFY_WITH_TIMEOUT(home.navigator()->top()->findChild<kv612::MainPage *>(), 15000);
        auto *page = home.navigator()->top()->findChild<kv612::MainPage *>();
        QVERIFY(fake.loggedIn());
        QCOMPARE(page->tabLabels(), (QStringList{"Operation", "Inputs", "Outputs", "Status"}));

        // Output P14 to input P3, the way a user does it.
        auto *operation = qobject_cast<MatrixOperationTab *>(page->currentTab());
        QVERIFY(operation);
        QTRY_VERIFY_WITH_TIMEOUT(chipNamed(operation->outputs(), QStringLiteral("P14")), 15000);
        chipNamed(operation->outputs(), QStringLiteral("P14"))->tap();
        chipNamed(operation->inputs(), QStringLiteral("P3"))->tap();
        QTRY_COMPARE(fake.routes().value(2), QList<int>{13});
        test::saveScreenshot(home.window(), QStringLiteral("kv612_opened_from_home"));

        // Background: logged out and the state kept; back: logged in again.
        test::waitTask(page->didChangeAppLifecycleState(AppLifecycleState::paused));
        QVERIFY(!fake.loggedIn());
        test::waitTask(page->didChangeAppLifecycleState(AppLifecycleState::resumed));
        QVERIFY(fake.loggedIn());

        QVERIFY(home.navigator()->pop());
        test::waitTask(awaitPendingStandardDisposeWrite(home.context()));
        QTRY_VERIFY(!fake.loggedIn());
        QCOMPARE(home.navigator()->depth(), 1);
    }
};

QTEST_MAIN(TestKv612FromHome)
#include "tst_kv612_from_home_peer.moc"
