// The drop pointer's phases and notices, the palette's ids and the placement
// helpers the editor uses for drops and for rows, grids and presets.
#include "core/layout/editor/canvas_drop_pointer.h"
#include "core/layout/editor/layout_editor_chrome.h"
#include "core/layout/editor/palette_ids.h"
#include "core/layout/model/button_component.h"

#include <QSignalSpy>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// Each box gets the same id "b" and label "B", so tests tell boxes apart by pointer or geometry
// and not by id.
ComponentPtr dropBox(double x, double y, double width, double height)
{
    return std::make_shared<ButtonComponent>(QStringLiteral("b"), QStringLiteral("B"), x, y, width, height);
}

// Returns a new object on each call, so comparing two payloads compares identity although their
// contents are equal.
ComponentPtr dropPayload()
{
    return dropBox(0, 0, 100, 50);
}

} // namespace

// Qt Test runs a slot once per row of its "_data" partner, so each row starts with its own pointer
// and cannot inherit a phase from the row before.
class TestPaletteDropPointer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void beginStartsADragOnce()
    {
        CanvasDropPointer pointer;
        QSignalSpy notices(&pointer, &CanvasDropPointer::changed);
        const ComponentPtr first = dropPayload();
        pointer.begin(first, QPointF(10, 20));
        QCOMPARE(notices.count(), 1);
        QCOMPARE(pointer.phase(), CanvasDropPointerPhase::dragging);
        // A second begin during a drag must be ignored as a whole: no notice, and neither the
        // payload nor the position (10, 20) gives way to the new ones.
        pointer.begin(dropPayload(), QPointF(99, 99));
        QCOMPARE(notices.count(), 1);
        QCOMPARE(pointer.payload(), first);
        QCOMPARE(pointer.globalPosition(), std::optional<QPointF>(QPointF(10, 20)));
        pointer.update(QPointF(30, 40));
        QCOMPARE(notices.count(), 2);
        QCOMPARE(pointer.globalPosition(), std::optional<QPointF>(QPointF(30, 40)));
    }

    void endsTellTwiceAndReturnToIdle_data()
    {
        QTest::addColumn<bool>("drop");
        QTest::addColumn<int>("seen");
        QTest::newRow("end") << true << int(CanvasDropPointerPhase::dropped);
        QTest::newRow("cancel") << false << int(CanvasDropPointerPhase::cancelled);
    }
    void endsTellTwiceAndReturnToIdle()
    {
        QFETCH(bool, drop);
        QFETCH(int, seen);
        CanvasDropPointer pointer;
        // The drag starts before the listener is connected, so the recorded list holds just the
        // notices of the ending and not the one from begin.
        pointer.begin(dropPayload(), QPointF(1, 1));
        QList<CanvasDropPointerPhase> phases;
        // The phase is read while the notice is delivered. A signal spy would count two notices
        // but could not show that the first still carries the ending phase and the second already
        // carries idle.
        connect(&pointer, &CanvasDropPointer::changed, this, [&] { phases << pointer.phase(); });
        if (drop)
            pointer.end(QPointF(5, 5));
        else
            pointer.cancel();
        QCOMPARE(phases, QList<CanvasDropPointerPhase>({CanvasDropPointerPhase(seen), CanvasDropPointerPhase::idle}));
        QCOMPARE(pointer.phase(), CanvasDropPointerPhase::idle);
        QVERIFY(!pointer.payload());
        QVERIFY(!pointer.globalPosition());
    }

    void aListenerThatClearsLeavesNoSecondClear()
    {
        CanvasDropPointer pointer;
        pointer.begin(dropPayload(), QPointF(1, 1));
        int notices = 0;
        // The listener calls back into the pointer from inside its own notice. Traced: end gives
        // notice 1 with dropped, the listener's clear gives notice 2 with idle, and end then finds
        // nothing left to clear. The nested notice sees idle, so the listener does not clear
        // again; a count of 3 would mean that end had cleared a second time.
        connect(&pointer, &CanvasDropPointer::changed, this, [&] {
            ++notices;
            if (pointer.phase() == CanvasDropPointerPhase::dropped)
                pointer.clear();
        });
        pointer.end(QPointF(2, 2));
        QCOMPARE(notices, 2);
        QCOMPARE(pointer.phase(), CanvasDropPointerPhase::idle);
    }

    // The number selects the call in the switch below. Each of the four needs a drag in progress
    // to have an effect, so on a fresh pointer it must stay silent and leave it idle with no
    // position.
    void nothingOutsideADrag_data()
    {
        QTest::addColumn<int>("call");
        QTest::newRow("update") << 0;
        QTest::newRow("end") << 1;
        QTest::newRow("cancel") << 2;
        QTest::newRow("clear") << 3;
    }
    void nothingOutsideADrag()
    {
        QFETCH(int, call);
        CanvasDropPointer pointer;
        QSignalSpy notices(&pointer, &CanvasDropPointer::changed);
        switch (call) {
        case 0:
            pointer.update(QPointF(1, 1));
            break;
        case 1:
            pointer.end(QPointF(1, 1));
            break;
        case 2:
            pointer.cancel();
            break;
        default:
            pointer.clear();
        }
        QCOMPARE(notices.count(), 0);
        QCOMPARE(pointer.phase(), CanvasDropPointerPhase::idle);
        QVERIFY(!pointer.globalPosition());
    }

    void phaseTexts()
    {
        QCOMPARE(canvasDropPointerPhaseText(CanvasDropPointerPhase::cancelled),
                 QStringLiteral("CanvasDropPointerPhase.cancelled"));
    }

    void paletteIdsCountUpWithinOneMillisecond()
    {
        PaletteIds ids;
        // An id is two numbers joined by an underscore. The second is a counter that starts at 1
        // for a new PaletteIds, and it keeps ids distinct when the first part repeats.
        const QStringList first = ids.next().split(QLatin1Char('_'));
        const QStringList second = ids.next().split(QLatin1Char('_'));
        QCOMPARE(first.size(), 2);
        QCOMPARE(first.at(1), QStringLiteral("1"));
        QCOMPARE(second.at(1), QStringLiteral("2"));
        QVERIFY(first.at(0).toLongLong() > 0);
        // Equality is allowed because two calls in a row may fall into the same tick.
        QVERIFY(second.at(0).toLongLong() >= first.at(0).toLongLong());
    }

    void dropZone_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QMarginsF>("insets");
        QTest::addColumn<bool>("inside");
        // In a box 1000 wide the rows put the open band at x 200 to 700. Top and bottom insets do
        // not narrow it: y 5 and y 690 both count as inside.
        const QMarginsF open = LayoutEditorChrome::screenChromeInsets();
        QTest::newRow("between the sidebars") << QPointF(500, 300) << open << true;
        QTest::newRow("over the bottom bar") << QPointF(500, 690) << open << true;
        QTest::newRow("over the top strip") << QPointF(500, 5) << open << true;
        QTest::newRow("over the palette") << QPointF(199, 300) << open << false;
        QTest::newRow("over the property panel") << QPointF(701, 300) << open << false;
        // The right limit itself belongs to the zone, since 700 is in and 701 is out. The bottom
        // edge of the box does not: y 700 in a box 700 high is outside.
        QTest::newRow("at the right limit") << QPointF(700, 300) << open << true;
        QTest::newRow("outside the box") << QPointF(500, 700) << open << false;
        // Insets of 600 on both sides leave a right limit of 400, left of the left limit of 600.
        // The left limit then wins, so 900 is accepted and 500 refused.
        QTest::newRow("closed band keeps the left limit") << QPointF(900, 300) << QMarginsF(600, 0, 600, 0) << true;
        QTest::newRow("closed band, left of it") << QPointF(500, 300) << QMarginsF(600, 0, 600, 0) << false;
    }
    void dropZone()
    {
        QFETCH(QPointF, point);
        QFETCH(QMarginsF, insets);
        QFETCH(bool, inside);
        QCOMPARE(LayoutEditorChrome::isInCanvasDropZone(insets, QSizeF(1000, 700), point), inside);
    }

    void safeAreaClamp_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QMarginsF>("insets");
        QTest::addColumn<QPointF>("clamped");
        const QMarginsF open = LayoutEditorChrome::screenChromeInsets();
        QTest::newRow("inside") << QPointF(300, 250) << open << QPointF(300, 250);
        // Unlike the drop zone test, clamping does respect the bottom inset: 690 is pulled up to
        // 652, which is 48 above the bottom of the box.
        QTest::newRow("below the bar's top") << QPointF(300, 690) << open << QPointF(300, 652);
        // Here the left limit is 700 and the right limit 1000 − 700 = 300. The right limit wins,
        // so x 10 ends at 300, whereas the drop zone lets the left limit win. With no top or
        // bottom inset, y stays 10.
        QTest::newRow("inverted band") << QPointF(10, 10) << QMarginsF(700, 0, 700, 0) << QPointF(300, 10);
    }
    void safeAreaClamp()
    {
        QFETCH(QPointF, point);
        QFETCH(QMarginsF, insets);
        QFETCH(QPointF, clamped);
        QCOMPARE(LayoutEditorChrome::clampScreenPointToSafeArea(point, QSizeF(1000, 700), insets), clamped);
    }

    void bounds()
    {
        // An empty list gives a zero rectangle, so callers can ask for bounds without checking
        // first.
        QCOMPARE(LayoutEditorChrome::componentsBounds({}), QRectF(0, 0, 0, 0));
        // The boxes span x 30 to 40 and −5 to 15, y 40 to 50 and 60 to 65. Their union runs from
        // (−5, 40) to (40, 65), so a negative edge is kept and not cut off at zero.
        QCOMPARE(LayoutEditorChrome::componentsBounds({dropBox(30, 40, 10, 10), dropBox(-5, 60, 20, 5)}),
                 QRectF(QPointF(-5, 40), QPointF(40, 65)));
    }

    void offsetToOrigin_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("movedX");
        QTest::addColumn<double>("movedY");
        QTest::newRow("from the origin") << 0.0 << 0.0 << 12.0 << 12.0;
        // Both axes are 0.005 away from 12, inside the tolerance, so the group keeps its exact
        // coordinates.
        QTest::newRow("within 0.01 stays") << 12.005 << 11.995 << 12.005 << 11.995;
        QTest::newRow("one axis off moves both") << 12.0 << 40.0 << 12.0 << 12.0;
    }
    void offsetToOrigin()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, movedX);
        QFETCH(double, movedY);
        const ComponentPtr first = dropBox(x, y, 10, 10);
        // The second box lies right of and below the first, so the first alone sets the group's
        // top left corner. From (12, 40) the shift is (0, −28), which takes the second from (62,
        // 60) to (62, 32) and keeps the gaps of 50 and 20.
        const ComponentPtr second = dropBox(x + 50, y + 20, 10, 10);
        // The components are moved in place through their shared pointers; the list itself is a
        // temporary.
        LayoutEditorChrome::offsetComponentsToOrigin({first, second});
        QCOMPARE(first->x, movedX);
        QCOMPARE(first->y, movedY);
        QCOMPARE(second->x - first->x, 50.0);
        QCOMPARE(second->y - first->y, 20.0);
        // An empty list has nothing to move, and the call only has to return.
        LayoutEditorChrome::offsetComponentsToOrigin({});
    }

    void needsFit_data()
    {
        QTest::addColumn<QList<double>>("widths");
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("needs");
        // 0.85 × (1,400 − 200 − 300) = 765.
        QTest::newRow("one, however large") << QList<double>{5000} << 5000.0 << false;
        // 365 + 400 lands exactly on the limit, and only more than the limit needs a fit. The
        // height limit of 600 works the same way.
        QTest::newRow("765 wide") << QList<double>{365, 400} << 10.0 << false;
        QTest::newRow("766 wide") << QList<double>{366, 400} << 10.0 << true;
        QTest::newRow("600 tall") << QList<double>{10, 10} << 600.0 << false;
        QTest::newRow("601 tall") << QList<double>{10, 10} << 601.0 << true;
    }
    void needsFit()
    {
        QFETCH(QList<double>, widths);
        QFETCH(double, height);
        QFETCH(bool, needs);
        QList<ComponentPtr> components;
        double x = 0;
        for (const double width : widths) {
            // Boxes stand edge to edge from x 0, so the width of their bounds is the sum of the
            // widths, such as 366 + 400 = 766.
            components << dropBox(x, 0, width, height);
            x += width;
        }
        QCOMPARE(LayoutEditorChrome::placementLikelyNeedsFit(components, 1400), needs);
    }

    void snackMessage_data()
    {
        QTest::addColumn<std::optional<QString>>("label");
        QTest::addColumn<QString>("name");
        QTest::newRow("no label") << std::optional<QString>() << QStringLiteral("4 controls");
        // A label that is empty after trimming counts as no label, and the message falls back to
        // the number of components.
        QTest::newRow("blank label") << std::optional<QString>(QStringLiteral("   ")) << QStringLiteral("4 controls");
        QTest::newRow("label trimmed") << std::optional<QString>(QStringLiteral(" D-Pad (5) "))
                                       << QStringLiteral("D-Pad (5)");
    }
    void snackMessage()
    {
        QFETCH(std::optional<QString>, label);
        QFETCH(QString, name);
        const QList<ComponentPtr> four = {dropBox(12, 12, 100, 100), dropBox(112, 12, 100, 100), dropBox(212, 12, 100, 100),
                                          dropBox(312, 12, 100, 100)};
        QCOMPARE(LayoutEditorChrome::placementSnackMessage(four, label),
                 QStringLiteral("Placed ") + name +
                     QStringLiteral(" at (12, 12) \u2014 400\u00d7100 px. Collapse sidebars or click Fit if clipped."));
    }

    void snackMessageRounding()
    {
        // Position and size are rounded differently. The position drops its fraction towards zero,
        // so 12.7 becomes 12 and −3.5 becomes −3, where rounding down would give −4. The size is
        // rounded up, so 99.2 becomes 100.
        QCOMPARE(LayoutEditorChrome::placementSnackMessage({dropBox(12.7, -3.5, 99.2, 50)}, QStringLiteral("One")),
                 QStringLiteral("Placed One at (12, -3) \u2014 100\u00d750 px. Collapse sidebars or click Fit if clipped."));
    }
};

QTEST_MAIN(TestPaletteDropPointer)
#include "tst_palette_drop_pointer.moc"
