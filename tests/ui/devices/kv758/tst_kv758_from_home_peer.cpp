// A KV-758 added from the catalog has no address of its own: it opens from
// the home list all the same, shows the way to Switch Management, and once
// the user has listed two switches there (fakes on port 80 of loopback
// addresses, typed as bare IP addresses) the page reads them and routes.
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv758/device.h"
#include "peers/kv758/fake_kv758_switch.h"
#include "support/ui/home_rows.h"
#include "support/ui/widget_steps.h"
#include "support/wait_task.h"
#include "ui/add_edit/add_edit_fixture.h"
#include "ui/devices/add_edit/add_edit_page.h"
#include "ui/devices/framework/matrix_operation_tab.h"
#include "ui/devices/kv758/main_page.h"
#include "ui/devices/kinds/vlan_switch/switch_management_page.h"
#include "ui/home/home_fixture.h"
#include "ui/widgets/matrix/routing_chip.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using kelzo::test::chipNamed;
using kelzo::test::FakeKv758Switch;
using kelzo::test::retype;
using kelzo::test::topPage;

class TestKv758FromHome : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addedWithoutAddressThenSwitchesListed()
    {
        auto first = std::make_unique<FakeKv758Switch>(12);
        auto second = std::make_unique<FakeKv758Switch>(12);
        if (!first->listen(FakeKv758Switch::Binding::Port80) || !second->listen(FakeKv758Switch::Binding::Port80))
            QSKIP("binding port 80 on a loopback address is not allowed here");
        test::AddEditFixture f;
        QVERIFY(f.showHome());
        auto *add = f.open<AddEditPage>(QStringLiteral("758"), QStringLiteral("add"));
        QVERIFY(add);
        QVERIFY(!add->ipField());
        test::type(add->nameField(), QStringLiteral("Matrix"));
        test::type(add->userField(), QStringLiteral("admin"));
        test::type(add->passwordField(), QStringLiteral("admin"));
        QTest::mouseClick(add->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(f.atHome());

        auto *homePage = qobject_cast<MyHomePage *>(f.navigator()->top());
        QTRY_COMPARE(test::homeRowCount(homePage), 1);
        test::clickHomeRow(homePage, 0);
        QTRY_VERIFY(topPage<kv758::MainPage>(f.navigator()));
        QPointer<kv758::MainPage> page = topPage<kv758::MainPage>(f.navigator());
        QTRY_VERIFY(page->noSwitchNotice()->isVisible());
        test::saveScreenshot(f.window(), QStringLiteral("kv758_without_switches"));

        QTest::mouseClick(page->noSwitchNotice()->findChild<QPushButton *>(QStringLiteral("openSwitchManagement")),
                          Qt::LeftButton);
        QTRY_VERIFY(topPage<vlanswitch::SwitchManagementPage>(f.navigator()));
        auto *management = topPage<vlanswitch::SwitchManagementPage>(f.navigator());
        QCOMPARE(management->switchCount(), 1);
        retype(management->card(0).address, first->address());
        QTest::mouseClick(management->addButton(), Qt::LeftButton);
        retype(management->card(1).address, second->address());
        QTest::mouseClick(management->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!topPage<vlanswitch::SwitchManagementPage>(f.navigator()));
        QVERIFY(page && page->noSwitchNotice()->isHidden());

        // The poll logs in to the new switches, then reads them.
        auto *device = static_cast<kv758::Device *>(page->matrix());
        QTRY_VERIFY_WITH_TIMEOUT(device->outputList.size() == 10, 20000);
        QVERIFY(first->loggedIn() && second->loggedIn());
        auto *operation = qobject_cast<MatrixOperationTab *>(page->currentTab());
        QVERIFY(operation);
        QTRY_VERIFY(chipNamed(operation->outputs(), QStringLiteral("P7")));
        chipNamed(operation->outputs(), QStringLiteral("P7"))->tap();
        chipNamed(operation->inputs(), QStringLiteral("P3"))->tap();
        QTRY_COMPARE(first->ports[6].membership, QStringLiteral("30UP"));
        test::saveScreenshot(f.window(), QStringLiteral("kv758_listed_switches"));

        QVERIFY(f.navigator()->pop());
        QTRY_VERIFY(!page);
        test::waitTask(awaitPendingStandardDisposeWrite(f.context()));
        const QString stored = f.storedByName(QStringLiteral("Matrix"))->portnamelist.get();
        QVERIFY(stored.contains(first->address()) && stored.contains(second->address()));
        QVERIFY(!first->loggedIn() && !second->loggedIn());
    }
};

QTEST_MAIN(TestKv758FromHome)
#include "tst_kv758_from_home_peer.moc"
