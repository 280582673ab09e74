// Which dialog edits a step in each of the editor's three places, the new
// steps the dialogs' answers become, the loop blocks' body operations and the
// titles of loop headers and body steps.
#include "core/layout/macros/macro_step_edit_rules.h"
#include "core/layout/macros/macro_step_list.h"
#include "core/layout/macros/macro_step_titles.h"
#include "core/layout/model/layout_model.h"
#include "support/quoted_json.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using kelzo::test::jq;

// Test data columns carry their values by meta type, which these lines declare for both types. The
// macro has to stand outside any namespace, hence the full names.
Q_DECLARE_METATYPE(kelzo::layout::StepEdit)
Q_DECLARE_METATYPE(kelzo::layout::MacroStep)

namespace {

// Steps are written as JSON with single quotes, which jq accepts, and go through fromJson, so a
// test can leave a field out simply by not naming it.
MacroStep stepOf(const char *json)
{
    return MacroStep::fromJson(jq(json));
}

// The layout's only command is "c1". A step that names another id, such as "gone", therefore
// stands for one whose command no longer exists.
QList<LayoutCommand> layoutCommands()
{
    return {LayoutCommand::custom(QStringLiteral("c1"), QStringLiteral("Power On"), Protocol::tcp,
                                  QStringLiteral("PWR 1"), PayloadFormat::string, QStringLiteral("10.0.0.5"), 23)};
}

// Step 0 is a plain wait and is selected, step 1 is the loop and is expanded. With two different
// indexes, an operation that disturbs or mixes up either of them is noticed. The body is a JSON
// array in text form.
MacroStepList loopList(const char *body)
{
    MacroStepList list;
    list.steps.append(stepOf("{'delayMs':5}"));
    list.steps.append(MacroStep::fromJson(
        jq(QStringLiteral("{'loopType':'for','loopCount':3,'loopVariableId':'v1','bodySteps':%1}").arg(body))));
    list.selectedStepIndex = 0;
    list.expandedForLoopIndex = 1;
    return list;
}

// Reduces a body to its delays, so that the order of steps can be compared at a glance; -1 stands
// for a step without a delay. A loop with no body and one with an empty body both give an empty
// list, so a test that cares must look at bodySteps itself.
QList<qint64> bodyDelays(const MacroStep &loop)
{
    QList<qint64> delays;
    for (const MacroStep &step : loop.bodySteps.value_or(QList<MacroStep>()))
        delays << step.delayMs.value_or(-1);
    return delays;
}

} // namespace

// The rules, titles and list operations are called directly, without any dialog. The class holds
// no state: each test builds its own steps and layout.
class TestMacroEditorEditRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives one step and the dialog expected in three places: on the page, in a loop
    // block's body and in the loop dialog's body. The rows with a single feature come first; those
    // that combine two show which test wins in which place.
    void ruleChoice_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<StepEdit>("page");
        QTest::addColumn<StepEdit>("blockBody");
        QTest::addColumn<StepEdit>("dialogBody");
        using E = StepEdit;
        QTest::newRow("loop") << "{'loopType':'for','loopCount':2}" << E::toggleLoop << E::loopDialog << E::loopDialog;
        QTest::newRow("set variable") << "{'setVariableId':'v','setVariableOperation':'set','setVariableValue':1}"
                                      << E::setVariable << E::setVariable << E::setVariable;
        // A variable id without an operation does not make a set variable step. It is treated like
        // the empty step below: the page opens the command dialog, both bodies the chooser.
        QTest::newRow("set variable without operation")
            << "{'setVariableId':'v'}" << E::command << E::chooser << E::chooser;
        QTest::newRow("page jump") << "{'stepType':'pageJump','targetPageId':'p1'}" << E::pageJump << E::pageJump
                                   << E::pageJump;
        QTest::newRow("wait") << "{'delayMs':300}" << E::wait << E::wait << E::wait;
        // A delay counts as a wait only above zero, so this step too is handled as an empty one.
        QTest::newRow("zero delay is empty") << "{'delayMs':0}" << E::command << E::chooser << E::chooser;
        // It is enough that the macro id is present: even an empty one keeps the step a nested
        // macro, where an empty step would go to the chooser.
        QTest::newRow("empty nested macro") << "{'macroId':''}" << E::nestedMacro << E::nestedMacro << E::nestedMacro;
        QTest::newRow("nested macro with delay") << "{'macroId':'m2','delayMs':50}" << E::nestedMacro << E::nestedMacro
                                                 << E::nestedMacro;
        QTest::newRow("layout command") << "{'commandId':'c1'}" << E::command << E::commandEditor << E::commandEditor;
        // The two body rules are given the layout's commands and find no "gone" among them. With
        // nothing to edit they fall back to the command dialog, where "c1" above opens the command
        // editor.
        QTest::newRow("missing command") << "{'commandId':'gone'}" << E::command << E::command << E::command;
        QTest::newRow("empty") << "{}" << E::command << E::chooser << E::chooser;
        QTest::newRow("tcp wait for") << "{'stepType':'tcpWaitFor','parameters':{'pattern':'OK'}}" << E::tcpWaitFor
                                      << E::tcpWaitFor << E::tcpWaitFor;
        // The step type is decisive here: the command id does not turn the step into a plain
        // command.
        QTest::newRow("tcp send") << "{'stepType':'tcpSend','commandId':'c1'}" << E::tcpSend << E::tcpSend
                                  << E::tcpSend;
        QTest::newRow("tcp capture") << "{'stepType':'tcpCapture','parameters':{'variableId':'lv'}}" << E::tcpCapture
                                     << E::tcpCapture << E::tcpCapture;
        QTest::newRow("tcp delay") << "{'stepType':'tcpDelay','delayMs':200}" << E::tcpDelay << E::tcpDelay
                                   << E::tcpDelay;
        // The page dialog tests set variable before the loop, the block and the dialog the wait first.
        QTest::newRow("loop with set variable") << "{'loopType':'for','setVariableId':'v','setVariableOperation':'set'}"
                                                << E::toggleLoop << E::setVariable << E::setVariable;
        // On the page the jump wins over the macro id; in both bodies it is the other way round.
        QTest::newRow("page jump with macro") << "{'stepType':'pageJump','macroId':'m2'}" << E::pageJump
                                              << E::nestedMacro << E::nestedMacro;
        // The one row in which block and dialog disagree: the block looks at the variable before
        // the jump, the dialog at the jump first.
        QTest::newRow("set variable and page jump")
            << "{'stepType':'pageJump','setVariableId':'v','setVariableOperation':'set'}" << E::setVariable
            << E::setVariable << E::pageJump;
    }

    void ruleChoice()
    {
        QFETCH(QString, step);
        QFETCH(StepEdit, page);
        QFETCH(StepEdit, blockBody);
        QFETCH(StepEdit, dialogBody);
        // The same parsed step goes to all three rules. The page rule takes no commands, so it
        // cannot tell an existing command from a lost one.
        const MacroStep value = MacroStep::fromJson(jq(step));
        QCOMPARE(MacroStepEditRules::forPageStep(value), page);
        QCOMPARE(MacroStepEditRules::forBlockBodyStep(value, layoutCommands()), blockBody);
        QCOMPARE(MacroStepEditRules::forDialogBodyStep(value, layoutCommands()), dialogBody);
    }

    // The order of the entries is part of what is checked. The first six carry no icon, the four
    // TCP entries each have one.
    void chooserEntries()
    {
        QStringList texts;
        QStringList icons;
        for (ChooserEntry entry : MacroStepEditRules::chooserEntries(true)) {
            texts << MacroStepEditRules::chooserText(entry);
            icons << MacroStepEditRules::chooserIcon(entry);
        }
        QCOMPARE(texts, (QStringList{"Command", "Wait (delay)", "Nested macro", "Set variable", "Go to page",
                                     "For loop", "TCP wait for pattern", "TCP send", "TCP capture response",
                                     "TCP delay"}));
        QCOMPARE(icons, (QStringList{"", "", "", "", "", "", "terminal", "send", "content_paste", "hourglass_empty"}));
        // Without the flag the list is the same one cut after "For loop", so an entry added before
        // the TCP ones changes the 6 here as well.
        QCOMPARE(MacroStepEditRules::chooserEntries(false), MacroStepEditRules::chooserEntries(true).mid(0, 6));
    }

    // Each row builds a step from the answers of a dialog and sets it against the JSON it must be
    // equal to, so a field that should stay unset is simply not named there.
    void answerShapes_data()
    {
        QTest::addColumn<MacroStep>("step");
        QTest::addColumn<QString>("json");
        using R = MacroStepEditRules;
        // With neither target nor port there must be no parameters at all; with a port alone, as
        // in the next row, they hold just that key.
        QTest::newRow("command without target or port")
            << R::commandStep(QStringLiteral("c1"), mergeCommandStepParams(std::nullopt, std::nullopt, std::nullopt),
                              std::nullopt)
            << "{'commandId':'c1'}";
        QTest::newRow("command with a port only")
            << R::commandStep(QStringLiteral("c1"), mergeCommandStepParams(std::nullopt, 4001, std::nullopt),
                              std::nullopt)
            << "{'commandId':'c1','parameters':{'port':4001}}";
        QTest::newRow("wait") << R::waitStep(1000) << "{'delayMs':1000}";
        QTest::newRow("tcp delay") << R::tcpDelayStep(1000) << "{'stepType':'tcpDelay','delayMs':1000}";
        QTest::newRow("inline tcp send") << R::tcpStep(QStringLiteral("tcpSend"), std::nullopt, jq("{'payload':'X'}"))
                                         << "{'stepType':'tcpSend','parameters':{'payload':'X'}}";
        QTest::newRow("page jump") << R::pageJumpStep(QStringLiteral("p1"))
                                   << "{'stepType':'pageJump','targetPageId':'p1'}";
        // Texts that are not whole numbers do not stop the step from being made: "x" gives a count
        // of 8, the empty text a start of 0 and "1.5" a step of 1. An empty body is left out.
        QTest::newRow("loop with bad texts and no body")
            << R::forLoopStep(QStringLiteral("v1"), QStringLiteral("x"), QStringLiteral(""), QStringLiteral("1.5"), {})
            << "{'loopType':'for','loopVariableId':'v1','loopCount':8,'loopStart':0,'loopStep':1}";
        // A count of -2 is a whole number and is kept as it is, not raised to zero or replaced by
        // 8.
        QTest::newRow("loop with body")
            << R::forLoopStep(std::nullopt, QStringLiteral("-2"), QStringLiteral("5"), QStringLiteral("3"),
                              {stepOf("{'delayMs':7}")})
            << "{'loopType':'for','loopCount':-2,'loopStart':5,'loopStep':3,'bodySteps':[{'delayMs':7}]}";
    }

    void answerShapes()
    {
        QFETCH(MacroStep, step);
        QFETCH(QString, json);
        // Compares parsed steps and not text, so the order of the keys in a row does not matter.
        QCOMPARE(step, MacroStep::fromJson(jq(json)));
    }

    // The step stores what the editor changed against the layout's command, not what the old step
    // held. With nothing changed, the old port 99 and the condition are both gone, while the
    // placeholder overrides are carried over from the old step.
    void commandEditorStepKeepsOnlyDifferences()
    {
        const LayoutCommand base = layoutCommands().first();
        const MacroStep old = stepOf("{'commandId':'c1','parameters':{'port':99},'condition':{'variableId':'v',"
                                     "'operator':'==','value':1},'placeholderOverrides':{'x':{'type':'literal',"
                                     "'value':3}}}");
        const MacroStep same = MacroStepEditRules::commandEditorStep(base, base, old);
        QVERIFY(!same.parameters);
        QVERIFY(!same.condition);
        QCOMPARE(same.commandId, QStringLiteral("c1"));
        QCOMPARE(same.placeholderOverrides, old.placeholderOverrides);
        // Only the port differs from the base command, 4001 instead of 23, so the new parameters
        // must hold that single key.
        const LayoutCommand edited = base.applyOverrides(jq("{'port':4001}"));
        const MacroStep changed = MacroStepEditRules::commandEditorStep(base, edited, old);
        // Has to come before the lines that read the parameters: if they are not set, the test
        // stops here and does not reach into an empty optional.
        QVERIFY(changed.parameters);
        QCOMPARE(changed.parameters->at("port").get<qint64>(), 4001);
        QCOMPARE(changed.parameters->size(), size_t(1));
    }

    // The operation is a word followed by up to two indexes, run on a body with the delays 1, 2
    // and 3.
    void bodyOperationsKeepSelectionAndExpansion_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QList<qint64>>("delays");
        QTest::newRow("add") << "add" << QList<qint64>{1, 2, 3, -1};
        // The target of a move is a gap counted before the step is taken out, so 3 means behind
        // the last step: 1, 2, 3 becomes 2, 3, 1.
        QTest::newRow("move first to end") << "move 0 3" << QList<qint64>{2, 3, 1};
        QTest::newRow("move last to front") << "move 2 0" << QList<qint64>{3, 1, 2};
        // Gap 2 lies directly behind step 1, so moving step 1 there changes nothing.
        QTest::newRow("move onto itself") << "move 1 2" << QList<qint64>{1, 2, 3};
        QTest::newRow("duplicate middle") << "duplicate 1" << QList<qint64>{1, 2, 2, 3};
        // The body has the indexes 0 to 2; a duplicate of 3 is ignored and leaves the list as it
        // was.
        QTest::newRow("duplicate outside") << "duplicate 3" << QList<qint64>{1, 2, 3};
        QTest::newRow("remove") << "remove 0" << QList<qint64>{2, 3};
        QTest::newRow("replace") << "replace 2" << QList<qint64>{1, 2, 40};
    }

    void bodyOperationsKeepSelectionAndExpansion()
    {
        QFETCH(QString, operation);
        QFETCH(QList<qint64>, delays);
        MacroStepList list = loopList("[{'delayMs':1},{'delayMs':2},{'delayMs':3}]");
        const QStringList words = operation.split(u' ');
        // value() gives an empty string for a word that is not there, and toInt() makes it 0, so
        // "add" and "remove 0" need no handling of their own.
        const int a = words.value(1).toInt();
        const int b = words.value(2).toInt();
        if (words[0] == u"add")
            list.addBodyStep(1);
        else if (words[0] == u"move")
            list.moveBodyStep(1, a, b);
        else if (words[0] == u"duplicate")
            list.duplicateBodyStep(1, a);
        else if (words[0] == u"remove")
            list.removeBodyStep(1, a);
        else
            list.replaceBodyStep(1, a, stepOf("{'delayMs':40}"));
        QCOMPARE(bodyDelays(list.steps.at(1)), delays);
        // A change to the body must leave the rest of the loop alone, and also the list's
        // selection and expansion, which refer to top-level steps and not to body steps.
        QCOMPARE(list.steps.at(1).loopCount, 3);
        QCOMPARE(list.steps.at(1).loopVariableId, QStringLiteral("v1"));
        QCOMPARE(list.selectedStepIndex, 0);
        QCOMPARE(list.expandedForLoopIndex, 1);
    }

    void removingTheOnlyBodyStepLeavesNoBody()
    {
        MacroStepList list = loopList("[{'delayMs':1}]");
        list.removeBodyStep(1, 0);
        // Taking out the last step clears the body altogether instead of leaving an empty list,
        // the same shape a new loop without a body has.
        QVERIFY(!list.steps.at(1).bodySteps);
        // Step 0 is a wait and not a loop, so it must not be given a body.
        list.addBodyStep(0);
        QCOMPARE(list.steps.at(0), stepOf("{'delayMs':5}"));
    }

    // An argument without a value means "leave this as it is". The first call sets the count to
    // 12, and the second changes start and variable without touching it.
    void loopParameters()
    {
        MacroStepList list = loopList("[]");
        list.updateForLoopParams(1, 12, std::nullopt, std::nullopt, std::nullopt);
        list.updateForLoopParams(1, std::nullopt, -4, std::nullopt, QStringLiteral("v2"));
        QCOMPARE(list.steps.at(1).loopCount, 12);
        QCOMPARE(list.steps.at(1).loopStart, -4);
        // Neither call gave a step width and the loop began without one, so it stays unset; no
        // default is filled in.
        QVERIFY(!list.steps.at(1).loopStep);
        QCOMPARE(list.steps.at(1).loopVariableId, QStringLiteral("v2"));
        // The same call on the wait step must leave it equal to what it was.
        list.updateForLoopParams(0, 12, std::nullopt, std::nullopt, std::nullopt);
        QCOMPARE(list.steps.at(0), stepOf("{'delayMs':5}"));
        // At most one loop is expanded, as a single index holds it: this moves the expansion from
        // 1 to 0, and the same call again clears it.
        list.toggleForLoopExpanded(0);
        QCOMPARE(list.expandedForLoopIndex, 0);
        list.toggleForLoopExpanded(0);
        QVERIFY(!list.expandedForLoopIndex);
    }

    // Each step has two titles, one for the tile and one for the row. They agree for most steps
    // and differ in the wording for commands, unset steps and TCP sends of a command.
    void bodyTitles_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QString>("row");
        QTest::newRow("tcp wait") << "{'stepType':'tcpWaitFor','parameters':{'pattern':'OK'}}" << "TCP wait: OK"
                                  << "TCP wait: OK";
        QTest::newRow("tcp wait without pattern") << "{'stepType':'tcpWaitFor'}" << "TCP wait: ?" << "TCP wait: ?";
        QTest::newRow("tcp send of a command") << "{'stepType':'tcpSend','commandId':'c1'}" << "TCP send (cmd)"
                                               << "TCP send";
        QTest::newRow("tcp capture") << "{'stepType':'tcpCapture'}" << "TCP capture" << "TCP capture";
        QTest::newRow("tcp delay") << "{'stepType':'tcpDelay'}" << "TCP delay 0ms" << "TCP delay 0ms";
        QTest::newRow("loop") << "{'loopType':'for'}" << "For loop: 0 times" << "For loop: 0 times";
        // A page that is not in the layout is shown by its id. A macro that is not found, further
        // down, shows just "Macro" without the id.
        QTest::newRow("page jump by id") << "{'stepType':'pageJump','targetPageId':'gone'}" << "Go to page: gone"
                                         << "Go to page: gone";
        QTest::newRow("page jump by name") << "{'stepType':'pageJump','targetPageId':'p1'}" << "Go to page: Lobby"
                                           << "Go to page: Lobby";
        QTest::newRow("wait") << "{'delayMs':250}" << "Wait 250ms" << "Wait 250ms";
        QTest::newRow("command") << "{'commandId':'c1'}" << "Power On" << "Command: Power On";
        QTest::newRow("missing command") << "{'commandId':'gone'}" << "Select command" << "Command";
        QTest::newRow("macro") << "{'macroId':'m1'}" << "Macro: Morning" << "Macro: Morning";
        QTest::newRow("missing macro") << "{'macroId':'gone'}" << "Macro" << "Macro";
        QTest::newRow("unset") << "{}" << "Select command" << "Select step";
        // The two titles read this step differently: the tile goes by the variable id and, with no
        // value given, writes null; the row goes by the delay.
        QTest::newRow("delay with a destination only") << "{'delayMs':5,'setVariableId':'lv'}" << "Set layout:Volume = null"
                                                       << "Wait 5ms";
    }

    void bodyTitles()
    {
        QFETCH(QString, step);
        QFETCH(QString, tile);
        QFETCH(QString, row);
        LayoutModel layout;
        layout.commands = layoutCommands();
        // The layout has one page, one variable and one macro beside its command, so an id in a
        // row either matches exactly one of them or, like "gone", none.
        layout.pages.append(std::make_shared<OperationPage>(QStringLiteral("p1"), QStringLiteral("Lobby")));
        layout.variables.append(std::make_shared<LayoutVariable>(QStringLiteral("lv"), QStringLiteral("Volume"),
                                                                 VariableType::number));
        LayoutMacro macro;
        macro.id = QStringLiteral("m1");
        macro.name = QStringLiteral("Morning");
        layout.macros.append(macro);
        // With no macro variables given, "lv" can only be found in the layout, which the title
        // shows by its "layout:" prefix.
        const QList<MacroVariable> none;
        const MacroStepTitles titles(layout, none);
        const MacroStep value = MacroStep::fromJson(jq(step));
        QCOMPARE(titles.bodyTileTitle(value), tile);
        QCOMPARE(titles.bodyRowTitle(value), row);
    }

    void loopHeader()
    {
        LayoutModel layout;
        MacroVariable variable;
        variable.id = QStringLiteral("var_1");
        variable.name = QStringLiteral("var_1");
        const QList<MacroVariable> variables{variable};
        const MacroStepTitles titles(layout, variables);
        // A new loop step starts with a count of 8 and takes up the one macro variable there is,
        // which the title marks with "macro:".
        const MacroStep fresh = newStepOfType(StepType::forLoop, layout, variables);
        QCOMPARE(titles.loopHeaderTitle(fresh), QStringLiteral("For loop: 8 times (macro:var_1)"));
        QCOMPARE(MacroStepTitles::loopHeaderSubtitle(fresh),
                 QStringLiteral("0 step(s) — click to select; chevron expands body"));
        // The title adds no defaults of its own: a loop without a count reads as 0 times and one
        // without a variable as "?". The 8 above therefore comes from the new step.
        QCOMPARE(titles.loopHeaderTitle(stepOf("{'loopType':'for'}")), QStringLiteral("For loop: 0 times (?)"));
    }
};

// Like the storage tests it needs no display, since titles, icon names and rules are plain values.
QTEST_GUILESS_MAIN(TestMacroEditorEditRules)
#include "tst_macro_editor_edit_rules.moc"
