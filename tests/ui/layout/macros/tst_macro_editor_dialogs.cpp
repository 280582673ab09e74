// The macro step dialogs driven through their widgets: when "Save" may be
// pressed and what each answers, the set-variable dialog's keys, defaults
// and close values, the command dialog's placeholder bindings, the binding
// row's type switch and the TCP dialogs' answer maps; and their looks.
#include "core/layout/model/layout_model.h"
#include "macro_editor_dialog_steps.h"
#include "support/quoted_json.h"
#include "support/test_env.h"
#include "ui/base/theme.h"
#include "ui/layout/macros/command_step_dialog.h"
#include "ui/layout/macros/delay_step_dialog.h"
#include "ui/layout/macros/macro_step_dialog.h"
#include "ui/layout/macros/page_jump_step_dialog.h"
#include "ui/layout/macros/placeholder_binding_row.h"
#include "ui/layout/macros/set_variable_step_dialog.h"
#include "ui/layout/macros/tcp_capture_step_dialog.h"
#include "ui/layout/macros/tcp_send_step_dialog.h"
#include "ui/layout/macros/tcp_wait_for_step_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using namespace kelzo::test;

namespace {

// The placeholder name is given with its braces, as in "{{level}}". A command dialog uses it to
// bind that placeholder to this variable by default.
MacroVariable macroVariable(const QString &id, const QString &name, std::optional<QString> placeholder = std::nullopt)
{
    MacroVariable variable;
    variable.id = id;
    variable.name = name;
    variable.initialValue = 0;
    variable.placeholderName = placeholder;
    return variable;
}

// Shared pointers, as the layout model and the dialogs take their layout variables in that form.
std::shared_ptr<LayoutVariable> layoutVariable(const QString &id, const QString &name)
{
    return std::make_shared<LayoutVariable>(id, name, VariableType::string);
}

// Placeholders are written in the payload as {{name}}. The protocol is TCP unless given, which
// matters to the TCP send dialog, as it offers TCP commands only.
LayoutCommand command(const QString &id, const QString &name, const QString &payload, Protocol protocol = Protocol::tcp)
{
    return LayoutCommand::custom(id, name, protocol, payload, PayloadFormat::string, std::nullopt, std::nullopt);
}

// Shows the dialog and waits until it is on screen.
template <typename T>
std::unique_ptr<T> shown(std::unique_ptr<T> dialog)
{
    // Shown with show() and not run with exec(), so the test keeps control and can work the
    // widgets itself.
    dialog->show();
    // QVERIFY leaves with a bare return, which a function with a result cannot do, so a window
    // that does not appear gives a warning here.
    if (!QTest::qWaitForWindowExposed(dialog.get()))
        qWarning("dialog not exposed");
    return dialog;
}

// Turns the bindings into JSON text, so that one comparison covers names, types and values
// together.
QString bindingsText(const PlaceholderBindings &bindings)
{
    Json object = Json::object();
    for (const auto &[name, binding] : bindings)
        object[name.toStdString()] = binding.toJson();
    return toJsonText(object);
}

} // namespace

// Each test builds a dialog with a callback that writes the answer into a local variable, works
// the widgets and then compares that variable. The dialogs are owned by the test, so they can
// still be asked for their state after they have closed.
class TestMacroEditorDialogs : public QObject
{
    Q_OBJECT

private slots:
    // Applied once, before the first test, so that sizes and screenshots are those of the themed
    // widgets.
    void initTestCase() { applyTheme(*qApp); }

    // The same six inputs for both kinds of delay. Letters and an empty field answer 1000; zero
    // and negative numbers pass as typed.
    void delayDialogs_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("answer");
        for (const bool tcp : {false, true}) {
            const char *kind = tcp ? "tcp delay" : "wait";
            QTest::addRow("%s 250", kind) << tcp << "250" << qint64(250);
            QTest::addRow("%s letters", kind) << tcp << "soon" << qint64(1000);
            QTest::addRow("%s empty", kind) << tcp << "" << qint64(1000);
            // The blanks are trimmed and the 0x prefix is understood: 0x10 is 16.
            QTest::addRow("%s hex with blanks", kind) << tcp << " 0x10 " << qint64(16);
            QTest::addRow("%s zero", kind) << tcp << "0" << qint64(0);
            QTest::addRow("%s negative", kind) << tcp << "-5" << qint64(-5);
        }
    }

    void delayDialogs()
    {
        QFETCH(bool, tcp);
        QFETCH(QString, typed);
        QFETCH(qint64, answer);
        // Empty until the callback runs, so an answer of 0 can be told from no answer at all.
        std::optional<qint64> saved;
        auto dialog = shown(std::make_unique<DelayStepDialog>(tcp ? DelayStepDialog::Kind::tcpDelay : DelayStepDialog::Kind::wait,
                                                              1000, [&](qint64 ms) { saved = ms; }));
        QCOMPARE(dialog->windowTitle(), tcp ? QStringLiteral("TCP Delay") : QStringLiteral("Wait Step"));
        QCOMPARE(part<QLineEdit>(dialog.get(), "delayField")->text(), QStringLiteral("1000"));
        typeInto(dialog.get(), "delayField", typed);
        // Save can be pressed whatever was typed, since a text that is no number has a fallback.
        QVERIFY(saveEnabled(dialog.get()));
        pressSave(dialog.get());
        QCOMPARE(saved, std::optional<qint64>(answer));
        QVERIFY(!dialog->isVisible());
    }

    // Three dialogs: a choice made and taken back, a start value that is not in the list, and no
    // macros at all.
    void nestedMacroDialog()
    {
        LayoutMacro main;
        main.id = QStringLiteral("17");
        main.name = QStringLiteral("Main");
        std::optional<QString> saved;
        auto dialog = shown(std::make_unique<MacroStepDialog>(QList<LayoutMacro>{main}, QString(),
                                                              [&](const QString &id) { saved = id; }));
        QCOMPARE(entries(dialog.get(), "macroCombo"), (QStringList{"Select macro...", "Main (17)"}));
        // The list holds an entry asking for a choice, yet at the start not even that one is
        // current.
        QCOMPARE(part<QComboBox>(dialog.get(), "macroCombo")->currentIndex(), -1);
        QVERIFY(!saveEnabled(dialog.get()));
        QVERIFY(chooseEntry(dialog.get(), "macroCombo", "Main (17)"));
        QVERIFY(saveEnabled(dialog.get()));
        // Going back to this entry takes the choice away, and Save is disabled again.
        QVERIFY(chooseEntry(dialog.get(), "macroCombo", "Select macro..."));
        QVERIFY(!saveEnabled(dialog.get()));
        QVERIFY(chooseEntry(dialog.get(), "macroCombo", "Main (17)"));
        pressSave(dialog.get());
        QCOMPARE(saved, std::optional<QString>("17"));

        // A deleted macro stays the answer while the list shows no choice.
        saved.reset();
        auto kept = shown(std::make_unique<MacroStepDialog>(QList<LayoutMacro>{main}, QStringLiteral("gone"),
                                                            [&](const QString &id) { saved = id; }));
        QCOMPARE(part<QComboBox>(kept.get(), "macroCombo")->currentIndex(), -1);
        // Nothing is chosen here: the id the dialog was given comes back as the answer.
        pressSave(kept.get());
        QCOMPARE(saved, std::optional<QString>("gone"));

        // Without macros a text says so and there is nothing to save.
        auto none = shown(std::make_unique<MacroStepDialog>(QList<LayoutMacro>{}, std::nullopt, [](const QString &) {}));
        QVERIFY(part<QLabel>(none.get(), "noMacrosText"));
        QVERIFY(!saveEnabled(none.get()));
    }

    // Variables are known by keys that carry their kind: "m:" for macro variables and "l:" for
    // layout variables. The test follows which keys the dialog picks by itself when the operation
    // or the destination changes.
    void setVariableDefaultsAndSourceMoves()
    {
        SetVariableStepDialog::Inputs inputs;
        inputs.macroVariables = {macroVariable("b", "B")};
        inputs.layoutVariables = {layoutVariable("a", "A")};
        auto dialog = shown(std::make_unique<SetVariableStepDialog>(inputs));
        // The default is the first layout variable, although the list shows the macro variables
        // first.
        QCOMPARE(dialog->destKey(), std::optional<QString>("l:a"));
        QCOMPARE(entries(dialog.get(), "destinationCombo"), (QStringList{"Macro variables", "B", "Layout variables", "A"}));
        // The flags of the entries are in the model. The entries 0 and 2 are headings, which a
        // user must not be able to choose; the variables are at 1 and 3.
        auto *model = qobject_cast<QStandardItemModel *>(part<QComboBox>(dialog.get(), "destinationCombo")->model());
        QVERIFY(!(model->item(0)->flags() & Qt::ItemIsSelectable));
        QVERIFY(!(model->item(2)->flags() & Qt::ItemIsEnabled));
        QCOMPARE(part<QComboBox>(dialog.get(), "destinationCombo")->currentText(), QStringLiteral("A"));

        QVERIFY(chooseEntry(dialog.get(), "operationCombo", "Copy from…"));
        QVERIFY(part<QWidget>(dialog.get(), "sourceCombo")->isVisible());
        QVERIFY(!part<QWidget>(dialog.get(), "valueField")->isVisible());
        // The source starts on a variable other than the destination: with l:a as destination that
        // is m:b.
        QCOMPARE(dialog->sourceKey(), std::optional<QString>("m:b"));
        QCOMPARE(part<QComboBox>(dialog.get(), "sourceCombo")->currentText(), QStringLiteral("B"));
        QVERIFY(chooseEntry(dialog.get(), "destinationCombo", "B"));
        // The destination has just moved to m:b, where the source was, so the source moves away to
        // l:a.
        QCOMPARE(dialog->sourceKey(), std::optional<QString>("l:a"));
        QCOMPARE(part<QComboBox>(dialog.get(), "sourceCombo")->currentText(), QStringLiteral("A"));
        // A header entry changes nothing.
        QVERIFY(chooseEntry(dialog.get(), "destinationCombo", "Layout variables"));
        // chooseEntry sets the index directly and so reaches even a disabled heading. The dialog
        // must keep its key and put the list back on B.
        QCOMPARE(dialog->destKey(), std::optional<QString>("m:b"));
        QCOMPARE(part<QComboBox>(dialog.get(), "destinationCombo")->currentText(), QStringLiteral("B"));

        std::optional<SetVariableAnswer> saved;
        SetVariableStepDialog::Inputs single;
        single.layoutVariables = {layoutVariable("a", "A")};
        single.onSave = [&](const SetVariableAnswer &answer) { saved = answer; };
        auto alone = shown(std::make_unique<SetVariableStepDialog>(single));
        QVERIFY(chooseEntry(alone.get(), "operationCombo", "Copy from…"));
        // With a single variable there is no other to move to, so source and destination are the
        // same.
        QCOMPARE(alone->sourceKey(), std::optional<QString>("l:a"));
        pressSave(alone.get());
        QVERIFY(saved);
        // The answer carries the bare id; the "l:" prefix stays inside the dialog.
        QCOMPARE(saved->destinationId, QStringLiteral("a"));
        QCOMPARE(saved->operation, QStringLiteral("copy"));
        // A copy has a source in place of a value, so the value is null.
        QVERIFY(saved->value.is_null());
        QCOMPARE(saved->sourceId, std::optional<QString>("a"));
        QCOMPARE(alone->closeValue(), std::optional<bool>(true));
    }

    // The expected value is JSON written with single quotes, so 'on' is a string while 12 is a
    // number. An empty field depends on the operation: 0 for Set, 1 for Increment.
    void setVariableAnswers_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("value");
        QTest::newRow("set empty") << "Set" << "" << "0";
        QTest::newRow("increment empty") << "Increment" << "" << "1";
        QTest::newRow("integer") << "Set" << "12" << "12";
        QTest::newRow("real") << "Set" << "2.5" << "2.5";
        QTest::newRow("word") << "Set" << "on" << "'on'";
        QTest::newRow("blanks around") << "Decrement" << " 7 " << "7";
        // NaN has no form as a JSON number, so the typed word is kept as a string.
        QTest::newRow("not a number stays text") << "Set" << "NaN" << "'NaN'";
    }

    void setVariableAnswers()
    {
        QFETCH(QString, operation);
        QFETCH(QString, typed);
        QFETCH(QString, value);
        std::optional<SetVariableAnswer> saved;
        SetVariableStepDialog::Inputs inputs;
        inputs.macroVariables = {macroVariable("b", "B")};
        inputs.onSave = [&](const SetVariableAnswer &answer) { saved = answer; };
        auto dialog = shown(std::make_unique<SetVariableStepDialog>(inputs));
        QVERIFY(chooseEntry(dialog.get(), "operationCombo", operation));
        typeInto(dialog.get(), "valueField", typed);
        pressSave(dialog.get());
        QVERIFY(saved);
        QCOMPARE(saved->destinationId, QStringLiteral("b"));
        // The list shows "Increment", the answer says "increment".
        QCOMPARE(saved->operation, operation.toLower());
        // Compared as JSON text, so the number 12 and the string "12" do not pass for each other.
        QCOMPARE(toJsonText(saved->value), toJsonText(jq(value)));
        QVERIFY(!saved->sourceId);
    }

    // Tells apart three ways to close: Cancel gives false, Escape gives no value and Save gives
    // true. Only Save calls back. The operation used is one the list does not have.
    void setVariableCloseValuesAndOddStarts()
    {
        int saves = 0;
        SetVariableStepDialog::Inputs inputs;
        inputs.layoutVariables = {layoutVariable("a", "A")};
        inputs.initialOp = QStringLiteral("toggle");
        inputs.onSave = [&](const SetVariableAnswer &answer) {
            ++saves;
            // A failure here leaves the callback and not the test, which goes on with the failure
            // recorded.
            QCOMPARE(answer.operation, QStringLiteral("toggle"));
        };
        auto dialog = shown(std::make_unique<SetVariableStepDialog>(inputs));
        // The unknown operation shows as no choice, yet it is kept and comes back as the answer.
        // The value field treats it as an amount with the default 1.
        QCOMPARE(part<QComboBox>(dialog.get(), "operationCombo")->currentIndex(), -1);
        QCOMPARE(part<QLineEdit>(dialog.get(), "valueField")->text(), QStringLiteral("1"));
        // The label is looked for under the field's own parent, so that it is the one belonging to
        // this field.
        QCOMPARE(part<QLabel>(part(dialog.get(), "valueField")->parentWidget(), "fieldLabel")->text(),
                 QStringLiteral("Amount (default 1)"));
        pressCancel(dialog.get());
        QCOMPARE(dialog->closeValue(), std::optional<bool>(false));
        QCOMPARE(saves, 0);

        auto escaped = shown(std::make_unique<SetVariableStepDialog>(inputs));
        QTest::keyClick(escaped.get(), Qt::Key_Escape);
        QTRY_VERIFY(!escaped->isVisible());
        QVERIFY(!escaped->closeValue());
        auto saved = shown(std::make_unique<SetVariableStepDialog>(inputs));
        pressSave(saved.get());
        // The count runs over all three dialogs, so 1 also shows that Escape did not save.
        QCOMPARE(saves, 1);
        QCOMPARE(saved->closeValue(), std::optional<bool>(true));

        // A destination that no longer exists shows no choice and cannot be saved.
        SetVariableStepDialog::Inputs stale = inputs;
        stale.initialDestId = QStringLiteral("deleted");
        auto missing = shown(std::make_unique<SetVariableStepDialog>(stale));
        QCOMPARE(part<QComboBox>(missing.get(), "destinationCombo")->currentIndex(), -1);
        QVERIFY(!saveEnabled(missing.get()));

        // Without variables the dialog still opens, with a note and with both lists disabled.
        auto empty = shown(std::make_unique<SetVariableStepDialog>(SetVariableStepDialog::Inputs()));
        QVERIFY(part<QLabel>(empty.get(), "noVariablesNote")->isVisible());
        QVERIFY(!part<QWidget>(empty.get(), "destinationCombo")->isEnabled());
        QVERIFY(!part<QWidget>(empty.get(), "sourceCombo")->isEnabled());
        QVERIFY(!saveEnabled(empty.get()));
    }

    // The payload decides which binding rows there are, and the macro variables decide how they
    // start out. Target and port are then filled with texts that cannot be used.
    void commandPlaceholdersAndDefaults()
    {
        LayoutModel layout;
        layout.variables.append(layoutVariable("lv", "Room"));
        std::optional<CommandStepAnswer> saved;
        CommandStepDialog::Inputs inputs;
        // zone stands twice in the payload but gets one binding. The order is that of first
        // appearance: zone, then level.
        inputs.commands = {command("cp", "Power", "POWER {{zone}} {{level}} {{zone}}")};
        // A plain pointer: the layout is declared ahead of the dialog and so outlives it.
        inputs.layoutModel = &layout;
        inputs.macroVariables = {macroVariable("mv", "Level", QStringLiteral("{{level}}"))};
        inputs.initialCommandId = QStringLiteral("cp");
        inputs.onSave = [&](const CommandStepAnswer &answer) { saved = answer; };
        auto dialog = shown(std::make_unique<CommandStepDialog>(inputs));
        QCOMPARE(dialog->bindings().size(), 2);
        QCOMPARE(dialog->bindings().at(0).first, QStringLiteral("zone"));
        QCOMPARE(dialog->bindings().at(1).first, QStringLiteral("level"));
        QVERIFY(part(dialog.get(), "bindingRow_zone") && part(dialog.get(), "bindingRow_level"));
        // level is bound to mv because that variable names it as its placeholder. zone has no such
        // variable and starts as an empty literal.
        QCOMPARE(bindingsText(dialog->bindings()),
                 q("{'zone':{'type':'literal','value':''},'level':{'type':'macroVar','variableId':'mv'}}"));
        // Scrolls to the last row first, so that the screenshot shows it.
        part<QScrollArea>(dialog.get(), "dialogScroll")->ensureWidgetVisible(part(dialog.get(), "bindingRow_level"));
        saveScreenshotsAtBothSizes(dialog.get(), QStringLiteral("macro_editor_command_step_dialog"));
        // A target of blanks and a port that is not a number both count as not given; neither
        // keeps the step from being saved.
        typeInto(dialog.get(), "targetField", "   ");
        typeInto(dialog.get(), "portField", "80x");
        pressSave(dialog.get());
        QVERIFY(saved);
        QCOMPARE(saved->commandId, QStringLiteral("cp"));
        QVERIFY(!saved->target);
        QVERIFY(!saved->port);
        QVERIFY(saved->overrides);
    }

    // A value typed for one command must survive a look at another one, and the answer must hold
    // what was bound in this dialog.
    void commandBindingsKeptAcrossCommands()
    {
        LayoutModel layout;
        std::optional<CommandStepAnswer> saved;
        CommandStepDialog::Inputs inputs;
        inputs.commands = {command("a", "A", "SET {{x}}"), command("b", "B", "GO {{y}}"), command("c", "C", "PLAIN")};
        inputs.layoutModel = &layout;
        // No command here has a placeholder of this name, so the binding must not turn up in the
        // answer.
        inputs.initialOverrides = PlaceholderBindings{{QStringLiteral("stale"), PlaceholderBinding()}};
        inputs.onSave = [&](const CommandStepAnswer &answer) { saved = answer; };
        auto dialog = shown(std::make_unique<CommandStepDialog>(inputs));
        QVERIFY(!saveEnabled(dialog.get()));
        QVERIFY(!part<QWidget>(dialog.get(), "bindingRows")->isVisible());
        QVERIFY(chooseEntry(dialog.get(), "commandCombo", "A"));
        QVERIFY(saveEnabled(dialog.get()));
        // Waits for the row, since it belongs to the command that was chosen just now.
        QTRY_VERIFY(part(dialog.get(), "bindingRow_x"));
        typeInto(part(dialog.get(), "bindingRow_x"), "literalField", "42");
        // There and back again: B has no x, yet the 42 typed for A must be there on return.
        QVERIFY(chooseEntry(dialog.get(), "commandCombo", "B"));
        QVERIFY(chooseEntry(dialog.get(), "commandCombo", "A"));
        QTRY_COMPARE(part<QLineEdit>(part(dialog.get(), "bindingRow_x"), "literalField")->text(), QStringLiteral("42"));
        QVERIFY(chooseEntry(dialog.get(), "commandCombo", "B"));
        typeInto(dialog.get(), "portField", " 4998 ");
        typeInto(dialog.get(), "targetField", " 10.0.0.8 ");
        pressSave(dialog.get());
        QVERIFY(saved);
        QCOMPARE(saved->commandId, QStringLiteral("b"));
        // Target and port are trimmed, and the port becomes a number.
        QCOMPARE(saved->target, std::optional<QString>("10.0.0.8"));
        QCOMPARE(saved->port, std::optional<qint64>(4998));
        // x is still in the answer, though the command saved is B and has no such placeholder; y
        // was never typed and is an empty literal.
        QCOMPARE(bindingsText(*saved->overrides),
                 q("{'x':{'type':'literal','value':'42'},'y':{'type':'literal','value':''}}"));

        // Reset, so that the answer of the first dialog cannot pass for one of the second.
        saved.reset();
        auto plain = shown(std::make_unique<CommandStepDialog>(inputs));
        QVERIFY(chooseEntry(plain.get(), "commandCombo", "C"));
        pressSave(plain.get());
        // A command without placeholders answers with no overrides at all, not with an empty set.
        QVERIFY(saved && !saved->overrides);
    }

    // The row reports a new binding through its callback on every change made below. The test
    // follows what such a binding keeps and what it drops as the type changes.
    void bindingRowSwitchesType()
    {
        QList<PlaceholderBinding> reported;
        PlaceholderBinding literal;
        // A number, shown in the field as plain text; the checks below expect it back as the
        // number 5.
        literal.value = Json(5);
        const QList<MacroVariable> macroVariables = {macroVariable("m1", "First"), macroVariable("m2", "Second")};
        PlaceholderBindingRow row(QStringLiteral("level"), literal, macroVariables, {layoutVariable("l1", "Room")},
                                  [&](const PlaceholderBinding &binding) { reported << binding; });
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QCOMPARE(part<QLineEdit>(&row, "literalField")->text(), QStringLiteral("5"));
        QVERIFY(chooseEntry(&row, "bindingTypeCombo", "Macro variable"));
        QCOMPARE(reported.size(), 1);
        QCOMPARE(reported.last().type, QStringLiteral("macroVar"));
        // The list shows First, but the binding has no variable until one is picked.
        QVERIFY(!reported.last().variableId);
        // The literal's value travels along with the new type, which is how the field can show 5
        // again after the switch back.
        QCOMPARE(toJsonText(*reported.last().value), QStringLiteral("5"));
        QVERIFY(part<QWidget>(&row, "macroVariableCombo")->isVisible());
        QVERIFY(!part<QWidget>(&row, "literalField")->isVisible());
        QCOMPARE(part<QComboBox>(&row, "macroVariableCombo")->currentText(), QStringLiteral("First"));
        QVERIFY(chooseEntry(&row, "bindingTypeCombo", "Literal"));
        QCOMPARE(reported.last().type, QStringLiteral("literal"));
        QVERIFY(part<QWidget>(&row, "literalField")->isVisible());
        QCOMPARE(part<QLineEdit>(&row, "literalField")->text(), QStringLiteral("5"));

        QVERIFY(chooseEntry(&row, "bindingTypeCombo", "Macro variable"));
        QVERIFY(chooseEntry(&row, "macroVariableCombo", "Second"));
        QCOMPARE(reported.last().type, QStringLiteral("macroVar"));
        QCOMPARE(reported.last().variableId, std::optional<QString>("m2"));
        QVERIFY(chooseEntry(&row, "bindingTypeCombo", "Layout variable"));
        // m2 is a macro variable and means nothing among layout variables, so the switch drops it.
        QVERIFY(!reported.last().variableId);
        QCOMPARE(part<QComboBox>(&row, "layoutVariableCombo")->currentText(), QStringLiteral("Room"));
        // The owner shows the row again with a new literal: the field follows.
        PlaceholderBinding typed;
        // A JSON string this time; the field shows it without quotes.
        typed.value = Json("7");
        row.setBinding(typed);
        QCOMPARE(part<QLineEdit>(&row, "literalField")->text(), QStringLiteral("7"));
        // The binding the row was given is never changed.
        QCOMPARE(literal.type, QStringLiteral("literal"));
    }

    void pageJumpDialog()
    {
        const QList<PagePtr> pages = {std::make_shared<OperationPage>(QStringLiteral("p1"), QStringLiteral("Lobby")),
                                      std::make_shared<OperationPage>(QStringLiteral("p2"), QStringLiteral("Stage"))};
        std::optional<QString> saved;
        auto dialog = shown(std::make_unique<PageJumpStepDialog>(pages, QStringLiteral("removed"),
                                                                 [&](const QString &id) { saved = id; }));
        // An id that is not among the pages falls back to the first page, where the macro dialog
        // would show no choice.
        QCOMPARE(part<QComboBox>(dialog.get(), "pageCombo")->currentText(), QStringLiteral("Lobby"));
        QVERIFY(chooseEntry(dialog.get(), "pageCombo", "Stage"));
        pressSave(dialog.get());
        QCOMPARE(saved, std::optional<QString>("p2"));
        // With no pages there is a text in place of a choice, and Save is disabled.
        auto none = shown(std::make_unique<PageJumpStepDialog>(QList<PagePtr>{}, std::nullopt, [](const QString &) {}));
        QVERIFY(part<QLabel>(none.get(), "noPagesText"));
        QVERIFY(!saveEnabled(none.get()));
    }

    // An empty initial text stands for a new step. The rows show which keys the answer has: an
    // empty port or target is left out, while a port that is not a number is there as null.
    void tcpWaitFor_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("timeout");
        QTest::addColumn<QString>("answer");
        QTest::newRow("new step saved at once") << "" << "" << "" << "{'pattern':'','timeoutMs':10000}";
        // Pattern and target lose their blanks. "abc" is no number either, but the timeout falls
        // back to 10000 where the port becomes null.
        QTest::newRow("letters in the port") << "{'pattern':' OK ','target':' 10.0.0.4 '}" << "telnet" << "abc"
                                             << "{'pattern':'OK','target':'10.0.0.4','port':null,'timeoutMs':10000}";
        // readyPattern is not a key of this dialog, so the answer is built without it.
        QTest::newRow("unknown keys dropped") << "{'pattern':'>','readyPattern':'login:','port':23,'timeoutMs':500}"
                                              << "23" << "500" << "{'pattern':'>','port':23,'timeoutMs':500}";
    }

    void tcpWaitFor()
    {
        QFETCH(QString, initial);
        QFETCH(QString, port);
        QFETCH(QString, timeout);
        QFETCH(QString, answer);
        std::optional<Json> saved;
        auto dialog = shown(std::make_unique<TcpWaitForStepDialog>(
            initial.isEmpty() ? std::nullopt : std::optional<Json>(jq(initial)), [&](const Json &map) { saved = map; }));
        // A new step is saved untouched, to check the defaults; the others get their port and
        // timeout typed.
        if (initial.isEmpty()) {
            QCOMPARE(part<QLineEdit>(dialog.get(), "timeoutField")->text(), QStringLiteral("10000"));
            QVERIFY(part<QLineEdit>(dialog.get(), "patternField")->text().isEmpty());
        } else {
            typeInto(dialog.get(), "portField", port);
            typeInto(dialog.get(), "timeoutField", timeout);
        }
        QVERIFY(saveEnabled(dialog.get()));
        pressSave(dialog.get());
        QVERIFY(saved);
        QCOMPARE(toJsonText(*saved), toJsonText(jq(answer)));
    }

    // A step sends either a typed payload or a saved command. The first dialog answers with a
    // payload and no command id, the second with a command id and no payload.
    void tcpSend()
    {
        const QList<LayoutCommand> commands = {command("t1", "Telnet login", "admin"),
                                               command("u1", "UDP ping", "x", Protocol::udp),
                                               command("h1", "HTTP get", "/", Protocol::http),
                                               command("t2", "Input 2", "IN 2")};
        // Starts with a text, so that the empty id of an inline payload can be told from a
        // callback that never ran.
        std::optional<QString> savedCommand = QStringLiteral("unset");
        std::optional<Json> saved;
        const auto onSave = [&](const std::optional<QString> &id, const Json &map) {
            savedCommand = id;
            saved = map;
        };
        auto dialog = shown(std::make_unique<TcpSendStepDialog>(commands, jq("{'port':'','extra':1}"), std::nullopt, onSave));
        // The UDP and HTTP commands are missing, and the inline payload comes first.
        QCOMPARE(entries(dialog.get(), "commandCombo"), (QStringList{"Inline payload", "Telnet login", "Input 2"}));
        typeInto(dialog.get(), "payloadField", "  PING  ");
        saveScreenshotsAtBothSizes(dialog.get(), QStringLiteral("macro_editor_tcp_send_dialog"));
        pressSave(dialog.get());
        QVERIFY(!savedCommand);
        // The blanks around the payload are kept, as they are part of what is sent. The empty port
        // and the unknown key are gone.
        QCOMPARE(toJsonText(*saved), q("{'payload':'  PING  '}"));

        auto chosen = shown(std::make_unique<TcpSendStepDialog>(commands, jq("{'payload':'old'}"), std::nullopt, onSave));
        QVERIFY(chooseEntry(chosen.get(), "commandCombo", "Input 2"));
        // The field is hidden once a command is chosen, and its old text does not get into the
        // answer.
        QVERIFY(!part<QWidget>(chosen.get(), "payloadField")->isVisible());
        typeInto(chosen.get(), "targetField", "10.0.0.3");
        pressSave(chosen.get());
        QCOMPARE(savedCommand, std::optional<QString>("t2"));
        QCOMPARE(toJsonText(*saved), q("{'target':'10.0.0.3'}"));
    }

    // A capture needs a variable to write to, so Save waits for one. An id that is already set
    // counts, even if its variable is no longer in the list.
    void tcpCapture()
    {
        std::optional<Json> saved;
        auto dialog = shown(std::make_unique<TcpCaptureStepDialog>(
            QList<std::shared_ptr<LayoutVariable>>{layoutVariable("lv1", "Level"), layoutVariable("lv2", "Mute")},
            jq("{'capturePattern':'  ','port':'x23'}"), [&](const Json &map) { saved = map; }));
        QVERIFY(!saveEnabled(dialog.get()));
        QCOMPARE(part<QComboBox>(dialog.get(), "captureVariableCombo")->currentIndex(), -1);
        QVERIFY(chooseEntry(dialog.get(), "captureVariableCombo", "Mute"));
        QVERIFY(saveEnabled(dialog.get()));
        pressSave(dialog.get());
        // A pattern of nothing but blanks is left out, while the port "x23" is given as null.
        QCOMPARE(toJsonText(*saved), q("{'captureVariableId':'lv2','port':null}"));

        auto kept = shown(std::make_unique<TcpCaptureStepDialog>(QList<std::shared_ptr<LayoutVariable>>{},
                                                                 jq("{'captureVariableId':'gone','capturePattern':' (\\\\d+) '}"),
                                                                 [&](const Json &map) { saved = map; }));
        // Nothing can be chosen from the empty list, yet the id the step came with is enough.
        QVERIFY(saveEnabled(kept.get()));
        pressSave(kept.get());
        // The four backslashes are two in the JSON text and one in its value, so the pattern is
        // (\d+), here without the blanks around it.
        QCOMPARE(toJsonText(*saved), q("{'captureVariableId':'gone','capturePattern':'(\\\\d+)'}"));
    }

    // Takes pictures only. Increment is chosen so that they show the dialog with its amount field.
    void setVariableLooks()
    {
        SetVariableStepDialog::Inputs inputs;
        inputs.macroVariables = {macroVariable("b", "counter")};
        inputs.layoutVariables = {layoutVariable("a", "Volume"), layoutVariable("c", "Source")};
        auto dialog = shown(std::make_unique<SetVariableStepDialog>(inputs));
        QVERIFY(chooseEntry(dialog.get(), "operationCombo", "Increment"));
        saveScreenshotsAtBothSizes(dialog.get(), QStringLiteral("macro_editor_set_variable_dialog"));
    }

private:
    // The dialog over a window of each desktop size; it fits the smaller.
    void saveScreenshotsAtBothSizes(QDialog *dialog, const QString &name)
    {
        // The dialog is not moved onto the window: both are grabbed and painted on one canvas of
        // the window's size.
        for (const QSize size : {QSize(800, 600), QSize(1920, 1080)}) {
            QWidget window;
            window.resize(size);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            dialog->adjustSize();
            // The limit is the smaller desktop size in both rounds, and a failure tells the size
            // measured.
            QVERIFY2(dialog->width() <= 800 && dialog->height() <= 600,
                     qPrintable(QStringLiteral("%1x%2").arg(dialog->width()).arg(dialog->height())));
            QPixmap canvas(size);
            canvas.fill(colorScheme().surface);
            {
                // The painter has a block of its own so that it has finished before the canvas is
                // saved.
                QPainter painter(&canvas);
                painter.drawPixmap(0, 0, window.grab());
                const QPixmap shot = dialog->grab();
                // Centres the dialog: one of 400x300 on a canvas of 800x600 is drawn at (200,
                // 150).
                painter.drawPixmap((size.width() - shot.width()) / 2, (size.height() - shot.height()) / 2, shot);
            }
            // The variable names the folder for the pictures; without it they go to the temporary
            // folder. The folder is created if missing, as save() does not do that.
            const QString dir = qEnvironmentVariable("KELZO_TEST_OUTPUT", QDir::tempPath());
            QDir().mkpath(dir);
            // The size is part of the file name, so the second picture does not overwrite the
            // first.
            const QString path = dir + u'/' + name + QStringLiteral("_%1x%2.png").arg(size.width()).arg(size.height());
            QVERIFY(canvas.save(path));
            qInfo("screenshot: %s", qPrintable(path));
        }
    }
};

// Makes the test's main() with the QApplication that initTestCase gives its theme.
QTEST_MAIN(TestMacroEditorDialogs)
#include "tst_macro_editor_dialogs.moc"
