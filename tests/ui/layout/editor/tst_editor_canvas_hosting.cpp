// How the editing canvas hosts its components: z order, a move that only
// re-places a frame against a content change that builds one control anew,
// a builder that fails, inert previews that leave the keyboard focus alone,
// and the visible set (margin, edits far away, zero-size components, new and
// deleted components, a canvas not laid out).
#include "core/layout/model/button_component.h"
#include "core/layout/model/component_factory.h"
#include "core/layout/model/layout_errors.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/ui/layout_canvas_fixture.h"
#include "support/ui/layout_canvas_host.h"
#include "ui/base/theme.h"
#include "ui/layout/editor/placed_component_host.h"

#include <QLineEdit>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

// Each test opens its own canvas, because the layout text, size and builder differ; init()
// prepares just the sandbox, and m_host is null until open() has run.
class TestEditorCanvasHosting : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::Sandbox> m_sandbox;
    std::unique_ptr<test::LayoutCanvasHost> m_host;

    test::LayoutCanvasHost &host() { return *m_host; }
    EditModeController &controller() { return m_host->controller(); }

    // Replaces any earlier host. With show false the canvas is never shown or settled, which is
    // how the last test gets one without a layout.
    void open(const QString &text, test::LayoutCanvasHost::Options options = {}, bool show = true)
    {
        m_host = std::make_unique<test::LayoutCanvasHost>(m_sandbox->context(), text, std::move(options));
        if (show)
            m_host->showAndSettle();
    }

    // Twenty buttons inside an 800 × 600 viewport.
    static QString gridText()
    {
        // Five columns 150 apart and four rows 120 apart, starting at 20. For k7, 7 % 5 = 2 and 7
        // / 5 = 1 give (320, 140); the last one, k19, starts at (620, 380).
        QList<Json> components;
        for (int i = 0; i < 20; ++i)
            components << test::canvasButton(QStringLiteral("k%1").arg(i).toLatin1().constData(), 20 + (i % 5) * 150,
                                             20 + (i / 5) * 120);
        return test::canvasLayoutText(components);
    }

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }
    void init() { m_sandbox = std::make_unique<test::Sandbox>(); }
    void cleanup()
    {
        m_host.reset();
        m_sandbox.reset();
    }

    // Page order is high, p, low, q. p and q share a z index between -1 and 3, so page order
    // decides between them alone.
    void stacksByZIndexThenPageOrder()
    {
        Json low = test::canvasButton("low", 0, 0);
        low["zIndex"] = -1;
        Json high = test::canvasButton("high", 0, 0);
        high["zIndex"] = 3;
        open(test::canvasLayoutText({high, test::canvasButton("p", 0, 0), low, test::canvasButton("q", 0, 0)}));
        QCOMPARE(host().canvas().hostedIds(), (QStringList{"low", "p", "q", "high"}));
        // Raising p to 5 has to restack the widgets already there: p moves from second place to
        // the end.
        QVERIFY(host().document().updateComponent(QStringLiteral("p1"), QStringLiteral("p"),
                                                  [](UIComponent &component) { component.zIndex = 5; }));
        QCOMPARE(host().canvas().hostedIds(), (QStringList{"low", "q", "high", "p"}));
        // Stacked as listed: the last one is drawn on top.
        const QList<QObject *> children = host().canvas().contentsLayer()->children();
        QCOMPARE(children.last(), host().canvas().host(QStringLiteral("p")));
    }

    void aMoveReplacesTheFrameAndAContentChangeBuildsOneControl()
    {
        open(test::canvasFixtureText(), {.size = QSize(1600, 900)});
        PlacedComponentHost *a = host().canvas().host(QStringLiteral("a"));
        PlacedComponentHost *b = host().canvas().host(QStringLiteral("b"));
        QCOMPARE(a->contentBuilds(), 1);
        QCOMPARE(a->geometry(), QRect(100, 100, 100, 40));
        controller().selectOnlyComponent(QStringLiteral("a"));
        // Read after selecting and just before the drag. The later check asks for a greater value,
        // not an exact one, so it does not depend on how many steps the drag takes.
        const quint64 ticks = host().canvas().geometryTick(QStringLiteral("a"));
        host().drag(QPointF(150, 120), QPointF(250, 220));
        QCOMPARE(a->geometry(), QRect(200, 200, 100, 40));
        QVERIFY(host().canvas().geometryTick(QStringLiteral("a")) > ticks);
        // The commit came back from the document as geometry, not content.
        QCOMPARE(a->contentBuilds(), 1);
        // The same host object has to survive the move, as the pointers a and b are used to the
        // end of the test.
        QCOMPARE(host().canvas().host(QStringLiteral("a")), a);

        QVERIFY(host().document().updateComponent(QStringLiteral("p1"), QStringLiteral("a"), [](UIComponent &component) {
            dynamic_cast<ButtonComponent &>(component).text = QStringLiteral("Renamed");
        }));
        // The second build is for a alone; b stays at one. The content tick is 1 and not 2, so it
        // counts the change and not the first build.
        QCOMPARE(a->contentBuilds(), 2);
        QCOMPARE(b->contentBuilds(), 1);
        QCOMPARE(host().canvas().contentTick(QStringLiteral("a")), 1u);
        QCOMPARE(dynamic_cast<ButtonComponent &>(*a->live()).text, QStringLiteral("Renamed"));

        // Geometry from elsewhere (an agent, the panel) only re-places.
        QVERIFY(host().document().setComponentGeometry(QStringLiteral("p1"), QStringLiteral("b"), 320, 110, 90, 30));
        QCOMPARE(b->geometry(), QRect(320, 110, 90, 30));
        QCOMPARE(b->contentBuilds(), 1);
    }

    void aFailingBuilderShowsTheBrokenBox()
    {
        test::LayoutCanvasHost::Options options;
        options.size = QSize(1600, 900);
        options.builder = [](test::LayoutCanvasHost &self, const ComponentPtr &component, bool editMode,
                             QWidget *parent) -> QWidget * {
            // Fails for a single component and hands the others to the normal factory, so the test
            // can tell a contained failure from one that spoils the whole canvas.
            if (component->id == QLatin1String("b") && component->type == QLatin1String("button"))
                throw LayoutFormatError(QStringLiteral("no such look"));
            return self.buildWithFactory(component, editMode, parent);
        };
        // Announced before open(), since the components are built in there. Qt Test also fails the
        // test if the expected warning never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Layout canvas: component b could not be shown: .*"));
        open(test::canvasFixtureText(), options);
        PlacedComponentHost *broken = host().canvas().host(QStringLiteral("b"));
        QVERIFY(broken->showsBrokenBox());
        QCOMPARE(broken->content()->objectName(), QStringLiteral("brokenComponent_b"));
        QVERIFY(!host().canvas().host(QStringLiteral("a"))->showsBrokenBox());
        // The canvas goes on working around it.
        controller().selectOnlyComponent(QStringLiteral("b"));
        // Dragging works on the frame and the component's geometry, so it does not need the
        // content to have been built.
        host().drag(QPointF(350, 120), QPointF(450, 120));
        QCOMPARE(host().commits, QList<QStringList>{{"b"}});
    }

    void aFailingCommitLeavesTheHandlerQuietly()
    {
        open(test::canvasFixtureText(), {.size = QSize(1600, 900)});
        // Starts from the inputs in use and swaps one handler, leaving the others connected as
        // they were.
        LayoutCanvasInputs inputs = host().canvas().inputs();
        inputs.onComponentsGeometryCommitted = [](const QList<ComponentPtr> &) {
            throw LayoutArgumentError(QStringLiteral("refused"));
        };
        host().canvas().setInputs(inputs);
        controller().selectOnlyComponent(QStringLiteral("a"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Layout canvas: the pointer release failed: .*refused"));
        host().drag(QPointF(150, 120), QPointF(250, 220));
        // Qt does not support exceptions leaving an event handler, so the canvas has to catch this
        // one and still finish the gesture. The click on empty canvas then shows that a new
        // gesture works: it clears the selection.
        QVERIFY(!host().canvas().isDragging());
        host().click(QPointF(40, 800));
        QCOMPARE(controller().selectedComponentIds(), QStringList());
    }

    void editModePressesReachTheCanvasAndLeaveTheFocus()
    {
        open(test::canvasFixtureText(), {.size = QSize(1600, 900)});
        // Owned by the host window through its parent, and placed in the lower right corner, away
        // from the component that is pressed.
        auto *field = new QLineEdit(&host());
        field->setGeometry(1400, 850, 150, 30);
        field->show();
        host().activateWindow();
        // A widget reports focus only in the active window, so activation has to be waited for
        // before the field is given the focus.
        QVERIFY(QTest::qWaitForWindowActive(&host()));
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        // Through the window, as a real press is delivered.
        QTest::mouseClick(host().windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 120));
        QTRY_COMPARE(controller().selectedComponentIds(), QStringList{"a"});
        QVERIFY(field->hasFocus());
    }

    void allInsideMeansNoRebuildOnPansWithinTheMargin()
    {
        open(gridText());
        QCOMPARE(host().canvas().visibleComponentIds()->size(), 20);
        const int rebuilds = host().canvas().visibleSetRebuilds();
        host().panZoom().setPan(QPointF(-150, -100));
        host().panZoom().setPan(QPointF(120, 80));
        QTRY_VERIFY(host().canvas().hostedIds().size() == 20);
        // The size check above can pass at once. Pending events are delivered first so that a
        // recomputation set off by the pans would have shown in the counter.
        test::deliverPending();
        QCOMPARE(host().canvas().visibleSetRebuilds(), rebuilds);
        QCOMPARE(host().canvas().hostedIds().size(), 20);
    }

    void aSelectedComponentFarAwayStaysBuilt()
    {
        open(gridText());
        controller().selectOnlyComponent(QStringLiteral("k0"));
        host().panZoom().setPan(QPointF(-5000, 0));
        // Waiting for k1 to go proves that the visible set was computed after the pan; only then
        // does finding k0 still built mean that its selection keeps it.
        QTRY_VERIFY(!host().canvas().host(QStringLiteral("k1")));
        QVERIFY(host().canvas().host(QStringLiteral("k0")));
        controller().clearSelection();
        // Clearing the selection is enough to drop k0, with no further pan.
        QTRY_VERIFY(!host().canvas().host(QStringLiteral("k0")));
        QVERIFY(host().canvas().hostedIds().isEmpty());
    }

    void aZeroSizeComponentGoesByItsTopLeft()
    {
        // A rectangle without area overlaps nothing, so its corner is tested as a point. At x 1500
        // it is out of reach; panned by -500 it sits at 1000, still right of the 800 wide viewport
        // but within the margin.
        open(test::canvasLayoutText({test::canvasButton("z", 1500, 100, 0, 0), test::canvasButton("a", 100, 100)}));
        QVERIFY(!host().canvas().visibleComponentIds()->contains(QStringLiteral("z")));
        host().panZoom().setPan(QPointF(-500, 0));
        QTRY_VERIFY(host().canvas().visibleComponentIds()->contains(QStringLiteral("z")));
        QVERIFY(host().canvas().host(QStringLiteral("z")));
    }

    void aPastedComponentIsBuiltAtOnceAndAGoneOneLosesItsCounters()
    {
        open(gridText());
        ComponentPtr pasted = createComponentFromJson(test::canvasButton("pasted", 5000, 5000));
        QVERIFY(host().document().addComponent(QStringLiteral("p1"), pasted));
        // Built without waiting for the next computation of the visible set, although (5000, 5000)
        // is far outside it.
        QVERIFY(host().canvas().host(QStringLiteral("pasted")));
        QVERIFY(!host().canvas().visibleComponentIds()->contains(QStringLiteral("pasted")));

        QVERIFY(host().canvas().hasTicks(QStringLiteral("k3")));
        QCOMPARE(host().document().removeComponents(QStringLiteral("p1"), {QStringLiteral("k3")}), 1);
        QVERIFY(!host().canvas().host(QStringLiteral("k3")));
        // Removing k3 drops its host at once, but its counters stay until the visible set is next
        // computed. The small pan brings that about, now that a component lies outside the margin.
        host().panZoom().setPan(QPointF(-10, 0));
        QTRY_VERIFY(!host().canvas().hasTicks(QStringLiteral("k3")));
        // Judged at that computation: far away, so no longer built.
        QVERIFY(!host().canvas().host(QStringLiteral("pasted")));
    }

    void aCanvasNotLaidOutKeepsItsSet()
    {
        open(gridText(), {}, false);
        controller().selectOnlyComponent(QStringLiteral("k0"));
        host().panZoom().setPan(QPointF(-40, 0));
        test::deliverPending();
        // No value is different from an empty set: nothing has been judged yet, so all twenty stay
        // built despite the pan and the selection. An empty set would have left k0 alone.
        QVERIFY(!host().canvas().visibleComponentIds().has_value());
        QCOMPARE(host().canvas().hostedIds().size(), 20);
    }
};

QTEST_MAIN(TestEditorCanvasHosting)
#include "tst_editor_canvas_hosting.moc"
