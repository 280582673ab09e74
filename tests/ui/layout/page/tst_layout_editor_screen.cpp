// The layout page's editor screen: the sidebars open or collapsed by the
// window's width and the canvas's insets following them, the group title of
// the right sidebar, the tab order, the page that is not there, the four
// keys (exact modifiers, repeats, not while a text field takes typing), the
// recovery focus, and the pictures at 800 × 600 and 1920 × 1080.
#include "core/layout/editor/layout_clipboard.h"
#include "core/layout/editor/layout_editor_chrome.h"
#include "core/layout/model/layout_model.h"
#include "layout_editor_host.h"
#include "support/test_env.h"
#include "ui/layout/editor/component_palette.h"
#include "ui/layout/editor/layout_editor_collapsible_sidebar.h"
#include "ui/layout/editor/layout_editor_sidebar_header.h"
#include "ui/layout/page/layout_page_clipboard_actions.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using namespace kelzo::test;

// Looks at the editor as a whole: its sidebars, canvas insets, focus order, shortcuts and the way
// into edit mode. Window size is given when the host is built, and the sidebars' state at that
// width is read straight after. Tests of keyboard focus call activate() before setFocus(), because
// a widget has the focus only in an active window. Panel and title changes follow a selection with
// a delay, so they are waited for before anything that depends on them is read.
class TestLayoutEditorScreen : public QObject
{
    Q_OBJECT

private slots:
    void sidebarsFollowTheWindow_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("collapsed");
        // The rows pin collapsed sidebars at 700 and 800 and open ones at 1000 and 1920, so the
        // change has to lie between 800 and 1000.
        QTest::newRow("800") << QSize(800, 600) << true;
        QTest::newRow("700") << QSize(700, 600) << true;
        QTest::newRow("1000") << QSize(1000, 700) << false;
        QTest::newRow("1920") << QSize(1920, 1080) << false;
    }
    void sidebarsFollowTheWindow()
    {
        QFETCH(QSize, size);
        QFETCH(bool, collapsed);
        LayoutEditorHost host(size);
        LayoutPageEditor &editor = *host.editor();
        QCOMPARE(editor.leftSidebar()->isCollapsed(), collapsed);
        QCOMPARE(editor.rightSidebar()->isCollapsed(), collapsed);
        QCOMPARE(editor.leftSidebar()->title(), QStringLiteral("Components"));
        QCOMPARE(editor.rightSidebar()->title(), QStringLiteral("Properties"));
        // The expected insets come from the same state for both sides, since the two sidebars
        // collapse together at a given width.
        QCOMPARE(editor.canvas()->inputs().chromeInsets,
                 LayoutEditorChrome::screenChromeInsets(collapsed, collapsed));
        // The canvas fills the editor whether the sidebars are open or not; the room they take is
        // expressed by the insets, not by a smaller canvas.
        QCOMPARE(editor.canvas()->size(), editor.size());
        if (size.width() == 800 || size.width() == 1920)
            saveScreenshot(host.window.get(), QStringLiteral("layout_editor_") + QString::number(size.width()));
        // What follows opens a collapsed sidebar, so the wide rows end here.
        if (!collapsed)
            return;
        // Opening the palette gives the canvas its left inset.
        QTest::mouseClick(editor.leftSidebar()->header(), Qt::LeftButton);
        QTRY_VERIFY(!editor.leftSidebar()->isCollapsed());
        QTRY_COMPARE(editor.canvas()->inputs().chromeInsets.left(), 200.0);
        // Only the left sidebar was opened, so the right inset has to remain 0.
        QCOMPARE(editor.canvas()->inputs().chromeInsets.right(), 0.0);
    }

    void groupSelectedShowsGroupProperties_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800") << QSize(800, 600);
        QTest::newRow("1920") << QSize(1920, 1080);
    }
    void groupSelectedShowsGroupProperties()
    {
        QFETCH(QSize, size);
        LayoutEditorHost host(size);
        LayoutPageEditor &editor = *host.editor();
        const ButtonGroup row = *host.document().layout().getGroupByComponentId(QStringLiteral("b1"));
        host.controller().selectGroup(row);
        QTRY_COMPARE(editor.rightSidebar()->title(), QStringLiteral("Group Properties"));
        QCOMPARE(host.panel().config().selectedGroup->id, QStringLiteral("g1"));
        // At 800 the sidebar starts collapsed and has to be opened for the picture; at 1920 it is
        // open already and the click is skipped.
        if (editor.rightSidebar()->isCollapsed())
            QTest::mouseClick(editor.rightSidebar()->header(), Qt::LeftButton);
        QTRY_VERIFY(!editor.rightSidebar()->isCollapsed());
        saveScreenshot(host.window.get(), QStringLiteral("layout_editor_group_") + QString::number(size.width()));
        // A member chosen inside it is a component of its own again.
        host.controller().selectSingleInGroup(QStringLiteral("b2"), row);
        // The row stays the group of b2, but choosing one member changes the title back and gives
        // the panel b2 as its component.
        QTRY_COMPARE(editor.rightSidebar()->title(), QStringLiteral("Properties"));
        QCOMPARE(host.panel().config().selectedComponent->id, QStringLiteral("b2"));
    }

    // A group reaching past the page is no group for the panel.
    void groupPartlyElsewhereGivesThePanelNone()
    {
        LayoutEditorHost host(QSize(1280, 800));
        // The group of n1 also holds f1, which is on another page. The controller accepts it as
        // the selection, yet the panel is given no group to edit.
        host.controller().selectGroup(*host.document().layout().getGroupByComponentId(QStringLiteral("n1")));
        QTRY_VERIFY(!host.panel().config().selectedGroup);
    }

    void tabRunsPaletteCanvasPanel()
    {
        LayoutEditorHost host(QSize(1920, 1080));
        LayoutPageEditor &editor = *host.editor();
        // The panel needs a selected component to show fields that Tab can reach.
        host.controller().selectOnlyComponent(QStringLiteral("b4"));
        QTRY_VERIFY(host.panel().config().selectedComponent);
        QWidget *entry = editor.palette()->entry(ComponentPalette::draggableLabels().last());
        QVERIFY(entry);
        // From the palette's last entry on, Tab reaches the canvas, then the panel.
        QWidget *last = entry;
        // The focus chain is a ring, so the walk ends at the latest when it is back at entry.
        // Visible Tab stops inside the palette move "last" forward, hidden ones are passed over,
        // and the first visible stop outside the palette ends the search.
        for (QWidget *w = entry->nextInFocusChain(); w != entry; w = w->nextInFocusChain())
            if (editor.palette()->isAncestorOf(w) && w->focusPolicy() & Qt::TabFocus && w->isVisibleTo(host.window.get()))
                last = w;
            else if (!editor.palette()->isAncestorOf(w) && w->focusPolicy() & Qt::TabFocus && w->isVisible())
                break;
        host.activate();
        last->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(last->hasFocus());
        // A single Tab from the palette's last stop has to land on the canvas, with nothing in
        // between.
        QTest::keyClick(last, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), editor.canvas());
        // The canvas's own bars come next, then the property sidebar.
        QWidget *properties = editor.rightSidebar();
        // Twenty steps are the limit, so a focus that circles within the canvas cannot hang the
        // test.
        for (int step = 0; step < 20 && !properties->isAncestorOf(QApplication::focusWidget()); ++step) {
            QWidget *focus = QApplication::focusWidget();
            // Until the panel is reached, each stop has to be the canvas or a child of it; the
            // message names the widget that broke the order.
            QVERIFY2(focus == editor.canvas() || editor.canvas()->isAncestorOf(focus), qPrintable(focus->objectName()));
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        // The loop also ends when its steps run out, so arrival in the panel is checked on its
        // own.
        QVERIFY(properties->isAncestorOf(QApplication::focusWidget()));
    }

    void noPageSaysSo()
    {
        LayoutEditorHost host(QSize(800, 600));
        // The inputs are copied from a working editor and only the page id is changed, so the
        // missing page is the one difference.
        LayoutPageEditor::Inputs inputs = host.editor()->inputs();
        inputs.pageId = QStringLiteral("missing");
        LayoutPageEditor missing(inputs, QSize(800, 600));
        // Without a page no canvas is made, so canvas() can be null and has to be checked wherever
        // the page may be missing.
        QVERIFY(!missing.canvas());
        QVERIFY(missing.noPageMessage());
        QCOMPARE(missing.noPageMessage()->text(), QStringLiteral("Error: No page available"));
    }

    void keys_data()
    {
        // Key and modifiers are stored as plain ints, which the table takes without further
        // registration; keys() turns them back into Qt types.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<QString>("effect");
        QTest::newRow("Ctrl+C copies") << int(Qt::Key_C) << int(Qt::ControlModifier) << false << "copy";
        // A held key repeats, and both copying and clearing accept that, as the repeated Escape
        // row below shows too.
        QTest::newRow("Ctrl+C repeated copies") << int(Qt::Key_C) << int(Qt::ControlModifier) << true << "copy";
        // The modifiers have to match exactly: Shift or Alt added to Ctrl+C, or Meta in place of
        // Ctrl, makes it no shortcut at all.
        QTest::newRow("Ctrl+Shift+C is no key") << int(Qt::Key_C) << int(Qt::ControlModifier | Qt::ShiftModifier) << false
                                                << "none";
        QTest::newRow("Meta+C is no key") << int(Qt::Key_C) << int(Qt::MetaModifier) << false << "none";
        QTest::newRow("Ctrl+Alt+C is no key") << int(Qt::Key_C) << int(Qt::ControlModifier | Qt::AltModifier) << false
                                              << "none";
        QTest::newRow("Delete asks") << int(Qt::Key_Delete) << 0 << false << "delete";
        QTest::newRow("Backspace asks") << int(Qt::Key_Backspace) << 0 << false << "delete";
        QTest::newRow("Shift+Delete is no key") << int(Qt::Key_Delete) << int(Qt::ShiftModifier) << false << "none";
        QTest::newRow("Escape clears") << int(Qt::Key_Escape) << 0 << false << "clear";
        QTest::newRow("Escape repeated clears") << int(Qt::Key_Escape) << 0 << true << "clear";
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, repeat);
        QFETCH(QString, effect);
        LayoutEditorHost host(QSize(1280, 800));
        host.controller().selectOnlyComponent(QStringLiteral("b4"));
        host.focusCanvas();
        host.key(Qt::Key(key), Qt::KeyboardModifiers(modifiers), repeat);
        // All three effects are checked in every row, so a key must do its own work and neither of
        // the others. For "copy" that means a payload, no dialog, and b4 still selected.
        QCOMPARE(host.clipboard().hasPayload(), effect == u"copy");
        QTRY_COMPARE(host.dialog(QStringLiteral("deleteSelectionDialog")) != nullptr, effect == u"delete");
        QCOMPARE(host.controller().selectedComponentIds().isEmpty(), effect == u"clear");
        // The open question is cancelled, so b4 is not deleted and the row can expect no notice
        // like the others.
        if (effect == u"delete")
            host.answer(QStringLiteral("deleteSelectionDialog"), QStringLiteral("cancelButton"));
        QCOMPARE(host.notices, 0);
    }

    // While a text field of the panel takes typing the keys stay with it.
    void keysStayWithAFocusedTextField()
    {
        LayoutEditorHost host(QSize(1920, 1080));
        host.controller().selectOnlyComponent(QStringLiteral("b4"));
        // Finds the first line edit that can really be typed into: visible, enabled and not
        // read-only. It returns null while the panel has no body or no such field, which lets the
        // check below call it again until one appears.
        const auto typingField = [&host]() -> QLineEdit * {
            QWidget *body = host.panel().body();
            for (QLineEdit *edit : body ? body->findChildren<QLineEdit *>() : QList<QLineEdit *>())
                if (edit->isVisible() && edit->isEnabled() && !edit->isReadOnly())
                    return edit;
            return nullptr;
        };
        QTRY_VERIFY(typingField());
        QLineEdit *field = typingField();
        host.activate();
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        field->setText(QStringLiteral("ab"));
        // With the cursor after "ab", Backspace has a character to remove and leaves "a", which
        // proves that the field got the key.
        field->setCursorPosition(2);
        // The actions are indexed by the intent's number, so their order has to follow the enum.
        // While the field has the focus, the delete action must not claim its key.
        QVERIFY(!host.editor()->shortcutActions().at(int(LayoutShortcutIntent::deleteSelection)).consumesKey());
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(field->text(), QStringLiteral("a"));
        QTest::keyClick(field, Qt::Key_Escape);
        QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
        // Backspace, Escape and Ctrl+C have all gone to the field by now, so b4 is still stored
        // and selected, no question is open and nothing was copied.
        QVERIFY(host.stored(QStringLiteral("b4")));
        QVERIFY(!host.dialog(QStringLiteral("deleteSelectionDialog")));
        QCOMPARE(host.controller().selectedComponentIds(), QStringList{QStringLiteral("b4")});
        QVERIFY(!host.clipboard().hasPayload());
        // The same keys on the canvas act.
        host.focusCanvas();
        // Moving the focus to the canvas is enough for the action to claim its key again; b4 is
        // still selected at this point, so Escape has something to clear.
        QVERIFY(host.editor()->shortcutActions().at(int(LayoutShortcutIntent::clear)).consumesKey());
        host.key(Qt::Key_Escape);
        QVERIFY(host.controller().selectedComponentIds().isEmpty());
    }

    void recoveryFocusSelectsInEditMode_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("entered");
        QTest::addColumn<QString>("group");
        // "entered" tells whether the focus request should switch edit mode on, and "group" is the
        // group expected to be selected, left empty for a component outside any group.
        QTest::newRow("in a group") << QStringLiteral("b2") << true << QStringLiteral("g1");
        QTest::newRow("alone") << QStringLiteral("b5") << true << QString();
        QTest::newRow("on another page") << QStringLiteral("f1") << false << QString();
        QTest::newRow("none") << QString() << false << QString();
    }
    void recoveryFocusSelectsInEditMode()
    {
        QFETCH(QString, id);
        QFETCH(bool, entered);
        QFETCH(QString, group);
        LayoutEditorHost host(QSize(1280, 800));
        host.page().setEditing(false);
        // The editor exists only while the page is being edited, so it is gone here and must be
        // looked up again later, not kept in a reference.
        QVERIFY(!host.editor());
        host.page().focusComponentForRecovery(id);
        // An id on this page asks for edit mode exactly once. One from another page, or an empty
        // id, asks for nothing and leaves the page as it was.
        QCOMPARE(host.editModeRequests, entered ? 1 : 0);
        QCOMPARE(host.page().isEditing(), entered);
        // Without edit mode there is no selection to look at.
        if (!entered)
            return;
        QVERIFY(host.editor());
        QCOMPARE(host.controller().isSelected(id), true);
        QCOMPARE(host.controller().selectedGroupId().value_or(QString()), group);
        // A component in a group is selected as a single member: b2 gives g1 as the group and b2
        // as the member. For b5, which is in no group, both have to be empty.
        QCOMPARE(host.controller().singleSelectedInGroupId().value_or(QString()), group.isEmpty() ? QString() : id);
    }
};

QTEST_MAIN(TestLayoutEditorScreen)
#include "tst_layout_editor_screen.moc"
