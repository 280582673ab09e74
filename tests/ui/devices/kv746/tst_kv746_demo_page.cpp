// The audio matrix page on the demo address, where nothing goes on the
// network: which pages the bottom navigation offers for the stored groups
// and which one opens, and that changes stay on the page.
#include "core/data/device_data.h"
#include "core/devices/kv746/device.h"
#include "peers/audiomatrix/fake_audio_matrix.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/wait_task.h"
#include "ui/app/main_window.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/devices/kv746/main_page.h"
#include "ui/devices/kv746/output_volume_dialog.h"
#include "ui/devices/kv746/output_volume_slider.h"
#include "ui/widgets/matrix/filter_dialog.h"
#include "core/common/detach.h"
#include "ui/devices/kv746/routing_page.h"
#include "ui/devices/kv746/table_widget.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv746;

namespace {

// Looks through the application's top-level widgets, since the dialog is not reached through the
// page. Only a visible one counts, so waiting for null means waiting until it is hidden.
FilterDialog *shownFilter()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<FilterDialog *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

OutputVolumeModal *shownOutputVolume()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<OutputVolumeModal *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

} // namespace

class TestKv746DemoPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows for the slot of the same name without "_data", which runs once for each. The column
    // names and types here must match its QFETCH lines.
    void pagesOfTheStoredGroups_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<int>("shown");

        QTest::newRow("no saved settings: the group All") << "" << QStringList{"Matrix", "All"} << 1;
        // With two tabs the valid indexes are 0 and 1, so a stored 3 falls back to 0 and not to
        // the last tab. The empty groups map still gives "All".
        QTest::newRow("a stored index beyond the pages: Matrix")
            << R"({"settings":{"lastViewedPageIndex":3},"groups":{}})" << QStringList{"Matrix", "All"} << 0;
        // The tabs follow the ids, not the order in the text. An id may be the string "1", and a
        // group without a name shows as "Group 1". The stored index counts "Matrix" as 0, so 2
        // opens "All".
        QTest::newRow("groups by id, one without id first")
            << R"({"settings":{"lastViewedPageIndex":2},"groups":{"2":{"id":2,"name":"Stage"},"1":{"id":"1"},"x":{"inputs":[1]}}})"
            << QStringList{"Matrix", "Group ?", "All", "Group 1", "Stage"} << 2;
    }

    void pagesOfTheStoredGroups()
    {
        QFETCH(QString, settings);
        QFETCH(QStringList, tabs);
        QFETCH(int, shown);
        applyTheme(*qApp);
        test::Sandbox sandbox;
        test::waitTask(sandbox.context().devices().initDatabase());
        DeviceItem record = test::audioMatrixRecord(QStringLiteral("737"), kDemoAddress);
        record.savemodelist = settings;
        // Declared after the sandbox, so the window is destroyed before the context it uses.
        MainWindow window(sandbox.context());
        window.resize(900, 640);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        // The focus checks on the level field further down need an active window, not just a
        // visible one.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QWidget *top = window.navigator()->pushNamed(QStringLiteral("/MainPageKV737"),
                                                     {{QStringLiteral("deviceItem"), QVariant::fromValue(record)}});
        // The pushed widget may be the page itself or hold it as a descendant, so both are tried.
        QPointer<MainPage> page = qobject_cast<MainPage *>(top) ? qobject_cast<MainPage *>(top) : top->findChild<MainPage *>();
        QVERIFY(page);
        // Once laid out, the page puts the focus in its first field.
        test::settle(page);
        QCOMPARE(page->tabLabels(), tabs);
        QCOMPARE(page->selectedTab(), shown);
        QVERIFY(page->firstPullDone());

        // Changes stay on the page: the demo sends nothing and stores nothing.
        page->selectTab(0);
        // The matrix tab's page is waited for, because the grid and strips below are taken from
        // it.
        QTRY_VERIFY(page->routingPage());
        TableWidget *grid = page->routingPage()->table();
        QCOMPARE(grid->columns().size(), 8);
        // Cells are addressed by port numbers counted from 1, the output first: this is output 2,
        // input 5.
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(2, 5).center());
        QTRY_VERIFY(grid->isOn(2, 5));
        OutputVolumeSliderVertical *strip = page->routingPage()->strips()->strips().at(0);
        strip->field()->setFocus();
        strip->field()->setText(QStringLiteral("-3"));
        QTest::keyClick(strip->field(), Qt::Key_Return);
        // The first strip belongs to output "1". The typed text must arrive as the number -3,
        // because a JSON string would not compare equal.
        QTRY_COMPARE(page->device()->ports["outputs"]["1"]["vol"][0], Json(-3));
        QTRY_VERIFY(!strip->field()->hasFocus());
        // The filter part runs for one row only; the other rows end here.
        if (QTest::currentDataTag() != QByteArray("groups by id, one without id first"))
            return;
        test::saveScreenshot(&window, QStringLiteral("kv737_demo_groups"));

        // The filter hides a column, a row and its strip; the output's mix levels still list every input.
        detach(page->runMenuEntry(QStringLiteral("Filter")), QStringLiteral("filter"));
        QTRY_VERIFY(shownFilter());
        shownFilter()->box(PortSide::inputs, QStringLiteral("2"))->click();
        shownFilter()->box(PortSide::outputs, QStringLiteral("3"))->click();
        shownFilter()->finish();
        QTRY_VERIFY(!shownFilter());
        // The lists hold port numbers, not positions, so hiding input 2 leaves a gap after 1 and
        // shifts nothing.
        QCOMPARE(grid->columns(), (QList<int>{1, 3, 4, 5, 6, 7, 8}));
        QCOMPARE(grid->rows(), (QList<int>{1, 2, 4, 5, 6, 7, 8}));
        QCOMPARE(page->routingPage()->strips()->strips().size(), 7);
        grid->outputNameButton(2)->click();
        QTRY_VERIFY(shownOutputVolume());
        QCOMPARE(shownOutputVolume()->fields().size(), 8);
        shownOutputVolume()->reject();
        QTRY_VERIFY(!shownOutputVolume());
    }
};

QTEST_MAIN(TestKv746DemoPage)
#include "tst_kv746_demo_page.moc"
