// Where the wizard's panels open by window width, how wide side panels are,
// the step header's percentages and the port grids' columns.
#include "ui/tools/provisioning/wizard_page_fixture.h"
#include "ui/base/theme.h"
#include "ui/tools/provisioning/av_wizard_chrome.h"
#include "ui/tools/provisioning/av_wizard_layout.h"
#include "ui/tools/provisioning/av_wizard_panel_header.h"
#include "ui/tools/provisioning/av_wizard_panel_host.h"
#include "ui/tools/provisioning/av_wizard_panel_overlay.h"
#include "ui/tools/provisioning/av_wizard_panels.h"
#include "ui/tools/provisioning/av_wizard_port_grid.h"
#include "ui/tools/provisioning/wizard_step_header.h"

#include <QApplication>
#include <QLabel>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::provisioning;
using test::WizardPageFixture;

namespace {

// Serves as the body builder that panelFromRunStep passes to AvWizardPanels::open. The parent
// handed in owns the label, so nothing here deletes it.
QWidget *bodyWithText(QWidget *parent)
{
    auto *label = new QLabel(QStringLiteral("Panel body"), parent);
    label->setObjectName(QStringLiteral("testPanelBody"));
    return label;
}

// Manual cabling without a port plan template gives the shortest walk, Setup (0) and then Run (3),
// so a page can be opened at Run without any switch details filled in.
ProvisionJob manualJob()
{
    ProvisionJob job = ProvisionJob::create();
    job.portIsolationMode = PortIsolationMode::manualPhysical;
    job.usePortPlanTemplate = false;
    return job;
}

} // namespace

// QtTest feeds a slot such as sizeRules from the rows of sizeRules_data and matches the columns by
// name, so a column and its QFETCH must be renamed together. The first four tests call the layout
// rules and single widgets directly; the last two open a whole page through WizardPageFixture and
// check that the form a panel takes agrees with those rules.
class TestProvisioningWizardLayout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }

    void sizeRules_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("drawer");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<int>("extent");
        // Up to 899 the extent follows 92% of the width: 599 gives 551.08, so 551. At 320 that
        // share would be about 294, yet 300 is expected, and at 280 the panel takes the full 280,
        // because 300 would not fit.
        QTest::newRow("280") << 280 << true << false << false << 280;
        QTest::newRow("320") << 320 << true << false << false << 300;
        QTest::newRow("599") << 599 << true << false << false << 551;
        // Exactly one of the three flags is true in each row. The pairs 599/600 and 899/900 sit on
        // either side of the two switches, so a comparison that is off by one fails here.
        QTest::newRow("600") << 600 << false << true << false << 552;
        QTest::newRow("800") << 800 << false << true << false << 736;
        QTest::newRow("899") << 899 << false << true << false << 827;
        // From 900 on the share is 48%: 900 gives 432, 1000 gives 480 and 1600 gives 768. The
        // extent therefore drops from 827 to 432 between 899 and 900.
        QTest::newRow("900") << 900 << false << false << true << 432;
        QTest::newRow("1000") << 1000 << false << false << true << 480;
        QTest::newRow("1600") << 1600 << false << false << true << 768;
    }
    void sizeRules()
    {
        QFETCH(int, width);
        QFETCH(bool, phone);
        QFETCH(bool, drawer);
        QFETCH(bool, wide);
        QFETCH(int, extent);
        QCOMPARE(AvWizardLayout::usePhoneLayout(width), phone);
        QCOMPARE(AvWizardLayout::useTabletDrawer(width), drawer);
        QCOMPARE(AvWizardLayout::useWideSidePanel(width), wide);
        QCOMPARE(AvWizardLayout::sidePanelExtent(width), extent);
    }

    void compactChrome_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<bool>("equalSplit");
        // The two answers are independent of each other: 800x600 and 500x650 are compact without
        // an equal split, 1280x800 and 1920x1080 have both, and 700x900 has neither. Compact does
        // not simply mean a small window.
        QTest::newRow("800x600") << QSize(800, 600) << true << false;
        QTest::newRow("1920x1080") << QSize(1920, 1080) << true << true;
        QTest::newRow("1280x800") << QSize(1280, 800) << true << true;
        QTest::newRow("700x900") << QSize(700, 900) << false << false;
        QTest::newRow("500x650") << QSize(500, 650) << true << false;
    }
    void compactChrome()
    {
        QFETCH(QSize, window);
        QFETCH(bool, compact);
        QFETCH(bool, equalSplit);
        QCOMPARE(AvWizardLayout::useCompactChrome(window), compact);
        QCOMPARE(AvWizardLayout::useEqualRunSplit(window), equalSplit);
    }

    void headerPercentages_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("percents");
        // The share counts the current step as done and is rounded to a whole percent: position 0
        // of 6 is 1/6, 16.7, so 17; position 3 is 4/6, 66.7, so 67. The last position must come
        // out as exactly 100.
        QTest::newRow("6 steps") << 6 << QList<int>{17, 33, 50, 67, 83, 100};
        QTest::newRow("4 steps") << 4 << QList<int>{25, 50, 75, 100};
    }
    void headerPercentages()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, percents);
        // One header takes all the set() calls of a row, so set() has to replace the earlier
        // labels and taps. If old taps stayed behind, the comparison of taps.size() with count
        // would fail on the second call.
        WizardStepHeader header;
        for (int position = 0; position < count; ++position) {
            QCOMPARE(WizardStepHeader::percent(position, count), percents[position]);
            for (bool compact : {true, false}) {
                header.set(position, count, QStringLiteral("Run"), QStringLiteral("Sub"), [](int) {}, compact);
                QCOMPARE(header.findChild<QLabel *>(QStringLiteral("stepPercent"))->text(),
                         QString::number(percents[position]) + QStringLiteral("%"));
                // Only the steps done and the current one take a tap.
                const QList<QWidget *> taps = header.stepTaps();
                QCOMPARE(taps.size(), count);
                for (int i = 0; i < count; ++i)
                    QCOMPARE(taps[i]->isEnabled(), i <= position);
            }
        }
    }

    void gridColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("380") << 380 << 6;
        QTest::newRow("420") << 420 << 8;
        QTest::newRow("700") << 700 << 10;
        QTest::newRow("1200") << 1200 << 12;
    }
    void gridColumns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QWidget window;
        window.resize(width, 700);
        // The window is never shown and the grid gets no size of its own, so the expected column
        // count can only follow from the width of the window it sits in. The window owns the grid
        // and deletes it.
        auto *grid = new AvWizardPortGrid(&window);
        // One cell is enough: the 6 to 12 columns expected show that the count does not shrink to
        // the number of cells.
        grid->setCells({{1, AvWizardPortCellLook::Kind::selected, {}}});
        QCOMPARE(grid->columns(), columns);
    }

    // A panel opened from inside the Run step finds the page's host.
    void panelFromRunStep_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("form");
        // The widths are the edges from sizeRules_data, so the form must change exactly where
        // usePhoneLayout, useTabletDrawer and useWideSidePanel do.
        QTest::newRow("599") << 599 << "sheet";
        QTest::newRow("600") << 600 << "drawer";
        QTest::newRow("800") << 800 << "drawer";
        QTest::newRow("899") << 899 << "drawer";
        QTest::newRow("900") << 900 << "sidebar";
    }
    void panelFromRunStep()
    {
        QFETCH(int, width);
        QFETCH(QString, form);
        WizardPageFixture fixture;
        auto page = fixture.pageAt(QSize(width, 700), manualJob(), 3);
        QVERIFY(page);
        QWidget *step = page->stepWidget();
        // open() below gets the step as its context, so the host has to be reachable from there. A
        // panel opened from outside the host becomes a sheet instead, as panelFromMenuIsASheet
        // shows.
        QCOMPARE(AvWizardPanelHost::maybeOf(step), page->panelHost());
        // As the Run step does on every change.
        page->panelController().setSidebarAvailable(AvWizardLayout::useWideSidePanel(width));
        bool placed = false;
        // The coroutine reads its captures through this closure, so the closure is kept in a named
        // variable that outlives the task. A temporary lambda would be gone when the coroutine
        // resumes after a sheet closes.
        auto open = [&]() -> QCoro::Task<void> {
            co_await AvWizardPanels::open(bodyWithText, step, AvWizardPanelKind::technicalLog, QStringLiteral("Technical log"));
            placed = true;
        };
        // A QCoro task starts running at the call. For a sidebar or a drawer it is already past
        // the await when open() returns, so placed can be checked without waiting; for a sheet it
        // stays suspended until the sheet is closed.
        auto task = open();
        if (form == QLatin1String("sidebar")) {
            QVERIFY(placed);
            QCOMPARE(page->panelController().requestedSidebarKind(), std::optional(AvWizardPanelKind::technicalLog));
            QVERIFY(!page->panelController().hasDrawer());
            QVERIFY(!AvWizardPanels::openSheet(page.get()));
        } else if (form == QLatin1String("drawer")) {
            QVERIFY(placed);
            QTRY_VERIFY(page->endDrawer() && page->endDrawer()->isVisible());
            QCOMPARE(page->endDrawer()->header()->findChild<QLabel *>(QStringLiteral("panelTitle"))->toolTip(),
                     QStringLiteral("Technical log"));
            // The page width caps the extent: at 600 the panel is 552 wide, at 899 it is 827.
            QCOMPARE(page->endDrawer()->panel()->width(), std::min(page->width(), AvWizardLayout::sidePanelExtent(width)));
            QVERIFY(!AvWizardPanels::openSheet(page.get()));
            if (width == 600 || width == 800)
                test::saveScreenshot(page.get(), QStringLiteral("provisioning_wizard_drawer_%1").arg(width));
            // Escape closes the drawer first and the page stays.
            QTest::keyClick(page->endDrawer(), Qt::Key_Escape);
            // The overlay and the controller's drawer state are cleared separately, so both are
            // awaited; a controller that still reported a drawer would disagree with what is on
            // screen.
            QTRY_VERIFY(!page->endDrawer());
            QTRY_VERIFY(!page->panelController().hasDrawer());
        } else {
            auto *sheet = qobject_cast<AvWizardPanelOverlay *>(AvWizardPanels::openSheet(page.get()));
            QVERIFY(sheet);
            QVERIFY(!placed);
            QVERIFY(!page->panelController().hasDrawer());
            // At a page height of 700 the sheet's panel is 644 high.
            QCOMPARE(sheet->panel()->height(), qRound(0.92 * page->height()));
            sheet->header()->closeButton()->click();
            QTRY_VERIFY(placed);
        }
        QVERIFY(task.isReady());
    }

    // The page's own menu lies outside its panel host: a sheet at every width.
    void panelFromMenuIsASheet_data()
    {
        QTest::addColumn<QSize>("window");
        // The sizes cover phone, drawer and side panel widths, so a menu panel that followed the
        // window width would fail in at least one row.
        QTest::newRow("599") << QSize(599, 700);
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("899") << QSize(899, 700);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void panelFromMenuIsASheet()
    {
        QFETCH(QSize, window);
        WizardPageFixture fixture;
        ProvisionJob job = manualJob();
        job.logLines = QStringList{QStringLiteral("[bench] first"), QStringLiteral("[bench] second")};
        auto page = fixture.pageAt(window, job, 3);
        QVERIFY(page);
        // At 1920 this makes a sidebar available, and the panel must still not go there, which the
        // check of requestedSidebarKind() below confirms.
        page->panelController().setSidebarAvailable(AvWizardLayout::useWideSidePanel(window.width()));
        QAction *log = nullptr;
        for (QAction *a : page->menuItems())
            if (a->objectName() == QLatin1String("log"))
                log = a;
        QVERIFY(log);
        // The text after the tab is the number of log lines, 2 for the two lines put into the job
        // above.
        QCOMPARE(log->text(), QStringLiteral("Technical log\t2 lines"));
        log->trigger();
        QTRY_VERIFY(AvWizardPanels::openSheet(page.get()));
        QVERIFY(!page->panelController().hasDrawer());
        QVERIFY(!page->panelController().requestedSidebarKind());
        auto *sheet = qobject_cast<AvWizardPanelOverlay *>(AvWizardPanels::openSheet(page.get()));
        // The handle drags it within its bounds.
        sheet->setExtent(0.2);
        QCOMPARE(sheet->extent(), AvWizardPanelOverlay::kSheetMin);
        // Setting the extent back to its start value undoes the drag to the minimum, so the
        // picture shows the sheet as it opens.
        sheet->setExtent(AvWizardPanelOverlay::kSheetStart);
        if (window == QSize(800, 600) || window == QSize(1920, 1080))
            test::saveScreenshot(page.get(), QStringLiteral("provisioning_wizard_menu_sheet_%1x%2").arg(window.width()).arg(window.height()));
        QTest::keyClick(sheet, Qt::Key_Escape);
        QTRY_VERIFY(!AvWizardPanels::openSheet(page.get()));
        // Escape must be used up by the sheet. Had it reached the page as well, the wizard would
        // have been asked to leave.
        QCOMPARE(page->controller().step(), 3);
    }
};

// The class with Q_OBJECT lives in this .cpp, so the generated .moc has to be included after it;
// without that the test does not link.
QTEST_MAIN(TestProvisioningWizardLayout)
#include "tst_provisioning_wizard_layout.moc"
