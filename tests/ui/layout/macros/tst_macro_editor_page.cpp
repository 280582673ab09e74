// The macro editor page driven through its widgets: the title and settings,
// adding steps from the menu after a selection, selecting, moving by drag
// and by Alt+Up / Alt+Down, duplicating and removing tiles, the set-variable
// step that stays only when its dialog is saved, editing a tile through its
// kind's dialog, the macro variables, the overlay card, and one onSave per
// Save (none when the page is left); and its looks at both window sizes.
#include "core/layout/model/layout_model.h"
#include "macro_editor_dialog_steps.h"
#include "support/test_env.h"
#include "support/ui/widget_steps.h"
#include "ui/base/theme.h"
#include "ui/layout/macros/macro_editor_page.h"
#include "ui/layout/macros/macro_editor_step_tiles.h"
#include "ui/layout/macros/macro_step_tile.h"
#include "ui/layout/macros/set_variable_step_dialog.h"
#include "ui/widgets/toggle_switch.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using namespace kelzo::test;

namespace {

// Holds one test's layout, page and record of saves. open() builds and shows the page, the step
// helpers click or type in its widgets and settle, and the tests then read titles(), hint(), a
// tile or the page's form. Tiles are looked up by index again for each action, because a redraw
// can come between two actions.
struct Host
{
    // The page gets a pointer to this layout, so the layout has to outlive it. Members are
    // destroyed in reverse order, so as the last member the page goes first, before the layout and
    // the fields its callback writes.
    LayoutModel layout;
    std::optional<LayoutMacro> saved;
    // Counts the callback's calls. A repeated save with an equal value could not be told from a
    // single one by looking at `saved`.
    int saves = 0;
    std::unique_ptr<MacroEditorPage> page;

    // Seeds one variable, one page and one command, and the tests count on these names and ids: a
    // new page step is titled "Go to page: Lobby", the set-variable dialog starts on "l:lv", and a
    // step with commandId "c1" is titled "Power On".
    Host()
    {
        layout.variables.append(std::make_shared<LayoutVariable>(QStringLiteral("lv"), QStringLiteral("Volume"),
                                                                 VariableType::number));
        layout.pages.append(std::make_shared<OperationPage>(QStringLiteral("p1"), QStringLiteral("Lobby")));
        layout.commands.append(LayoutCommand::custom(QStringLiteral("c1"), QStringLiteral("Power On"), Protocol::tcp,
                                                     QStringLiteral("PWR 1"), PayloadFormat::string,
                                                     QStringLiteral("10.0.0.5"), 23));
    }

    // Without a macro the page opens as "New Macro", with one as "Edit Macro". The macro is taken
    // by value and moved into the inputs, so the test keeps its own.
    void open(std::optional<LayoutMacro> macro = std::nullopt, QSize size = QSize(800, 600))
    {
        MacroEditorPage::Inputs inputs;
        inputs.macro = std::move(macro);
        inputs.layout = &layout;
        // The lambda holds `this`, so the Host must not be moved or copied while the page lives.
        // The value is copied into `saved`, which stays readable after the page is gone.
        inputs.onSave = [this](const LayoutMacro &value) {
            saved = value;
            ++saves;
        };
        page = std::make_unique<MacroEditorPage>(std::move(inputs));
        page->resize(size);
        page->show();
        // The tests go on to check visibility and focus and to send clicks, so the window has to
        // be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    }

    // Brings the page to rest after a change. First it waits until no redraw is pending, then it
    // delivers the deferred deletes, for all receivers, so that widgets handed to deleteLater()
    // are gone and a later findChild() cannot return one of them. The order matters: a redraw that
    // is still to come could queue more deletes.
    void settle()
    {
        QTRY_VERIFY(!page->redrawPending());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Settles before the lookup, so the pointer belongs to the current set of tiles. Call this
    // again after each action instead of keeping the result.
    MacroStepTile *tile(int index)
    {
        settle();
        return page->stepTiles()->tile(index);
    }

    // Reads the tiles' own titles in list order, so comparing the result checks the number, the
    // order and the wording of the steps at once.
    QStringList titles()
    {
        settle();
        QStringList texts;
        for (int i = 0; i < page->stepTiles()->count(); ++i)
            texts << page->stepTiles()->tile(i)->title();
        return texts;
    }

    // Clicks the middle of the tile. A tap on an unselected tile selects it and a tap on the
    // selected one clears the selection, so the same call serves for both.
    void tap(int index)
    {
        MacroStepTile *target = tile(index);
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(target->width() / 2, target->height() / 2));
        settle();
    }

    // Looks for the button inside the given tile only, since each tile can have a button of the
    // same name. Pressing one does not select its tile: the selection stays with the step that had
    // it.
    void tileButton(int index, const QString &name)
    {
        MacroStepTile *target = tile(index);
        QVERIFY(target);
        auto *button = target->findChild<QPushButton *>(name);
        QVERIFY2(button, qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }

    // Adds a step as the page's menu does: at the end when nothing is selected, otherwise right
    // after the selected step. The entry is found by its exact text.
    void addFromMenu(const QString &entry)
    {
        settle();
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("addStepButton")), Qt::LeftButton);
        auto *menu = shownWindow<QMenu>(QStringLiteral("addStepMenu"));
        QVERIFY(menu);
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions())
            if (action->text() == entry)
                chosen = action;
        // Prints the wanted entry when it is missing, and returns before the null action would be
        // triggered.
        QVERIFY2(chosen, qPrintable(entry));
        // trigger() runs the action without a click on the menu, so the menu does not close by
        // itself and is closed on the next line.
        chosen->trigger();
        menu->close();
        settle();
    }

    // Alt with an arrow, from the focused control as a user would press it.
    void altKey(Qt::Key key)
    {
        settle();
        // A widget has keyboard focus only while its window is active, so the window is activated
        // before setFocus() and the focus is then waited for.
        QApplication::setActiveWindow(page.get());
        // The key goes to the add button, which lies outside the tiles, so the page has to handle
        // Alt with an arrow wherever the focus is, and not only in the step list.
        auto *focus = part<QPushButton>(page.get(), "addStepButton");
        focus->setFocus();
        QTRY_VERIFY(focus->hasFocus());
        QTest::keyClick(focus, key, Qt::AltModifier);
        settle();
    }

    QString hint() { return part<QLabel>(page.get(), "stepsHint")->text(); }
};

} // namespace

class TestMacroEditorPage : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test, so each page is built with the theme already applied.
    void initTestCase() { applyTheme(*qApp); }

    // Follows a new macro from its defaults to the saved value. The interval field is hidden until
    // the trigger is a timer, and the overlay card starts closed.
    void newMacroSettingsAndSave()
    {
        Host host;
        host.open();
        QCOMPARE(host.page->title(), QStringLiteral("New Macro"));
        QCOMPARE(part<QLineEdit>(host.page.get(), "nameField")->text(), QStringLiteral("New Macro"));
        QVERIFY(part<QLabel>(host.page.get(), "noStepsText")->isVisible());
        QVERIFY(!part<QWidget>(host.page.get(), "intervalField")->isVisible());
        QVERIFY(!part<QWidget>(host.page.get(), "overlayCardBody")->isVisible());
        QVERIFY(chooseEntry(host.page.get(), "triggerCombo", "timer"));
        QVERIFY(part<QWidget>(host.page.get(), "intervalField")->isVisible());
        QVERIFY(part<ToggleSwitch>(host.page.get(), "disableIfInProgressSwitch")->isChecked());
        // Two inputs that hold nothing usable. The name of two spaces is saved as "Unnamed Macro",
        // and "often", which is no number, leaves intervalSeconds unset instead of 0; neither
        // stops the save.
        typeInto(host.page.get(), "nameField", "  ");
        typeInto(host.page.get(), "intervalField", "often");
        QTest::mouseClick(part<QPushButton>(host.page.get(), "saveButton"), Qt::LeftButton);
        QCOMPARE(host.saves, 1);
        QCOMPARE(host.saved->name, QStringLiteral("Unnamed Macro"));
        QCOMPARE(host.saved->trigger, MacroTrigger::timer);
        QVERIFY(!host.saved->intervalSeconds);
        QVERIFY(host.saved->disableIfInProgress);
        // The page was given no macro and so no id; the saved value must have one all the same.
        QVERIFY(!host.saved->id.isEmpty());
        // A second press on Save must not call onSave again, so the count stays at 1.
        QTest::mouseClick(part<QPushButton>(host.page.get(), "saveButton"), Qt::LeftButton);
        QCOMPARE(host.saves, 1);
    }

    void leavingWithoutSaveCallsNothing()
    {
        LayoutMacro macro;
        macro.id = QStringLiteral("m1");
        macro.name = QStringLiteral("Evening");
        Host host;
        host.open(macro);
        QCOMPARE(host.page->title(), QStringLiteral("Edit Macro"));
        QVERIFY(chooseEntry(host.page.get(), "triggerCombo", "timer"));
        // Picking the timer leaves this switch off for a macro that is being edited, whereas in
        // the new macro of the test above it is on.
        QVERIFY(!part<ToggleSwitch>(host.page.get(), "disableIfInProgressSwitch")->isChecked());
        host.addFromMenu(QStringLiteral("Add Wait"));
        QTest::mouseClick(host.page->backButton(), Qt::LeftButton);
        // Destroys the page before the count is read, so a save made while the page is torn down
        // would be noticed too.
        host.page.reset();
        QCOMPARE(host.saves, 0);
    }

    void insertAfterSelectionAndReorder()
    {
        Host host;
        host.open();
        QCOMPARE(part<QPushButton>(host.page.get(), "addStepButton")->text(), QStringLiteral("Add Step"));
        host.addFromMenu(QStringLiteral("Add Command"));
        host.addFromMenu(QStringLiteral("Add Go to Page"));
        host.addFromMenu(QStringLiteral("Add Nested Macro"));
        // The page step takes the layout's only page at once, while the command and nested macro
        // steps start unset and both read "Select Command".
        QCOMPARE(host.titles(), (QStringList{"Select Command", "Go to page: Lobby", "Select Command"}));
        host.tap(1);
        QVERIFY(host.tile(1)->isSelected());
        QCOMPARE(part<QPushButton>(host.page.get(), "addStepButton")->text(), QStringLiteral("Insert After"));
        // The hint counts from 1 and the tiles from 0, so tile 1 is "step 2".
        QCOMPARE(host.hint(), QStringLiteral("Selected step 2: new steps insert after it. Click again to clear."));
        // The selection stays on tile 1 while steps are added, so each new one lands at index 2
        // and pushes the earlier ones down: the wait goes in at 2, then the command takes 2 and
        // the wait moves to 3.
        host.addFromMenu(QStringLiteral("Add Wait"));
        host.addFromMenu(QStringLiteral("Add Command"));
        QCOMPARE(host.titles(),
                 (QStringList{"Select Command", "Go to page: Lobby", "Select Command", "Wait 1000ms", "Select Command"}));
        QCOMPARE(host.hint(), QStringLiteral("Selected step 2: new steps insert after it. Click again to clear."));

        // Alt+Down and Alt+Up move the selected tile and keep it selected.
        host.altKey(Qt::Key_Down);
        QCOMPARE(host.page->form().stepList.selectedStepIndex, std::optional<int>(2));
        QCOMPARE(host.titles().at(2), QStringLiteral("Go to page: Lobby"));
        QVERIFY(host.tile(2)->isSelected());
        // From index 2 the first two presses move the tile to 1 and then 0. The third finds it at
        // the top, where it must stay, still selected.
        for (int n = 0; n < 3; ++n)
            host.altKey(Qt::Key_Up);
        QCOMPARE(host.page->form().stepList.selectedStepIndex, std::optional<int>(0));
        QCOMPARE(host.titles().at(0), QStringLiteral("Go to page: Lobby"));

        // A drop through the list's own move: the first tile to the end.
        QVERIFY(host.page->stepTiles()->model()->moveRow(QModelIndex(), 0, QModelIndex(), 5));
        // Qt counts a move's destination before the row is taken out, so 5 means after the last of
        // five rows, and the tile ends at index 4. The form is polled because it may follow the
        // list's move a little later.
        QTRY_COMPARE(host.page->form().stepList.selectedStepIndex, std::optional<int>(4));
        QCOMPARE(host.titles().at(4), QStringLiteral("Go to page: Lobby"));
        QVERIFY(host.tile(4)->isSelected());

        host.tap(4);
        QVERIFY(!host.page->form().stepList.selectedStepIndex);
        QVERIFY(host.hint().startsWith(QStringLiteral("Tip: Set Variable")));
    }

    void duplicateRemoveAndEdit()
    {
        LayoutMacro macro;
        macro.id = QStringLiteral("m1");
        macro.steps = {MacroStep::fromJson(Json::parse(R"({"delayMs":250})")),
                       MacroStep::fromJson(Json::parse(R"({"commandId":"c1","parameters":{"target":"10.0.0.9","port":23,"payloadString":"X"}})"))};
        Host host;
        host.open(macro);
        QCOMPARE(host.tile(1)->subtitle(), QStringLiteral("Override: 10.0.0.9:23"));
        host.tap(1);
        // The copy goes in right after tile 0 and so ahead of the selected tile. The selected
        // index moves from 1 to 2 and still means "Power On"; removing tile 0 afterwards brings it
        // back to 1.
        host.tileButton(0, QStringLiteral("duplicateButton"));
        QCOMPARE(host.titles(), (QStringList{"Wait 250ms", "Wait 250ms", "Power On"}));
        QCOMPARE(host.page->form().stepList.selectedStepIndex, std::optional<int>(2));
        host.tileButton(0, QStringLiteral("removeButton"));
        QCOMPARE(host.page->form().stepList.selectedStepIndex, std::optional<int>(1));
        // Now the selected tile itself is removed. The selection is cleared and does not pass to a
        // neighbour.
        host.tileButton(1, QStringLiteral("removeButton"));
        QVERIFY(!host.page->form().stepList.selectedStepIndex);
        QCOMPARE(host.titles(), (QStringList{"Wait 250ms"}));
        host.settle();

        // Edit opens the dialog of the tile's kind; its answer replaces the step.
        host.tileButton(0, QStringLiteral("editButton"));
        auto *wait = shownWindow<QDialog>(QStringLiteral("waitStepDialog"));
        QVERIFY(wait);
        typeInto(wait, "delayField", "750");
        pressSave(wait);
        QCOMPARE(host.titles(), (QStringList{"Wait 750ms"}));
        QCOMPARE(macro.steps.at(0).delayMs, std::optional<qint64>(250));
    }

    // Clears one of three overrides in the command dialog and checks what the saved step keeps.
    void editCommandKeepsOtherOverrides()
    {
        LayoutMacro macro;
        macro.id = QStringLiteral("m1");
        macro.steps = {MacroStep::fromJson(Json::parse(
            R"({"commandId":"c1","parameters":{"target":"10.0.0.9","port":23,"payloadString":"X"},"condition":{"variableId":"lv","operator":"equals","value":1}})"))};
        Host host;
        host.open(macro);
        host.tileButton(0, QStringLiteral("editButton"));
        auto *dialog = shownWindow<QDialog>(QStringLiteral("commandStepDialog"));
        QVERIFY(dialog);
        QCOMPARE(part<QLineEdit>(dialog, "targetField")->text(), QStringLiteral("10.0.0.9"));
        typeInto(dialog, "targetField", "");
        pressSave(dialog);
        host.settle();
        // A reference into the page's form, read at once; another edit could replace the step
        // behind it.
        const MacroStep &step = host.page->form().stepList.steps.at(0);
        // The emptied target loses its key instead of being stored as an empty string, while the
        // port and payload stay. The expected text has its keys in alphabetical order, unlike the
        // input.
        QCOMPARE(toJsonText(*step.parameters), QStringLiteral(R"({"payloadString":"X","port":23})"));
        // The dialog's answer replaces the whole step, and the condition the step came with is not
        // carried over.
        QVERIFY(!step.condition);
    }

    // Each row names a way to close the dialog and the number of steps left after it. Escape must
    // act as Cancel does.
    void setVariableStepStaysOnlyWhenSaved_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("steps");
        QTest::newRow("cancel") << "cancel" << 0;
        QTest::newRow("escape") << "escape" << 0;
        QTest::newRow("save") << "save" << 1;
    }

    void setVariableStepStaysOnlyWhenSaved()
    {
        QFETCH(QString, how);
        QFETCH(int, steps);
        Host host;
        host.open();
        host.addFromMenu(QStringLiteral("Add Set Variable"));
        auto *dialog = shownWindow<SetVariableStepDialog>(QStringLiteral("setVariableStepDialog"));
        QVERIFY(dialog);
        // The dialog opens with the layout's only variable already chosen, so the save row needs
        // to type no more than a value.
        QCOMPARE(dialog->destKey(), std::optional<QString>("l:lv"));
        if (how == QStringLiteral("cancel")) {
            pressCancel(dialog);
        } else if (how == QStringLiteral("escape")) {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else {
            typeInto(dialog, "valueField", "3");
            pressSave(dialog);
        }
        // Polled, because the page may deal with the dialog's result after the key or click has
        // returned. The cast gives both sides the same type, which the comparison needs.
        QTRY_COMPARE(host.page->form().stepList.steps.size(), qsizetype(steps));
        if (steps)
            QCOMPARE(host.titles(), (QStringList{"Set layout:Volume = 3"}));
    }

    void macroVariables()
    {
        Host host;
        host.open();
        // Four presses without settling in between: each must add its own variable even if the
        // redraws have not caught up.
        for (int n = 0; n < 4; ++n)
            QTest::mouseClick(part<QPushButton>(host.page.get(), "createMacroVariableButton"), Qt::LeftButton);
        host.settle();
        QCOMPARE(host.page->form().macroVariables.size(), 4);
        QCOMPARE(host.page->form().macroVariables.at(3).name, QStringLiteral("var_4"));
        QList<QPushButton *> rows = host.page->findChildren<QPushButton *>(QStringLiteral("macroVariableOpen"));
        QCOMPARE(rows.size(), 4);
        QTest::mouseClick(rows.at(3), Qt::LeftButton);
        auto *dialog = shownWindow<QDialog>(QStringLiteral("macroVariableDialog"));
        QVERIFY(dialog);
        // An emptied name keeps the old one, so the variable is still "var_4" after the save.
        typeInto(dialog, "nameField", "");
        typeInto(dialog, "initialValueField", "12");
        typeInto(dialog, "placeholderField", "zone");
        pressSave(dialog);
        host.settle();
        const MacroVariable &edited = host.page->form().macroVariables.at(3);
        QCOMPARE(edited.name, QStringLiteral("var_4"));
        // The typed 12 is stored as a JSON number; as a string its text would carry quotes.
        QCOMPARE(toJsonText(edited.initialValue), QStringLiteral("12"));
        QStringList texts;
        for (QLabel *label : host.page->findChildren<QLabel *>())
            texts << label->text();
        // The row shows the initial value and the placeholder as it is written in use, so "zone"
        // appears as {{zone}}.
        QVERIFY(texts.contains(QStringLiteral("Initial: 12  → {{zone}}")));
        // Removes the first variable. The last one moves from index 3 to 2 and keeps the name
        // "var_4", so names are not renumbered.
        host.page->findChildren<QToolButton *>(QStringLiteral("removeMacroVariableButton")).at(0)->click();
        host.settle();
        QCOMPARE(host.page->form().macroVariables.size(), 3);
        QCOMPARE(host.page->form().macroVariables.at(2).name, QStringLiteral("var_4"));
    }

    void looks_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }

    void looks()
    {
        QFETCH(QSize, size);
        LayoutMacro macro;
        macro.id = QStringLiteral("m1");
        macro.name = QStringLiteral("Presentation mode");
        macro.showOverlay = true;
        macro.overlayMessage = QStringLiteral("Preparing the room");
        // The values in order are the id, the name, the initial value and the placeholder.
        macro.variables = {MacroVariable{QStringLiteral("v1"), QStringLiteral("zone"), 2, QStringLiteral("zone")}};
        // One step each of command, wait, set variable, TCP wait and page jump, so the pictures
        // show the different tiles side by side.
        macro.steps = {MacroStep::fromJson(Json::parse(R"({"commandId":"c1","parameters":{"port":4998}})")),
                       MacroStep::fromJson(Json::parse(R"({"delayMs":500})")),
                       MacroStep::fromJson(Json::parse(R"({"setVariableId":"lv","setVariableOperation":"increment"})")),
                       MacroStep::fromJson(Json::parse(R"({"stepType":"tcpWaitFor","parameters":{"pattern":"OK","target":"10.0.0.5"}})")),
                       MacroStep::fromJson(Json::parse(R"({"stepType":"pageJump","targetPageId":"p1"})"))};
        Host host;
        host.open(macro, size);
        host.tap(1);
        QTest::mouseClick(part<QToolButton>(host.page.get(), "overlayCardHeader"), Qt::LeftButton);
        QVERIFY(part<QWidget>(host.page.get(), "overlayCardBody")->isVisible());
        QVERIFY(part<QWidget>(host.page.get(), "overlayMessageField")->isVisible());
        host.settle();
        QWidget *column = part(host.page.get(), "macroEditorColumn");
        QVERIFY(column->width() <= 960);
        // The column fills a narrow window but for 64 pixels and is capped in a wide one: at 800
        // it must be at least 736 wide, at 1920 at least 900, and never more than 960.
        QVERIFY(column->width() >= qMin(size.width() - 64, 900));
        QCOMPARE(host.tile(0)->width() > column->width() / 2, true);
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        saveScreenshot(host.page.get(), QStringLiteral("macro_editor_page") + suffix);
        // The first picture shows the page as it stands. For the second the overlay card's timeout
        // field is scrolled into view, since it may lie below the visible part.
        part<QScrollArea>(host.page.get(), "macroEditorScroll")->ensureWidgetVisible(part(host.page.get(), "overlayTimeoutField"));
        saveScreenshot(host.page.get(), QStringLiteral("macro_editor_page_overlay") + suffix);
    }
};

QTEST_MAIN(TestMacroEditorPage)
#include "tst_macro_editor_page.moc"
