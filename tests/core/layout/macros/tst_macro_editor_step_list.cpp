// The macro editor's pure parts: the kind of a step read from its fields, the
// step list's insert, move, removal and duplicate with the selection and the
// expanded loop kept right, the tiles' titles, the command step's parameter
// merge, the set-variable literal, the macro variable dialog's answer and the
// save fallbacks.
#include "core/layout/macros/macro_editor_form.h"
#include "core/layout/macros/macro_step_list.h"
#include "core/layout/macros/macro_step_titles.h"
#include "core/layout/macros/macro_step_values.h"
#include "core/layout/model/layout_ids.h"
#include "core/layout/model/layout_model.h"
#include "support/quoted_json.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using kelzo::test::jq;

// Tests the macro editor's logic without any window, by building small step lists, layouts and
// forms, calling one operation and comparing the result. Steps are mostly written as single-quoted
// JSON text that stepOf turns into a MacroStep, so a case shows exactly which fields are present.
// A slot whose name ends in _data fills a table, and the slot of the same name without that ending
// runs once per row and reads the columns with QFETCH. The slots share no state: they build their
// own objects, so their order does not matter. In the tables, -1 or an empty text stands for a
// missing optional value.
Q_DECLARE_METATYPE(kelzo::layout::MacroStepKind)

namespace {

// Goes through the same fromJson that reads a step from JSON, so absent fields stay absent instead
// of being set to a default by the test.
MacroStep stepOf(const QString &json)
{
    return MacroStep::fromJson(jq(json));
}

// Steps told apart by their delay: step N waits N ms.
MacroStepList numbered(int count)
{
    MacroStepList list;
    for (int n = 1; n <= count; ++n) {
        MacroStep step;
        step.delayMs = n;
        list.steps.append(step);
    }
    return list;
}

// A step without a delay reads as 0. numbered() starts at 1, so a 0 in the result marks a step
// that was added later without a delay.
QList<qint64> order(const MacroStepList &list)
{
    QList<qint64> delays;
    for (const MacroStep &step : list.steps)
        delays << step.delayMs.value_or(0);
    return delays;
}

// A layout with a variable, a page, a command and a macro to name.
void fillLayout(LayoutModel &layout)
{
    // The ids and names here are what the title rows and the new-step test expect. The id "lv"
    // must stay different from the macro variable's "mv", because the titles tell the two origins
    // apart.
    layout.variables.append(std::make_shared<LayoutVariable>(QStringLiteral("lv"), QStringLiteral("Volume"), VariableType::number));
    layout.pages.append(std::make_shared<OperationPage>(QStringLiteral("p1"), QStringLiteral("Lobby")));
    layout.commands.append(LayoutCommand::custom(QStringLiteral("c1"), QStringLiteral("Power On"), Protocol::tcp,
                                                 QStringLiteral("PWR 1"), PayloadFormat::string, std::nullopt, std::nullopt));
    LayoutMacro macro;
    macro.id = QStringLiteral("m1");
    macro.name = QStringLiteral("Startup");
    layout.macros.append(macro);
}

QList<MacroVariable> macroVariables()
{
    MacroVariable counter;
    counter.id = QStringLiteral("mv");
    counter.name = QStringLiteral("counter");
    counter.initialValue = 0;
    return {counter};
}

// Lets a table column of plain int describe an optional index: -1 becomes no index, while 0 stays
// a real one.
std::optional<int> indexOf(int value)
{
    return value < 0 ? std::nullopt : std::optional<int>(value);
}

} // namespace

// Qt Test finds the private slots through the meta object, which is why the class needs Q_OBJECT
// and the moc include at the end of the file.
class TestMacroEditorStepList : public QObject
{
    Q_OBJECT

private slots:
    // Many rows set fields that point to two kinds at once, and so fix the order in which the
    // kinds are tried. Swapping two checks in macroStepKind would break one of these rows. Whether
    // a step is empty is a separate question with its own column.
    void kindDetection_data()
    {
        QTest::addColumn<QString>("step");
        // An enum column travels through QVariant, so its type must be known to Qt's meta type
        // system; the declaration at the top provides that.
        QTest::addColumn<MacroStepKind>("kind");
        QTest::addColumn<bool>("empty");
        QTest::newRow("tcp kind before the loop rule") << "{'stepType':'tcpSend','loopType':'for'}" << MacroStepKind::tcpSend << false;
        QTest::newRow("tcp delay") << "{'stepType':'tcpDelay','delayMs':0}" << MacroStepKind::tcpDelay << false;
        QTest::newRow("loop before set variable") << "{'loopType':'for','setVariableId':'v'}" << MacroStepKind::forLoop << false;
        QTest::newRow("set variable before page jump") << "{'stepType':'pageJump','setVariableId':'v','setVariableOperation':'set'}"
                                                         << MacroStepKind::setVariable << false;
        // An id without an operation is enough to make the kind setVariable, yet the step still
        // counts as empty. Code that drops empty steps therefore cannot rely on the kind alone.
        QTest::newRow("set variable with an id only") << "{'setVariableId':'v'}" << MacroStepKind::setVariable << true;
        QTest::newRow("empty variable id without operation") << "{'setVariableId':''}" << MacroStepKind::unset << true;
        QTest::newRow("page jump") << "{'stepType':'pageJump'}" << MacroStepKind::pageJump << false;
        QTest::newRow("wait") << "{'delayMs':250}" << MacroStepKind::wait << false;
        // A plain wait needs a delay above zero. The tcpDelay row keeps its kind with a delay of 0
        // because there the stepType decides.
        QTest::newRow("zero delay is no wait") << "{'delayMs':0}" << MacroStepKind::unset << true;
        // The delay means a wait when no command is named; with a commandId beside it the step is
        // a command that also carries a delay.
        QTest::newRow("delay with a command") << "{'delayMs':250,'commandId':'c1'}" << MacroStepKind::command << false;
        QTest::newRow("command") << "{'commandId':'c1'}" << MacroStepKind::command << false;
        // The field is present though its text is empty, so the kind is unset but the step is not
        // empty. An empty setVariableId without an operation is treated differently and does count
        // as empty.
        QTest::newRow("empty command id") << "{'commandId':''}" << MacroStepKind::unset << false;
        QTest::newRow("nested macro") << "{'macroId':'m1'}" << MacroStepKind::nestedMacro << false;
        QTest::newRow("empty macro id is unset but not empty") << "{'macroId':''}" << MacroStepKind::unset << false;
        QTest::newRow("nothing") << "{}" << MacroStepKind::unset << true;
    }

    void kindDetection()
    {
        QFETCH(QString, step);
        QFETCH(MacroStepKind, kind);
        QFETCH(bool, empty);
        QCOMPARE(macroStepKind(stepOf(step)), kind);
        QCOMPARE(isEmptyMacroStep(stepOf(step)), empty);
    }

    // addStep inserts directly behind the selected step and returns the new index, while the
    // selection stays where it was. Both calls therefore return 2, and the later step pushes the
    // earlier one from 2 to 3: the command (0) ends up before the wait (1000).
    void insertAfterSelectionGoesInReverseOrder()
    {
        LayoutModel layout;
        MacroStepList list = numbered(3);
        list.selectStep(1);
        QCOMPARE(list.addStep(newStepOfType(StepType::wait, layout, {})), 2);
        QCOMPARE(list.addStep(newStepOfType(StepType::command, layout, {})), 2);
        QCOMPARE(order(list), (QList<qint64>{1, 2, 0, 1000, 3}));
        QCOMPARE(list.selectedStepIndex, std::optional<int>(1));

        // Selecting the step that is already selected clears the selection. Without one, addStep
        // appends, and as the list now holds five steps the new index is 5.
        list.selectStep(1);
        QVERIFY(!list.selectedStepIndex);
        QCOMPARE(list.addStep(newStepOfType(StepType::wait, layout, {})), 5);
    }

    void insertShiftsTheExpandedLoop()
    {
        MacroStepList list = numbered(3);
        // Both indices are set directly, so the case depends on addStep alone and not on what
        // selectStep does. The new step lands at 1, which moves the loop from 2 to 3 and leaves
        // the selection at 0.
        list.selectedStepIndex = 0;
        list.expandedForLoopIndex = 2;
        list.addStep(MacroStep());
        QCOMPARE(list.expandedForLoopIndex, std::optional<int>(3));
        QCOMPARE(list.selectedStepIndex, std::optional<int>(0));
    }

    // The drop value is a gap between steps, counted before the moved step is taken out, so four
    // steps have gaps 0 to 4. Moving down, the step ends at drop - 1; moving up, it ends at drop.
    // Selection and expanded loop must follow their steps, not their positions.
    void moveStep_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("drop");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("expanded");
        QTest::addColumn<QList<qint64>>("expectedOrder");
        QTest::addColumn<int>("expectedSelected");
        QTest::addColumn<int>("expectedExpanded");
        // Step 1 goes to gap 4 and ends at index 3, taking the selection along. The expanded step
        // 3 slides up from index 2 to 1 because a step before it has left.
        QTest::newRow("selected first to the end") << 0 << 4 << 0 << 2 << QList<qint64>{2, 3, 4, 1} << 3 << 1;
        QTest::newRow("selected down one") << 1 << 3 << 1 << -1 << QList<qint64>{1, 3, 2, 4} << 2 << -1;
        // The moved step ends at index 1 with the selection, and the expanded step that stood
        // there is pushed down to 2.
        QTest::newRow("selected up one") << 2 << 1 << 2 << 1 << QList<qint64>{1, 3, 2, 4} << 1 << 2;
        // Here the expanded step is the one that moves, from 3 to 0, and the selected step shifts
        // from 1 to 2 to make room.
        QTest::newRow("another step past the selection") << 3 << 0 << 1 << 3 << QList<qint64>{4, 1, 2, 3} << 2 << 0;
        // Gap 2 is the one right behind index 1, so the step lands where it came from: 2 - 1 = 1.
        QTest::newRow("dropped where it was") << 1 << 2 << 1 << -1 << QList<qint64>{1, 2, 3, 4} << 1 << -1;
        QTest::newRow("after the selection changes nothing of it") << 2 << 4 << 0 << -1 << QList<qint64>{1, 2, 4, 3} << 0 << -1;
    }

    void moveStep()
    {
        QFETCH(int, from);
        QFETCH(int, drop);
        QFETCH(int, selected);
        QFETCH(int, expanded);
        QFETCH(QList<qint64>, expectedOrder);
        QFETCH(int, expectedSelected);
        QFETCH(int, expectedExpanded);
        MacroStepList list = numbered(4);
        list.selectedStepIndex = indexOf(selected);
        list.expandedForLoopIndex = indexOf(expanded);
        list.moveStep(from, drop);
        QCOMPARE(order(list), expectedOrder);
        QCOMPARE(list.selectedStepIndex, indexOf(expectedSelected));
        QCOMPARE(list.expandedForLoopIndex, indexOf(expectedExpanded));
    }

    // The rows start from four steps with index 2 selected and index 3 expanded. An index behind
    // the removed step drops by one, the index of the removed step itself is cleared, and one
    // before it stays.
    void removeStep_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("expectedSelected");
        QTest::addColumn<int>("expectedExpanded");
        QTest::newRow("before the selection") << 0 << 1 << 2;
        // The selection is cleared and does not pass to the next step, while the expanded loop
        // still moves from 3 to 2.
        QTest::newRow("the selection") << 2 << -1 << 2;
        QTest::newRow("the expanded loop") << 3 << 2 << -1;
        // An index outside the list must leave both indices alone, even though 7 is greater than
        // either.
        QTest::newRow("outside the list") << 7 << 2 << 3;
    }

    void removeStep()
    {
        QFETCH(int, index);
        QFETCH(int, expectedSelected);
        QFETCH(int, expectedExpanded);
        MacroStepList list = numbered(4);
        list.selectedStepIndex = 2;
        list.expandedForLoopIndex = 3;
        list.removeStep(index);
        QCOMPARE(list.selectedStepIndex, indexOf(expectedSelected));
        QCOMPARE(list.expandedForLoopIndex, indexOf(expectedExpanded));
    }

    void duplicateIsADeepCopy()
    {
        MacroStepList list;
        list.steps.append(stepOf("{'loopType':'for','loopCount':2,'parameters':{'target':'10.0.0.9'},"
                                 "'placeholderOverrides':{'zone':{'type':'macroVar','variableId':'mv'}},"
                                 "'bodySteps':[{'delayMs':5,'parameters':{'port':23}}]}"));
        list.steps.append(stepOf("{'delayMs':9}"));
        list.selectedStepIndex = 0;
        list.expandedForLoopIndex = 1;
        // The copy goes right behind its source. The selection stays on the source at 0, and the
        // expanded index moves from 1 to 2.
        list.duplicateStep(0);
        // Index 5 is outside the three steps present by now, so the call must add nothing; the
        // size check below would otherwise see 4.
        list.duplicateStep(5);
        QCOMPARE(list.steps.size(), 3);
        // Equality is checked before the copy is edited, so it shows that nothing was lost, nested
        // body steps and overrides included. The edits that follow show that nothing is shared.
        QCOMPARE(list.steps.at(1), list.steps.at(0));
        QCOMPARE(list.selectedStepIndex, std::optional<int>(0));
        QCOMPARE(list.expandedForLoopIndex, std::optional<int>(2));

        // The edits reach the parameters, a body step's parameters, the body list and the
        // overrides, since sharing at one of these levels would change the source too. The two
        // references stay valid because the outer list is not resized after this point.
        MacroStep &copy = list.steps[1];
        (*copy.parameters)["target"] = "10.0.0.1";
        (*(*copy.bodySteps)[0].parameters)["port"] = 80;
        copy.bodySteps->append(MacroStep());
        copy.placeholderOverrides->append({QStringLiteral("level"), PlaceholderBinding()});
        const MacroStep &source = list.steps.at(0);
        QCOMPARE(toJsonText(*source.parameters), QStringLiteral(R"({"target":"10.0.0.9"})"));
        QCOMPARE(toJsonText(*source.bodySteps->at(0).parameters), QStringLiteral(R"({"port":23})"));
        QCOMPARE(source.bodySteps->size(), 1);
        QCOMPARE(source.placeholderOverrides->size(), 1);
        QCOMPARE(copy.placeholderOverrides->at(0), source.placeholderOverrides->at(0));
    }

    void newStepsOfEachType()
    {
        LayoutModel layout;
        fillLayout(layout);
        const QList<MacroVariable> variables = macroVariables();
        // With a layout variable and a macro variable both on offer, the layout's is preselected.
        // The next checks remove them in turn: with an empty layout the macro variable is taken,
        // and with neither the id stays unset.
        const MacroStep setVariable = newStepOfType(StepType::setVariable, layout, variables);
        QCOMPARE(setVariable.setVariableId, std::optional<QString>("lv"));
        QCOMPARE(toJsonText(setVariable.setVariableValue), QStringLiteral("1"));
        QCOMPARE(newStepOfType(StepType::setVariable, LayoutModel(), variables).setVariableId, std::optional<QString>("mv"));
        QVERIFY(!newStepOfType(StepType::setVariable, LayoutModel(), {}).setVariableId);
        const MacroStep loop = newStepOfType(StepType::forLoop, layout, variables);
        // The loop takes the macro variable although the layout has a variable as well, the
        // opposite preference to the set-variable step.
        QCOMPARE(loop.loopVariableId, std::optional<QString>("mv"));
        QCOMPARE(loop.loopCount, std::optional<qint64>(8));
        QCOMPARE(newStepOfType(StepType::pageJump, layout, {}).targetPageId, std::optional<QString>("p1"));
        // The id is present but empty even though the layout holds macro "m1". That keeps the new
        // step from counting as empty, as the kind table shows for an empty macroId.
        QCOMPARE(newStepOfType(StepType::nestedMacro, layout, {}).macroId, std::optional<QString>(""));
        // A new command step equals a default MacroStep: the existing command is not preselected.
        QCOMPARE(newStepOfType(StepType::command, layout, {}), MacroStep());
    }

    void titles_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        // The operation name is matched regardless of case, and an increment without a value is
        // shown as adding 1.
        QTest::newRow("increment without value") << "{'setVariableId':'lv','setVariableOperation':'InCrement'}"
                                                 << "Set layout:Volume += 1" << "";
        QTest::newRow("decrement") << "{'setVariableId':'mv','setVariableOperation':'decrement','setVariableValue':3}"
                                   << "Set macro:counter -= 3" << "";
        // The source stands left of the arrow and the destination right, so setVariableSourceId is
        // named first.
        QTest::newRow("copy with both labels") << "{'setVariableId':'lv','setVariableOperation':'copy','setVariableSourceId':'mv'}"
                                               << "Copy macro:counter → layout:Volume" << "";
        // An id found in neither list is shown as it is, without the layout: or macro: prefix.
        QTest::newRow("set an unknown id") << "{'setVariableId':'gone','setVariableOperation':'set','setVariableValue':2.5}"
                                           << "Set gone = 2.5" << "";
        QTest::newRow("set with no destination") << "{'setVariableId':'','setVariableOperation':'set','setVariableValue':'on'}"
                                                 << "Set ? = on" << "";
        // A command that no longer exists gets the same title as a step with none chosen, but its
        // override stays visible. A port without a target is written as ":4998".
        QTest::newRow("deleted command keeps its override") << "{'commandId':'old','parameters':{'port':4998}}"
                                                            << "Select Command" << "Override: :4998";
        QTest::newRow("command with target and port") << "{'commandId':'c1','parameters':{'target':'10.0.0.5','port':23}}"
                                                      << "Power On" << "Override: 10.0.0.5:23";
        QTest::newRow("nested macro") << "{'macroId':'m1'}" << "Run Macro: Startup" << "";
        // A missing macro shows a fixed text, unlike a missing page, which falls back to its id.
        QTest::newRow("nested macro gone") << "{'macroId':'m9'}" << "Run Macro: (select macro)" << "";
        // The empty macroId makes the kind unset, so the title is the general one and not "Run
        // Macro".
        QTest::newRow("new nested macro") << "{'macroId':''}" << "Select Command" << "";
        QTest::newRow("wait") << "{'delayMs':250}" << "Wait 250ms" << "";
        QTest::newRow("page jump") << "{'stepType':'pageJump','targetPageId':'p1'}" << "Go to page: Lobby" << "";
        QTest::newRow("page jump gone") << "{'stepType':'pageJump','targetPageId':'p9'}" << "Go to page: p9" << "";
        QTest::newRow("page jump unset") << "{'stepType':'pageJump'}" << "Go to page: ?" << "";
        QTest::newRow("tcp wait") << "{'stepType':'tcpWaitFor','parameters':{'pattern':'OK','target':'10.0.0.7','port':23}}"
                                  << "TCP wait: OK" << "10.0.0.7:23";
        // A port alone gives no subtitle here, although a command step would show it as an
        // override.
        QTest::newRow("tcp wait without pattern") << "{'stepType':'tcpWaitFor','parameters':{'port':23}}"
                                                  << "TCP wait: (pattern)" << "";
        QTest::newRow("tcp send command") << "{'stepType':'tcpSend','commandId':'c1'}" << "TCP send: Power On" << "";
        QTest::newRow("tcp send inline") << "{'stepType':'tcpSend','parameters':{'payload':'PING'}}" << "TCP send: PING" << "";
        QTest::newRow("tcp send nothing") << "{'stepType':'tcpSend'}" << "TCP send: (payload)" << "";
        // Captures name the variable without the layout: prefix that the set and copy titles use.
        QTest::newRow("tcp capture") << "{'stepType':'tcpCapture','parameters':{'captureVariableId':'lv'}}"
                                     << "TCP capture → Volume" << "";
        QTest::newRow("tcp capture unknown") << "{'stepType':'tcpCapture','parameters':{'captureVariableId':'x'}}"
                                             << "TCP capture → x" << "";
        QTest::newRow("tcp capture unset") << "{'stepType':'tcpCapture'}" << "TCP capture → ?" << "";
        QTest::newRow("tcp delay without delay") << "{'stepType':'tcpDelay'}" << "TCP delay 0ms" << "";
    }

    void titles()
    {
        QFETCH(QString, step);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        LayoutModel layout;
        fillLayout(layout);
        const QList<MacroVariable> variables = macroVariables();
        // Both arguments are named locals declared earlier, so they outlive the titles object even
        // if it merely refers to them.
        const MacroStepTitles titles(layout, variables);
        QCOMPARE(titles.title(stepOf(step)), title);
        QCOMPARE(titles.subtitle(stepOf(step)), subtitle);
    }

    // Port -1 and an empty target mean that the dialog's field is blank. An empty expected text
    // means that no parameters object may be left at all.
    void mergeCommandStepParams_data()
    {
        QTest::addColumn<QString>("parameters");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("expected");
        // Clearing the target removes its key, while the port and the unrelated payloadString
        // survive the merge.
        QTest::newRow("target cleared keeps the rest") << "{'target':'a','port':23,'payloadString':'X'}" << "" << 23
                                                       << "{'payloadString':'X','port':23}";
        QTest::newRow("both set on nothing") << "" << "10.0.0.2" << 80 << "{'target':'10.0.0.2','port':80}";
        QTest::newRow("only a port") << "" << "" << 4998 << "{'port':4998}";
        // With both keys cleared the object would be empty, and the result must then be no value
        // instead of {}.
        QTest::newRow("nothing left") << "{'target':'a','port':1}" << "" << -1 << "";
    }

    void mergeCommandStepParams()
    {
        QFETCH(QString, parameters);
        QFETCH(QString, target);
        QFETCH(int, port);
        QFETCH(QString, expected);
        // The qualifier is needed because the slot has the same name and would hide the function
        // inside the class.
        const std::optional<Json> merged = layout::mergeCommandStepParams(
            parameters.isEmpty() ? std::nullopt : std::optional<Json>(jq(parameters)),
            port < 0 ? std::nullopt : std::optional<qint64>(port),
            target.isEmpty() ? std::nullopt : std::optional<QString>(target));
        QCOMPARE(merged.has_value(), !expected.isEmpty());
        if (merged)
            QCOMPARE(toJsonText(*merged), toJsonText(jq(expected)));
    }

    // The operation matters for blank text: set gives 0, while increment gives 1. Text that does
    // not parse as a finite number is kept as a string instead of being rejected.
    void parseLiteral_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty set") << "" << "set" << "0";
        QTest::newRow("empty increment") << "  " << "increment" << "1";
        QTest::newRow("integer") << "12" << "set" << "12";
        QTest::newRow("real") << "2.5" << "set" << "2.5";
        QTest::newRow("leading point") << ".5" << "set" << "0.5";
        QTest::newRow("exponent") << "1e3" << "set" << "1000.0";
        QTest::newRow("hex") << "0x10" << "set" << "16";
        QTest::newRow("blanks around") << " 7 " << "decrement" << "7";
        QTest::newRow("word") << "on" << "set" << "'on'";
        // JSON has no number for NaN or Infinity, so these must stay strings even if a number
        // parser would accept them.
        QTest::newRow("NaN stays a word") << "NaN" << "set" << "'NaN'";
        QTest::newRow("Infinity stays a word") << "Infinity" << "set" << "'Infinity'";
        // 1e999 is beyond the range of a double, whose largest value is about 1.8e308, so the text
        // is kept instead of an infinity.
        QTest::newRow("too large stays a word") << "1e999" << "set" << "'1e999'";
    }

    void parseLiteral()
    {
        QFETCH(QString, text);
        QFETCH(QString, operation);
        QFETCH(QString, expected);
        const Json value = MacroStepValues::parseLiteral(text, operation);
        // The expected text is parsed and written out again, so both sides go through the same
        // formatting.
        QCOMPARE(toJsonText(value), toJsonText(jq(expected)));
    }

    // This dialog has stricter rules than parseLiteral: an integer becomes a number, but 1.5 stays
    // text and an empty value stays empty text instead of turning into 0.
    void macroVariableDialogAnswer_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("placeholder");
        QTest::addColumn<QString>("expected");
        QTest::newRow("integer") << "count" << "12" << "" << "{'id':'v4','name':'count','initialValue':12}";
        QTest::newRow("word") << "count" << "twelve" << "" << "{'id':'v4','name':'count','initialValue':'twelve'}";
        // All three fields are trimmed. A name of blanks then counts as empty and leaves var_4 in
        // place, and the placeholder is stored without its blanks.
        QTest::newRow("empty name keeps the old") << "  " << " 5 " << " zone " << "{'id':'v4','name':'var_4','initialValue':5,'placeholderName':'zone'}";
        QTest::newRow("decimal stays text") << "x" << "1.5" << "" << "{'id':'v4','name':'x','initialValue':'1.5'}";
        QTest::newRow("empty value is empty text") << "x" << "" << "" << "{'id':'v4','name':'x','initialValue':''}";
    }

    void macroVariableDialogAnswer()
    {
        QFETCH(QString, name);
        QFETCH(QString, initial);
        QFETCH(QString, placeholder);
        QFETCH(QString, expected);
        // The id must come through unchanged in the rows, and the old initial value of 0 must be
        // replaced even by empty text.
        MacroVariable old;
        old.id = QStringLiteral("v4");
        old.name = QStringLiteral("var_4");
        old.initialValue = 0;
        const MacroVariable edited = MacroEditorForm::editedMacroVariable(old, name, initial, placeholder);
        QCOMPARE(toJsonText(edited.toJson()), toJsonText(jq(expected)));
    }

    void newMacroVariablesAndIdsNeverRepeat()
    {
        // One id source serves both forms and the added variables; the checks below rest on it
        // never giving the same id twice.
        LayoutIds ids;
        MacroEditorForm form = MacroEditorForm::fromMacro(std::nullopt, ids);
        const MacroEditorForm other = MacroEditorForm::fromMacro(std::nullopt, ids);
        QVERIFY(form.id != other.id);
        for (int n = 0; n < 4; ++n)
            form.addMacroVariable(ids);
        QCOMPARE(form.macroVariables.at(3).name, QStringLiteral("var_4"));
        QCOMPARE(toJsonText(form.macroVariables.at(3).initialValue), QStringLiteral("0"));
        // A set drops duplicates, so a size of 4 proves that the four ids differ from one another.
        // The form's own id is checked against them as well.
        QSet<QString> seen;
        for (const MacroVariable &variable : form.macroVariables)
            seen.insert(variable.id);
        QCOMPARE(seen.size(), 4);
        QVERIFY(!seen.contains(form.id));
        QCOMPARE(MacroEditorForm::macroVariableSubtitle(form.macroVariables.at(0)), QStringLiteral("Initial: 0"));
        // This is a copy, so setting the placeholder does not touch the form's own variable.
        MacroVariable mapped = form.macroVariables.at(0);
        mapped.placeholderName = QStringLiteral("zone");
        QCOMPARE(MacroEditorForm::macroVariableSubtitle(mapped), QStringLiteral("Initial: 0  → {{zone}}"));
    }

    // A key left out of the expected object means that the field must be unset after saving, not
    // zero.
    void saveFallbacks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("interval");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("timeout");
        QTest::addColumn<QString>("expected");
        // A name of blanks falls back to a fixed one. The interval "ab" is no number, so it is
        // dropped and not read as hex digits.
        QTest::newRow("empty name, letters, blank message") << "   " << "ab" << "  " << "x"
                                                            << "{'name':'Unnamed Macro'}";
        // Texts are trimmed before use, and a 0x prefix is understood: 0x10 is saved as 16.
        QTest::newRow("trimmed values") << " Boot " << " 30 " << " Busy " << "0x10"
                                        << "{'name':'Boot','intervalSeconds':30,'overlayTimeoutMs':16,'overlayMessage':'Busy'}";
        // Saving does not limit the range, so -5 and -1 come through as typed.
        QTest::newRow("negative numbers kept") << "N" << "-5" << "" << "-1"
                                               << "{'name':'N','intervalSeconds':-5,'overlayTimeoutMs':-1}";
    }

    void saveFallbacks()
    {
        QFETCH(QString, name);
        QFETCH(QString, interval);
        QFETCH(QString, message);
        QFETCH(QString, timeout);
        QFETCH(QString, expected);
        LayoutIds ids;
        MacroEditorForm form = MacroEditorForm::fromMacro(std::nullopt, ids);
        form.nameText = name;
        form.intervalText = interval;
        form.overlayMessageText = message;
        form.overlayTimeoutText = timeout;
        const LayoutMacro macro = form.toMacro();
        const Json want = jq(expected);
        QCOMPARE(macro.name, QString::fromStdString(want.at("name").get<std::string>()));
        // Turns a missing key into an empty optional, so the comparisons below tell an unset
        // number from a zero.
        const auto optionalInt = [&](const char *key) {
            return want.contains(key) ? std::optional<qint64>(want.at(key).get<qint64>()) : std::nullopt;
        };
        QCOMPARE(macro.intervalSeconds, optionalInt("intervalSeconds"));
        QCOMPARE(macro.overlayTimeoutMs, optionalInt("overlayTimeoutMs"));
        // value_or makes an unset message and an empty one look alike, so the next check
        // separately demands that a blank message be saved as unset.
        QCOMPARE(macro.overlayMessage.value_or(QString()),
                 want.contains("overlayMessage") ? QString::fromStdString(want.at("overlayMessage").get<std::string>()) : QString());
        QVERIFY(!macro.overlayMessage || !macro.overlayMessage->isEmpty());
    }

    void editingKeepsTheCallersMacro()
    {
        LayoutMacro macro;
        macro.id = QStringLiteral("m7");
        macro.name = QStringLiteral("Night");
        macro.trigger = MacroTrigger::timer;
        macro.intervalSeconds = 60;
        macro.steps = {stepOf("{'delayMs':5}")};
        LayoutIds ids;
        MacroEditorForm form = MacroEditorForm::fromMacro(macro, ids);
        QCOMPARE(form.intervalText, QStringLiteral("60"));
        // Going to manual and back to timer must not turn on disableIfInProgress for a macro that
        // already existed. For a newly created one, choosing the timer does turn it on, as the
        // last check shows.
        form.chooseTrigger(MacroTrigger::manual);
        form.chooseTrigger(MacroTrigger::timer);
        QVERIFY(!form.disableIfInProgress);
        // The form works on its own steps: the delay of 9 must not reach the caller's macro, which
        // still has 5.
        form.stepList.steps[0].delayMs = 9;
        QCOMPARE(macro.steps.at(0).delayMs, std::optional<qint64>(5));
        // The macro is saved as manual with its interval of 60 kept, so a later return to the
        // timer finds the old value.
        form.chooseTrigger(MacroTrigger::manual);
        const LayoutMacro saved = form.toMacro();
        QCOMPARE(saved.id, QStringLiteral("m7"));
        QCOMPARE(saved.intervalSeconds, std::optional<qint64>(60));
        QCOMPARE(saved.trigger, MacroTrigger::manual);

        MacroEditorForm created = MacroEditorForm::fromMacro(std::nullopt, ids);
        created.chooseTrigger(MacroTrigger::timer);
        QVERIFY(created.disableIfInProgress);
    }
};

// Starts the tests with a QCoreApplication, so they run without a display; a test that creates
// widgets could not be added here.
QTEST_GUILESS_MAIN(TestMacroEditorStepList)
#include "tst_macro_editor_step_list.moc"
