// What keeps a layout page's work from going without a word: closing the
// main window with unsaved edits asks first, Save after a layout was stored
// from elsewhere meanwhile lets the user choose whose version stays, Escape
// in the editor clears the selection instead of leaving the layout (in a
// picker of the panel it closes the list or leaves the picker), and a layout
// the program cannot read opens no editor that would refuse every drop.
#include "core/layout/document/layout_documents.h"
#include "core/layout/editor/edit_mode_controller.h"
#include "core/layout/editor/layout_clipboard.h"
#include "core/layout/editor/layout_editor_services.h"
#include "core/layout/model/button_component.h"
#include "core/layout/model/layout_model.h"
#include "support/test_env.h"
#include "support/ui/device_page_fixture.h"
#include "support/ui/layout_records.h"
#include "support/ui/widget_steps.h"
#include "ui/layout/editor/property_panel/property_panel.h"
#include "ui/layout/page/layout_device_page.h"
#include "ui/layout/page/layout_operation_page.h"
#include "ui/layout/page/layout_page_clipboard_actions.h"
#include "ui/layout/shared/layout_page_dialogs.h"
#include "ui/layout/page/layout_page_editor.h"
#include "ui/layout/shared/variable_picker_field.h"
#include "ui/layout/shared/variable_picker_sheet.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using test::DevicePageFixture;
using test::shownWindow;
using test::waitTask;

namespace {

// Pages "Main" (the buttons b1 and b2) and "Second".
QString twoPages()
{
    // Built through the model and its own serialiser, so the text is in the form the program
    // itself writes. The tests rely on the ids: they rename "main" or "second" and select "b1".
    LayoutModel layout;
    auto main = std::make_shared<OperationPage>(QStringLiteral("main"), QStringLiteral("Main"));
    main->components << std::make_shared<ButtonComponent>(QStringLiteral("b1"), QStringLiteral("One"), 20, 20, 120, 48)
                     << std::make_shared<ButtonComponent>(QStringLiteral("b2"), QStringLiteral("Two"), 160, 20, 120, 48);
    layout.pages << main << std::make_shared<OperationPage>(QStringLiteral("second"), QStringLiteral("Second"));
    // A fixed stamp instead of the clock, so that repeated calls return the same text. The outside
    // write further down carries 5000 and so counts as the later one.
    layout.lastModifiedEpochMs = 1000;
    return toJsonText(layout.toJson());
}

// Stores the text as a layout device and opens its page, in edit mode if asked. Failure is
// reported as nullptr, because QVERIFY returns without a value and cannot stand in a function that
// returns one; callers check the pointer themselves.
LayoutDevicePage *openLayout(DevicePageFixture &f, qint64 id, const QString &text, bool editing)
{
    DeviceItem record = test::layoutRecord(id, QStringLiteral("Hall"), text);
    waitTask(f.devices().insertDevice(record));
    waitTask(f.devices().getAllDevice());
    auto *page = f.open<LayoutDevicePage>(f.stored(id), test::kLayoutRoute);
    // The null check comes first, as the lambda dereferences the page. Waiting for the page view
    // as well lets callers use pageView() without checking it again.
    if (!page || !QTest::qWaitFor([page] { return !page->isLoading() && page->pageView(); }))
        return nullptr;
    // The switch to edit mode is a task too. Its result is awaited here, so a caller that gets a
    // page back can go on to ask for the editor at once.
    if (editing && !waitTask(page->setEditMode(true)))
        return nullptr;
    return page;
}

void clickControl(QWidget *control)
{
    // A failed check returns from this helper only: the test is marked as failed, but the caller's
    // next statements still run.
    QVERIFY(control);
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
}

// The layout as stored, its pages' names in order.
QStringList storedPageNames(DevicePageFixture &f, qint64 id)
{
    // Reads the stored record and not the open page's document, so a test can tell what was saved
    // from what is merely shown. Without a "pages" entry the list comes back empty.
    const Json object = parseJson(f.stored(id).layoutData.get().toUtf8());
    QStringList names;
    for (const Json &page : object.value("pages", Json::array()))
        names << page.value("name", QString());
    return names;
}

} // namespace

// Each slot ending in _data fills a table, and Qt Test runs the slot of the same name once for
// each row. A run builds its own fixture, so rows share no stored layouts or windows, and expected
// results stand in the table next to the answer that leads to them.
class TestLayoutPageSafeguards : public QObject
{
    Q_OBJECT

private slots:
    // Closing the window with unsaved edits asks once; each answer does what
    // it says, and a layout without edits lets the window close at once.
    void closingTheWindowAsksAboutUnsavedEdits_data()
    {
        // QFETCH finds a column by its name and checks its type, so a column renamed or retyped
        // here has to change in the test below as well.
        QTest::addColumn<bool>("edited");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QStringList>("stored");
        const QStringList before{"Main", "Second"};
        const QStringList renamed{"Main", "Renamed"};
        // The -1 matches no choice and is never used: with edited false the test skips the whole
        // dialog block.
        QTest::newRow("nothing unsaved") << false << -1 << true << before;
        QTest::newRow("cancel") << true << int(UnsavedLayoutChoice::cancel) << false << before;
        QTest::newRow("discard") << true << int(UnsavedLayoutChoice::discard) << true << before;
        QTest::newRow("save") << true << int(UnsavedLayoutChoice::save) << true << renamed;
    }
    void closingTheWindowAsksAboutUnsavedEdits()
    {
        QFETCH(bool, edited);
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(QStringList, stored);
        DevicePageFixture f;
        LayoutDevicePage *page = openLayout(f, 91, twoPages(), true);
        QVERIFY(page);
        if (edited)
            QVERIFY(page->document()->renamePage(QStringLiteral("second"), QStringLiteral("Renamed")));

        // close() returns whether the window really closed. With unsaved edits it returns false
        // while the question is still open, which is why the dialog can be looked up and clicked
        // afterwards in the same function.
        const bool closedAtOnce = f.window()->close();
        QCOMPARE(closedAtOnce, !edited);
        if (edited) {
            auto *dialog = shownWindow<UnsavedLayoutDialog>();
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Close with unsaved changes?"));
            QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("messageText"))->text(),
                     QStringLiteral("You have unsaved layout changes (Hall). Save them before closing?"));
            // One row is enough for the picture; the dialog looks the same before each answer.
            if (answer == int(UnsavedLayoutChoice::cancel))
                test::saveScreenshot(dialog, QStringLiteral("layout_close_unsaved_dialog"));
            clickControl(dialog->button(UnsavedLayoutChoice(answer)));
        }
        // After "save" the window may close only once the save is through, so the closing is
        // waited for. "Cancel" has no event to wait for; settling gives a wrongly started close
        // the time to show.
        if (closes)
            QTRY_VERIFY(!f.window()->isVisible());
        else
            test::settle(f.window());
        QCOMPARE(f.window()->isVisible(), !closes);
        // Closing the window does not leave the layout: the page stays on the navigator, so the
        // depth is 2 in every row.
        QCOMPARE(f.navigator()->depth(), 2);
        // Has to come before the stored names are read, or the "save" row could still find the old
        // text.
        QTRY_VERIFY(!f.context().layouts().hasPendingSaves());
        QCOMPARE(storedPageNames(f, 91), stored);
        // Discard closes the window but does not roll the document back, so it stays dirty as
        // after cancel. Only "save", and the row without edits, end clean.
        QCOMPARE(page->document()->isDirty(), edited && answer != int(UnsavedLayoutChoice::save));
    }

    // A layout stored from elsewhere while edits were unsaved shows a notice;
    // Save then asks whose version stays, and nothing goes without a choice.
    void saveAfterAnOutsideWriteLetsTheUserChoose_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("dirty");
        // The two versions differ in both directions: theirs has the page "Third" but not the
        // rename, mine has the rename but not "Third". A mix of both would match neither list.
        const QStringList theirs{"Main", "Second", "Third"};
        const QStringList mine{"Edited", "Second"};
        QTest::newRow("keep mine") << int(OutsideChangeChoice::keepMine) << mine << mine << false;
        QTest::newRow("take theirs") << int(OutsideChangeChoice::takeTheirs) << theirs << theirs << false;
        // The only row where the store and the page differ at the end: theirs stays stored, mine
        // stays on screen and still unsaved.
        QTest::newRow("cancel") << int(OutsideChangeChoice::cancel) << theirs << mine << true;
    }
    void saveAfterAnOutsideWriteLetsTheUserChoose()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, shown);
        QFETCH(bool, dirty);
        DevicePageFixture f(QSize(1280, 800));
        LayoutDevicePage *page = openLayout(f, 92, twoPages(), true);
        QVERIFY(page);
        QVERIFY(page->document()->renamePage(QStringLiteral("main"), QStringLiteral("Edited")));
        // The user's own edits alone must not raise the notice; this makes its later appearance
        // the effect of the outside write.
        QVERIFY(!page->outsideChangeNotice()->isVisible());

        // Starts from the original text and not from the page's document, so the outside version
        // knows nothing of the rename to "Edited".
        Json outside = parseJson(twoPages().toUtf8());
        outside["pages"].push_back(Json{{"id", "third"}, {"name", "Third"}, {"components", Json::array()}});
        outside["lastModifiedEpochMs"] = 5000;
        waitTask(f.devices().getAllDevice());
        QVERIFY(waitTask(f.context().layoutDocuments().writeFromOutside(92, toJsonText(outside))));
        // The write reaches the store, while the open document only notes that one is waiting and
        // keeps its edits.
        QVERIFY(page->document()->hasOutsideWriteWaiting());
        QTRY_VERIFY(page->outsideChangeNotice()->isVisible());
        QCOMPARE(storedPageNames(f, 92), (QStringList{"Main", "Second", "Third"}));
        if (answer == int(OutsideChangeChoice::keepMine)) {
            f.screenshot(QStringLiteral("layout_changed_elsewhere_1280"));
            // The smaller size stays for the rest of this row, so Save and the dialog are also
            // used at 800 by 600 here.
            f.resize(QSize(800, 600));
            f.screenshot(QStringLiteral("layout_changed_elsewhere_800"));
        }

        // Save must not write yet; it opens the question, and the click on one of its buttons
        // decides.
        clickControl(page->saveButton());
        auto *dialog = shownWindow<OutsideChangeDialog>();
        QVERIFY(dialog);
        if (answer == int(OutsideChangeChoice::keepMine))
            test::saveScreenshot(dialog, QStringLiteral("layout_changed_elsewhere_dialog"));
        clickControl(dialog->button(OutsideChangeChoice(answer)));
        QTRY_VERIFY(!dialog->isVisible());
        // The answer may start a save or a reload, so the state is polled. Only when it has
        // settled and no save is pending are the stored names compared.
        QTRY_COMPARE(page->document()->isDirty(), dirty);
        QTRY_VERIFY(!f.context().layouts().hasPendingSaves());
        QCOMPARE(storedPageNames(f, 92), stored);
        // The names in the open document, to be held against the "shown" column; the stored ones
        // were checked just above.
        QStringList names;
        for (const PagePtr &each : page->document()->layout().pages)
            names << each->name;
        QCOMPARE(names, shown);
        // Both follow the dirty flag: after cancel the conflict is still open, so notice and
        // waiting write remain, while either real choice clears them.
        QCOMPARE(page->outsideChangeNotice()->isVisible(), dirty);
        QCOMPARE(page->document()->hasOutsideWriteWaiting(), dirty);
    }

    // Escape in the editor clears the selection and the clipboard and stays
    // on the layout, whether or not it holds unsaved edits; with a text field
    // of the panel focused it leaves the selection alone.
    void escapeClearsTheSelectionInTheEditor_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<bool>("inTextField");
        QTest::newRow("no edits") << false << false;
        QTest::newRow("unsaved edits") << true << false;
        QTest::newRow("a text field focused") << true << true;
    }
    void escapeClearsTheSelectionInTheEditor()
    {
        QFETCH(bool, edited);
        QFETCH(bool, inTextField);
        DevicePageFixture f(QSize(1280, 800));
        LayoutDevicePage *page = openLayout(f, 93, twoPages(), true);
        QVERIFY(page);
        if (edited)
            QVERIFY(page->document()->renamePage(QStringLiteral("second"), QStringLiteral("Renamed")));
        LayoutPageEditor *editor = page->pageView()->editor();
        QVERIFY(editor);
        EditModeController &controller = *page->pageView()->editController();
        // The order matters: copying takes the selection, so "b1" has to be selected first.
        controller.selectOnlyComponent(QStringLiteral("b1"));
        editor->clipboardActions().copySelection();
        LayoutClipboard &clipboard = f.context().layoutEditor().clipboard();
        // Without a filled clipboard at the start, the check at the end that Escape emptied it
        // would prove nothing.
        QVERIFY(clipboard.hasPayload());
        // A widget has the keyboard focus only while its window is active, so the focus checks
        // below depend on this.
        f.window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window()));
        QWidget *target = editor;
        if (inTextField) {
            // The panel shows its fields for the selected button some time after the selection, so
            // the field is waited for before it is fetched.
            QTRY_VERIFY(editor->panel() && editor->panel()->lineField(QStringLiteral("text")));
            target = editor->panel()->lineField(QStringLiteral("text"));
            target->setFocus();
        } else {
            editor->setFocus();
        }
        QTRY_VERIFY(target->hasFocus());

        QTest::keyClick(target, Qt::Key_Escape);
        test::settle(f.window());
        // Looks for a dialog that must not be there, so it scans the windows instead of waiting
        // for one. A hidden dialog object does not count.
        for (QWidget *widget : QApplication::topLevelWidgets())
            QVERIFY2(!qobject_cast<UnsavedLayoutDialog *>(widget) || !widget->isVisible(), "asked to leave");
        QCOMPARE(f.navigator()->depth(), 2);
        QVERIFY(page->isEditing());
        // In a text field "b1" stays selected and the copy stays in the clipboard; otherwise
        // Escape drops both.
        QCOMPARE(controller.selectedComponentIds(), inTextField ? QStringList{"b1"} : QStringList());
        QCOMPARE(clipboard.hasPayload(), inTextField);
    }

    // Escape in a picker of the property panel first closes its open list,
    // then hands the focus from the picker back to the canvas; neither asks
    // to leave the layout (which holds unsaved edits) or changes anything.
    // Only Escape on the canvas clears the selection.
    void escapeInAPanelPickerStaysOnTheLayout_data()
    {
        // The values are object names, looked up in the panel with findChild, so renaming a picker
        // there breaks its row.
        QTest::addColumn<QString>("picker");
        QTest::newRow("combo box") << "shapePicker";
        QTest::newRow("command combo box") << "commandPicker";
        QTest::newRow("variable field") << "buttonVariable";
    }
    void escapeInAPanelPickerStaysOnTheLayout()
    {
        QFETCH(QString, picker);
        DevicePageFixture f(QSize(1280, 800));
        LayoutDevicePage *page = openLayout(f, 95, twoPages(), true);
        QVERIFY(page);
        QVERIFY(page->document()->renamePage(QStringLiteral("second"), QStringLiteral("Renamed")));
        LayoutPageEditor *editor = page->pageView()->editor();
        QVERIFY(editor);
        EditModeController &controller = *page->pageView()->editController();
        controller.selectOnlyComponent(QStringLiteral("b1"));
        editor->clipboardActions().copySelection();
        const LayoutClipboard &clipboard = f.context().layoutEditor().clipboard();
        // Taken after the rename, so it includes the unsaved edit. Comparing the whole text later
        // catches any change to the layout, not just one to the button.
        const QString layoutBefore = toJsonText(page->document()->layout().toJson());
        QTRY_VERIFY(editor->panel() && editor->panel()->findChild<QWidget *>(picker));
        QWidget *holder = editor->panel()->findChild<QWidget *>(picker);
        // The named widget may be a combo box itself, a holder with a combo box inside, or a
        // variable field. A null combo therefore means the variable field, and the branches below
        // rely on that.
        auto *combo = qobject_cast<QComboBox *>(holder) ? qobject_cast<QComboBox *>(holder) : holder->findChild<QComboBox *>();
        auto *variable = qobject_cast<VariablePickerField *>(holder);
        QWidget *field = combo ? static_cast<QWidget *>(combo) : variable ? variable->box() : nullptr;
        QVERIFY(field && field->isVisible());
        f.window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window()));
        field->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(field->hasFocus());

        // Escape goes where a keyboard sends it: to an open list, else to the focus.
        const auto escape = [] {
            QWidget *popup = QApplication::activePopupWidget();
            QWidget *receiver = popup ? (popup->focusWidget() ? popup->focusWidget() : popup) : QApplication::focusWidget();
            QVERIFY(receiver);
            QTest::keyClick(receiver, Qt::Key_Escape);
        };
        // Selection and clipboard are expected to go together: with {"b1"} the copy must still be
        // there, with an empty list it must be gone. The remaining checks are the same after each
        // of the three presses.
        const auto stillOnTheLayout = [&](const QStringList &selected) {
            test::settle(f.window());
            for (QWidget *widget : QApplication::topLevelWidgets())
                QVERIFY2(!qobject_cast<UnsavedLayoutDialog *>(widget) || !widget->isVisible(), "asked to leave");
            QCOMPARE(f.navigator()->depth(), 2);
            QVERIFY(page->isEditing());
            QCOMPARE(controller.selectedComponentIds(), selected);
            QCOMPARE(clipboard.hasPayload(), !selected.isEmpty());
            QCOMPARE(toJsonText(page->document()->layout().toJson()), layoutBefore);
        };
        const QStringList selected{QStringLiteral("b1")};

        if (combo) {
            combo->showPopup();
            QTRY_VERIFY(combo->view()->isVisible());
        } else {
            QVERIFY(variable->openSheet());
            // The first Escape goes to whatever has the focus, so the sheet's search box must have
            // it before the key is sent.
            QTRY_VERIFY(variable->sheet()->search()->hasFocus());
        }
        escape();
        // The combo box keeps its list view and merely hides it, whereas the variable field has no
        // sheet any more once it is closed.
        QTRY_VERIFY(combo ? !combo->view()->isVisible() : !variable->sheet());
        stillOnTheLayout(selected);
        // A failed check inside the lambda returns from the lambda only, so the test has to stop
        // itself here.
        if (QTest::currentTestFailed())
            return;
        // The offscreen platform leaves the closed list active, where a
        // window system gives the activation back to the window.
        f.window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window()));
        // The second Escape must start from the closed picker, as the lambda sends it to the
        // current focus widget.
        QTRY_VERIFY(field->hasFocus());

        escape();
        stillOnTheLayout(selected);
        if (QTest::currentTestFailed())
            return;
        // This wait also prepares the last press, which reaches the canvas only if the focus has
        // already moved there.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(editor->canvas()));

        escape();
        stillOnTheLayout({});
    }

    // A layout no reader accepts shows in edit mode what it shows outside
    // it, with the way to the recovery, and no editor whose drops would all
    // be refused.
    void anUnreadableLayoutOpensNoEditor()
    {
        DevicePageFixture f(QSize(1280, 800));
        // JSON cut off in the middle of a page, so parsing it fails as a whole.
        const QString stored = QStringLiteral("{\"pages\": [{\"id\": ");
        // Opened outside edit mode first, so that the unreadable state is established before the
        // test switches over itself.
        LayoutDevicePage *page = openLayout(f, 94, stored, false);
        QVERIFY(page);
        QVERIFY(page->document()->isUnreadable());
        // The question about the layout's issues is turned down if it is showing, so it neither
        // stays in front of the page nor starts a repair.
        if (QDialog *question = shownWindow(QStringLiteral("layoutIssuesDialog")))
            question->reject();
        // The switch itself succeeds: the view counts as editing, yet has no editor and shows a
        // message instead.
        QVERIFY(waitTask(page->setEditMode(true)));
        LayoutOperationPage *view = page->pageView();
        QVERIFY(view->isEditing());
        QVERIFY(!view->editor());
        QCOMPARE(view->message(), QStringLiteral("This layout could not be read."));
        auto *hint = view->findChild<QLabel *>(QStringLiteral("layoutPageHint"));
        QVERIFY(hint->text().contains(QStringLiteral("Nothing can be placed on it until it is repaired or replaced.")));
        QVERIFY(hint->text().contains(QStringLiteral("Open recovery")));
        QTRY_VERIFY(view->findChild<QPushButton *>(QStringLiteral("openRecoveryButton"))->isVisible());
        f.screenshot(QStringLiteral("layout_unreadable_edit_1280"));
        f.resize(QSize(800, 600));
        f.screenshot(QStringLiteral("layout_unreadable_edit_800"));
        // Neither opening the layout nor entering edit mode may write to it; the broken text stays
        // exactly as stored, so recovery still has it to work with.
        QCOMPARE(f.stored(94).layoutData.get(), stored);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestLayoutPageSafeguards)
#include "tst_layout_page_safeguards.moc"
