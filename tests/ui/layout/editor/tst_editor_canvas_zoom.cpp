// Zoom and pan on the editing canvas: the wheel, the bottom bar's controls
// and readout, the clamp that keeps a defined canvas inside the chrome, an
// infinite canvas left free, and an operation page held on screen.
#include "core/layout/design/canvas_zoom_settings.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/ui/layout_canvas_fixture.h"
#include "support/ui/layout_canvas_host.h"
#include "ui/base/theme.h"
#include "ui/layout/editor/layout_canvas_zoom_bar.h"

#include <QMenu>
#include <QNativeGestureEvent>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// Lets CanvasZoomSettings write its own entries, so the tests do not repeat the metadata's keys or
// layout.
Json zoomMetadata(bool wheel, double defaultZoom = 1.0)
{
    Json metadata = Json::object();
    CanvasZoomSettings{wheel, defaultZoom}.writeToMetadata(metadata);
    return metadata;
}

// A page of 1920 × 1080 whose buttons lie inside it.
QString zoomPageText(bool wheel, double defaultZoom = 1.0, double width = 1920, double height = 1080)
{
    // Both buttons are 100 × 40, so the content reaches to (700, 440). The fit test's numbers rest
    // on this.
    return test::canvasLayoutText({test::canvasButton("a", 100, 100), test::canvasButton("b", 600, 400)}, {}, width,
                                  height, zoomMetadata(wheel, defaultZoom));
}

} // namespace

// Every test opens a layout text with the zoom settings it needs, then changes zoom or pan through
// the wheel, the bar or the pan and zoom object directly, and reads the outcome back from that
// object. The view is 1600 × 900 in edit mode unless the options say otherwise. Zoom levels are
// compared as doubles, which QCOMPARE does with a small relative tolerance, so a step of 0.1 need
// not be exact.
class TestEditorCanvasZoom : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::Sandbox> m_sandbox;
    std::unique_ptr<test::LayoutCanvasHost> m_host;

    test::LayoutCanvasHost &host() { return *m_host; }
    // Dereferenced without a check, so a host must be open. The bar exists on an operation page as
    // well and is merely hidden there.
    LayoutCanvasZoomBar &bar() { return *m_host->canvas().zoomBar(); }

    void open(const QString &text, test::LayoutCanvasHost::Options options = {.size = QSize(1600, 900)})
    {
        m_host = std::make_unique<test::LayoutCanvasHost>(m_sandbox->context(), text, std::move(options));
        m_host->showAndSettle();
    }

    bool wheel(int deltaY, QPointF at = QPointF(400, 300))
    {
        // Sends a plain vertical turn: no pixel delta, no buttons, no modifiers and no scroll
        // phase. The global position is mapped from the same point, so both agree.
        QWheelEvent event(at, host().canvas().mapToGlobal(at), QPoint(), QPoint(0, deltaY), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&host().canvas(), &event);
        // Tells whether the canvas claimed the turn. An ignored wheel event is left for others, so
        // tests check this as well as the zoom.
        return event.isAccepted();
    }

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }
    void init() { m_sandbox = std::make_unique<test::Sandbox>(); }
    void cleanup()
    {
        // The host uses the sandbox's context and therefore goes first.
        m_host.reset();
        m_sandbox.reset();
    }

    void wheelZoomsOnlyWhenTheLayoutAllowsIt_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("deltaY");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("zoom");
        QTest::newRow("down zooms out a step") << true << -120 << true << 0.9;
        // Only the sign of the delta counts: 15, an eighth of the usual 120, moves the zoom by the
        // same 0.1.
        QTest::newRow("a small notch is a whole step") << true << 15 << true << 1.1;
        QTest::newRow("no vertical delta: not claimed") << true << 0 << false << 1.0;
        // With wheel zoom off the event is neither acted on nor accepted.
        QTest::newRow("wheel zoom off") << false << -120 << false << 1.0;
    }
    void wheelZoomsOnlyWhenTheLayoutAllowsIt()
    {
        QFETCH(bool, enabled);
        QFETCH(int, deltaY);
        QFETCH(bool, accepted);
        QFETCH(double, zoom);
        open(zoomPageText(enabled));
        QCOMPARE(wheel(deltaY), accepted);
        QCOMPARE(host().panZoom().zoomLevel(), zoom);
    }

    void wheelWaitsWhileAPressIsClaimed()
    {
        open(zoomPageText(true));
        // The point lies on button a, which covers (100, 100) to (200, 140), so the canvas claims
        // the press.
        host().press(QPointF(150, 120));
        QVERIFY(host().canvas().pointerClaimed());
        // While the press is held the wheel is refused even though the layout allows it, so the
        // scale cannot change in the middle of a drag. After the release the same turn works
        // again.
        QVERIFY(!wheel(120));
        QCOMPARE(host().panZoom().zoomLevel(), 1.0);
        host().release(QPointF(150, 120));
        QVERIFY(wheel(120));
        QCOMPARE(host().panZoom().zoomLevel(), 1.1);
    }

    void controlsWorkWithTheWheelOff()
    {
        open(zoomPageText(false, 0.75));
        // The editor starts at 1.0 and not at the layout's default of 0.75: one step in gives 1.1,
        // and two steps out give 0.9.
        bar().zoomInButton()->click();
        QCOMPARE(host().panZoom().zoomLevel(), 1.1);
        bar().zoomOutButton()->click();
        bar().zoomOutButton()->click();
        QCOMPARE(host().panZoom().zoomLevel(), 0.9);
        // The entry at index 1 is 50%, and a preset sets the zoom outright instead of stepping
        // from 0.9.
        bar().presetMenu()->actions().at(1)->trigger();
        QCOMPARE(host().panZoom().zoomLevel(), 0.5);
        // Reset is the control that uses the layout's default, and the readout follows it.
        bar().resetButton()->click();
        QCOMPARE(host().panZoom().zoomLevel(), 0.75);
        QCOMPARE(bar().percentButton()->text(), QStringLiteral("75%"));
        // Fit takes the smaller of the two ratios, 1600 / 750 = 2.13 and 900 / 490 = 1.84, so the
        // height decides and the whole content stays visible.
        bar().fitButton()->click();
        // The buttons' extent plus 50 (750 × 490) in the 1600 × 900 view.
        QCOMPARE(host().panZoom().zoomLevel(), std::min(1600 / 750.0, 900 / 490.0));
        // Moves away from 0.75 first, so that the double click on the readout has something to
        // reset.
        host().panZoom().setZoom(2);
        QTest::mouseDClick(bar().percentButton(), Qt::LeftButton);
        QCOMPARE(host().panZoom().zoomLevel(), 0.75);
        // The button is up again (the canvas, not holding a press, ignores it).
        host().releaseView(QPoint(10, 10));
    }

    // The zoom runs from 0.1 to 5.0. At either end the matching button leaves the level as it is
    // instead of passing the limit.
    void zoomStopsAtItsLimits()
    {
        open(zoomPageText(false));
        host().panZoom().setZoom(5.0);
        bar().zoomInButton()->click();
        QCOMPARE(host().panZoom().zoomLevel(), 5.0);
        host().panZoom().setZoom(0.1);
        bar().zoomOutButton()->click();
        QCOMPARE(host().panZoom().zoomLevel(), 0.1);
    }

    void presetAtTheCurrentZoomIsMarked_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<bool>("marked");
        // The match has a tolerance: 0.005 to either side of 1.0 still counts as the 100% preset,
        // and 0.02 does not.
        QTest::newRow("0.995") << 0.995 << true;
        QTest::newRow("1.005") << 1.005 << true;
        QTest::newRow("0.98") << 0.98 << false;
    }
    void presetAtTheCurrentZoomIsMarked()
    {
        QFETCH(double, zoom);
        QFETCH(bool, marked);
        open(zoomPageText(false));
        host().panZoom().setZoom(zoom);
        const QList<QAction *> presets = bar().presetMenu()->actions();
        // The menu's order is fixed, from 25% to 200% with 100% at index 3. Other tests pick
        // presets by index and depend on it.
        QCOMPARE(presets.size(), 7);
        QCOMPARE(presets.at(3)->text(), QStringLiteral("100%"));
        QCOMPARE(presets.at(3)->isChecked(), marked);
        QCOMPARE(presets.at(0)->text(), QStringLiteral("25%"));
        QCOMPARE(presets.at(6)->text(), QStringLiteral("200%"));
    }

    void resetNamesTheNormalisedDefault()
    {
        // The default of 1.8 is not kept as given but normalised to 1.5, and the tooltip has to
        // name the value that reset will really use.
        open(zoomPageText(false, 1.8));
        QCOMPARE(bar().resetButton()->toolTip(), QStringLiteral("Reset zoom to 150%"));
        QCOMPARE(bar().fitButton()->toolTip(), QStringLiteral("Fit layout to screen"));
        QCOMPARE(bar().zoomOutButton()->toolTip(), QStringLiteral("Zoom out"));
        QCOMPARE(bar().zoomInButton()->toolTip(), QStringLiteral("Zoom in"));
        QCOMPARE(bar().panReadout()->toolTip(), QStringLiteral("Reset pan to origin"));
    }

    void aDefinedCanvasStaysInsideTheChrome_data()
    {
        QTest::addColumn<QMarginsF>("insets");
        QTest::addColumn<QPointF>("least");
        QTest::addColumn<QPointF>("greatest");
        // The margins are left, top, right, bottom. The least pan puts the page's far corner at
        // the edge of the free area: 1600 - 300 - 1920 = -620 and 900 - 48 - 1080 = -228. The
        // greatest puts its origin at (200, 12).
        QTest::newRow("both sidebars open") << QMarginsF(200, 12, 300, 48) << QPointF(-620, -228) << QPointF(200, 12);
        // A side without chrome still keeps a margin of 12, so the left bound is 12 and the right
        // one gives 1600 - 12 - 1920 = -332.
        QTest::newRow("both collapsed") << QMarginsF(0, 12, 0, 48) << QPointF(-332, -228) << QPointF(12, 12);
    }
    void aDefinedCanvasStaysInsideTheChrome()
    {
        QFETCH(QMarginsF, insets);
        QFETCH(QPointF, least);
        QFETCH(QPointF, greatest);
        open(zoomPageText(true), {.size = QSize(1600, 900), .chromeInsets = insets});
        // Asks for far more than is allowed in each direction, so the result is the bound itself.
        host().panZoom().setPan(QPointF(-5000, -5000));
        QCOMPARE(host().panZoom().panOffset(), least);
        host().panZoom().setPan(QPointF(5000, 5000));
        QCOMPARE(host().panZoom().panOffset(), greatest);
        // A drag on empty canvas pans only as far.
        host().pressView(QPoint(1000, 800));
        // The drag is (-800, -700) from the greatest pan. With the sidebars open x becomes 200 -
        // 800 = -600, still inside the bound, while y would be -688 and stops at -228.
        host().moveView(QPoint(200, 100));
        host().releaseView(QPoint(200, 100));
        QCOMPARE(host().panZoom().panOffset(),
                 QPointF(std::max(least.x(), greatest.x() - 800), std::max(least.y(), greatest.y() - 700)));
        // A zoom is pulled back once it is done.
        host().panZoom().setPan(QPointF(greatest.x(), greatest.y()));
        QVERIFY(wheel(-120, QPointF(1500, 800)));
        const double zoom = host().panZoom().zoomLevel();
        // The pull back comes after the zoom and not with it, hence the wait.
        QTRY_VERIFY(host().panZoom().panOffset().x() <= std::max(insets.left(), 12.0) + 1e-9);
        // The least x for the new width: at zoom 0.9 the page is 1728 wide, which gives 1600 - 300
        // - 1728 = -428 with the sidebars open. The 1e-9 absorbs rounding.
        const double fx = 1600 - std::max(insets.right(), 12.0) - 1920 * zoom;
        QVERIFY(host().panZoom().panOffset().x() >= std::min(std::max(insets.left(), 12.0), fx) - 1e-9);
    }

    void anInfiniteCanvasPansAnywhere()
    {
        open(zoomPageText(true), {.size = QSize(1600, 900), .infiniteCanvasMode = true});
        host().panZoom().setPan(QPointF(-5000, 4000));
        // Gives a deferred clamp, such as the one that follows a zoom, the chance to run before
        // the pan is compared.
        test::deliverPending();
        QCOMPARE(host().panZoom().panOffset(), QPointF(-5000, 4000));
    }

    // Outside edit mode an empty page has nothing to pan to, so any pan comes back as (0, 0), and
    // the zoom bar is not shown.
    void anEmptyOperationPageIsHeldAtTheOrigin()
    {
        open(test::canvasLayoutText({}), {.editMode = false, .size = QSize(800, 600)});
        host().panZoom().setPan(QPointF(50, -30));
        QCOMPARE(host().panZoom().panOffset(), QPointF(0, 0));
        QVERIFY(!host().canvas().zoomBar()->isVisible());
    }

    void anOperationPageNeverLeavesItsOrigin()
    {
        open(test::canvasLayoutText({test::canvasButton("wide", 0, 0, 1000, 300)}, {}, 1920, 1080),
             {.editMode = false, .size = QSize(800, 600)});
        // The bound follows the content and not the page: the width is 1000 + 50, so the least x
        // is 800 - 1050 = -250, where the page's 1920 would allow -1120. The height of 350 fits
        // into 600, so y stays 0.
        host().panZoom().setPan(QPointF(-900, -50));
        // Content 1050 wide in an 800 view: as far as -250, never right of 0.
        QCOMPARE(host().panZoom().panOffset(), QPointF(-250, 0));
        host().panZoom().setPan(QPointF(30, 0));
        QCOMPARE(host().panZoom().panOffset(), QPointF(0, 0));
    }

    // Without content or page size there is no extent to divide the view by, so fit falls back to
    // 1.0. Starting from 2 shows that the button does set it.
    void fitOnAnEmptyZeroPageKeepsZoomOne()
    {
        open(test::canvasLayoutText({}, {}, 0, 0));
        host().panZoom().setZoom(2);
        bar().fitButton()->click();
        QCOMPARE(host().panZoom().zoomLevel(), 1.0);
    }

    void panReadout()
    {
        // An infinite canvas is used because it does not clamp, so the readout shows exactly the
        // pan that was set.
        open(zoomPageText(false), {.size = QSize(1600, 900), .infiniteCanvasMode = true});
        host().panZoom().setPan(QPointF(-40.4, -7.6));
        // The readout rounds to the nearest whole number and does not cut off: -7.6 is shown as
        // -8.
        QCOMPARE(bar().panReadout()->text(), QStringLiteral("Pan: (-40, -8)"));
        bar().panReadout()->click();
        QCOMPARE(bar().panReadout()->text(), QStringLiteral("Pan: (0, 0)"));
    }

    // The page of 800 × 400 fits the free area of 1100 × 840. The origin asked for by the click
    // would lie beneath the left sidebar, so the clamp moves it to the free area's corner at (200,
    // 12), and the readout shows the pan reached and not the one requested.
    void panReadoutClickOnAFittingCanvasEndsAtTheFreeCorner()
    {
        open(zoomPageText(false, 1.0, 800, 400), {.size = QSize(1600, 900), .chromeInsets = QMarginsF(200, 12, 300, 48)});
        host().panZoom().setPan(QPointF(300, 100));
        bar().panReadout()->click();
        QCOMPARE(host().panZoom().panOffset(), QPointF(200, 12));
        QCOMPARE(bar().panReadout()->text(), QStringLiteral("Pan: (200, 12)"));
    }

    void leavingEditModeReturnsToTheDefaultZoom()
    {
        open(zoomPageText(false, 0.75));
        // In edit mode the bounds are the page's own rectangle, not the extent of its buttons.
        QCOMPARE(host().panZoom().canvasBounds(), std::optional<QRectF>(QRectF(0, 0, 1920, 1080)));
        host().panZoom().setZoom(2);
        host().controller().setEditMode(false);
        // The zoom set while editing is dropped in favour of the layout's default. The wait allows
        // for the change arriving after setEditMode returns.
        QTRY_COMPARE(host().panZoom().zoomLevel(), 0.75);
        QVERIFY(!host().canvas().zoomBar()->isVisible());
    }

    void pinchZoomsAnOperationPageOnlyWhenAllowed_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<double>("zoom");
        QTest::newRow("free zoom on") << true << 1.2;
        QTest::newRow("free zoom off") << false << 1.0;
    }
    void pinchZoomsAnOperationPageOnlyWhenAllowed()
    {
        QFETCH(bool, enabled);
        QFETCH(double, zoom);
        open(zoomPageText(enabled), {.editMode = false, .size = QSize(800, 600)});
        // A two finger pinch with the value 0.2, which is a relative change: 1.0 × (1 + 0.2) =
        // 1.2.
        QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, QPointF(0, 0),
                                  QPointF(0, 0), QPointF(0, 0), 0.2, QPointF());
        QApplication::sendEvent(&host().canvas(), &pinch);
        // The setting that enables the wheel in the editor also governs the pinch on an operation
        // page.
        QCOMPARE(host().panZoom().zoomLevel(), zoom);
    }

    void barControlsTakeTheTabOrder()
    {
        open(zoomPageText(false));
        const QList<QWidget *> expected{bar().zoomOutButton(), bar().percentButton(), bar().zoomInButton(),
                                        bar().resetButton(),   bar().fitButton(),     bar().panReadout()};
        // Compares neighbours, so the loop ends one short of the last. Each next widget must
        // follow directly in the focus chain, so a focusable widget put between two of these
        // controls breaks the test.
        for (qsizetype i = 0; i + 1 < expected.size(); ++i) {
            QVERIFY(expected[i]->focusPolicy() & Qt::TabFocus);
            QCOMPARE(expected[i]->nextInFocusChain(), expected[i + 1]);
        }
        const QString path = test::saveScreenshot(&host(), QStringLiteral("editor_canvas_bottom_bar_1600x900"));
        QVERIFY(!path.isEmpty());
    }
};

QTEST_MAIN(TestEditorCanvasZoom)
#include "tst_editor_canvas_zoom.moc"
