// A KV-759 added from the catalog has no address of its own: it opens from
// the home list all the same, shows the way to Switch Management, and once
// the user has listed two switches there (fakes on port 80 of loopback
// addresses, typed as bare IP addresses) the page logs in to them, reads them
// and routes; leaving it stores the list and logs out of both.
#include "core/common/json_read.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv759/device.h"
#include "peers/kv759/fake_kv759_switch.h"
#include "support/ui/switch_matrix_from_home.h"
#include "support/ui/widget_steps.h"
#include "support/wait_task.h"
#include "ui/devices/framework/matrix_operation_tab.h"
#include "ui/devices/kv759/main_page.h"
#include "ui/widgets/matrix/routing_chip.h"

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
};

QTEST_MAIN(TestKv759FromHome)
#include "tst_kv759_from_home_peer.moc"
