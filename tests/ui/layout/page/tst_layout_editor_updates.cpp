// The layout page's editor taking what its parts hand it: component
// updates that redraw one component and rebuild the panel only when it shows
// it, a stale update that changes nothing, geometry commits, several new
// components placed at the origin with their message and its "Fit", the kit
// summary, the fit's content size, the command map, and one document notice
// (and one turn to dirty) per operation.
#include "core/layout/editor/layout_editor_chrome.h"
#include "core/layout/kits/layout_kit_provenance.h"
#include "ui/layout/kits/layout_kit_dialogs.h"
#include "core/layout/model/button_component.h"
#include "core/layout/model/image_component.h"
#include "core/layout/model/rtsp_component.h"
#include "support/test_env.h"
#include "layout_editor_host.h"
#include "ui/layout/page/layout_page_clipboard_actions.h"
#include "ui/layout/page/layout_page_component_updates.h"
#include "ui/layout/page/layout_page_group_actions.h"
#include "ui/layout/runtime/pan_zoom_controller.h"
#include "ui/layout/shared/stream_size_notes.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <functional>

using namespace kelzo;
using namespace kelzo::layout;
using namespace kelzo::test;

namespace {

// The id is passed twice, so a button's text starts out equal to its id. Any later difference
// between text and id therefore comes from the test itself.
ComponentPtr editorButton(const QString &id, double x, double y, double w, double h)
{
    return std::make_shared<ButtonComponent>(id, id, x, y, w, h);
}

// Returns an edited copy and leaves the given component as it was, so an update reaches the editor
// as a new object carrying the same id. The component must be a ButtonComponent, because the
// result of the cast is dereferenced at once.
ComponentPtr withText(const ComponentPtr &component, const QString &text)
{
    auto copy = std::make_shared<ButtonComponent>(*std::dynamic_pointer_cast<ButtonComponent>(component));
    copy->text = text;
    return copy;
}

} // namespace

// QtTest calls a slot named with the _data suffix first and then runs the slot of the same name
// once per row, so a column name or type changed in one must be changed in the other. Tests that
// need a live editor build their own LayoutEditorHost, so notice counts and revisions don't carry
// over between rows.
class TestLayoutEditorUpdates : public QObject
{
    Q_OBJECT

private slots:
    // Expected texts and the Fit decision for components about to be placed. The checks need no
    // editor, as the chrome functions get just the list, the label and a window width.
    void placement_data()
    {
        QTest::addColumn<QList<ComponentPtr>>("components");
        QTest::addColumn<std::optional<QString>>("label");
        QTest::addColumn<double>("windowWidth");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("fit");
        // Three buttons whose outer bounds are exactly the given width. For 360 the last one
        // starts at 300 + 360 - 100 = 560 and ends at 660, which is 360 from the first one's left
        // edge at 300. The height is 60, hence the 360×60 in the messages.
        const auto row = [](double width) {
            return QList<ComponentPtr>{editorButton("r1", 300, 420, 100, 60), editorButton("r2", 430, 420, 100, 60),
                                       editorButton("r3", 300 + width - 100, 420, 100, 60)};
        };
        // The advice ends the message whether or not a Fit button is offered, so the same tail
        // serves the rows expecting false and the one expecting true.
        const QString tail = QStringLiteral(" px. Collapse sidebars or click Fit if clipped.");
        // The spaces around the label must be trimmed, or the message would read "Placed  Inputs
        // at". At 1920 the width limit is 0.85 × (1920 − 500) = 1207, well above 360, so no Fit is
        // expected.
        QTest::newRow("row of three, labelled") << row(360) << std::optional<QString>(QStringLiteral(" Inputs "))
                                                << 1920.0
                                                << QStringLiteral("Placed Inputs at (12, 12) \u2014 360\u00d760") + tail
                                                << false;
        QTest::newRow("row of three, no label")
            << row(360) << std::optional<QString>() << 1920.0
            << QStringLiteral("Placed 3 controls at (12, 12) \u2014 360\u00d760") + tail << false;
        // A label of nothing but spaces must fall back to the count of controls and not leave a
        // gap where the name belongs.
        QTest::newRow("blank label counts as none")
            << row(360) << std::optional<QString>(QStringLiteral("  ")) << 1920.0
            << QStringLiteral("Placed 3 controls at (12, 12) \u2014 360\u00d760") + tail << false;
        // 0.85 × (800 − 500) = 255 < 360.
        QTest::newRow("row on a narrow window offers Fit")
            << row(360) << std::optional<QString>() << 800.0
            << QStringLiteral("Placed 3 controls at (12, 12) \u2014 360\u00d760") + tail << true;
        // By width alone this one would qualify, 3000 against a limit of 255, so the row pins down
        // that the number of components is checked as well. It also fixes the wording "1
        // controls", with no singular form.
        QTest::newRow("one component never offers Fit")
            << QList<ComponentPtr>{editorButton("w", 0, 0, 3000, 900)} << std::optional<QString>() << 800.0
            << QStringLiteral("Placed 1 controls at (12, 12) \u2014 3000\u00d7900") + tail << false;
    }
    void placement()
    {
        QFETCH(QList<ComponentPtr>, components);
        QFETCH(std::optional<QString>, label);
        QFETCH(double, windowWidth);
        // The shift comes before the message and the fit check, so both are asked about the list
        // as it stands after the move.
        LayoutEditorChrome::offsetComponentsToOrigin(components);
        QFETCH(QString, message);
        QCOMPARE(LayoutEditorChrome::placementSnackMessage(components, label), message);
        QFETCH(bool, fit);
        QCOMPARE(LayoutEditorChrome::placementLikelyNeedsFit(components, windowWidth), fit);
    }

    // The summary has two independent choices: the verb, taken from placedOnPage, and the list in
    // parentheses, from which counts of zero are left out.
    void kitSummary_data()
    {
        QTest::addColumn<LayoutKitSelectionSyncResult>("result");
        QTest::addColumn<QString>("message");
        // Builds a result from its counts. The folder name is fixed because it only has to show up
        // between the quotes; the seeded flag sets placedOnPage, which decides between "imported"
        // and "updated".
        const auto result = [](qint64 added, qint64 removed, qint64 forks, qint64 placed, bool seeded) {
            LayoutKitSelectionSyncResult r;
            r.addedCommands = added;
            r.removedCommands = removed;
            r.forksKept = forks;
            r.placedComponents = placed;
            r.placedOnPage = seeded;
            r.folderName = QStringLiteral("Projector");
            return r;
        };
        // With every count at zero the parentheses would be empty, so "selection unchanged" stands
        // in for the list.
        QTest::newRow("update, nothing changed")
            << result(0, 0, 0, 0, false) << QStringLiteral("Kit \"Projector\" updated (selection unchanged)");
        // Removed commands come before the kept forks, and the zero for added commands is dropped.
        // The sign before the 2 is U+2212, a true minus, so a plain hyphen in the message would
        // fail the comparison.
        QTest::newRow("update, removed and forks")
            << result(0, 2, 1, 0, false) << QStringLiteral("Kit \"Projector\" updated (\u22122 removed, 1 forks kept)");
        QTest::newRow("update, added only") << result(3, 0, 0, 0, false)
                                            << QStringLiteral("Kit \"Projector\" updated (+3 cmds)");
        // Placed components are named ahead of the added commands.
        QTest::newRow("import with a placed page")
            << result(4, 0, 0, 6, true) << QStringLiteral("Kit \"Projector\" imported (6 placed, +4 cmds)");
        // The flag alone makes this an import: no component was placed, yet the verb must not fall
        // back to "updated".
        QTest::newRow("import that placed and added nothing")
            << result(0, 0, 0, 0, true) << QStringLiteral("Kit \"Projector\" imported (selection unchanged)");
    }
    void kitSummary()
    {
        QFETCH(LayoutKitSelectionSyncResult, result);
        QFETCH(QString, message);
        QCOMPARE(LayoutPageComponentUpdates::kitSummaryMessage(result), message);
    }

    // The size reaches from the origin to the farthest right and bottom edges, plus 50 on each
    // axis, and is never below 100 × 100 in these rows.
    void fitContent_data()
    {
        QTest::addColumn<QList<ComponentPtr>>("components");
        QTest::addColumn<QSizeF>("size");
        // The button ends at 100 + 200 = 300 and 100 + 100 = 200; adding 50 to each gives 350 ×
        // 250. The empty space to its left and above counts towards the size.
        QTest::newRow("one at 100, 100 sized 200 × 100")
            << QList<ComponentPtr>{editorButton("a", 100, 100, 200, 100)} << QSizeF(350, 250);
        // The far edges are 30 and 30, which with the margin makes 80 × 80, so the minimum of 100
        // applies on both axes.
        QTest::newRow("all within 30 × 30")
            << QList<ComponentPtr>{editorButton("a", 0, 0, 30, 30), editorButton("b", 10, 10, 20, 20)}
            << QSizeF(100, 100);
        // Each axis finds its own farthest component: b ends at 700 + 100 = 800 across, a at 500 +
        // 10 = 510 down. With 50 added that is 850 × 560, a corner neither of them touches.
        QTest::newRow("far edges of two") << QList<ComponentPtr>{editorButton("a", 0, 500, 10, 10),
                                                                 editorButton("b", 700, 0, 100, 10)}
                                          << QSizeF(850, 560);
    }
    void fitContent()
    {
        QFETCH(QList<ComponentPtr>, components);
        QFETCH(QSizeF, size);
        QCOMPARE(LayoutPageComponentUpdates::fitContentSize(components), size);
    }

    // The panel shows b4 while b5 is edited. The edit has to reach the document and the canvas
    // without rebuilding the panel, since a rebuild would replace the widgets a user may be typing
    // into.
    void updateOfAnUnselectedComponentLeavesThePanel()
    {
        LayoutEditorHost host(QSize(1280, 800));
        LayoutPageEditor &editor = *host.editor();
        host.controller().selectOnlyComponent(QStringLiteral("b4"));
        // The panel takes up the selection through the event loop. Reading its body or the
        // revision before that would record a state that is about to change by itself.
        QTRY_VERIFY(host.panel().config().selectedComponent);
        // A QPointer turns null when its widget is deleted, so the later comparison fails if the
        // panel was rebuilt, even if a new body were allocated at the same address.
        const QPointer<QWidget> body = host.panel().body();
        const quint64 revision = editor.panelRevision();
        const quint64 contentTick = editor.canvas()->contentTick(QStringLiteral("b5"));

        QVERIFY(editor.updates().componentUpdated(withText(host.stored(QStringLiteral("b5")), QStringLiteral("Renamed"))));
        QCOMPARE(host.notices, 1);
        QCOMPARE(editor.panelRevision(), revision);
        QCOMPARE(host.panel().body(), body.data());
        // The canvas redraws later than the update returns, so its tick is awaited, while the
        // notice and the panel revision above are already settled when componentUpdated returns.
        QTRY_VERIFY(editor.canvas()->contentTick(QStringLiteral("b5")) != contentTick);

        // The selected one rebuilds the panel.
        QVERIFY(editor.updates().componentUpdated(withText(host.stored(QStringLiteral("b4")), QStringLiteral("Four!"))));
        QCOMPARE(editor.panelRevision(), revision + 1);
    }

    // The panel also follows the most recently added image, not just the selection. Without this
    // case, a check limited to selected ids would look correct and leave the panel showing old
    // values.
    void recentImageRefreshesThePanelUnselected()
    {
        LayoutEditorHost host(QSize(1280, 800));
        LayoutPageEditor &editor = *host.editor();
        // No file has to exist at the path, as the test looks only at ids and revisions and never
        // at a picture.
        auto image = std::make_shared<ImageComponent>(QStringLiteral("img"), QStringLiteral("/nonexistent/kelzo.png"),
                                                      500, 400, 100, 100);
        editor.updates().componentAdded(image);
        QCOMPARE(editor.recentComponentId(), std::optional<QString>(QStringLiteral("img")));
        QVERIFY(host.controller().selectedComponentIds().isEmpty());
        // Read after the add, so that whatever the add itself did to the revision is not counted
        // as part of the update.
        const quint64 revision = editor.panelRevision();
        // The changed opacity goes into a copy, so the image handed over earlier is not altered
        // behind the editor's back and the update carries a real difference.
        auto moved = std::make_shared<ImageComponent>(*image);
        moved->opacity = 0.5;
        QVERIFY(editor.updates().componentUpdated(moved));
        QCOMPARE(editor.panelRevision(), revision + 1);
    }

    // A component the page no longer holds changes nothing and turns nothing dirty.
    void updateOfAGoneComponentChangesNothing()
    {
        LayoutEditorHost host(QSize(1280, 800));
        QVERIFY(!host.editor()->updates().componentUpdated(editorButton(QStringLiteral("gone"), 0, 0, 10, 10)));
        // Here the host can still hand out f1, and the update is refused all the same: being known
        // to the host is not enough for the editor to accept a component.
        QVERIFY(!host.editor()->updates().componentUpdated(withText(host.stored(QStringLiteral("f1")), QStringLiteral("x"))));
        QCOMPARE(host.notices, 0);
        QVERIFY(!host.document().isDirty());
    }

    // A committed position is stored in either case; what depends on the selection is the revision
    // that tells the panel to read the geometry again.
    void geometryCommitRaisesTheRevisionOnlyForShownComponents()
    {
        LayoutEditorHost host(QSize(1280, 800));
        LayoutPageEditor &editor = *host.editor();
        host.controller().selectOnlyComponent(QStringLiteral("b4"));
        const quint64 revision = editor.geometryRevision();
        // Commits find their component by id, so a newly built button with the id b5 is enough to
        // move the stored one.
        auto b5 = editorButton(QStringLiteral("b5"), 260, 260, 120, 60);
        editor.updates().componentsGeometryCommitted({b5});
        QCOMPARE(editor.geometryRevision(), revision);
        QCOMPARE(host.stored(QStringLiteral("b5"))->x, 260.0);
        auto b4 = editorButton(QStringLiteral("b4"), 44, 210, 130, 60);
        editor.updates().componentsGeometryCommitted({b4});
        QCOMPARE(editor.geometryRevision(), revision + 1);
        // The panel's own copy of the number is compared without waiting, so the commit must pass
        // it on before it returns.
        QCOMPARE(host.panel().config().geometryRevision, revision + 1);
        QCOMPARE(host.stored(QStringLiteral("b4"))->width, 130.0);
    }

    // The placed row is 360 wide in both cases. At 800 the limit is 0.85 × 300 = 255 and Fit is
    // offered; at 1920 it is 1207 and the message comes without the button.
    void placedRowMovesToTheOriginWithItsMessage_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("fit");
        QTest::newRow("800") << QSize(800, 600) << true;
        QTest::newRow("1920") << QSize(1920, 1080) << false;
    }
    void placedRowMovesToTheOriginWithItsMessage()
    {
        QFETCH(QSize, size);
        QFETCH(bool, fit);
        LayoutEditorHost host(size);
        LayoutPageEditor &editor = *host.editor();
        const QList<ComponentPtr> row{editorButton("r1", 300, 420, 100, 60), editorButton("r2", 430, 420, 100, 60),
                                      editorButton("r3", 560, 420, 100, 60)};
        // The group arrives beside its components and refers to them by id, so the ids here must
        // match those of the row. Its name is also what the message uses in place of "3 controls".
        ButtonGroup group;
        group.id = QStringLiteral("gr");
        group.name = QStringLiteral("Inputs");
        group.componentIds = {QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3")};
        editor.updates().multipleComponentsAdded(row, group, std::nullopt, std::nullopt);
        QCOMPARE(host.notices, 1);
        // The row moves as one block: r1 goes from (300, 420) to (12, 12), a shift of 288 left and
        // 408 up, and r3 ends up on the same top edge.
        QCOMPARE(host.stored(QStringLiteral("r1"))->x, 12.0);
        QCOMPARE(host.stored(QStringLiteral("r3"))->y, 12.0);
        QVERIFY(host.document().layout().getGroupByComponentId(QStringLiteral("r2")));
        QFrame *message = editor.updates().placementMessage();
        QVERIFY(message && message->isVisible());
        QCOMPARE(message->findChild<QLabel *>(QStringLiteral("placementMessageText"))->text(),
                 QStringLiteral("Placed Inputs at (12, 12) \u2014 360\u00d760 px. Collapse sidebars or click Fit if clipped."));
        // On the wide window the button must be absent and not merely hidden, so a null result is
        // the expected outcome there and the click below is skipped.
        auto *fitButton = message->findChild<QPushButton *>(QStringLiteral("placementFitButton"));
        QCOMPARE(fitButton != nullptr, fit);
        saveScreenshot(host.window.get(), QStringLiteral("layout_editor_placement_") + QString::number(size.width()));
        if (fitButton) {
            // Only a change of zoom is required, not a certain level, and it is awaited because
            // the click need not take effect at once.
            const double zoom = host.page().panZoom()->zoomLevel();
            fitButton->click();
            QTRY_VERIFY(host.page().panZoom()->zoomLevel() != zoom);
        }
        // The message goes on its own.
        QTRY_VERIFY_WITH_TIMEOUT(!message->isVisible(), 10000);
    }

    // A stream without a source size keeps the first size its control
    // measures as a note beside the layout: no edit, nothing stored, and a
    // later report changes nothing.
    void streamNotesItsMeasuredSizeOnce()
    {
        LayoutEditorHost host(QSize(1280, 800));
        auto stream = std::make_shared<RTSPComponent>(
            QStringLiteral("st"), StreamUrlMap{{QStringLiteral("0"), QStringLiteral("rtsp://10.0.0.1/s")}}, 600, 400,
            160, 90);
        // A width of 0 stands for a size that is not known, which is what makes the stream
        // eligible for a note.
        stream->sourceWidth = 0;
        host.editor()->updates().componentAdded(stream);
        // Adding the stream is an edit of its own, so the notice count and the dirty state are
        // recorded after it and compared from there.
        const int notices = host.notices;
        const bool dirty = host.document().isDirty();
        host.page().streamSourceSizeReported(QStringLiteral("st"), 1280, 720);
        // The second report differs from the first on purpose: were the last one kept, the note
        // below would read 640 × 480.
        host.page().streamSourceSizeReported(QStringLiteral("st"), 640, 480);
        QCOMPARE(host.notices, notices);
        QCOMPARE(host.document().isDirty(), dirty);
        auto stored = std::dynamic_pointer_cast<RTSPComponent>(host.stored(QStringLiteral("st")));
        // The stored component still says 0, so the measured size has not leaked into what would
        // be saved with the layout.
        QCOMPARE(stored->sourceWidth, std::optional<double>(0));
        const StreamSizeNotes *notes = StreamSizeNotes::find(host.document());
        QVERIFY(notes);
        QCOMPARE(notes->sizeOf(QStringLiteral("st")), std::optional<QSize>(QSize(1280, 720)));
        // Asking for the source size combines both places: the component has none of its own, so
        // the noted 1280 × 720 is returned.
        QCOMPARE(StreamSizeNotes::sourceSize(*stored, &host.document()), std::optional<QSizeF>(QSizeF(1280, 720)));
    }

    void canvasSizeChangesPageAndLayout()
    {
        LayoutEditorHost host(QSize(1280, 800));
        // The size is held twice, on the shown page and on the layout, and both must follow one
        // call or the two would disagree afterwards.
        host.editor()->updates().canvasSizeChanged(1500, 900);
        QCOMPARE(host.shown()->canvasWidth, 1500.0);
        QCOMPARE(host.shown()->canvasHeight, 900.0);
        QCOMPARE(host.document().layout().canvasWidth, 1500.0);
        QCOMPARE(host.document().layout().canvasHeight, 900.0);
    }

    void layoutCommandWinsInTheCommandMap()
    {
        LayoutEditorHost host(QSize(1280, 800));
        const QHash<QString, LayoutCommand> &map = host.page().commandMap();
        QVERIFY(map.contains(QStringLiteral("tcp_Power")));
        QCOMPARE(map.value(QStringLiteral("tcp_Power")).name, QStringLiteral("Power (layout)"));
        // A command edited in the editor reaches the map through the document's notice.
        LayoutCommand edited = map.value(QStringLiteral("tcp_Power"));
        edited.name = QStringLiteral("Power (edited)");
        host.editor()->commandEdits().applyCommandUpdate(edited);
        QCOMPARE(host.page().commandMap().value(QStringLiteral("tcp_Power")).name, QStringLiteral("Power (edited)"));
        QCOMPARE(host.notices, 1);
    }

    void removedVariableLeavesTheManager()
    {
        LayoutEditorHost host(QSize(1280, 800));
        QVERIFY(host.page().variables()->getVariable(QStringLiteral("v_g2")));
        // The variable is removed from the document, not from the manager, and must be gone from
        // the manager by the next line, with no turn of the event loop in between.
        host.document().removeVariable(QStringLiteral("v_g2"));
        QVERIFY(!host.page().variables()->getVariable(QStringLiteral("v_g2")));
    }

    // Each operation is one edit of the document: one notice, dirty once.
    void oneNoticePerOperation_data()
    {
        // An operation is stored as a function taking the host, so every row can run against a new
        // one and the notice count starts at zero.
        QTest::addColumn<EditorStep>("operation");
        using Op = EditorStep;
        QTest::newRow("update") << Op([](LayoutEditorHost &h) {
            h.editor()->updates().componentUpdated(withText(h.stored(QStringLiteral("b5")), QStringLiteral("x")));
        });
        QTest::newRow("add") << Op([](LayoutEditorHost &h) {
            h.editor()->updates().componentAdded(editorButton(QStringLiteral("new"), 600, 400, 80, 40));
        });
        // Two components and a command go in through one call. Announcing the command separately
        // from the components would make two notices.
        QTest::newRow("add several with a command") << Op([](LayoutEditorHost &h) {
            h.editor()->updates().multipleComponentsAdded(
                {editorButton(QStringLiteral("m1"), 0, 0, 80, 40), editorButton(QStringLiteral("m2"), 90, 0, 80, 40)},
                std::nullopt,
                LayoutCommand::custom(QStringLiteral("cNew"), QStringLiteral("New"), Protocol::tcp, QStringLiteral("N"),
                                      PayloadFormat::string, QStringLiteral("10.0.0.6"), 23),
                QStringLiteral("Pair"));
        });
        QTest::newRow("geometry commit") << Op([](LayoutEditorHost &h) {
            h.editor()->updates().componentsGeometryCommitted({editorButton(QStringLiteral("b5"), 1, 2, 3, 4)});
        });
        QTest::newRow("canvas size") << Op([](LayoutEditorHost &h) { h.editor()->updates().canvasSizeChanged(900, 700); });
        QTest::newRow("ungroup") << Op([](LayoutEditorHost &h) { h.editor()->groupActions().ungroupGroup(QStringLiteral("g1")); });
        QTest::newRow("reset") << Op([](LayoutEditorHost &h) { h.editor()->groupActions().resetGroupLayout(QStringLiteral("g1")); });
        QTest::newRow("delete group") << Op([](LayoutEditorHost &h) { h.editor()->groupActions().deleteGroup(QStringLiteral("g2")); });
        // Pasting needs something copied, and copying needs a selection. Neither of those first
        // two steps may raise a notice, because the count expected for the whole row is 1.
        QTest::newRow("paste") << Op([](LayoutEditorHost &h) {
            h.controller().selectOnlyComponent(QStringLiteral("b4"));
            h.editor()->clipboardActions().copySelection();
            h.editor()->clipboardActions().pasteSelection();
        });
        // The group is changed as a copy and then handed over; b1 must belong to a group, since
        // the lookup is dereferenced directly.
        QTest::newRow("group update") << Op([](LayoutEditorHost &h) {
            ButtonGroup group = *h.document().layout().getGroupByComponentId(QStringLiteral("b1"));
            group.name = QStringLiteral("Renamed");
            h.editor()->updates().groupUpdated(group);
        });
    }
    void oneNoticePerOperation()
    {
        QFETCH(EditorStep, operation);
        LayoutEditorHost host(QSize(1280, 800));
        operation(host);
        QCOMPARE(host.notices, 1);
        QVERIFY(host.document().isDirty());
        // Checking isDirty alone would miss a document that turned dirty, clean and dirty again
        // within one operation; the count of turns does not.
        QCOMPARE(host.dirtyTurns, 1);
    }
};

QTEST_MAIN(TestLayoutEditorUpdates)
#include "tst_layout_editor_updates.moc"
