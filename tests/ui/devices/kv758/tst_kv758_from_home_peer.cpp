// A KV-758 added from the catalog has no address of its own: it opens from
// the home list all the same, shows the way to Switch Management, and once
// the user has listed two switches there (fakes on port 80 of loopback
// addresses, typed as bare IP addresses) the page reads them and routes.
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv758/device.h"
#include "peers/kv758/fake_kv758_switch.h"
#include "support/ui/switch_matrix_from_home.h"
#include "support/ui/widget_steps.h"
#include "support/wait_task.h"
#include "ui/devices/framework/matrix_operation_tab.h"
#include "ui/devices/kv758/main_page.h"
#include "ui/widgets/matrix/routing_chip.h"

#include <QPushButton>
#include <QtTest>

using namespace kelzo;
using kelzo::test::chipNamed;
using kelzo::test::FakeKv758Switch;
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
        QPointer<kv758::MainPage> page = test::addSwitchMatrixFromHome<kv758::MainPage>(
            f, QStringLiteral("758"), {first->address(), second->address()}, QStringLiteral("kv758_without_switches"));
        QVERIFY(page);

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
