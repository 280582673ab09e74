// Dragging the palette's entries onto the editing canvas: each kind arrives
// with its defaults at the snapped drop centre, the ghost follows the
// pointer over the drop zone, drops over the bottom bar are clamped, drops
// over the palette or outside edit mode are refused, and the drag is
// cancelled by Escape or by its entry going away.
#include "core/layout/editor/canvas_drop_pointer.h"
#include "core/layout/model/button_component.h"
#include "palette_editor_host.h"
#include "palette_layouts.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "ui/base/theme.h"
#include "ui/layout/editor/canvas_palette_drop.h"
#include "ui/layout/editor/layout_editor_sidebar_header.h"
#include "ui/layout/editor/placed_component_host.h"

#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QtTest>
#include <cmath>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// Rounds each axis on its own to the nearest multiple of 10, for example (703, 404) to (700, 400).
// std::round takes halves away from zero, so 5 becomes 10 and -5 becomes -10.
QPointF dragSnapped(const QPointF &point)
{
    return QPointF(std::round(point.x() / 10) * 10, std::round(point.y() / 10) * 10);
}

// Gives the member as compact JSON text, so strings keep their quotes and arrays have no spaces,
// as in ["A","B","C"]. An absent key gives "<absent>", which differs from a member that is present
// but null.
QString dragMember(const ComponentPtr &component, const QString &key)
{
    const Json object = component->toJson();
    const auto found = object.find(key.toStdString());
    return found == object.end() ? QStringLiteral("<absent>") : QString::fromStdString(found->dump());
}

} // namespace

// Most tests drag through the host's helpers, which act on a palette entry; one uses the drop
// pointer directly. The outcome is then read in three places that have to agree: the components on
// the page, the pointer's phase, and the canvas's drop state with its ghost.
class TestPaletteDrag : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::Sandbox> m_sandbox;
    // Uses the sandbox's context, so it is declared after m_sandbox and reset before it.
    std::unique_ptr<test::PaletteEditorHost> m_host;

    test::PaletteEditorHost &host() { return *m_host; }

    // A test names only the options it changes and passes {} when it wants just another layout
    // text. The default window is 1400 × 900, on which the drop coordinates in these tests are
    // based.
    void open(test::PaletteEditorHost::Options options = {}, const QString &text = test::paletteLayoutText())
    {
        m_host = std::make_unique<test::PaletteEditorHost>(m_sandbox->context(), text, options);
        m_host->showAndSettle();
    }

    // Where a drop at the window point lands: the canvas point under it, on the grid.
    QPointF centreAt(const QPoint &windowPoint)
    {
        // Goes from the window to the canvas widget, then through the current zoom and pan to
        // canvas units, and snaps last. The result holds only for the view at the time of the
        // call, so the tests take it before they drop.
        return dragSnapped(host().panZoom().screenToCanvas(host().canvas().mapFrom(&host(), QPointF(windowPoint))));
    }

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }
    void init() { m_sandbox = std::make_unique<test::Sandbox>(); }
    void cleanup()
    {
        // The host goes first because it was built on the sandbox's context.
        m_host.reset();
        m_sandbox.reset();
    }

    // Besides type and size, each row names one member that the kind's defaults must fill, with
    // its value as the JSON text that dragMember() returns.
    void eachEntryDropsItsKind_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("Button") << "Button" << "button" << QSizeF(100, 50) << "text" << "\"Button\"";
        QTest::newRow("Text") << "Text" << "text" << QSizeF(100, 30) << "text" << "\"Text\"";
        QTest::newRow("Dropdown") << "Dropdown" << "dropdown" << QSizeF(150, 50) << "options"
                                  << "[\"Option 1\",\"Option 2\",\"Option 3\"]";
        QTest::newRow("Dropdown Button") << "Dropdown Button" << "dropdownWithLabel" << QSizeF(100, 50) << "label"
                                         << "\"Label\"";
        QTest::newRow("Slider") << "Slider" << "slider" << QSizeF(200, 56) << "label" << "\"Volume\"";
        QTest::newRow("Cyclic toggle") << "Cyclic toggle" << "toggleButton" << QSizeF(200, 48) << "stateLabels"
                                       << "[\"A\",\"B\",\"C\"]";
        QTest::newRow("Toggle group") << "Toggle group" << "toggleGroup" << QSizeF(300, 48) << "labels"
                                      << "[\"1\",\"2\",\"3\"]";
        QTest::newRow("Image") << "Image" << "image" << QSizeF(100, 100) << "lockAspectRatio" << "true";
        QTest::newRow("Stream preview") << "Stream preview" << "rtsp" << QSizeF(320, 240) << "type" << "\"rtsp\"";
        QTest::newRow("Popup Menu") << "Popup Menu" << "popupMenu" << QSizeF(180, 40) << "label" << "\"Menu\"";
        // "p2" depends on the layout having a second page, as the default text does;
        // pageJumpTarget() covers a layout with a single page.
        QTest::newRow("Page Jump Button") << "Page Jump Button" << "pageJumpButton" << QSizeF(120, 50)
                                          << "targetPageId" << "\"p2\"";
        QTest::newRow("Device Panel Button") << "Device Panel Button" << "devicePanelButton" << QSizeF(120, 50)
                                             << "text" << "\"Remote\"";
        QTest::newRow("Page Jump Dropdown") << "Page Jump Dropdown" << "pageJumpDropdown" << QSizeF(180, 56)
                                            << "label" << "\"Pages\"";
    }
    void eachEntryDropsItsKind()
    {
        QFETCH(QString, label);
        QFETCH(QString, type);
        QFETCH(QSizeF, size);
        QFETCH(QString, key);
        QFETCH(QString, value);
        open();
        // Deliberately off the grid, so that a drop which forgot to snap would end up in a
        // different place.
        const QPoint target(703, 404);
        const QPointF centre = centreAt(target);
        host().dragOnto(label, target);
        QCOMPARE(host().pointer().phase(), CanvasDropPointerPhase::idle);
        QCOMPARE(host().pageComponents().size(), 1);
        const ComponentPtr placed = host().pageComponents().first();
        QCOMPARE(placed->type, type);
        QCOMPARE(QSizeF(placed->width, placed->height), size);
        // The snapped point is the centre and x, y the top left corner, so the corner itself may
        // be off the grid: a 100 × 50 button centred on (700, 400) starts at (650, 375).
        QCOMPARE(QPointF(placed->x, placed->y), centre - QPointF(size.width() / 2, size.height() / 2));
        // The page was empty, so the first component gets the lowest layer.
        QCOMPARE(placed->zIndex, 0);
        QCOMPARE(dragMember(placed, key), value);
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+_\\d+$")).match(placed->id).hasMatch());
        // A completed drop has to clear the canvas's drag state as well as the pointer's, or a
        // ghost would stay behind.
        QVERIFY(!host().canvas().paletteDrop()->dragInProgress());
        QVERIFY(!host().canvas().paletteDrop()->ghost());
    }

    // A new jump button points to the second page if there is one, and otherwise to the only page,
    // so that it never refers to a page that does not exist.
    void pageJumpTarget_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("target");
        QTest::newRow("one page: that page") << 1 << "\"p1\"";
        QTest::newRow("three pages: the second") << 3 << "\"p2\"";
    }
    void pageJumpTarget()
    {
        QFETCH(int, pages);
        QFETCH(QString, target);
        open({}, test::paletteLayoutText(pages));
        // Asks the palette for the component directly; the target is chosen on creation and no
        // drag is needed to see it.
        QCOMPARE(dragMember(host().palette().createComponent(QStringLiteral("Page Jump Button")), "targetPageId"), target);
    }

    // Drives the pointer without a palette entry, so that the mapping from screen to canvas can be
    // checked with exact numbers.
    void dropCentreAtZoomTwo()
    {
        // A 1,000 × 700 view with both sidebars open, zoom 2, pan (100, 50).
        open({.size = QSize(1000, 700)}, test::paletteLayoutText(1, true));
        host().panZoom().setZoom(2);
        host().panZoom().setPan(QPointF(100, 50));
        // The drop position is worked out from the pan, so the test goes on only once the new pan
        // is in effect.
        QTRY_COMPARE(host().panZoom().panOffset(), QPointF(100, 50));
        auto component = std::make_shared<ButtonComponent>(QStringLiteral("drop"), QStringLiteral("Drop"), 0, 0, 120, 40);
        // The canvas point under it is ((300 - 100) / 2, (250 - 50) / 2) = (100, 100), already on
        // the grid.
        const QPointF release = host().canvas().mapToGlobal(QPointF(300, 250));
        host().pointer().begin(component, release);
        // begin() alone sets the drop position; no move is needed first.
        QCOMPARE(host().canvas().paletteDrop()->dropPosition(), std::optional<QPointF>(QPointF(100, 100)));
        host().pointer().end(release);
        // The 120 × 40 button is centred on (100, 100), so its corner is (100 - 60, 100 - 20) =
        // (40, 80).
        QCOMPARE(QPointF(component->x, component->y), QPointF(40, 80));
        // Compares shared pointers: the host must receive the very object that was dragged, with
        // its position updated, and not a copy.
        QCOMPARE(host().added, QList<ComponentPtr>({component}));
    }

    void dropZoneEdges_data()
    {
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QPoint>("landing");
        // 1,400 × 900: the palette covers x < 200, the property panel x > 1100, the bar y ≥ 852.
        QTest::newRow("over the bottom bar, clamped") << QPoint(703, 880) << true << QPoint(703, 852);
        // Refused rows have no landing point; the empty one is mapped all the same, but its result
        // is not compared.
        QTest::newRow("over the palette") << QPoint(100, 400) << false << QPoint();
        QTest::newRow("over the property panel") << QPoint(1200, 400) << false << QPoint();
    }
    void dropZoneEdges()
    {
        QFETCH(QPoint, release);
        QFETCH(bool, accepted);
        QFETCH(QPoint, landing);
        open();
        // Taken from the landing point and not from the release: a release at y = 880 has to give
        // the centre that belongs to y = 852, the top edge of the bar.
        const QPointF centre = centreAt(landing);
        host().dragOnto(QStringLiteral("Button"), release);
        // A refused drop ends the drag just as an accepted one does, so the pointer is idle in
        // every row.
        QCOMPARE(host().pointer().phase(), CanvasDropPointerPhase::idle);
        QCOMPARE(host().pageComponents().size(), accepted ? 1 : 0);
        if (accepted)
            QCOMPARE(QPointF(host().pageComponents().first()->x + 50, host().pageComponents().first()->y + 25), centre);
        QVERIFY(!host().canvas().paletteDrop()->dragInProgress());
    }

    // The drop point is one that edit mode accepts in eachEntryDropsItsKind(), so the mode alone
    // is the cause of the refusal.
    void refusedOutsideEditMode()
    {
        open({.editMode = false});
        host().dragOnto(QStringLiteral("Button"), QPoint(703, 404));
        QCOMPARE(host().pageComponents().size(), 0);
        QCOMPARE(host().pointer().phase(), CanvasDropPointerPhase::idle);
        QVERIFY(!host().canvas().paletteDrop()->ghost());
    }

    // The release position is ignored in favour of the last move, so a component lands where the
    // user saw its ghost, even if the button is let go elsewhere.
    void landsWhereTheGhostWasLastShown()
    {
        open();
        PaletteEntry *entry = host().palette().entry(QStringLiteral("Button"));
        const QPoint shown(603, 304);
        const QPointF centre = centreAt(shown);
        host().startDrag(entry);
        host().moveDrag(entry, shown);
        // 300 pixels away from the ghost on both axes, far more than a grid step, so using the
        // release point would show in the result.
        host().releaseDrag(entry, QPoint(903, 604));
        QCOMPARE(host().pageComponents().size(), 1);
        QCOMPARE(QPointF(host().pageComponents().first()->x + 50, host().pageComponents().first()->y + 25), centre);
    }

    void ghostFollowsThePointer()
    {
        open();
        PaletteEntry *entry = host().palette().entry(QStringLiteral("Image"));
        // Starting the drag creates the payload and sets the pointer to dragging, but leaves the
        // mouse over the palette, outside the drop zone.
        host().startDrag(entry);
        QVERIFY(entry->isDragging());
        QCOMPARE(host().pointer().phase(), CanvasDropPointerPhase::dragging);
        // Still over the palette: no ghost yet.
        QVERIFY(host().canvas().paletteDrop()->dragInProgress());
        QVERIFY(!host().canvas().paletteDrop()->ghost());
        host().moveDrag(entry, QPoint(603, 304));
        PlacedComponentHost *ghost = host().canvas().paletteDrop()->ghost();
        QVERIFY(ghost);
        // The name carries the payload's id, which ties the ghost to this drag and not to a
        // component on the page.
        QCOMPARE(ghost->objectName(), QStringLiteral("ghost_") + host().pointer().payload()->id);
        QVERIFY(ghost->isVisible());
        // An image is 100 × 100, so its box starts 50 units left of and above the snapped centre.
        // canvasToScreenRect() then applies zoom and pan, and toRect() rounds to whole pixels.
        const QRectF box = host().canvas().canvasToScreenRect(QRectF(centreAt(QPoint(603, 304)) - QPointF(50, 50), QSizeF(100, 100)));
        QCOMPARE(ghost->geometry(), box.toRect());
        // Within the same grid step nothing is built again.
        host().moveDrag(entry, QPoint(604, 305));
        // The same pointer shows that the ghost widget is kept while the snapped centre does not
        // change.
        QCOMPARE(host().canvas().paletteDrop()->ghost(), ghost);
        test::saveScreenshot(&host(), QStringLiteral("palette_drag_ghost_1400x900"));
        // Leaving the drop zone removes the ghost but does not end the drag, which could still
        // return to the canvas. The local ghost pointer must not be used from here on.
        host().moveDrag(entry, QPoint(100, 304));
        QVERIFY(!host().canvas().paletteDrop()->ghost());
        QVERIFY(host().canvas().paletteDrop()->dragInProgress());
        host().releaseDrag(entry, QPoint(100, 304));
        QVERIFY(!entry->isDragging());
        QCOMPARE(host().pageComponents().size(), 0);
    }

    // The earlier selection is lost in both cases: an image takes it over, and a button leaves
    // nothing selected.
    void dropSelection_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("selected");
        QTest::newRow("an image is selected alone") << "Image" << true;
        QTest::newRow("a button is not") << "Button" << false;
    }
    void dropSelection()
    {
        QFETCH(QString, label);
        QFETCH(bool, selected);
        // The old button lies well away from the drop point, and it is selected first so that a
        // selection left as it was would be noticed.
        open({}, test::paletteLayoutText(1, false, {test::paletteButton("old", 900, 500)}));
        host().controller().selectOnlyComponent(QStringLiteral("old"));
        host().dragOnto(label, QPoint(603, 304));
        QCOMPARE(host().added.size(), 1);
        QCOMPARE(host().controller().selectedComponentIds(),
                 selected ? QStringList{host().added.first()->id} : QStringList());
    }

    void aTapAddsNothing()
    {
        open();
        // Goes through every draggable label, which also proves that each one has an entry in the
        // palette.
        for (const QString &label : ComponentPalette::draggableLabels()) {
            PaletteEntry *entry = host().palette().entry(label);
            QVERIFY2(entry, qPrintable(label));
            // Entries further down may be outside the visible part of the list, so each is brought
            // into view before the click.
            host().palette().scrollArea()->ensureWidgetVisible(entry);
            QTest::mouseClick(entry, Qt::LeftButton);
            QVERIFY(!entry->isDragging());
        }
        QCOMPARE(host().pointer().phase(), CanvasDropPointerPhase::idle);
        QCOMPARE(host().pageComponents().size(), 0);
        QCOMPARE(host().additions.size(), 0);
    }

    // The first drag owns the pointer until it ends. A second entry can neither replace the
    // payload nor finish the drag with its own release.
    void aSecondDragIsIgnored()
    {
        open();
        PaletteEntry *first = host().palette().entry(QStringLiteral("Button"));
        PaletteEntry *second = host().palette().entry(QStringLiteral("Text"));
        host().startDrag(first);
        const ComponentPtr payload = host().pointer().payload();
        host().startDrag(second);
        QVERIFY(!second->isDragging());
        QCOMPARE(host().pointer().payload(), payload);
        // The point is a valid drop position, so only the check on which entry is dragging keeps
        // this release from dropping the first one's payload.
        host().releaseDrag(second, QPoint(603, 304));
        QCOMPARE(host().pointer().phase(), CanvasDropPointerPhase::dragging);
        host().moveDrag(first, QPoint(603, 304));
        host().releaseDrag(first, QPoint(603, 304));
        QCOMPARE(host().pageComponents().size(), 1);
        QCOMPARE(host().pageComponents().first()->type, QStringLiteral("button"));
    }

    void verticalMovementScrolls()
    {
        // The window is low enough for the list to overflow; without a scroll range the test would
        // show nothing, which is why the maximum is checked first.
        open({.size = QSize(1000, 420)});
        PaletteEntry *entry = host().palette().entry(QStringLiteral("Slider"));
        QScrollBar *bar = host().palette().scrollArea()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        bar->setValue(0);
        const QPoint start = entry->rect().center();
        QTest::mousePress(entry, Qt::LeftButton, Qt::NoModifier, start);
        // Moves 40 pixels straight up. A vertical movement scrolls the list, and pulling the
        // content up raises the scroll value; it must not start a drag.
        QTest::mouseMove(entry, start - QPoint(0, 40));
        QTest::mouseRelease(entry, Qt::LeftButton, Qt::NoModifier, start - QPoint(0, 40));
        QVERIFY(bar->value() > 0);
        QVERIFY(!entry->isDragging());
        QCOMPARE(host().pointer().phase(), CanvasDropPointerPhase::idle);
    }

    void cancelledMidDrag_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("Escape") << 0;
        QTest::newRow("the entry is deleted") << 1;
        QTest::newRow("the palette's sidebar collapses") << 2;
    }
    void cancelledMidDrag()
    {
        QFETCH(int, how);
        open();
        // One of the rows deletes the entry, and QPointer turns null then, so the checks at the
        // end can tell whether there is still an entry to look at.
        QPointer<PaletteEntry> entry = host().palette().entry(QStringLiteral("Button"));
        host().startDrag(entry);
        host().moveDrag(entry, QPoint(603, 304));
        QVERIFY(host().canvas().paletteDrop()->ghost());
        if (how == 0)
            QTest::keyClick(entry, Qt::Key_Escape);
        else if (how == 1)
            delete entry.data();
        else
            host().leftSidebar().header()->click();
        // Read at once, without running the event loop, so the cancellation has to be complete
        // when the key, the deletion or the collapse returns.
        QCOMPARE(host().pointer().phase(), CanvasDropPointerPhase::idle);
        QVERIFY(!host().canvas().paletteDrop()->dragInProgress());
        QVERIFY(!host().canvas().paletteDrop()->ghost());
        if (entry) {
            QVERIFY(!entry->isDragging());
            // A mouse grab left behind would keep sending all mouse events to this entry.
            QCOMPARE(QWidget::mouseGrabber(), nullptr);
            // The user still holds the button when a drag is cancelled, so a release follows
            // later; it must not drop anything.
            host().releaseDrag(entry, QPoint(603, 304));
        }
        QCOMPARE(host().pageComponents().size(), 0);
    }

    // An exception from the host's callback must be caught within the drop, because Qt does not
    // support exceptions leaving an event handler, and the drag must be cleaned up all the same.
    void aFailingHostLeavesThePointerIdle()
    {
        open();
        // setInputs() takes the whole set, so the test changes one callback in a copy and keeps
        // the other inputs as they were.
        LayoutCanvasInputs inputs = host().canvas().inputs();
        inputs.onComponentAdded = [](const ComponentPtr &) { throw std::runtime_error("page refused"); };
        host().canvas().setInputs(inputs);
        // Has to be registered before the drop. It also makes the test fail if the warning does
        // not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("palette drop failed: page refused")));
        host().dragOnto(QStringLiteral("Button"), QPoint(603, 304));
        QCOMPARE(host().pointer().phase(), CanvasDropPointerPhase::idle);
        QVERIFY(!host().canvas().paletteDrop()->dragInProgress());
        QVERIFY(!host().canvas().paletteDrop()->ghost());
        // The next drag is handled again.
        inputs.onComponentAdded = [this](const ComponentPtr &component) {
            // Adds to the document directly, which is where pageComponents() finds the component
            // afterwards.
            host().document().addComponent(test::PaletteEditorHost::pageId(), component);
        };
        host().canvas().setInputs(inputs);
        host().dragOnto(QStringLiteral("Button"), QPoint(603, 304));
        QCOMPARE(host().pageComponents().size(), 1);
    }
};

// Supplies main() with a QApplication, which the widgets need; the moc include below provides the
// meta-object of a class declared in a .cpp file.
QTEST_MAIN(TestPaletteDrag)
#include "tst_palette_drag.moc"
