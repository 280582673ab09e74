// A KV-759 added from the catalog has no address of its own: it opens from
// the home list all the same, shows the way to Switch Management, and once
// the user has listed two switches there (fakes on port 80 of loopback
// addresses, typed as bare IP addresses) the page logs in to them, reads them
// and routes; leaving it stores the list and logs out of both.
#include "core/common/json_read.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv759/device.h"
#include "peers/kv759/fake_kv759_switch.h"
#include "peers/kv759/kv759_records.h"
#include "support/ui/home_rows.h"
#include "support/ui/switch_matrix_from_home.h"
#include "support/ui/widget_steps.h"
#include "support/wait_task.h"
#include "ui/devices/framework/matrix_operation_tab.h"
#include "ui/devices/kv759/main_page.h"
#include "ui/home/home_fixture.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/matrix/routing_chip.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace kelzo;
using kelzo::test::chipNamed;
using kelzo::test::FakeKv759Switch;
using kelzo::test::topPage;

class TestKv759FromHome : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addedWithoutAddressThenSwitchesListed()
    {
        auto first = std::make_unique<FakeKv759Switch>();
        auto second = std::make_unique<FakeKv759Switch>();
        if (!first->listenOnPort80() || !second->listenOnPort80())
            QSKIP("binding port 80 on a loopback address is not allowed here");
        test::AddEditFixture f;
        QPointer<kv759::MainPage> page = test::addSwitchMatrixFromHome<kv759::MainPage>(
            f, QStringLiteral("759"), {first->address(), second->address()}, QStringLiteral("kv759_without_switches"));
        QVERIFY(page);

        // The poll logs in to the new switches, then reads them.
        auto *device = static_cast<kv759::Device *>(page->matrix());
        QTRY_VERIFY_WITH_TIMEOUT(device->outputList.size() == 22, 20000);
        QVERIFY(first->loggedIn() && second->loggedIn());
        auto *operation = qobject_cast<MatrixOperationTab *>(page->currentTab());
        QVERIFY(operation);
        QTRY_VERIFY(chipNamed(operation->outputs(), QStringLiteral("P12")));
        chipNamed(operation->outputs(), QStringLiteral("P12"))->tap();
        chipNamed(operation->inputs(), QStringLiteral("P3"))->tap();
        QTRY_COMPARE(first->ports[11].pvid, 30);
        QCOMPARE(first->ports[11].untagged, (QList<int>{30}));
        test::saveScreenshot(f.window(), QStringLiteral("kv759_listed_switches"));

        QVERIFY(f.navigator()->pop());
        QTRY_VERIFY(!page);
        test::waitTask(awaitPendingStandardDisposeWrite(f.context()));
        // Both switches are KV-759s of 24 ports, the second one added on the page.
        const Json stored = Json::parse(f.storedByName(QStringLiteral("Matrix"))->portnamelist.get().toStdString());
        const Json &list = json::arrayAt(stored, {"options", "switches"});
        QCOMPARE(int(list.size()), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(json::memberText(list[i], "ipaddr"), (i == 0 ? first : second)->address());
            QCOMPARE(json::memberText(list[i], "model"), QStringLiteral("KV-759"));
            QCOMPARE(json::memberInt(list[i], "portCount"), 24);
        }
        QVERIFY(!first->postsTo(QStringLiteral("/goform/loginOut")).isEmpty());
        QVERIFY(!second->postsTo(QStringLiteral("/goform/loginOut")).isEmpty());
        QVERIFY(!first->loggedIn() && !second->loggedIn());
    }

    // Switches that show their login page again refused the user name or
    // password, and the home list says so and what to do.
    void aRefusedLoginSaysWhy()
    {
        auto first = std::make_unique<FakeKv759Switch>();
        auto second = std::make_unique<FakeKv759Switch>();
        QVERIFY(first->listen() && second->listen());
        test::HomeFixture home;
        home.store({test::kv759Record({first->address(), second->address()}, QStringLiteral("nope"))});
        MyHomePage *homePage = home.showHome();
        QVERIFY(homePage);
        test::clickHomeRow(homePage, 0);
        QTRY_VERIFY_WITH_TIMEOUT(!homePage->controller()->isOpening, 20000);
        QTRY_VERIFY(pageMessageBar(homePage));
        const QString shown = pageMessageBar(homePage)->findChild<QLabel *>(QStringLiteral("messageText"))->text();
        QVERIFY2(shown.contains(QStringLiteral("refused the user name or password")), qPrintable(shown));
        QVERIFY(!shown.contains(QStringLiteral("Network connection error")));
        QCOMPARE(home.navigator()->depth(), 1);
        test::saveScreenshot(home.window(), QStringLiteral("kv759_refused_login"));
    }
};

QTEST_MAIN(TestKv759FromHome)
#include "tst_kv759_from_home_peer.moc"
