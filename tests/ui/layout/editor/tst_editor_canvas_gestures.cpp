// Pointer gestures on the editing canvas, driven with real mouse events:
// what a press released in place selects, what a drag moves, the drag
// threshold in screen units, snapping, locked components and the commit.
#include "support/sandbox.h"
#include "support/ui/layout_canvas_fixture.h"
#include "support/ui/layout_canvas_host.h"
#include "ui/base/theme.h"

#include <QtTest>
#include <algorithm>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// Sorts its own copy, so the caller's list keeps its order. It lets a selection made as b then a
// compare equal to the expected a, b.
QStringList sortedIds(QStringList ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Works on the component's current numbers, so in the middle of a drag it gives the place it has
// been dragged to. For a at (100, 100), sized 100 × 40, the result is (150, 120).
QPointF centreOfLive(const ComponentPtr &component)
{
    return QPointF(component->x + component->width / 2, component->y + component->height / 2);
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and around each data row, so a row
// starts with a new canvas, and positions, selection and recorded commits do not carry over from
// the row before.
class TestEditorCanvasGestures : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::Sandbox> m_sandbox;
    // Built on the sandbox's context and therefore declared after it: members are destroyed in
    // reverse order, and cleanup() resets the two in that same order.
    std::unique_ptr<test::LayoutCanvasHost> m_host;

    // Usable from init() until cleanup(). snapsHalvesAwayFromZero() puts another host into m_host,
    // so a reference kept across that assignment would dangle.
    test::LayoutCanvasHost &host() { return *m_host; }
    EditModeController &controller() { return m_host->controller(); }

    // memberId has to belong to a group, because the lookup's result is dereferenced without a
    // check.
    ButtonGroup group(const QString &memberId) { return *host().document().layout().getGroupByComponentId(memberId); }

    // "nothing", "a", "a+b", "g1" (whole group), "g1a in g1", "g1a" (alone),
    // "radio chosen", "limg", "a+limg".
    void selectAs(const QString &setup)
    {
        // Cleared first because selectComponent() adds to what is already selected. A setup that
        // matches no special name is split at '+': "a+limg" makes two calls, while "g1a" makes one
        // and selects the member with no group attached.
        controller().clearSelection();
        if (setup == QLatin1String("nothing"))
            return;
        if (setup == QLatin1String("g1"))
            controller().selectGroup(group(QStringLiteral("g1a")));
        else if (setup == QLatin1String("g1a in g1"))
            controller().selectSingleInGroup(QStringLiteral("g1a"), group(QStringLiteral("g1a")));
        else if (setup == QLatin1String("radio chosen")) {
            // Two states are set here: the component is selected, and its radio group is chosen on
            // top of that. The row "nothing, radio group as a component" expects the first without
            // the second.
            controller().selectOnlyComponent(QStringLiteral("radio"));
            controller().selectRadioGroup(QStringLiteral("radio"));
        } else
            for (const QString &id : setup.split(u'+'))
                controller().selectComponent(id);
    }

    // Evaluated anew at each call, so it follows a component that a drag is moving.
    QPointF centre(const QString &id) { return centreOfLive(host().live(id)); }

private Q_SLOTS:
    // Once for the whole run, since the theme is applied to the application object and not to a
    // single host.
    void initTestCase() { applyTheme(*qApp); }
    void init()
    {
        m_sandbox = std::make_unique<test::Sandbox>();
        m_host = std::make_unique<test::LayoutCanvasHost>(m_sandbox->context(), test::canvasFixtureText(),
                                                          test::LayoutCanvasHost::Options{.size = QSize(1600, 900)});
        m_host->showAndSettle();
    }
    void cleanup()
    {
        m_host.reset();
        m_sandbox.reset();
    }

    // The selected column has to be written in sorted order, because the test sorts the actual ids
    // but not the expected ones. The last three columns name the selected group, the single member
    // chosen in it and the chosen radio group; none stands for an unset one.
    void pressReleasedInPlace_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("groupId");
        QTest::addColumn<QString>("memberId");
        QTest::addColumn<QString>("radioId");
        const QString none;
        const QStringList g1{QStringLiteral("g1a"), QStringLiteral("g1b")};
        QTest::newRow("empty canvas clears") << "a+b" << "" << QStringList() << none << none << none;
        QTest::newRow("nothing, loose component") << "nothing" << "a" << QStringList{"a"} << none << none << none;
        QTest::newRow("nothing, radio group as a component")
            << "nothing" << "radio" << QStringList{"radio"} << none << none << none;
        QTest::newRow("nothing, group member") << "nothing" << "g1a" << g1 << "g1" << none << none;
        // A second press on a selected loose component takes it out of the selection. The chosen
        // radio group and the lone group member in the rows below stay selected instead.
        QTest::newRow("A alone, A toggles off") << "a" << "a" << QStringList() << none << none << none;
        QTest::newRow("chosen radio group alone, itself")
            << "radio chosen" << "radio" << QStringList{"radio"} << none << none << "radio";
        QTest::newRow("A alone inside a group, A") << "g1a" << "g1a" << QStringList{"g1a"} << none << none << none;
        QTest::newRow("A alone, loose B") << "a" << "b" << QStringList{"a", "b"} << none << none << none;
        // With one component selected, a grouped one joins as a single component: no group becomes
        // selected. With several selected, the same press is ignored, as the row "several,
        // grouped" expects.
        QTest::newRow("A alone, grouped B") << "a" << "g1a" << QStringList{"a", "g1a"} << none << none << none;
        QTest::newRow("A alone, radio group B")
            << "a" << "radio" << QStringList{"a", "radio"} << none << none << "radio";
        QTest::newRow("several, one of them") << "a+b" << "b" << QStringList{"a"} << none << none << none;
        QTest::newRow("several, another loose") << "a+b" << "c" << QStringList{"a", "b", "c"} << none << none << none;
        QTest::newRow("several, grouped") << "a+b" << "g1a" << QStringList{"a", "b"} << none << none << none;
        // The group stays selected and the pressed member becomes the chosen one within it.
        // Pressing that member again drops the choice and leaves the whole group, see "member,
        // itself".
        QTest::newRow("whole group, its member") << "g1" << "g1b" << g1 << "g1" << "g1b" << none;
        QTest::newRow("whole group, other group's member") << "g1" << "g2a" << g1 << "g1" << none << none;
        // A loose component dissolves the group selection: both members stay selected, but as
        // plain components beside a, so the group id goes back to none.
        QTest::newRow("whole group, loose") << "g1" << "a" << QStringList{"a", "g1a", "g1b"} << none << none << none;
        QTest::newRow("member, itself") << "g1a in g1" << "g1a" << g1 << "g1" << none << none;
        QTest::newRow("member, another member") << "g1a in g1" << "g1b" << g1 << "g1" << "g1b" << none;
        QTest::newRow("member, other group's member") << "g1a in g1" << "g2a" << g1 << "g1" << "g1a" << none;
        QTest::newRow("member, loose") << "g1a in g1" << "a" << QStringList{"a", "g1a", "g1b"} << none << none << none;
        QTest::newRow("selected locked component") << "limg" << "limg" << QStringList() << none << none << none;
        QTest::newRow("unselected locked component") << "a" << "limg" << QStringList{"limg"} << none << none << none;
    }
    void pressReleasedInPlace()
    {
        QFETCH(QString, setup);
        QFETCH(QString, pressed);
        QFETCH(QStringList, selected);
        QFETCH(QString, groupId);
        QFETCH(QString, memberId);
        QFETCH(QString, radioId);
        selectAs(setup);
        // Below the lock chip of an image.
        const QPointF at = pressed.isEmpty() ? QPointF(40, 800)
                                             : QPointF(centre(pressed).x(), host().live(pressed)->y +
                                                                                host().live(pressed)->height - 8);
        // Press and release at one point, so no drag can begin. For a the point is (150, 132):
        // centred across, 8 above the bottom edge at 140.
        host().click(at);
        // The four checks belong together: the same ids can be selected as a whole group, as a
        // group with a chosen member or as loose components, and the ids alone would not tell
        // these apart.
        QCOMPARE(sortedIds(controller().selectedComponentIds()), selected);
        QCOMPARE(controller().selectedGroupId().value_or(QString()), groupId);
        QCOMPARE(controller().singleSelectedInGroupId().value_or(QString()), memberId);
        QCOMPARE(controller().selectedRadioGroupId().value_or(QString()), radioId);
        // A click changes the selection but must not write any geometry.
        QVERIFY(host().commits.isEmpty());
    }

    // The moved column has to follow page order, because the ids are collected in a walk over the
    // page and compared unsorted, as is the commit. The selected column is sorted, as in the click
    // table.
    void drag_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<QStringList>("moved");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("groupId");
        const QString none;
        const QStringList g1{QStringLiteral("g1a"), QStringLiteral("g1b")};
        const QStringList g2{QStringLiteral("g2a"), QStringLiteral("g2b")};
        // What moves and what is selected can differ: g2 is dragged as a whole while g1 stays the
        // selected group.
        QTest::newRow("whole group, other group's member moves that group") << "g1" << "g2a" << g2 << g1 << "g1";
        // The press itself changes the selection, yet nothing is moved by the drag that follows. A
        // second gesture is needed to move the new selection.
        QTest::newRow("whole group, loose arms nothing")
            << "g1" << "a" << QStringList() << QStringList{"a", "g1a", "g1b"} << none;
        QTest::newRow("member chosen, any component moves alone") << "g1a in g1" << "b" << QStringList{"b"} << g1 << "g1";
        // A click on c would add it to the selection, see "several, another loose". Once the press
        // turns into a drag, c is neither added nor moved.
        QTest::newRow("several, unselected loose moves the selected")
            << "a+b" << "c" << QStringList{"a", "b"} << QStringList{"a", "b"} << none;
        QTest::newRow("several, grouped moves nothing") << "a+b" << "g1a" << QStringList() << QStringList{"a", "b"}
                                                        << none;
        QTest::newRow("one, itself") << "a" << "a" << QStringList{"a"} << QStringList{"a"} << none;
        // Here the pressed component does join, and it moves in the same gesture, unlike a grouped
        // one in the same place.
        QTest::newRow("one, loose B moves both")
            << "a" << "b" << QStringList{"a", "b"} << QStringList{"a", "b"} << none;
        QTest::newRow("one, grouped B moves nothing")
            << "a" << "g1a" << QStringList() << QStringList{"a", "g1a"} << none;
        QTest::newRow("nothing, group member moves the group") << "nothing" << "g1a" << g1 << g1 << "g1";
        QTest::newRow("nothing, loose moves nothing and selects")
            << "nothing" << "a" << QStringList() << QStringList{"a"} << none;
        // A click on limg selects it, but a drag that starts on it leaves the selection empty as
        // well as the position unchanged.
        QTest::newRow("locked component never drags") << "nothing" << "limg" << QStringList() << QStringList() << none;
        QTest::newRow("locked member of a multiselection moves with it")
            << "a+limg" << "a" << QStringList{"a", "limg"} << QStringList{"a", "limg"} << none;
    }
    void drag()
    {
        QFETCH(QString, setup);
        QFETCH(QString, pressed);
        QFETCH(QStringList, moved);
        QFETCH(QStringList, selected);
        QFETCH(QString, groupId);
        selectAs(setup);
        // Taken before the press, as the live components are changed while the drag runs.
        QHash<QString, QPointF> before;
        for (const ComponentPtr &component : host().canvas().currentPageComponents())
            before.insert(component->id, QPointF(component->x, component->y));
        const QPointF from(centre(pressed).x(), host().live(pressed)->y + host().live(pressed)->height - 8);
        host().press(from);
        // The first move, 30 across, is already past the drag threshold; the second sets the final
        // place. The release repeats that point and so adds no movement of its own.
        host().moveTo(from + QPointF(30, 10));
        host().moveTo(from + QPointF(60, 40));
        host().release(from + QPointF(60, 40));

        QStringList changed;
        for (const ComponentPtr &component : host().canvas().currentPageComponents()) {
            // Exact comparison is enough: a component the drag leaves alone keeps the very numbers
            // it had.
            if (QPointF(component->x, component->y) == before.value(component->id))
                continue;
            changed << component->id;
            // Stored by the commit.
            QCOMPARE(host().stored(component->id)->x, component->x);
            QCOMPARE(host().stored(component->id)->y, component->y);
        }
        QCOMPARE(changed, moved);
        // One commit carrying all moved ids together, not one for each component; with nothing
        // moved there must be no commit at all, not an empty one.
        QCOMPARE(host().commits, moved.isEmpty() ? QList<QStringList>() : QList<QStringList>{moved});
        QCOMPARE(sortedIds(controller().selectedComponentIds()), selected);
        QCOMPARE(controller().selectedGroupId().value_or(QString()), groupId);
        // Moved components keep their offsets to one another.
        if (moved.size() == 2) {
            // Compares shifts instead of positions, so the check holds wherever snapping puts the
            // pair. Snapping each component by itself could give two different shifts.
            const QPointF shift0 = QPointF(host().live(moved[0])->x, host().live(moved[0])->y) - before.value(moved[0]);
            const QPointF shift1 = QPointF(host().live(moved[1])->x, host().live(moved[1])->y) - before.value(moved[1]);
            QCOMPARE(shift0, shift1);
        }
    }

    // The point lies where two components overlap. The hit has to agree with the drawing order, in
    // which the later one on the page is on top.
    void equalZIndexHitsTheLaterComponent()
    {
        host().click(QPointF(1175, 175));
        QCOMPARE(controller().selectedComponentIds(), QStringList{"o2"});
    }

    void fourteenUnitsAndBackIsAClick()
    {
        selectAs(QStringLiteral("a"));
        const QPointF at = centre(QStringLiteral("a"));
        host().press(at);
        host().moveTo(at + QPointF(14, 0));
        // Checked at the farthest point, before the pointer returns. The gesture then ends as a
        // click, which toggles the selected a off, as in the row "A alone, A toggles off".
        QVERIFY(!host().canvas().isDragging());
        host().moveTo(at);
        host().release(at);
        QCOMPARE(controller().selectedComponentIds(), QStringList());
        QCOMPARE(host().live(QStringLiteral("a"))->x, 100.0);
        QVERIFY(host().commits.isEmpty());
    }

    void sixteenScreenUnitsDragAtHalfZoom()
    {
        // Zoom is set before viewPoint() is asked, since the view position of a canvas point
        // depends on it.
        host().panZoom().setZoom(0.5);
        selectAs(QStringLiteral("a"));
        const QPoint at = host().viewPoint(centre(QStringLiteral("a")));
        host().pressView(at);
        host().moveView(at + QPoint(16, 0));
        QVERIFY(host().canvas().isDragging());
        host().releaseView(at + QPoint(16, 0));
        // 16 screen units are 32 canvas units: the centre 150 + 32 snaps to 180.
        QCOMPARE(host().live(QStringLiteral("a"))->x, 130.0);
        QCOMPARE(host().commits, QList<QStringList>{{"a"}});
    }

    // Pointer positions are whole pixels, so the fractions come from the pan. At zoom 1 the canvas
    // point is pointer minus pan: 115 - 100.1 = 14.9 rounds to 10, and 115 - 100 = 15 is a half
    // and goes up to 20. In the second row 85 - 100 = -15 goes to -20, where rounding halves
    // upwards would give -10.
    void snapsHalvesAwayFromZero_data()
    {
        QTest::addColumn<QPointF>("pan");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QPointF>("centre");
        QTest::newRow("(14.9, 15.0) to (10, 20)") << QPointF(100.1, 100) << QPoint(115, 115) << QPointF(10, 20);
        QTest::newRow("(-15.0, 4.9) to (-20, 0)") << QPointF(100, 100.1) << QPoint(85, 105) << QPointF(-20, 0);
    }
    void snapsHalvesAwayFromZero()
    {
        QFETCH(QPointF, pan);
        QFETCH(QPoint, pointer);
        QFETCH(QPointF, centre);
        // Unclamped, so the pan stays where the row puts it.
        m_host = std::make_unique<test::LayoutCanvasHost>(
            m_sandbox->context(), test::canvasFixtureText(),
            test::LayoutCanvasHost::Options{.size = QSize(1600, 900), .infiniteCanvasMode = true});
        m_host->showAndSettle();
        // The pan has to be in place before viewPoint() works out where to press, or the press
        // would miss a.
        host().panZoom().setPan(pan);
        selectAs(QStringLiteral("a"));
        host().pressView(host().viewPoint(QPointF(150, 120)));
        host().moveView(pointer);
        host().releaseView(pointer);
        // Qualified with this because the fetched column centre hides the method of the same name.
        QCOMPARE(this->centre(QStringLiteral("a")), centre);
    }

    // The pointer's offset within the component is not kept. Pressed 1 from the left edge and
    // moved to (131, 140), the centre goes to the pointer and snaps to (130, 140); a shift by the
    // 30 travelled would have put it at (180, 140).
    void pressedAtTheLeftEdgeTheCentreFollowsThePointer()
    {
        selectAs(QStringLiteral("a"));
        host().press(QPointF(101, 120));
        host().moveTo(QPointF(131, 140));
        QCOMPARE(centre(QStringLiteral("a")), QPointF(130, 140));
        host().release(QPointF(131, 140));
    }

    void pressOnTheLockChipChangesNothing()
    {
        selectAs(QStringLiteral("img"));
        // img is selected, so a press elsewhere on it could toggle it off or drag it. The move of
        // (60, 45) is well past the threshold, which shows that the chip keeps the whole gesture
        // from becoming a drag.
        host().press(QPointF(700, 315));
        host().moveTo(QPointF(760, 360));
        QVERIFY(!host().canvas().isDragging());
        host().release(QPointF(760, 360));
        QCOMPARE(controller().selectedComponentIds(), QStringList{"img"});
        QCOMPARE(host().live(QStringLiteral("img"))->x, 600.0);
        QVERIFY(host().commits.isEmpty());
        QVERIFY(host().updates.isEmpty());
    }

    void cornerOfSelectedLockedTextClaimsWithoutSelecting()
    {
        selectAs(QStringLiteral("ltext"));
        const QPointF pan = host().panZoom().panOffset();
        host().press(QPointF(607, 455));
        // Checked while the button is down: the press is claimed and panning is off, so the move
        // of (43, 45) that follows cannot shift the canvas either. The final comparison of the pan
        // confirms it.
        QVERIFY(host().canvas().pointerClaimed());
        QVERIFY(!host().canvas().panEnabled());
        host().moveTo(QPointF(650, 500));
        host().release(QPointF(650, 500));
        QCOMPARE(controller().selectedComponentIds(), QStringList{"ltext"});
        QCOMPARE(host().live(QStringLiteral("ltext"))->x, 600.0);
        QCOMPARE(host().panZoom().panOffset(), pan);
    }

    // Twenty units are too far for a click and a locked component cannot be dragged, so the
    // gesture ends with neither a selection nor a move.
    void lockedPressMovedTwentyDoesNothing()
    {
        const QPointF at = centre(QStringLiteral("limg"));
        host().press(at);
        host().moveTo(at + QPointF(20, 0));
        host().release(at + QPointF(20, 0));
        QCOMPARE(controller().selectedComponentIds(), QStringList());
        QCOMPARE(host().live(QStringLiteral("limg"))->x, 850.0);
        QVERIFY(host().commits.isEmpty());
    }

    void pressNearASelectedCornerKeepsTheSelection()
    {
        selectAs(QStringLiteral("a"));
        // a starts at (100, 100). A click 12 outside its corner on both axes still counts as the
        // corner and keeps the selection; one 30 outside is empty canvas and clears it.
        host().click(QPointF(88, 88));
        QCOMPARE(controller().selectedComponentIds(), QStringList{"a"});
        host().click(QPointF(70, 70));
        QCOMPARE(controller().selectedComponentIds(), QStringList());
    }

    void cancelAfterADragKeepsThePositionsAndCommitsOnce()
    {
        selectAs(QStringLiteral("a"));
        host().press(centre(QStringLiteral("a")));
        host().moveTo(QPointF(250, 220));
        // Hiding the canvas ends the drag without a release. The positions reached so far are
        // committed at that moment: centre (250, 220) gives a top left of (200, 200).
        host().canvas().hide();
        QCOMPARE(host().commits, QList<QStringList>{{"a"}});
        QCOMPARE(host().live(QStringLiteral("a"))->x, 200.0);
        QCOMPARE(host().stored(QStringLiteral("a"))->y, 200.0);
        host().canvas().show();
        // The late release belongs to a gesture that is already over and must not commit a second
        // time.
        host().release(QPointF(250, 220));
        QCOMPARE(host().commits.size(), 1);
    }

    void releaseAfterADragCommitsOnceInPageOrder()
    {
        // Selected as c, then a, to show that the commit lists its components in page order and
        // not in the order of selection.
        controller().selectComponent(QStringLiteral("c"));
        controller().selectComponent(QStringLiteral("a"));
        host().press(centre(QStringLiteral("c")));
        // The target is taken from the live centre at each step, so the pointer keeps leading the
        // component instead of returning to one fixed point. Five moves must still end in one
        // commit and one document notice.
        for (int step = 1; step <= 5; ++step)
            host().moveTo(centre(QStringLiteral("c")) + QPointF(0, 20));
        host().release(QPointF(550, 200));
        // The extra parentheses keep the preprocessor from splitting the macro argument at the
        // comma between the ids.
        QCOMPARE(host().commits, (QList<QStringList>{{"a", "c"}}));
        QCOMPARE(host().documentNotices, 1);
    }

    void aReplacementInTheMiddleOfADragCommitsNothing()
    {
        host().document().beginSession();
        selectAs(QStringLiteral("a"));
        host().press(centre(QStringLiteral("a")));
        host().moveTo(QPointF(250, 220));
        QCOMPARE(host().live(QStringLiteral("a"))->x, 200.0);
        // Discarding puts the document's components back while the button is still down. The drag
        // must let go of the ones it was moving: the later move and release neither shift a nor
        // commit, and it stays at 100.
        QVERIFY(host().document().discard());
        host().moveTo(QPointF(300, 260));
        host().release(QPointF(300, 260));
        QVERIFY(host().commits.isEmpty());
        QCOMPARE(host().live(QStringLiteral("a"))->x, 100.0);
        QCOMPARE(host().stored(QStringLiteral("a"))->x, 100.0);
    }

    void aCommitForComponentsNoLongerOnThePageMakesNoCall()
    {
        selectAs(QStringLiteral("a"));
        host().press(centre(QStringLiteral("a")));
        host().moveTo(QPointF(250, 220));
        // Removed between the move and the release, so the drag ends with nothing left on the page
        // to commit. The handler must not be called at all, not even with an empty list.
        QCOMPARE(host().document().removeComponents(QStringLiteral("p1"), {QStringLiteral("a")}), 1);
        host().release(QPointF(250, 220));
        QVERIFY(host().commits.isEmpty());
        QVERIFY(!host().canvas().host(QStringLiteral("a")));
    }
};

// Creates the application object that initTestCase() reaches through qApp. The moc output is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestEditorCanvasGestures)
#include "tst_editor_canvas_gestures.moc"
