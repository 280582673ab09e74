// The macro editor's edit flows driven through its widgets: the "Step type"
// chooser and the new steps its entries make, a body command step edited in
// the full command editor (only the differences stored, no button group
// touched), the loop blocks on the page with their parameters and body, and
// the "For Loop Step" dialog with nested dialogs; and their looks.
#include "core/layout/model/layout_model.h"
#include "macro_editor_dialog_steps.h"
#include "support/test_env.h"
#include "support/ui/widget_steps.h"
#include "ui/layout/commands/custom_command_page.h"
#include "ui/layout/macros/for_loop_step_dialog.h"
#include "ui/layout/macros/macro_editor_page.h"
#include "ui/layout/macros/macro_editor_step_tiles.h"
#include "ui/layout/macros/macro_loop_block.h"
#include "ui/layout/macros/macro_step_tile.h"
#include "ui/layout/macros/step_type_chooser.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using namespace kelzo::test;

namespace {

// Parses one step from JSON text, so a test states just the keys it cares about. A key left out
// stays unset in the step, which the tests tell apart from a stored value.
MacroStep flowStep(const char *json)
{
    return MacroStep::fromJson(Json::parse(json));
}

// One layout and one open macro page per test. The constructor fills the layout, open() builds the
// page on it, and the remaining helpers need that page, so open() comes first.
struct FlowHost
{
    // Declared before the page because the page is given a pointer to it. Members are destroyed in
    // reverse order, so the page goes while the layout still exists.
    LayoutModel layout;
    std::unique_ptr<MacroEditorPage> page;

    FlowHost()
    {
        // The id lv is what steps and conditions store; the label Volume is what the loop titles
        // show, as in "layout:Volume".
        layout.variables.append(std::make_shared<LayoutVariable>(QStringLiteral("lv"), QStringLiteral("Volume"),
                                                                 VariableType::number));
        layout.pages.append(std::make_shared<OperationPage>(QStringLiteral("p1"), QStringLiteral("Lobby")));
        // As the command editor saves it, so that an unchanged save differs in nothing.
        CustomCommandOptions options;
        options.connectionStrategy = ConnectionStrategy::telnetPersistent;
        options.tcpPreset = QStringLiteral("telnetCli");
        options.tcpEncoding = QStringLiteral("utf8");
        layout.commands.append(LayoutCommand::custom(QStringLiteral("c1"), QStringLiteral("Power On"), Protocol::tcp,
                                                     QStringLiteral("PWR 1"), PayloadFormat::string,
                                                     QStringLiteral("10.0.0.5"), 23, options));
        // The group shares command c1 but has its own template, "PWR {{n}}", while the command's
        // payload is "PWR 1". The two texts differ so that a test can tell which one the command
        // editor loaded.
        ButtonGroup group;
        group.id = QStringLiteral("g1");
        group.name = QStringLiteral("Inputs");
        group.commandTemplate = QStringLiteral("PWR {{n}}");
        group.sharedCommandId = QStringLiteral("c1");
        layout.buttonGroups.append(group);
    }

    // Shows a macro made of the given steps. It returns void because QVERIFY leaves the function
    // with a plain return.
    void open(const QList<MacroStep> &steps, QSize size = QSize(800, 600), int variables = 1)
    {
        LayoutMacro macro;
        macro.id = QStringLiteral("m1");
        macro.name = QStringLiteral("Scenes");
        // Variables are numbered from 1, and id and name are the same text, so var_1 is both what
        // a step stores and what a combo box shows.
        for (int n = 1; n <= variables; ++n)
            macro.variables.append(MacroVariable{QStringLiteral("var_%1").arg(n), QStringLiteral("var_%1").arg(n), 0,
                                                 std::nullopt});
        macro.steps = steps;
        MacroEditorPage::Inputs inputs;
        inputs.macro = macro;
        inputs.layout = &layout;
        page = std::make_unique<MacroEditorPage>(std::move(inputs));
        page->resize(size);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    }

    // Waits until the page has no redraw pending, then runs the deletions queued by deleteLater().
    // Widgets queued for deletion remain in the object tree until then, so a search by name could
    // still find an old one.
    void settle()
    {
        QTRY_VERIFY(!page->redrawPending());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A reference to the page's live list, not a snapshot. Tests that compare before and after
    // take a copy by value.
    const QList<MacroStep> &steps() const { return page->form().stepList.steps; }

    // Settles first, so the widget belongs to the current rows and is not one waiting for
    // deletion. The result is null when the row's widget is not a loop block, which is why some
    // callers check it.
    MacroLoopBlock *block(int index)
    {
        settle();
        return qobject_cast<MacroLoopBlock *>(page->stepTiles()->rowWidget(index));
    }

    // Clicks the first button of that name found below the given widget. The same names recur on
    // several tiles, so the widget passed in decides which one is hit. A null widget ends in the
    // same failure as a missing button, with the name in the message.
    void press(QWidget *within, const QString &name)
    {
        auto *button = within ? within->findChild<QAbstractButton *>(name) : nullptr;
        QVERIFY2(button, qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }

    // Presses a button on a step inside a loop. The index is the loop's row on the page and the
    // position is the step's place in the body, both counted from 0. The body tiles must exist, so
    // callers expand the block through its chevron first.
    void bodyButton(int index, int position, const QString &name)
    {
        MacroLoopBlock *loop = block(index);
        QVERIFY(loop && loop->bodyTiles());
        press(loop->bodyTiles()->tile(position), name);
    }

    // Adds a step through the real menu, picking the entry by its exact text. If no entry matches,
    // nothing is triggered, and the caller notices by the missing row.
    void addFromMenu(const QString &entry)
    {
        settle();
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("addStepButton")), Qt::LeftButton);
        auto *menu = shownWindow<QMenu>(QStringLiteral("addStepMenu"));
        QVERIFY(menu);
        for (QAction *action : menu->actions())
            if (action->text() == entry)
                action->trigger();
        // trigger() runs the action without a mouse click, so the menu does not close by itself.
        menu->close();
        settle();
    }
};

// Taps the chooser's entry of that text.
void choose(const QString &entry)
{
    auto *chooser = shownWindow<StepTypeChooser>(QStringLiteral("stepTypeChooser"));
    QVERIFY(chooser);
    // The entries share one object name, so the visible text has to tell them apart.
    QPushButton *chosen = nullptr;
    for (QPushButton *button : chooser->findChildren<QPushButton *>(QStringLiteral("chooserEntry")))
        if (button->text() == entry)
            chosen = button;
    QVERIFY2(chosen, qPrintable(entry));
    QTest::mouseClick(chosen, Qt::LeftButton);
}

// Marks the entries that carry an icon, for example "TCP send [icon]" against plain "Command". One
// list comparison then checks texts, order and icons together.
QStringList chooserTexts(StepTypeChooser *chooser)
{
    QStringList texts;
    for (QPushButton *button : chooser->findChildren<QPushButton *>(QStringLiteral("chooserEntry")))
        texts << button->text() + (button->icon().isNull() ? QString() : QStringLiteral(" [icon]"));
    return texts;
}

// Titles of the body rows in a loop dialog. The search goes through all descendants, and a nested
// loop dialog is a child of the outer one, so body rows in an open inner dialog would be counted
// too.
QStringList rowTitles(ForLoopStepDialog *dialog)
{
    QStringList texts;
    for (QLabel *label : dialog->findChildren<QLabel *>(QStringLiteral("bodyStepTitle")))
        texts << label->text();
    return texts;
}

} // namespace

// Each test slot builds its own FlowHost, so no layout or page carries over from one test to the
// next. Slots ending in _data supply the rows for the test of the same name.
class TestMacroEditorFlows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newLoopFromTheMenu()
    {
        FlowHost host;
        host.open({});
        host.addFromMenu(QStringLiteral("Add For Loop"));
        MacroLoopBlock *loop = host.block(0);
        QVERIFY(loop);
        // A loop made from the menu starts with a count of 8 and the macro's variable var_1. The
        // prefix says where the variable lives: "macro:" here, "layout:" for one from the layout.
        QCOMPARE(loop->title(), QStringLiteral("For loop: 8 times (macro:var_1)"));
        QCOMPARE(loop->subtitle(), QStringLiteral("0 step(s) — click to select; chevron expands body"));
        // The body is still empty here, which matters for this check: body tiles have an
        // editButton of their own, and the search would find those as well.
        QVERIFY(!loop->findChild<QPushButton *>(QStringLiteral("editButton")));
        QCOMPARE(loop->chevron()->toolTip(), QStringLiteral("Expand"));
    }

    void oneBlockExpandedAtATime()
    {
        FlowHost host;
        host.open({flowStep(R"({"loopType":"for","loopCount":2,"loopVariableId":"lv"})"),
                   flowStep(R"({"loopType":"for","loopCount":3})")});
        QCOMPARE(host.block(0)->title(), QStringLiteral("For loop: 2 times (layout:Volume)"));
        QTest::mouseClick(host.block(0)->chevron(), Qt::LeftButton);
        QVERIFY(host.block(0)->isExpanded());
        // A layout variable is shown by its label; only macro variables can be chosen.
        auto *variable = part<QComboBox>(host.block(0), "loopVariableCombo");
        QCOMPARE(variable->currentText(), QStringLiteral("layout:Volume"));
        QCOMPARE(entries(host.block(0), "loopVariableCombo"), (QStringList{"var_1", "layout:Volume"}));
        QCOMPARE(host.block(0)->chevron()->toolTip(), QStringLiteral("Collapse"));
        // Opening row 1 has to close row 0, since the form keeps a single optional index for the
        // expanded loop.
        QTest::mouseClick(host.block(1)->chevron(), Qt::LeftButton);
        host.settle();
        QVERIFY(!host.block(0)->isExpanded());
        QVERIFY(host.block(1)->isExpanded());
        QCOMPARE(host.page->form().stepList.expandedForLoopIndex, std::optional<int>(1));
        // The Edit flow on a loop step toggles its block too.
        host.page->editStep(1);
        host.settle();
        QVERIFY(!host.block(1)->isExpanded());
    }

    void loopFieldsWriteWholeNumbers()
    {
        FlowHost host;
        host.open({flowStep(R"({"loopType":"for"})")});
        // With neither count nor variable in the JSON, the title falls back to 0 and "?". The
        // field in the opened block shows 8 instead, the count a loop from the menu gets.
        QCOMPARE(host.block(0)->title(), QStringLiteral("For loop: 0 times (?)"));
        QTest::mouseClick(host.block(0)->chevron(), Qt::LeftButton);
        MacroLoopBlock *loop = host.block(0);
        auto *count = part<QLineEdit>(loop, "loopCountField");
        QCOMPARE(count->text(), QStringLiteral("8"));
        // Text that is not a number leaves the step with no count at all, rather than zero or an
        // earlier value.
        typeInto(loop, "loopCountField", "x");
        QVERIFY(!host.steps().at(0).loopCount);
        typeInto(loop, "loopCountField", "12");
        QCOMPARE(host.steps().at(0).loopCount, std::optional<qint64>(12));
        // Both the field and the block were fetched before the typing, so reading them here relies
        // on a count edit leaving the block's widgets in place. Rebuilding the block on each edit
        // would leave these pointers dangling.
        QCOMPARE(count->text(), QStringLiteral("12"));
        QCOMPARE(loop->title(), QStringLiteral("For loop: 12 times (?)"));
        QVERIFY(chooseEntry(loop, "loopVariableCombo", "var_1"));
        QCOMPARE(host.steps().at(0).loopVariableId, std::optional<QString>("var_1"));
    }

    void bodyOperationsOnThePage()
    {
        FlowHost host;
        host.open({flowStep(R"({"delayMs":5})"),
                   flowStep(R"({"loopType":"for","loopCount":2,"bodySteps":[{"delayMs":100},{"commandId":"c1"}]})")});
        // Selects the plain wait step so that there is a selection to lose. The body edits below
        // must leave the selection on row 0 and the expanded loop on row 1.
        host.page->selectStep(0);
        QTest::mouseClick(host.block(1)->chevron(), Qt::LeftButton);
        // The copy goes directly after its original: the body [100 ms, c1] becomes [100 ms, 100
        // ms, c1]. Index 1 would still be the command if the copy were appended at the end.
        host.bodyButton(1, 0, QStringLiteral("duplicateButton"));
        QCOMPARE(host.steps().at(1).bodySteps->size(), 3);
        QCOMPARE(host.steps().at(1).bodySteps->at(1).delayMs, std::optional<qint64>(100));
        QCOMPARE(host.block(1)->subtitle(), QStringLiteral("3 step(s) — click to select; chevron expands body"));
        // A new body step goes to the end, so after three steps it is at index 3, and it has no
        // command yet.
        host.press(host.block(1), QStringLiteral("addLoopBodyStepButton"));
        QCOMPARE(host.steps().at(1).bodySteps->size(), 4);
        QCOMPARE(host.block(1)->bodyTiles()->tile(3)->title(), QStringLiteral("Select command"));
        QCOMPARE(host.page->form().stepList.selectedStepIndex, std::optional<int>(0));
        QCOMPARE(host.page->form().stepList.expandedForLoopIndex, std::optional<int>(1));
        // The first tile is removed four times, because the rest move up after each removal.
        // bodyButton() looks up block and tile again on every pass.
        for (int n = 0; n < 4; ++n)
            host.bodyButton(1, 0, QStringLiteral("removeButton"));
        // Removing the last body step leaves the list unset rather than empty, and the loop's own
        // count of 2 stays.
        QVERIFY(!host.steps().at(1).bodySteps);
        QCOMPARE(host.steps().at(1).loopCount, std::optional<qint64>(2));
        QCOMPARE(host.block(1)->subtitle(), QStringLiteral("0 step(s) — click to select; chevron expands body"));
    }

    void chooserEntriesMakeNewSteps_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("dialog");
        // The JSON expected after saving the dialog untouched. An empty text means the row cancels
        // the dialog instead.
        QTest::addColumn<QString>("step");
        QTest::newRow("tcp delay at once") << "TCP delay" << "tcpDelayStepDialog"
                                           << R"({"stepType":"tcpDelay","delayMs":1000})";
        // A plain wait is stored as a delay without a stepType, unlike the TCP delay above, though
        // both dialogs start at 1000 ms.
        QTest::newRow("wait at once") << "Wait (delay)" << "waitStepDialog" << R"({"delayMs":1000})";
        QTest::newRow("tcp wait for") << "TCP wait for pattern" << "tcpWaitForStepDialog" << "";
    }

    void chooserEntriesMakeNewSteps()
    {
        QFETCH(QString, entry);
        QFETCH(QString, dialog);
        QFETCH(QString, step);
        FlowHost host;
        // The body holds one empty step. Having no kind yet, it opens the chooser when its Edit
        // button is pressed.
        host.open({flowStep(R"({"loopType":"for","bodySteps":[{}]})")});
        QTest::mouseClick(host.block(0)->chevron(), Qt::LeftButton);
        host.bodyButton(0, 0, QStringLiteral("editButton"));
        auto *chooser = shownWindow<StepTypeChooser>(QStringLiteral("stepTypeChooser"));
        QVERIFY(chooser);
        // A loop body edited on the page is offered the four TCP entries as well. The chooser
        // opened from the loop dialog lists just the first six.
        QCOMPARE(chooserTexts(chooser),
                 (QStringList{"Command", "Wait (delay)", "Nested macro", "Set variable", "Go to page", "For loop",
                              "TCP wait for pattern [icon]", "TCP send [icon]", "TCP capture response [icon]",
                              "TCP delay [icon]"}));
        choose(entry);
        auto *opened = shownWindow<QDialog>(dialog);
        QVERIFY(opened);
        // Cancelling must leave the body step as it was, equal to a default MacroStep, even though
        // an entry had been chosen.
        if (step.isEmpty()) {
            pressCancel(opened);
            QTRY_VERIFY(!opened->isVisible());
            QCOMPARE(host.steps().at(0).bodySteps->at(0), MacroStep());
            return;
        }
        pressSave(opened);
        host.settle();
        QCOMPARE(host.steps().at(0).bodySteps->at(0), MacroStep::fromJson(Json::parse(step.toStdString())));
    }

    void closingTheChooserLeavesTheBodyStepEmpty()
    {
        FlowHost host;
        host.open({flowStep(R"({"loopType":"for","bodySteps":[{}]})")});
        QTest::mouseClick(host.block(0)->chevron(), Qt::LeftButton);
        host.bodyButton(0, 0, QStringLiteral("editButton"));
        auto *chooser = shownWindow<StepTypeChooser>(QStringLiteral("stepTypeChooser"));
        QVERIFY(chooser);
        // Closing may also delete the chooser. The QPointer turns null in that case, so the wait
        // below accepts both a hidden and a deleted chooser without touching freed memory.
        const QPointer<StepTypeChooser> closing(chooser);
        QTest::keyClick(chooser, Qt::Key_Escape);
        QTRY_VERIFY(!closing || !closing->isVisible());
        host.settle();
        // The step stays in the body and stays empty; closing the chooser does not remove it.
        QCOMPARE(host.steps().at(0).bodySteps->at(0), MacroStep());
    }

    void commandEditorStoresOnlyDifferences_data()
    {
        QTest::addColumn<QString>("payload");
        // Compared as exact JSON text. An empty value means the step must have no parameters
        // object, not an empty one.
        QTest::addColumn<QString>("parameters");
        QTest::newRow("nothing changed") << "" << "";
        // Changing the payload stores it twice, as hex bytes and as text: "P" is 50, the space is
        // 20 and "2" is 32. The unchanged connection settings must not appear.
        QTest::newRow("payload changed") << "PWR 2" << R"({"payload":"50 57 52 20 32","payloadString":"PWR 2"})";
    }

    void commandEditorStoresOnlyDifferences()
    {
        QFETCH(QString, payload);
        QFETCH(QString, parameters);
        FlowHost host;
        // The step brings a placeholder override and a condition along, to see what a save does
        // with each: the override is kept, the condition is dropped.
        host.open({flowStep(R"({"loopType":"for","bodySteps":[{"commandId":"c1","placeholderOverrides":{"n":{"type":"literal","value":3}},"condition":{"variableId":"lv","operator":"equals","value":1}}]})")});
        // Serialises the whole layout, so that a write to the shared command or to the button
        // group would show up in the comparison at the end.
        const QString layoutBefore = toJsonText(host.layout.toJson());
        QTest::mouseClick(host.block(0)->chevron(), Qt::LeftButton);
        host.bodyButton(0, 0, QStringLiteral("editButton"));
        CustomCommandPage *editor = nullptr;
        // The editor appears as a child of the macro page rather than as a window of its own, so
        // it is polled for below the page. After saving, its absence there shows that it has
        // closed.
        QTRY_VERIFY((editor = host.page->findChild<CustomCommandPage *>()) != nullptr);
        auto *payloadField = part<QPlainTextEdit>(editor, "payloadField");
        QVERIFY(payloadField);
        // The step's own payload, not the group's shared template.
        QCOMPARE(payloadField->toPlainText(), QStringLiteral("PWR 1"));
        if (!payload.isEmpty()) {
            payloadField->setFocus();
            // Selecting everything makes the typed text replace "PWR 1" instead of being added to
            // it.
            payloadField->selectAll();
            QTest::keyClicks(payloadField, payload);
            QCOMPARE(payloadField->toPlainText(), payload);
        }
        QTest::mouseClick(part<QPushButton>(editor, "saveButton"), Qt::LeftButton);
        QTRY_VERIFY(!host.page->findChild<CustomCommandPage *>());
        host.settle();
        const MacroStep &step = host.steps().at(0).bodySteps->at(0);
        QCOMPARE(step.commandId, std::optional<QString>("c1"));
        if (parameters.isEmpty())
            QVERIFY(!step.parameters);
        else
            QCOMPARE(toJsonText(*step.parameters), parameters);
        QVERIFY(step.placeholderOverrides);
        QCOMPARE(step.placeholderOverrides->size(), 1);
        QVERIFY(!step.condition);
        QCOMPARE(toJsonText(host.layout.toJson()), layoutBefore);
    }

    void topLevelTcpStepKeepsItsKind()
    {
        FlowHost host;
        // The delimiter J is needed because the pattern ends in a parenthesis followed by a quote,
        // which would end a plain raw string early.
        host.open({flowStep(R"J({"stepType":"tcpCapture","parameters":{"captureVariableId":"lv","capturePattern":"(\\d+)"},"condition":{"variableId":"lv","operator":"equals","value":1}})J")});
        host.settle();
        host.page->editStep(0);
        auto *dialog = shownWindow<QDialog>(QStringLiteral("tcpCaptureStepDialog"));
        QVERIFY(dialog);
        pressSave(dialog);
        host.settle();
        // An untouched save keeps the step type and both capture parameters, and drops the
        // condition.
        QCOMPARE(host.steps().at(0),
                 flowStep(R"J({"stepType":"tcpCapture","parameters":{"captureVariableId":"lv","capturePattern":"(\\d+)"}})J"));
    }

    void nestedLoopSavedThenOuterCancelledChangesNothing()
    {
        FlowHost host;
        host.open({flowStep(R"({"loopType":"for","loopCount":2,"bodySteps":[{"loopType":"for","loopCount":4}]})")});
        // Copied by value, since steps() refers to the live list and comparing that with itself
        // would prove nothing.
        const QList<MacroStep> before = host.steps();
        QTest::mouseClick(host.block(0)->chevron(), Qt::LeftButton);
        host.bodyButton(0, 0, QStringLiteral("editButton"));
        auto *outer = shownWindow<ForLoopStepDialog>(QStringLiteral("forLoopStepDialog"));
        QVERIFY(outer);
        QCOMPARE(rowTitles(outer), (QStringList{}));
        host.press(outer, QStringLiteral("addBodyStepButton"));
        choose(QStringLiteral("For loop"));
        ForLoopStepDialog *inner = nullptr;
        // Inner and outer dialog have the same class, so the inner one is looked for below the
        // outer one.
        QTRY_VERIFY((inner = outer->findChild<ForLoopStepDialog *>()) != nullptr && inner->isVisible());
        typeInto(inner, "loopCountField", "5");
        pressSave(inner);
        // Saving the inner dialog changes just the outer dialog's working body, which now has a
        // row for the new loop. Cancelling the outer dialog discards it, so the page's steps must
        // equal the copy.
        QTRY_COMPARE(rowTitles(outer), (QStringList{"For loop: 5 times"}));
        pressCancel(outer);
        QTRY_VERIFY(!outer->isVisible());
        host.settle();
        QCOMPARE(host.steps(), before);
    }

    void loopDialogSavesItsWorkingBody()
    {
        FlowHost host;
        host.open({flowStep(R"({"loopType":"for","bodySteps":[{"loopType":"for","loopCount":4,"condition":{"variableId":"lv","operator":"equals","value":1}}]})")});
        QTest::mouseClick(host.block(0)->chevron(), Qt::LeftButton);
        host.bodyButton(0, 0, QStringLiteral("editButton"));
        auto *outer = shownWindow<ForLoopStepDialog>(QStringLiteral("forLoopStepDialog"));
        QVERIFY(outer);
        QCOMPARE(part<QLineEdit>(outer, "loopCountField")->text(), QStringLiteral("4"));
        host.press(outer, QStringLiteral("addBodyStepButton"));
        auto *chooser = shownWindow<StepTypeChooser>(QStringLiteral("stepTypeChooser"));
        QVERIFY(chooser);
        QCOMPARE(chooserTexts(chooser), (QStringList{"Command", "Wait (delay)", "Nested macro", "Set variable",
                                                     "Go to page", "For loop"}));
        QTest::keyClick(chooser, Qt::Key_Escape);
        // Closing this chooser leaves the added step in place as an empty row, titled "Select
        // step". It shows up as the first, empty step in the saved body.
        QTRY_COMPARE(rowTitles(outer), (QStringList{"Select step"}));
        QVERIFY(outer->isVisible());
        host.press(outer, QStringLiteral("addBodyStepButton"));
        choose(QStringLiteral("Wait (delay)"));
        auto *wait = shownWindow<QDialog>(QStringLiteral("waitStepDialog"));
        QVERIFY(wait);
        typeInto(wait, "delayField", "300");
        pressSave(wait);
        QTRY_COMPARE(rowTitles(outer), (QStringList{"Select step", "Wait 300ms"}));
        pressSave(outer);
        host.settle();
        // Saving fills in what the loop lacked: variable var_1, start 0 and step 1. The count of 4
        // is kept and the condition is gone.
        QCOMPARE(host.steps().at(0).bodySteps->at(0),
                 flowStep(R"({"loopType":"for","loopVariableId":"var_1","loopCount":4,"loopStart":0,"loopStep":1,"bodySteps":[{},{"delayMs":300}]})"));
    }

    void commandEditorFromTheLoopDialogReturnsToIt()
    {
        FlowHost host;
        // Three levels: the loop on the page, a loop in its body, and in that a command step whose
        // port 99 overrides the command's own 23.
        host.open({flowStep(R"({"loopType":"for","bodySteps":[{"loopType":"for","bodySteps":[{"commandId":"c1","parameters":{"port":99}}]}]})")});
        const QList<MacroStep> before = host.steps();
        QTest::mouseClick(host.block(0)->chevron(), Qt::LeftButton);
        host.bodyButton(0, 0, QStringLiteral("editButton"));
        auto *dialog = shownWindow<ForLoopStepDialog>(QStringLiteral("forLoopStepDialog"));
        QVERIFY(dialog);
        QCOMPARE(rowTitles(dialog), (QStringList{"Command: Power On"}));
        host.press(dialog, QStringLiteral("editBodyStepButton"));
        CustomCommandPage *editor = nullptr;
        QTRY_VERIFY((editor = host.page->findChild<CustomCommandPage *>()) != nullptr);
        // The dialog hides while the editor is open but is not destroyed; the same pointer is used
        // again once the editor has saved.
        QTRY_VERIFY(!dialog->isVisible());
        QCOMPARE(part<QLineEdit>(editor, "portField")->text(), QStringLiteral("99"));
        typeInto(editor, "portField", "4001");
        QTest::mouseClick(part<QPushButton>(editor, "saveButton"), Qt::LeftButton);
        QTRY_VERIFY(dialog->isVisible());
        // The dialog's body already has the new port, stored as the one difference from the
        // command.
        QCOMPARE(dialog->body().at(0), flowStep(R"({"commandId":"c1","parameters":{"port":4001}})"));
        // The loop changes only when its dialog is saved.
        QCOMPARE(host.steps(), before);
        pressSave(dialog);
        host.settle();
        QCOMPARE(host.steps().at(0).bodySteps->at(0).bodySteps->at(0),
                 flowStep(R"({"commandId":"c1","parameters":{"port":4001}})"));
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
        // Puts the size into the file names, for example "_800x600", so the two data rows do not
        // write to the same image.
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        FlowHost host;
        host.open({flowStep(R"({"commandId":"c1"})"),
                   flowStep(R"({"loopType":"for","loopVariableId":"var_1","loopCount":3,"loopStart":1,"loopStep":2,"bodySteps":[{"commandId":"c1"},{"delayMs":250},{"loopType":"for","loopCount":2}]})"),
                   flowStep(R"({"delayMs":500})")},
                  size);
        QTest::mouseClick(host.block(1)->chevron(), Qt::LeftButton);
        QCOMPARE(host.block(1)->bodyTiles()->count(), 3);
        // Guards against a block shrunk to its contents: it must take more than half of the
        // column's width.
        QVERIFY(host.block(1)->width() > part(host.page.get(), "macroEditorColumn")->width() / 2);
        saveScreenshot(host.page.get(), QStringLiteral("macro_editor_loop_block") + suffix);

        // The callback does nothing, as the dialog is opened for its looks and then cancelled.
        host.page->showForLoopStepDialog(host.steps().at(1), [](const MacroStep &) {}, host.page.get());
        auto *dialog = shownWindow<ForLoopStepDialog>(QStringLiteral("forLoopStepDialog"));
        QVERIFY(dialog);
        QCOMPARE(rowTitles(dialog), (QStringList{"Command: Power On", "Wait 250ms", "For loop: 2 times"}));
        // The dialog may be no taller than the page size of the row, which is tightest at 600
        // pixels.
        QVERIFY(dialog->height() <= size.height());
        saveScreenshot(dialog, QStringLiteral("macro_editor_for_loop_dialog") + suffix);
        pressCancel(dialog);
        QTRY_VERIFY(!dialog->isVisible());

        host.page->showStepTypeChooser([](const MacroStep &) {});
        auto *chooser = shownWindow<StepTypeChooser>(QStringLiteral("stepTypeChooser"));
        QVERIFY(chooser);
        saveScreenshot(chooser, QStringLiteral("macro_editor_step_type_chooser") + suffix);
        QTest::keyClick(chooser, Qt::Key_Escape);
    }
};

// The tests need a running QApplication for their widgets, which this macro sets up. The include
// after it is required because a class with Q_OBJECT is defined in this source file instead of a
// header.
QTEST_MAIN(TestMacroEditorFlows)
#include "tst_macro_editor_flows.moc"
