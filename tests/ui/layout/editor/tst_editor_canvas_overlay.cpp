// The editing canvas's selection overlay: outline colours by role, resizing
// by the corner handles (smallest side, aspect lock, with a group drag), the
// lock chip, the pointer shapes, and pictures of the page in edit mode.
#include "core/layout/model/image_component.h"
#include "core/layout/model/text_component.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/ui/layout_canvas_fixture.h"
#include "support/ui/layout_canvas_host.h"
#include "ui/base/theme.h"
#include "ui/layout/editor/layout_selection_overlay.h"
#include "ui/layout/editor/placed_component_host.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

// Each test opens a fresh canvas host at a chosen view size, brings it into a state through the
// controller, drives the pointer in canvas coordinates, and then reads back what the canvas, the
// live components and the stored document hold. The host is built on the sandbox's context, so the
// sandbox is made before it and outlives it. Tests that only check geometry use the fixture's
// fixed places, so the numbers below hold only while that fixture keeps them.
class TestEditorCanvasOverlay : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::Sandbox> m_sandbox;
    std::unique_ptr<test::LayoutCanvasHost> m_host;

    test::LayoutCanvasHost &host() { return *m_host; }
    EditModeController &controller() { return m_host->controller(); }
    // Returns a copy of the group. The id has to belong to a group, because the result is
    // dereferenced without a check.
    ButtonGroup group(const QString &memberId) { return *host().document().layout().getGroupByComponentId(memberId); }

    void open(QSize size)
    {
        // The fixture text is loaded anew for every open, so what one row moves or resizes is not
        // seen by the next.
        m_host = std::make_unique<test::LayoutCanvasHost>(m_sandbox->context(), test::canvasFixtureText(),
                                                          test::LayoutCanvasHost::Options{.size = size});
        m_host->showAndSettle();
    }

    // "single", "multi", "group", "member", "locked image", "radio option".
    void selectAs(const QString &state)
    {
        // Starts from nothing, so a state never inherits a selection. A name that matches no
        // branch leaves the selection empty.
        controller().clearSelection();
        if (state == QLatin1String("single")) {
            controller().selectOnlyComponent(QStringLiteral("a"));
        } else if (state == QLatin1String("multi")) {
            // selectComponent adds to the selection, where selectOnlyComponent would replace it.
            // Both calls are needed to reach two selected components.
            controller().selectComponent(QStringLiteral("a"));
            controller().selectComponent(QStringLiteral("b"));
        } else if (state == QLatin1String("group")) {
            controller().selectGroup(group(QStringLiteral("g1a")));
        } else if (state == QLatin1String("member")) {
            // The whole group comes along with the chosen member: afterwards g1a has the green
            // outline and g1b, the other member, still has an orange one.
            controller().selectSingleInGroup(QStringLiteral("g1a"), group(QStringLiteral("g1a")));
        } else if (state == QLatin1String("locked image")) {
            controller().selectOnlyComponent(QStringLiteral("limg"));
        } else if (state == QLatin1String("radio option")) {
            // The radio is selected first and then narrowed to its option at index 1, which turns
            // its outline from orange to green.
            controller().selectOnlyComponent(QStringLiteral("radio"));
            controller().selectSingleOptionInRadio(QStringLiteral("radio"), 1);
        } else if (state == QLatin1String("radio")) {
            // The same radio taken as a whole group, with no option chosen. This is the orange
            // counterpart of the branch above.
            controller().selectOnlyComponent(QStringLiteral("radio"));
            controller().selectRadioGroup(QStringLiteral("radio"));
        }
    }

    QRectF box(const QString &id)
    {
        // Reads the live component, the one a gesture changes on screen. Tests that need the
        // written value ask stored() instead.
        const ComponentPtr component = host().live(id);
        return QRectF(component->x, component->y, component->width, component->height);
    }

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }
    void init() { m_sandbox = std::make_unique<test::Sandbox>(); }
    void cleanup()
    {
        // The host goes first because it was built on the context that the sandbox owns.
        m_host.reset();
        m_sandbox.reset();
    }

    void outlineColourByRole_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<int>("width");
        const QColor green(0x4C, 0xAF, 0x50);
        const QColor orange(0xFF, 0x98, 0x00);
        const QColor yellow(0xFF, 0xEB, 0x3B);
        // The rule behind these rows: orange at width 2 marks a selected component or a group as a
        // whole, yellow marks several separate ones, and green at width 3 marks the one part
        // chosen inside a group.
        QTest::newRow("one component") << "single" << "a" << orange << 2;
        QTest::newRow("multiselection") << "multi" << "b" << yellow << 2;
        QTest::newRow("whole group") << "group" << "g1b" << orange << 2;
        QTest::newRow("member chosen in its group") << "member" << "g1a" << green << 3;
        QTest::newRow("the group's other member") << "member" << "g1b" << orange << 2;
        QTest::newRow("radio group with an option") << "radio option" << "radio" << green << 3;
        QTest::newRow("radio group without an option") << "radio" << "radio" << orange << 2;
    }
    void outlineColourByRole()
    {
        QFETCH(QString, state);
        QFETCH(QString, id);
        QFETCH(QColor, color);
        QFETCH(int, width);
        open(QSize(1600, 900));
        selectAs(state);
        const QList<SelectionOutline> outlines = host().canvas().selectionOutlines();
        const auto found = std::find_if(outlines.begin(), outlines.end(),
                                        [&](const SelectionOutline &outline) { return outline.componentId == id; });
        // On a miss this returns from the test, so the iterator is not dereferenced below.
        QVERIFY(found != outlines.end());
        QCOMPARE(found->color, color);
        QCOMPARE(found->width, width);
        // Drawn: the outline's colour on the component's edge.
        const QImage shot = host().canvas().grab().toImage();
        // The outline's box is in canvas coordinates while the grabbed picture is in view pixels,
        // so it is converted before sampling.
        const QRectF screen = host().canvas().canvasToScreenRect(found->box);
        // Samples the middle of the top edge, away from the corner handles. One pixel below the
        // top lies within the narrowest outline, which is 2 wide.
        QCOMPARE(shot.pixelColor(int(screen.center().x()), int(screen.top()) + 1), color);
    }

    void handleResize_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QPointF>("press");
        QTest::addColumn<QPointF>("delta");
        QTest::addColumn<QRectF>("result");
        // The component r is 100 × 50 at (400, 600), so the press is 2 inside its corner at (500,
        // 650). A delta of -200 would make both sides negative, and 20 is where each side stops.
        QTest::newRow("bottomRight shrinks to 20 in place")
            << "r" << QPointF(498, 648) << QPointF(-200, -200) << QRectF(400, 600, 20, 20);
        // The opposite corner (500, 650) is the anchor. At the smallest size the origin is 500 -
        // 20 = 480 and 650 - 20 = 630, so the box does not slide on with the pointer.
        QTest::newRow("topLeft shrinks to 20 keeping the far corner")
            << "r" << QPointF(402, 602) << QPointF(200, 200) << QRectF(480, 630, 20, 20);
        // The left and bottom edges stay: the width is 100 + 30, the height 50 + 20, and the top
        // rises from 600 to 580.
        QTest::newRow("topRight grows") << "r" << QPointF(498, 602) << QPointF(30, -20) << QRectF(400, 580, 130, 70);
        // The width leads: 100 + 50 = 150, and 150 / 2 gives the height 75. The vertical delta of
        // 300 is ignored.
        QTest::newRow("aspect 2 follows the width")
            << "ar" << QPointF(1398, 648) << QPointF(50, 300) << QRectF(1300, 600, 150, 75);
    }
    void handleResize()
    {
        QFETCH(QString, id);
        QFETCH(QPointF, press);
        QFETCH(QPointF, delta);
        QFETCH(QRectF, result);
        open(QSize(1600, 900));
        controller().selectOnlyComponent(id);
        host().press(press);
        // The press has to catch a corner handle. On the component's body it would begin a move
        // instead.
        QVERIFY(host().canvas().resizeHandle().has_value());
        // Two steps show that the size is worked out from the box at the press. In the topRight
        // row, applying the full offset to the box already widened to 115 would give 145 instead
        // of 130.
        host().moveTo(press + delta / 2);
        host().moveTo(press + delta);
        host().release(press + delta);
        QCOMPARE(box(id), result);
        // The whole gesture makes one commit, naming only this component, however many moves it
        // had.
        QCOMPARE(host().commits, QList<QStringList>{{id}});
        // The size has to reach the document too, not just the live component compared above.
        QCOMPARE(host().stored(id)->width, result.width());
        QCOMPARE(controller().selectedComponentIds(), QStringList{id});
    }

    // A move of only (8, 4) still counts as a resize: r grows from 100 × 50 to 108 × 54, is
    // committed, and the release is not taken for a click that changes the selection. The odd
    // numbers also show that a lone resize is not snapped to a grid.
    void aShortResizeKeepsTheSelection()
    {
        open(QSize(1600, 900));
        controller().selectOnlyComponent(QStringLiteral("r"));
        host().press(QPointF(498, 648));
        host().moveTo(QPointF(506, 652));
        host().release(QPointF(506, 652));
        QCOMPARE(box(QStringLiteral("r")), QRectF(400, 600, 108, 54));
        QCOMPARE(controller().selectedComponentIds(), QStringList{"r"});
        QCOMPARE(host().commits, QList<QStringList>{{"r"}});
    }

    // With the whole group selected, one press on a member's handle does two things: that member
    // is resized, and the other members move as in a group drag.
    void aMemberHandleResizesItAndMovesTheGroup()
    {
        open(QSize(1600, 900));
        controller().selectGroup(group(QStringLiteral("g1a")));
        // This is 2 inside the bottom right corner of g1b, which starts as 80 × 40 at (200, 300).
        // The pointer then travels (40, 20), giving 120 × 60.
        host().press(QPointF(278, 338));
        host().moveTo(QPointF(298, 348));
        host().moveTo(QPointF(318, 358));
        host().release(QPointF(318, 358));
        QCOMPARE(box(QStringLiteral("g1b")), QRectF(200, 300, 120, 60));
        // The group moved with the snapped pointer: centre (240, 320) to (320, 360).
        QCOMPARE(box(QStringLiteral("g1a")), QRectF(180, 340, 80, 40));
        // Both members go into one commit, since the resized one and the moved one changed in the
        // same gesture.
        QCOMPARE(host().commits, (QList<QStringList>{{"g1a", "g1b"}}));
    }

    void lockChipTogglesTheLock_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("lockedAfter");
        // The image starts unlocked and the text starts locked, so the two rows cover both
        // directions of the toggle.
        QTest::newRow("image") << "img" << true;
        QTest::newRow("locked text") << "ltext" << false;
    }
    void lockChipTogglesTheLock()
    {
        QFETCH(QString, id);
        QFETCH(bool, lockedAfter);
        open(QSize(1600, 900));
        controller().selectOnlyComponent(id);
        // Taken before the click, so that the rebuild can be counted as a difference at the end.
        const int builds = host().canvas().host(id)->contentBuilds();
        const QRectF area = box(id);
        // The chip sits at the middle of the component's width, 15 below its top edge.
        const QPointF chip(area.center().x(), area.y() + 15);
        host().click(chip);
        // A lock change is reported as an update of the component, not as a geometry commit, which
        // is why commits must stay empty below.
        QCOMPARE(host().updates.size(), 1);
        const ComponentPtr stored = host().stored(id);
        // The lock is a field of each concrete type, so the stored component is cast to the type
        // that its id stands for. A wrong type would throw std::bad_cast.
        const bool locked = id == QLatin1String("img") ? dynamic_cast<ImageComponent &>(*stored).locked
                                                        : dynamic_cast<TextComponent &>(*stored).locked;
        QCOMPARE(locked, lockedAfter);
        QCOMPARE(controller().selectedComponentIds(), QStringList{id});
        QVERIFY(host().commits.isEmpty());
        // The content came back through the document and was built anew.
        QCOMPARE(host().canvas().host(id)->contentBuilds(), builds + 1);
        QCOMPARE(host().canvas().selectionOutlines().first().locked, lockedAfter);
    }

    // The shape under the pointer follows the current selection: moving over r's middle, its
    // bottom right and top right corners, and a point away from it, then a point with the locked
    // image selected. No button is pressed, so the shape must be set on hover.
    void pointerShapes()
    {
        open(QSize(1600, 900));
        controller().selectOnlyComponent(QStringLiteral("r"));
        LayoutCanvas &canvas = host().canvas();
        host().moveTo(QPointF(450, 625));
        QCOMPARE(canvas.cursor().shape(), Qt::SizeAllCursor);
        host().moveTo(QPointF(498, 648));
        QCOMPARE(canvas.cursor().shape(), Qt::SizeFDiagCursor);
        host().moveTo(QPointF(498, 602));
        QCOMPARE(canvas.cursor().shape(), Qt::SizeBDiagCursor);
        host().moveTo(QPointF(150, 120));
        QCOMPARE(canvas.cursor().shape(), Qt::ArrowCursor);
        controller().selectOnlyComponent(QStringLiteral("limg"));
        host().moveTo(QPointF(950, 380));
        QCOMPARE(canvas.cursor().shape(), Qt::ArrowCursor);
    }

    // Moving a group changes several components at once, yet the overlay is painted once for the
    // step and not once for each member.
    void aGroupDragStepPaintsOnce()
    {
        open(QSize(1600, 900));
        controller().selectGroup(group(QStringLiteral("g1a")));
        host().press(QPointF(140, 320));
        host().moveTo(QPointF(180, 340));
        LayoutSelectionOverlay &overlay = *host().canvas().overlay();
        // The first paint and whatever is still queued are let through before the baseline is
        // taken, or a late paint would be counted as part of the next step.
        QTRY_VERIFY(overlay.paints() > 0);
        test::deliverPending();
        const int before = overlay.paints();
        host().moveTo(QPointF(220, 360));
        QTRY_COMPARE(overlay.paints(), before + 1);
        // QTRY_COMPARE returns as soon as the count is reached. Delivering what is pending and
        // comparing again catches a second paint that arrives later.
        test::deliverPending();
        QCOMPARE(overlay.paints(), before + 1);
        host().release(QPointF(220, 360));
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QSize>("size");
        // Two sizes by six states make twelve rows. The size is part of the row name, as in
        // "single 800x600", so that names stay distinct.
        for (const QSize size : {QSize(800, 600), QSize(1920, 1080)})
            for (const char *state : {"single", "multi", "group", "member", "locked image", "radio option"})
                QTest::addRow("%s %dx%d", state, size.width(), size.height()) << QString::fromLatin1(state) << size;
    }
    void pictures()
    {
        QFETCH(QString, state);
        QFETCH(QSize, size);
        open(size);
        // The part of the page that holds the fixture's components, whole.
        const double zoom = std::min(1.0, (size.width() - 40) / 1400.0);
        host().panZoom().setZoom(zoom);
        // Puts the canvas point (80, 80) at (20, 20) in the view at any zoom: 80 × zoom + 20 - 80
        // × zoom = 20. An 800 wide view gets a zoom of 760 / 1400, about 0.54, and a 1920 wide one
        // stays at 1.
        host().panZoom().setPan(QPointF(20 - 80 * zoom, 20 - 80 * zoom));
        selectAs(state);
        // The canvas works out its visible components after the pan, so the picture waits until
        // that set exists.
        QTRY_VERIFY(host().canvas().visibleComponentIds().has_value());
        QString name = QStringLiteral("editor_canvas_%1_%2x%3").arg(state).arg(size.width()).arg(size.height());
        // State names contain spaces and become part of a file name: "locked image" gives
        // editor_canvas_locked_image_800x600.
        name.replace(u' ', u'_');
        const QString path = test::saveScreenshot(&host(), name);
        // Only the saving is checked. The pixels are not compared with anything.
        QVERIFY(!path.isEmpty());
    }
};

QTEST_MAIN(TestEditorCanvasOverlay)
#include "tst_editor_canvas_overlay.moc"
