// Port names a KV-735/736's switches keep, with tags and ampersands in them,
// drawn as they stand on every tab of the page and in its filter.
#include "core/devices/fabric/device.h"
#include "core/devices/fabric/switch_blocks.h"
#include "core/devices/framework/page_lifecycle.h"
#include "peers/fabric/fabric_records.h"
#include "support/ui/device_page_fixture.h"
#include "support/ui/drawn_text.h"
#include "support/ui/widget_steps.h"
#include "ui/devices/fabric/main_page.h"
#include "ui/devices/framework/matrix_operation_tab.h"
#include "ui/widgets/matrix/filter_dialog.h"
#include "ui/widgets/matrix/routing_chip.h"

#include <QtTest>

using namespace kelzo;
using kelzo::fabric::MainPage;
using kelzo::test::DevicePageFixture;

// Puts two awkward names into a demo switch's stored settings, opens the main page on that record
// and checks how the names are drawn. The names pass from the JSON block into the record, from
// there to the device's ports and on to the chips, the tabs and the filter dialog. The test ends
// by leaving the page and waiting for its pending write while the environment still exists.
class TestFabricSuppliedNames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void drawnAsTheyStand()
    {
        const QString input = test::kNameWithScript;
        const QString output = test::kNameInBold;
        // The demo's switch keeps the ports its record holds, names and all.
        Json block = fabric::buildDemoSwitchSettings(28, 1);
        // A reference into block, so the two names below land in block itself. They must be set
        // before block is assigned to stored["1"], which takes its own copy.
        Json &records = block[fabric::kPortsPath.toStdString()]["ports"];
        records[0]["portAlias"] = input.toStdString();
        records[12]["portAlias"] = output.toStdString();
        Json stored = parseJson(test::fabricSwitchSettings({kDemoAddress}).toUtf8());
        // Replaces the whole entry under key "1"; the rest of the generated settings stays as it
        // was.
        stored["1"] = block;
        DevicePageFixture env;
        // A QPointer turns null when the page is deleted, which is what the wait after pop() looks
        // for.
        QPointer<MainPage> page = env.open<MainPage>(test::fabricRecord(kDemoAddress, QStringLiteral("736"), toJsonText(stored)),
                                                     QStringLiteral("/MainPageKV736"));
        QVERIFY(page);
        auto *operation = qobject_cast<MatrixOperationTab *>(page->currentTab());
        QVERIFY(operation);
        // The chip shows that the switch's ports have arrived; checking the tabs earlier could
        // look at a page without names.
        QTRY_VERIFY(test::chipNamed(operation->inputs(), input));
        // The helper's text is compared with an empty one, so a failure prints what it returned.
        QCOMPARE(test::drawnOnEveryTab(page, {input, output}, QStringLiteral("fabric_supplied_names_tab")), QString());
        (void)page->runMenuEntry(QStringLiteral("Filter"));
        FilterDialog *filter = nullptr;
        // The lookup is repeated on each poll, as the dialog may not exist at first; the
        // assignment comes before isVisible() so that null is caught.
        QTRY_VERIFY((filter = env.window()->findChild<FilterDialog *>()) && filter->isVisible());
        QCOMPARE(test::drawnAsItStands(filter, input, 1), QString());
        QCOMPARE(test::drawnAsItStands(filter, output, 1), QString());
        test::saveScreenshot(filter, QStringLiteral("fabric_supplied_names_filter"));
        QTest::mouseClick(filter->findChild<QPushButton *>(QStringLiteral("closeButton")), Qt::LeftButton);
        QTRY_VERIFY(!env.window()->findChild<FilterDialog *>());

        env.navigator()->pop();
        QTRY_VERIFY(!page);
        // Uses env's context, so it has to finish before env leaves the scope.
        test::waitTask(awaitPendingStandardDisposeWrite(env.context()));
    }
};

QTEST_MAIN(TestFabricSuppliedNames)
#include "tst_fabric_supplied_names.moc"
