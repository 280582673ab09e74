// The canvas geometry: the visible rectangle and what is in it, the pan
// limits of a defined canvas in edit mode, the edit-mode container, the
// operation-mode pan plan and the size the canvas takes from its content.
#include "core/layout/editor/layout_canvas_viewport.h"
#include "core/layout/model/button_component.h"

#include <QtTest>
#include <cmath>
#include <limits>

using namespace kelzo::layout;

namespace {

ComponentPtr box(double x, double y, double width, double height)
{
    // Each box gets the same id and text, which is enough here because these tests compare
    // geometry.
    return std::make_shared<ButtonComponent>(QStringLiteral("b"), QStringLiteral("B"), x, y, width, height);
}

// screen = canvas × zoom + pan
ScreenToCanvas mapping(double zoom, QPointF pan)
{
    // This is the inverse of the formula above: with zoom 2 and pan (100, 50), screen (0, 0)
    // becomes canvas (-50, -25). Zoom must not be 0. The captures are by value, so the function
    // can outlive this call.
    return [zoom, pan](const QPointF &screen) { return (screen - pan) / zoom; };
}

} // namespace

class TestEditorSelectionViewport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void visibleRect_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPointF>("pan");
        QTest::addColumn<QRectF>("expected");
        // The 800 by 600 viewport grows by 300 on each side, which gives 800 + 600 = 1400 and 600
        // + 600 = 1200.
        QTest::newRow("zoom 1, no pan") << 1.0 << QPointF() << QRectF(-300, -300, 1400, 1200);
        // The margin is in screen pixels, so zoom 2 halves it to 150 canvas units. The bare
        // viewport spans (-50, -25) to (350, 275), and the expected rectangle spans (-200, -175)
        // to (500, 425).
        QTest::newRow("zoom 2, panned") << 2.0 << QPointF(100, 50) << QRectF(-200, -175, 700, 600);
        // Here the same 300 pixels cover 600 canvas units: 1600 + 1200 = 2800 wide and 1200 + 1200
        // = 2400 high.
        QTest::newRow("zoom 0.5") << 0.5 << QPointF() << QRectF(-600, -600, 2800, 2400);
        // A mirrored mapping still gives left and top as the smaller values.
        QTest::newRow("mirrored") << -1.0 << QPointF() << QRectF(-1100, -900, 1400, 1200);
    }
    void visibleRect()
    {
        QFETCH(double, zoom);
        QFETCH(QPointF, pan);
        QFETCH(QRectF, expected);
        QCOMPARE(layoutCanvasVisibleRect(mapping(zoom, pan), QSizeF(800, 600)), expected);
    }

    void componentVisibility_data()
    {
        QTest::addColumn<QRectF>("component");
        QTest::addColumn<bool>("visible");
        // Visible rectangle: (0, 0) to (1000, 800).
        QTest::newRow("inside") << QRectF(100, 100, 50, 50) << true;
        QTest::newRow("overlapping the left edge") << QRectF(-20, 100, 50, 50) << true;
        // Sharing an edge is not overlap: this box ends at x 0, exactly where the visible
        // rectangle begins. The next three rows check the other sides.
        QTest::newRow("right edge on the left edge") << QRectF(-50, 100, 50, 50) << false;
        QTest::newRow("left edge on the right edge") << QRectF(1000, 100, 50, 50) << false;
        QTest::newRow("bottom edge on the top edge") << QRectF(100, -50, 50, 50) << false;
        QTest::newRow("top edge on the bottom edge") << QRectF(100, 800, 50, 50) << false;
        // A component without a positive width or height is judged by its x and y alone.
        QTest::newRow("zero width, point inside") << QRectF(100, 100, 0, 40) << true;
        // The line runs from y -10 to 30 and so crosses the visible area, but its point (100, -10)
        // is outside, and the point decides.
        QTest::newRow("zero width, point outside") << QRectF(100, -10, 0, 40) << false;
        // For a point the left and top edges count as inside, while the right and bottom edges, in
        // the next two rows, count as outside.
        QTest::newRow("zero size at the top-left corner") << QRectF(0, 0, 0, 0) << true;
        QTest::newRow("zero size on the right edge") << QRectF(1000, 100, 0, 0) << false;
        QTest::newRow("zero size on the bottom edge") << QRectF(100, 800, 0, 0) << false;
        QTest::newRow("negative height, point inside") << QRectF(500, 500, 10, -40) << true;
    }
    void componentVisibility()
    {
        QFETCH(QRectF, component);
        QFETCH(bool, visible);
        const ComponentPtr c = box(component.x(), component.y(), component.width(), component.height());
        QCOMPARE(layoutComponentIntersectsVisible(*c, QRectF(0, 0, 1000, 800)), visible);
    }

    void definedPanLimits_data()
    {
        QTest::addColumn<QSizeF>("content");
        QTest::addColumn<QMarginsF>("insets");
        QTest::addColumn<QSizeF>("viewport");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("minX");
        QTest::addColumn<double>("maxX");
        QTest::addColumn<double>("minY");
        QTest::addColumn<double>("maxY");
        const QMarginsF noInsets;
        // QMarginsF takes left, top, right, bottom, so the left inset is 200 and the right one
        // 300.
        const QMarginsF chrome(200, 12, 300, 48);
        // An inset below 12 counts as 12. Content that fits may move between the two insets: x
        // from 12 to 1000 - 12 - 500 = 488, y from 12 to 800 - 12 - 400 = 388.
        QTest::newRow("fits, zero insets keep 12") << QSizeF(500, 400) << noInsets << QSizeF(1000, 800) << 1.0 << 12.0
                                                   << 488.0 << 12.0 << 388.0;
        // For content larger than the band the two ends swap roles: 1000 - 12 - 2000 = -1012
        // becomes the minimum and the left inset, 12, the maximum. The height still fits, so y
        // keeps the order of the row above.
        QTest::newRow("wider than the band") << QSizeF(2000, 400) << noInsets << QSizeF(1000, 800) << 1.0 << -1012.0
                                             << 12.0 << 12.0 << 388.0;
        // Insets above 12 are used as they are: x goes down to 1600 - 300 - 1920 = -620 and y down
        // to 900 - 48 - 1080 = -228.
        QTest::newRow("full chrome") << QSizeF(1920, 1080) << chrome << QSizeF(1600, 900) << 1.0 << -620.0 << 200.0
                                     << -228.0 << 12.0;
        // The side insets of 0 are raised to 12, so the lower x limit is 1600 - 12 - 1920 = -332;
        // y is as in the row above.
        QTest::newRow("palette and panel closed")
            << QSizeF(1920, 1080) << QMarginsF(0, 12, 0, 48) << QSizeF(1600, 900) << 1.0 << -332.0 << 12.0 << -228.0
            << 12.0;
        // The scaled content is 500 by 100, so it fits although 2000 doesn't: 1000 - 12 - 500 =
        // 488 and 800 - 12 - 100 = 688.
        QTest::newRow("zoom scales the content") << QSizeF(2000, 400) << noInsets << QSizeF(1000, 800) << 0.25 << 12.0
                                                 << 488.0 << 12.0 << 688.0;
        QTest::newRow("a negative zoom counts by its size")
            << QSizeF(2000, 400) << noInsets << QSizeF(1000, 800) << -0.25 << 12.0 << 488.0 << 12.0 << 688.0;
        QTest::newRow("a zoom of nothing counts as 1")
            << QSizeF(500, 400) << noInsets << QSizeF(1000, 800) << 0.0 << 12.0 << 488.0 << 12.0 << 388.0;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // With both content sizes at 0 the upper limits are the far edges of the band, 1000 - 12 =
        // 988 and 800 - 12 = 788.
        QTest::newRow("sizes that are not above 0 or not finite count as 0")
            << QSizeF(-5, nan) << noInsets << QSizeF(1000, 800) << 1.0 << 12.0 << 988.0 << 12.0 << 788.0;
        // The viewport height of -1 counts as 0 too, so the minimums are 0 - 12 - 500 = -512 and 0
        // - 12 - 400 = -412.
        QTest::newRow("no viewport") << QSizeF(500, 400) << noInsets << QSizeF(0, -1) << 1.0 << -512.0 << 12.0
                                     << -412.0 << 12.0;
    }
    void definedPanLimits()
    {
        QFETCH(QSizeF, content);
        QFETCH(QMarginsF, insets);
        QFETCH(QSizeF, viewport);
        QFETCH(double, zoom);
        QFETCH(double, minX);
        QFETCH(double, maxX);
        QFETCH(double, minY);
        QFETCH(double, maxY);
        const LayoutDefinedPanLimits limits = layoutDefinedEditPanLimits(content, insets, viewport, zoom);
        // The fields are in the order minX, maxX, minY, maxY. The outer parentheses keep the
        // commas in the braces from splitting the macro's arguments.
        QCOMPARE(limits, (LayoutDefinedPanLimits{minX, maxX, minY, maxY}));
        // Bounds included, a hair outside is not.
        QVERIFY(limits.contains(QPointF(minX, minY)));
        QVERIFY(limits.contains(QPointF(maxX, maxY)));
        // Each rejected point breaks one bound and sits on another, so a check that ignores either
        // axis would show up.
        QVERIFY(!limits.contains(QPointF(minX - 0.001, minY)));
        QVERIFY(!limits.contains(QPointF(maxX, maxY + 0.001)));
    }

    void containerSize_data()
    {
        QTest::addColumn<bool>("infinite");
        QTest::addColumn<QSizeF>("canvas");
        QTest::addColumn<QPointF>("contentEnd");
        QTest::addColumn<QSizeF>("expected");
        // A defined canvas keeps its exact size as long as the content end plus 50 stays within
        // it.
        QTest::newRow("empty defined page") << false << QSizeF(1920, 1080) << QPointF() << QSizeF(1920, 1080);
        // Each axis takes the larger of the canvas and the content end plus 50: 400 + 50 = 450 and
        // 180 + 50 = 230.
        QTest::newRow("content past the canvas") << false << QSizeF(300, 200) << QPointF(400, 180) << QSizeF(450, 230);
        // An infinite canvas has a floor of 2000 per axis, and the 300 by 200 passed in has no
        // effect. Content can still push past the floor, as the next row shows with 2400 + 50.
        QTest::newRow("infinite") << true << QSizeF(300, 200) << QPointF(400, 180) << QSizeF(2000, 2000);
        QTest::newRow("infinite, content past 2000")
            << true << QSizeF(300, 200) << QPointF(2400, 100) << QSizeF(2450, 2000);
        // The canvas adds nothing here, so what remains is the 50 beyond a content end of 0.
        QTest::newRow("negative canvas counts as 0") << false << QSizeF(-10, -10) << QPointF() << QSizeF(50, 50);
    }
    void containerSize()
    {
        QFETCH(bool, infinite);
        QFETCH(QSizeF, canvas);
        QFETCH(QPointF, contentEnd);
        QFETCH(QSizeF, expected);
        QCOMPARE(layoutEditCanvasContainerSize(infinite, canvas.width(), canvas.height(), contentEnd.x(),
                                               contentEnd.y()),
                 expected);
    }

    void operationPlan_data()
    {
        QTest::addColumn<bool>("hasComponents");
        QTest::addColumn<QPointF>("contentEnd");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QSizeF>("viewport");
        QTest::addColumn<QSizeF>("content");
        QTest::addColumn<double>("minX");
        QTest::addColumn<double>("minY");
        // The content is 1000 + 50 = 1050 wide and may move left by the 250 that overhang. Its
        // height, 350, is raised to the viewport's 600, so y can't move.
        QTest::newRow("wider than the viewport")
            << true << QPointF(1000, 300) << 1.0 << QSizeF(800, 600) << QSizeF(1050, 600) << -250.0 << 0.0;
        // The reported size stays unscaled at 1050. Only the limits use the zoom: 1050 × 0.5 = 525
        // fits into 800.
        QTest::newRow("zoomed out until it fits")
            << true << QPointF(1000, 300) << 0.5 << QSizeF(800, 600) << QSizeF(1050, 600) << 0.0 << 0.0;
        // An overhang of up to and including 0.5 doesn't open the pan range. Past that, as in the
        // next row, the whole overhang counts, not just the part above 0.5.
        QTest::newRow("half a pixel over") << true << QPointF(750.5, 550.5) << 1.0 << QSizeF(800, 600)
                                           << QSizeF(800.5, 600.5) << 0.0 << 0.0;
        QTest::newRow("just over half a pixel")
            << true << QPointF(750.75, 300) << 1.0 << QSizeF(800, 600) << QSizeF(800.75, 600) << -0.75 << 0.0;
        // The size is raised to the viewport before zooming: 800 × 2 = 1600 gives 800 - 1600 =
        // -800, and 750 × 2 = 1500 gives 600 - 1500 = -900.
        QTest::newRow("taller, zoomed in") << true << QPointF(100, 700) << 2.0 << QSizeF(800, 600)
                                           << QSizeF(800, 750) << -800.0 << -900.0;
        // Without components the content end is ignored, so the 1000 doesn't widen the canvas.
        QTest::newRow("no components") << false << QPointF(1000, 300) << 1.0 << QSizeF(800, 600) << QSizeF(800, 600)
                                       << 0.0 << 0.0;
        // Viewport sizes that aren't above 0 yield a 1 by 1 canvas, and the limits stay 0.
        QTest::newRow("no viewport") << false << QPointF() << 1.0 << QSizeF(0, -5) << QSizeF(1, 1) << 0.0 << 0.0;
    }
    void operationPlan()
    {
        QFETCH(bool, hasComponents);
        QFETCH(QPointF, contentEnd);
        QFETCH(double, zoom);
        QFETCH(QSizeF, viewport);
        QFETCH(QSizeF, content);
        QFETCH(double, minX);
        QFETCH(double, minY);
        const OperationCanvasPanPlan plan = planOperationCanvasPan(hasComponents, contentEnd.x(), contentEnd.y(), zoom,
                                                                   viewport.width(), viewport.height());
        // The literal 0.0 values hold for each row of the table: only the minimums and the size
        // vary.
        QCOMPARE(plan, (OperationCanvasPanPlan{content.width(), content.height(), minX, 0.0, minY, 0.0}));
    }

    void canvasSizeFollowsTheContent()
    {
        // An empty list has no canvas size at all, which differs from a size of 0, while its
        // extent is the origin.
        QVERIFY(!calculateCanvasSize({}));
        QCOMPARE(layoutContentExtent({}), QPointF(0, 0));
        // The page's own canvas size plays no part: only the components.
        const QList<ComponentPtr> components{box(1000, 20, 230.5, 40), box(10, 600, 30, 40), box(-50, -50, 10, 10)};
        // The two axes can come from different components: x from 1000 + 230.5, y from 600 + 40.
        // The third box ends at -40 and changes neither.
        QCOMPARE(layoutContentExtent(components), QPointF(1230.5, 640));
        // The canvas adds 50 to each extent. The expected value is wrapped in an optional so that
        // both sides of the comparison have the same type.
        QCOMPARE(calculateCanvasSize(components), std::optional<QSizeF>(QSizeF(1280.5, 690)));
    }
};

QTEST_GUILESS_MAIN(TestEditorSelectionViewport)
#include "tst_editor_selection_viewport.moc"
