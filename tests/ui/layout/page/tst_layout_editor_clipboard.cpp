// The layout page editor's selection clipboard: what a copy takes (a member
// alone, a whole group), pastes 16 pixels further each time, a paste after
// clear doing nothing, Escape clearing a clipboard with nothing selected,
// the delete questions, and the toolbar's flash.
#include "core/layout/editor/layout_clipboard.h"
#include "core/layout/editor/layout_clipboard_payload.h"
#include "core/layout/model/layout_model.h"
#include "layout_editor_host.h"
#include "support/test_env.h"
#include "ui/layout/editor/layout_editor_toast.h"
#include "ui/layout/editor/layout_selection_toolbar.h"
#include "ui/layout/editor/selection_toolbar_button.h"
#include "ui/layout/page/layout_page_clipboard_actions.h"

#include <QLabel>
#include <QTimer>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using namespace kelzo::test;

// Each test builds its own LayoutEditorHost, sets a selection through the controller, and then
// acts by key press, toolbar click or direct call. The outcome is read back from the clipboard
// payload, the controller's selection, the stored layout, the toast and the flash. Key tests call
// focusCanvas() before the first key, since the canvas has to hold the focus for the editor's
// shortcuts. Checks written with QTRY_ run the event loop until the value arrives; the plain ones
// expect it as soon as the call returns.
class TestLayoutEditorClipboard : public QObject
{
    Q_OBJECT

private slots:
    void texts_data()
    {
        // The names given here have to match the QFETCH names in texts() in spelling and type, or
        // the lookup fails at run time.
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("pasted");
        // For one control the delete question says "the selected control" without a number, while
        // the paste text still counts it: "Pasted 1 control".
        QTest::newRow("one") << 1 << QStringLiteral("Delete control?")
                             << QStringLiteral("Delete the selected control? Associated variables will be removed.")
                             << QStringLiteral("Pasted 1 control");
        QTest::newRow("two") << 2 << QStringLiteral("Delete controls?")
                             << QStringLiteral("Delete 2 selected controls? Associated variables will be removed.")
                             << QStringLiteral("Pasted 2 controls");
    }
    void texts()
    {
        QFETCH(int, count);
        QFETCH(QString, title);
        QCOMPARE(LayoutPageClipboardActions::deleteTitle(count), title);
        QFETCH(QString, content);
        QCOMPARE(LayoutPageClipboardActions::deleteContent(count), content);
        QFETCH(QString, pasted);
        // The verb comes from the caller and countText adds number and noun, so "Pasted" with 2
        // gives "Pasted 2 controls".
        QCOMPARE(LayoutPageClipboardActions::countText(QStringLiteral("Pasted"), count), pasted);
    }

    void copyTakesAMemberAloneOrTheWholeGroup()
    {
        LayoutEditorHost host(QSize(1280, 800));
        // A copy by value, so the group handed to the controller does not depend on the document's
        // own list, which the paste further down adds to.
        const ButtonGroup row = *host.document().layout().getGroupByComponentId(QStringLiteral("b1"));
        // b2 is a member of the row but is selected alone, so the copy has to take one component
        // and leave the group behind.
        host.controller().selectSingleInGroup(QStringLiteral("b2"), row);
        host.focusCanvas();
        host.key(Qt::Key_C, Qt::ControlModifier);
        QVERIFY(host.clipboard().payload());
        QCOMPARE(host.clipboard().payload()->components.size(), 1);
        QVERIFY(host.clipboard().payload()->groups.isEmpty());
        QCOMPARE(LayoutEditorToast::current(host.editor())->message(), QStringLiteral("Copied 1 control"));

        host.controller().selectGroup(row);
        host.key(Qt::Key_C, Qt::ControlModifier);
        // With the whole group selected, the same key takes the three members and the group
        // itself, replacing the single b2 in the payload.
        QCOMPARE(host.clipboard().payload()->components.size(), 3);
        QCOMPARE(host.clipboard().payload()->groups.size(), 1);
        host.key(Qt::Key_V, Qt::ControlModifier);
        // The pasted group comes back as a new group, selected as a group.
        QCOMPARE(host.document().layout().buttonGroups.size(), 3);
        // The id has to differ from g1, or the pasted group and its source could not be told apart
        // by id.
        const std::optional<QString> pastedGroup = host.controller().selectedGroupId();
        QVERIFY(pastedGroup && *pastedGroup != QStringLiteral("g1"));
        QVERIFY(!host.controller().singleSelectedInGroupId());
        QCOMPARE(host.controller().selectedCount(), 3);
        // Only a pasted group is checked here: it names no recent component, whereas pasting a
        // lone control does, as pastesLandSixteenFurtherEachTime shows.
        QVERIFY(!host.editor()->recentComponentId());
        QTRY_COMPARE(host.editor()->rightSidebar()->title(), QStringLiteral("Group Properties"));
        host.clipboard().clear();
    }

    void pastesLandSixteenFurtherEachTime()
    {
        LayoutEditorHost host(QSize(1280, 800));
        host.controller().selectOnlyComponent(QStringLiteral("b4"));
        host.focusCanvas();
        host.key(Qt::Key_C, Qt::ControlModifier);
        QList<QPointF> landed;
        for (int i = 0; i < 3; ++i) {
            // The third press is sent as a key repeat, so holding Ctrl+V has to go on pasting.
            host.key(Qt::Key_V, Qt::ControlModifier, i == 2);
            const QStringList selected = host.controller().selectedComponentIds();
            QCOMPARE(selected.size(), 1);
            // After each paste the new control is the only one selected, and the editor's recent
            // component is that same control.
            QCOMPARE(host.editor()->recentComponentId(), std::optional<QString>(selected.first()));
            const ComponentPtr pasted = host.stored(selected.first());
            landed << QPointF(pasted->x, pasted->y);
        }
        // Both coordinates grow by 16 per paste: x runs 56, 72, 88 and y runs 216, 232, 248. The
        // offset therefore has to be counted across pastes, not taken afresh from the source each
        // time.
        QCOMPARE(landed, QList<QPointF>({{56, 216}, {72, 232}, {88, 248}}));
        QCOMPARE(LayoutEditorToast::current(host.editor())->message(), QStringLiteral("Pasted 1 control"));
        QCOMPARE(host.editor()->flash(), std::optional<LayoutSelectionFlash>(LayoutSelectionFlash::paste));
        host.clipboard().clear();
    }

    void pasteAfterClearDoesNothing()
    {
        LayoutEditorHost host(QSize(1280, 800));
        host.controller().selectOnlyComponent(QStringLiteral("b5"));
        host.focusCanvas();
        host.key(Qt::Key_C, Qt::ControlModifier);
        // With both a selection and a payload present, one Escape clears the two together.
        host.key(Qt::Key_Escape);
        QVERIFY(!host.clipboard().hasPayload());
        QVERIFY(host.controller().selectedComponentIds().isEmpty());
        // The count is taken before the paste, so the comparison covers only what Ctrl+V itself
        // would announce.
        const int notices = host.notices;
        host.key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(host.notices, notices);
        QCOMPARE(host.shown()->components.size(), 7);
    }

    void escapeWithOnlyAClipboardClearsIt()
    {
        LayoutEditorHost host(QSize(1280, 800));
        host.controller().selectOnlyComponent(QStringLiteral("b5"));
        // The copy is called directly, so no focus is needed yet; clearing the selection
        // afterwards leaves the payload as the only thing Escape can clear.
        host.editor()->clipboardActions().copySelection();
        host.controller().clearSelection();
        LayoutSelectionToolbar &toolbar = *host.editor()->toolbar();
        // A payload alone is enough to enable the clear button.
        QTRY_VERIFY(toolbar.clearButton()->isEnabled());
        const qint64 revision = host.clipboard().revision();
        // The spy is made after the selection was cleared, so it counts only what the Escape below
        // causes.
        QSignalSpy selection(&host.controller(), &EditModeController::changed);
        host.focusCanvas();
        host.key(Qt::Key_Escape);
        QVERIFY(!host.clipboard().hasPayload());
        // Clearing a payload counts as exactly one revision, and since the selection was already
        // empty the controller must not report a change.
        QCOMPARE(host.clipboard().revision(), revision + 1);
        QCOMPARE(selection.count(), 0);
        QTRY_VERIFY(!toolbar.clearButton()->isEnabled());
        // With nothing at all, Escape moves nothing.
        host.key(Qt::Key_Escape);
        QCOMPARE(host.clipboard().revision(), revision + 1);
    }

    void deleteOfTwoUsesThePluralQuestion()
    {
        LayoutEditorHost host(QSize(1280, 800));
        host.controller().selectMultiple({QStringLiteral("b4"), QStringLiteral("b5")});
        host.focusCanvas();
        host.key(Qt::Key_Delete);
        QTRY_VERIFY(host.dialog(QStringLiteral("deleteSelectionDialog")));
        QDialog *dialog = host.dialog(QStringLiteral("deleteSelectionDialog"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("messageText"))->text(),
                 QStringLiteral("Delete 2 selected controls? Associated variables will be removed."));
        host.answer(QStringLiteral("deleteSelectionDialog"), QStringLiteral("okButton"));
        // The controls and their variables go after the dialog is answered, so each result is
        // waited for.
        QTRY_VERIFY(!host.stored(QStringLiteral("b4")) && !host.stored(QStringLiteral("b5")));
        QTRY_VERIFY(!host.hasVariable(QStringLiteral("v_b4")));
        QTRY_VERIFY(host.controller().selectedComponentIds().isEmpty());
        // Two controls removed together make one notice and one dirty turn, not one for each
        // control.
        QTRY_COMPARE(host.notices, 1);
        QTRY_COMPARE(host.dirtyTurns, 1);
    }

    void deleteOfAWholeGroupAsksAboutTheGroup()
    {
        LayoutEditorHost host(QSize(1280, 800));
        host.controller().selectGroup(*host.document().layout().getGroupByComponentId(QStringLiteral("b1")));
        host.focusCanvas();
        // Backspace stands in for Delete here. What chooses the dialog is the selection: a whole
        // group leads to deleteGroupDialog rather than deleteSelectionDialog.
        host.key(Qt::Key_Backspace);
        QTRY_VERIFY(host.dialog(QStringLiteral("deleteGroupDialog")));
        host.answer(QStringLiteral("deleteGroupDialog"), QStringLiteral("okButton"));
        QTRY_VERIFY(!host.stored(QStringLiteral("b1")) && !host.stored(QStringLiteral("b3")));
        QTRY_VERIFY(!host.group(QStringLiteral("g1")));
    }

    void copyFlashScreens_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800") << QSize(800, 600);
        QTest::newRow("1920") << QSize(1920, 1080);
    }
    void copyFlashScreens()
    {
        QFETCH(QSize, size);
        LayoutEditorHost host(size);
        host.controller().selectOnlyComponent(QStringLiteral("b4"));
        // Copying by the toolbar button needs no focus on the canvas, unlike the key.
        host.editor()->toolbar()->copyButton()->click();
        QVERIFY(host.clipboard().hasPayload());
        QCOMPARE(host.editor()->flash(), std::optional<LayoutSelectionFlash>(LayoutSelectionFlash::copy));
        // The picture has to be taken while the flash is still on, before the wait below lets it
        // run out.
        saveScreenshot(host.window.get(), QStringLiteral("layout_editor_copy_flash_") + QString::number(size.width()));
        // The flash ends by its own timer.
        QSignalSpy ended(host.editor()->clipboardActions().flashTimer(), &QTimer::timeout);
        // Returns at the first timeout seen by the spy, or fails after 5 seconds.
        QVERIFY(ended.wait(5000));
        QVERIFY(!host.editor()->flash());
        host.clipboard().clear();
    }
};

// Supplies main() and runs the private slots. The .moc include after it is needed because a
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestLayoutEditorClipboard)
#include "tst_layout_editor_clipboard.moc"
