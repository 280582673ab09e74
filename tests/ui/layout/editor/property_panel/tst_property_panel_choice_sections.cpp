// The cyclic toggle, toggle group, radio group and radio option cards of the
// property panel, driven beside a real editing canvas: state lines taken when
// the field is left and then rewritten from the model, the press-and-hold
// clamp, edge and segment commands, default and per-state colours, segment
// lines kept as typed, pipe-separated options, one option's label and value,
// the radio look; pictures at the smallest and largest window.
#include "core/common/value_helpers.h"
#include "ui/widgets/number_field.h"
#include "core/layout/editor/panel_picker_lists.h"
#include "core/layout/model/variable_provisioning.h"
#include "support/component_edit_fixture.h"
#include "support/test_env.h"
#include "support/ui/property_panel_host.h"
#include "support/ui/text_fit.h"
#include "support/ui/widget_steps.h"
#include "ui/base/theme.h"
#include "ui/layout/editor/property_panel/color_swatch_button.h"
#include "ui/layout/editor/property_panel/command_field_frame.h"
#include "ui/layout/shared/variable_picker_field.h"
#include "ui/layout/shared/variable_picker_sheet.h"
#include "ui/layout/editor/property_panel/wrapping_row.h"
#include "ui/layout/shared/layout_color_picker_dialog.h"
#include "ui/widgets/toggle_switch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// The panel's layout with, on page p1: the cyclic toggle ct (One, Two,
// Three / 1, 2, 3, edges c1, c2, c3, each state's background overridden)
// bound to v_mode; the press-and-hold toggle ht (Up, Down / u, d); solo, a
// toggle of one state; plain (Low, Mid, High) and light (a yellow
// background), neither with overrides; the toggle group tg (L, R, X / l, r,
// x, segments c1, c2, c3) bound to v_mode; the radio group rg (A, B / 0, 1);
// the commands c1, c2, c3 and the macro m1.
QString choiceLayout()
{
    // The components are changed as Json before any model exists, so the panel's layout goes
    // through the same loading as a stored one. `components` refers into `layout`, so an edit
    // through it, or a push onto it, changes the text this function returns.
    Json layout = parseJson(test::propertyPanelLayoutText().toUtf8());
    Json &components = layout["pages"][0]["components"];
    for (Json &c : components) {
        const std::string id = c.value("id", "");
        if (id == "ct") {
            c["variableId"] = "v_mode";
        } else if (id == "tg") {
            c["labels"] = Json{"L", "R", "X"};
            c["stateValues"] = Json{"l", "r", "x"};
            c["selectCommandIds"] = Json{"c1", "c2", "c3"};
            c["variableId"] = "v_mode";
        } else if (id == "rg") {
            c["options"] = Json{"A", "B"};
            c["optionValues"] = Json{"0", "1"};
        }
    }
    // These four are built as components and written with toJson(), so their Json has the form the
    // model itself produces. An empty fourth argument leaves the edge commands unset, which the
    // panel still has to show as one list per edge.
    ToggleButtonComponent hold(QStringLiteral("ht"), {"Up", "Down"}, {"u", "d"}, {}, 700, 200, 120, 40);
    hold.pressAndHold = true;
    ToggleButtonComponent solo(QStringLiteral("solo"), {"Solo"}, {"s"}, {std::nullopt}, 700, 260, 120, 40);
    ToggleButtonComponent plain(QStringLiteral("plain"), {"Low", "Mid", "High"}, {"0", "1", "2"}, {}, 700, 320, 120, 40);
    ToggleButtonComponent light(QStringLiteral("light"), {"On", "Off"}, {"1", "0"}, {}, 700, 380, 120, 40);
    light.backgroundColor = QColor(0xFFFFEB3Bu);
    for (const ToggleButtonComponent *toggle : {&hold, &solo, &plain, &light})
        components.push_back(toggle->toJson());
    // Each command is named after its id in capitals: id c1 gets the name C1. Tests can thus
    // choose by the shown name, "C3", and check the stored id, "c3", without mixing up the two.
    for (const char *id : {"c1", "c2", "c3"})
        layout["commands"].push_back(LayoutCommand::custom(QString::fromLatin1(id), QString::fromLatin1(id).toUpper(),
                                                           Protocol::tcp, QStringLiteral("GO"), PayloadFormat::string,
                                                           QStringLiteral("10.0.0.5"), 4000)
                                         .toJson());
    LayoutMacro macro;
    macro.id = QStringLiteral("m1");
    macro.name = QStringLiteral("Morning");
    layout["macros"].push_back(macro.toJson());
    return toJsonText(layout);
}

// Any name other than "800" gives the large window, so a new size needs its own case here as well
// as a row in screens_data().
QSize choiceWindowSize(const QString &name) { return name == u"800" ? QSize(800, 600) : QSize(1920, 1080); }

// Set up as a namespace-scope constant, which normally happens before main() makes the
// application, so colorScheme() is called here before applyTheme() has run.
const QColor kPrimary = colorScheme().primary;

} // namespace

// Drives the property panel through a host window that owns the document, the controller and the
// panel. A test opens a host, selects a component, works the widgets and compares both the stored
// component and what the panel shows afterwards. The panel puts up a new body when the selection
// changes and remakes some widgets after an edit, so widgets are looked up again by object name
// instead of being held. Edits may land later through the event loop, hence the many QTRY checks.
class PropertyPanelChoiceSectionsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::PropertyPanelHost> m_host;

    // Both accessors dereference m_host, which is null until open() has run and again after
    // cleanup(), so every test begins with open().
    test::PropertyPanelHost &host() { return *m_host; }
    PropertyPanel &panel() { return m_host->panel(); }
    // Looks in the body the panel has at this moment and returns null for a widget that is absent,
    // of another type or hidden. A check of `!shown(...)` therefore covers both "not made" and
    // "made but not visible". isVisible() also needs visible ancestors, so nothing is found while
    // the sidebar is hidden.
    template <typename T = QWidget>
    T *shown(const QString &name)
    {
        QWidget *body = panel().body();
        T *found = body ? body->findChild<T *>(name) : nullptr;
        return found && found->isVisible() ? found : nullptr;
    }
    // Gives null when the component is of another kind, not just when the id is unknown. The
    // variable test relies on this: toggle("tg") is null, which tells it to ask the toggle group
    // instead.
    template <typename T>
    std::shared_ptr<T> stored(const QString &id)
    {
        return std::dynamic_pointer_cast<T>(host().stored(id));
    }
    std::shared_ptr<ToggleButtonComponent> toggle(const QString &id) { return stored<ToggleButtonComponent>(id); }
    std::shared_ptr<ToggleGroupComponent> toggles() { return stored<ToggleGroupComponent>(QStringLiteral("tg")); }
    std::shared_ptr<RadioGroupComponent> radio() { return stored<RadioGroupComponent>(QStringLiteral("rg")); }
    void open(QSize size = QSize(1280, 900))
    {
        // A new host is made from a freshly built layout, so nothing a former test or data row
        // changed is carried over. Settling first lets the window be shown and laid out before
        // anything is looked up by visibility.
        m_host = std::make_unique<test::PropertyPanelHost>(choiceLayout(), size);
        m_host->showAndSettle();
    }
    // Without making the window active again: a dialog may be open over it.
    void selectQuietly(const QString &id, const QString &section)
    {
        // The panel swaps its body on a new selection, and waiting for another pointer shows that
        // this has happened. QPointer turns null when the old body is deleted, so a new body that
        // happens to get the same address is still seen as different. Selecting what is already
        // selected would time out here unless the body were made again.
        const QPointer<QWidget> before = panel().body();
        host().controller().selectOnlyComponent(id);
        QTRY_VERIFY(panel().body() != before && shown(section));
    }
    void select(const QString &id, const QString &section)
    {
        // Focus only counts in an active window: hasFocus() stays false otherwise, and leaving a
        // field would then send no focus change. Tests that paste and leave need the activation
        // that follows the selection.
        selectQuietly(id, section);
        host().activate();
    }
    void selectOption(int index)
    {
        // Waits only for the new body and not for a section, since an index past the last option
        // shows neither the group nor the option section. Callers that expect the option section
        // wait for it themselves.
        const QPointer<QWidget> before = panel().body();
        host().controller().selectSingleOptionInRadio(QStringLiteral("rg"), index);
        QTRY_VERIFY(panel().body() != before);
    }
    // Replaces the whole text at once, as a paste does.
    void paste(const QString &key, const QString &text)
    {
        // QVERIFY2 returns from the function it stands in, so it fits only helpers that return
        // void. Helpers that return a widget hand back null instead and leave the check to their
        // caller.
        QPlainTextEdit *field = panel().textField(key);
        QVERIFY2(field, qPrintable(key));
        // The focus is taken first so that leave() has a focus to take away; without it the field
        // would see no focus-out and a toggle's lines would not be committed.
        field->setFocus();
        // Inserting over the full selection replaces the text in one edit. For the toggle group,
        // which takes its lines while they are typed, a separate empty stage would matter: empty
        // labels become two segments, and the third segment's command would be lost on the way.
        field->selectAll();
        if (text.isEmpty())
            field->textCursor().removeSelectedText();
        else
            field->insertPlainText(text);
    }
    // Leaves the field as a click elsewhere does, which commits what it holds.
    void leave(const QString &key)
    {
        QWidget *field = panel().field(key);
        QVERIFY2(field, qPrintable(key));
        // clearFocus() sends the focus-out event that makes the toggle fields commit. The key is
        // looked up first and checked, so a misspelt key is reported by name.
        field->clearFocus();
        QTRY_VERIFY(!field->hasFocus());
    }
    // A toggle's state lines pasted and then left: they are taken as one edit.
    void pasteAndLeave(const QString &key, const QString &text)
    {
        paste(key, text);
        leave(key);
    }
    void choose(QComboBox *picker, const QString &text)
    {
        QVERIFY2(picker, qPrintable(text));
        // findText() matches the whole text and its case by default, so "C3" finds the command's
        // name and would not find its id.
        const int index = picker->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        picker->setCurrentIndex(index);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user, so the signal is sent by hand. The edit that follows may replace the picker, so
        // callers look it up again rather than use the old pointer.
        Q_EMIT picker->activated(index);
    }
    QComboBox *commandList(const QString &name)
    {
        // The names of edge and segment lists end in the command they hold, as in
        // cyc_edge_ct_1_c2, or in null for none. After a choice the same edge is therefore found
        // under a new name; the radio group's list has a fixed one.
        auto *frame = shown<CommandFieldFrame>(name);
        return frame ? frame->picker() : nullptr;
    }
    QStringList commandCaptions()
    {
        // Captions come in the order of the widget tree, so comparing the lists checks the order
        // of the edges as well as their wording. Hidden frames are left out. A component must be
        // selected, since the body is used without a check.
        QStringList captions;
        for (CommandFieldFrame *frame : panel().body()->findChildren<CommandFieldFrame *>())
            if (frame->isVisible())
                captions << frame->caption()->text();
        return captions;
    }
    QStringList commandListNames()
    {
        // The same walk as commandCaptions(), but the object names tell which state and which
        // command each list was made for, and so show that a list was remade after an edit.
        QStringList names;
        for (CommandFieldFrame *frame : panel().body()->findChildren<CommandFieldFrame *>())
            if (frame->isVisible())
                names << frame->objectName();
        return names;
    }
    ColorSwatchButton *swatchIn(const QString &row)
    {
        // The swatch is found by its type inside the named row, because a row has its own name
        // while its button is reached only through it. Null is returned for a row that is not
        // shown.
        QWidget *found = shown(row);
        return found ? found->findChild<ColorSwatchButton *>() : nullptr;
    }
    // Picks a row of the variable sheet the named field opens.
    void chooseVariable(const QString &field, const QString &row)
    {
        auto *picker = shown<VariablePickerField>(field);
        QVERIFY2(picker, qPrintable(field));
        // openSheet() returns while the sheet is open, so the test can click in it. The sheet
        // deletes itself after a choice, which the QPointer shows by turning null; waiting for
        // that keeps a closing sheet from overlapping the next step.
        QPointer<VariablePickerSheet> sheet = picker->openSheet();
        QVERIFY(sheet);
        auto *button = sheet->findChild<QPushButton *>(row);
        QVERIFY2(button, qPrintable(row));
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(!sheet);
    }
    // What the layout page does after every report: a kind that makes
    // variables is bound again to one of its own.
    void provisionOwnVariable(const QString &id)
    {
        // The change names both components and variables, because the edit below may write the
        // component's binding as well as add a variable to the layout. The page and component ids
        // tell which component is touched.
        LayoutChange change;
        change.parts = LayoutChange::Parts(LayoutChange::components | LayoutChange::variables);
        change.pageId = QStringLiteral("p1");
        change.componentIds << id;
        host().document().edit(change, [&](LayoutModel &layout) {
            // The page pointer is used without a check, so this works only while the layout has a
            // page p1. Only the component with the given id is provisioned; the others keep their
            // bindings.
            for (ComponentPtr &c : layout.getPageById(QStringLiteral("p1"))->components)
                if (c->id == id)
                    ensureVariablesForComponent(*c, QStringLiteral("p1"), layout);
        });
    }
    std::shared_ptr<LayoutVariable> variable(const QString &id)
    {
        return firstVariableById(host().document().layout().variables, id);
    }
    void saveBothEnds(const QString &base)
    {
        // Takes one picture at the top and one scrolled to the bottom, and checks at both places
        // that texts fit, since the lower cards may be out of view at first. When everything fits
        // without scrolling the maximum is 0 and both pictures show the same place.
        test::saveScreenshot(m_host.get(), base);
        KELZO_VERIFY_TEXT_FITS(m_host->sidebar());
        auto *scroll = m_host->sidebar()->findChild<QScrollArea *>();
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        // The maximum is read again on each try, so the wait also covers a layout that is still
        // changing the height of the content.
        QTRY_COMPARE(scroll->verticalScrollBar()->value(), scroll->verticalScrollBar()->maximum());
        test::saveScreenshot(m_host.get(), base + QStringLiteral("_end"));
        KELZO_VERIFY_TEXT_FITS(m_host->sidebar());
    }

private Q_SLOTS:
    // The theme belongs to the application, so it is applied once, before the first host is made.
    void initTestCase() { applyTheme(*qApp); }
    // Qt Test runs this after each data row, also after a failed one, so a window left by a failed
    // check does not stay around to take the focus from the next row.
    void cleanup() { m_host.reset(); }

    // Cyclic toggle.

    void stateLinesFollowTheModelOnceLeft_data()
    {
        // `labels` and `values` are what is pasted, the other two what the model must hold
        // afterwards. A `values` of "keep" means that the values field is not touched, which shows
        // what a change of the labels alone does to the values.
        QTest::addColumn<QString>("labels");
        QTest::addColumn<QString>("values");
        QTest::addColumn<QStringList>("storedLabels");
        QTest::addColumn<QStringList>("storedValues");
        const QString keep = QStringLiteral("keep");
        // No labels at all still leave two states with default names, and missing values are
        // filled in with the state's index, so two empty fields give State 1 and State 2 with the
        // values 0 and 1.
        QTest::newRow("both emptied") << "" << "" << QStringList{"State 1", "State 2"} << QStringList{"0", "1"};
        // A missing value becomes the index of its state: x is kept for state 0, and states 1 and
        // 2 get "1" and "2".
        QTest::newRow("one value for three labels")
            << "A\nB\nC" << "x" << QStringList{"A", "B", "C"} << QStringList{"x", "1", "2"};
        // The labels decide how many states there are, so the fourth value, w, is dropped.
        QTest::newRow("four values for three labels")
            << "A\nB\nC" << "x\ny\nz\nw" << QStringList{"A", "B", "C"} << QStringList{"x", "y", "z"};
        QTest::newRow("spaces around a label") << " On \nTwo\nThree" << keep << QStringList{"On", "Two", "Three"}
                                               << QStringList{"1", "2", "3"};
        QTest::newRow("an empty last line") << "One\nTwo\nThree\n" << keep << QStringList{"One", "Two", "Three"}
                                            << QStringList{"1", "2", "3"};
        // Equal labels are allowed and are not merged. Two labels leave two states, so the value 3
        // of the former third state goes.
        QTest::newRow("duplicates") << "A\nA" << keep << QStringList{"A", "A"} << QStringList{"1", "2"};
    }
    void stateLinesFollowTheModelOnceLeft()
    {
        QFETCH(QString, labels);
        QFETCH(QString, values);
        QFETCH(QStringList, storedLabels);
        QFETCH(QStringList, storedValues);
        open();
        select(QStringLiteral("ct"), QStringLiteral("cyclicToggleCard"));
        QCOMPARE(panel().fieldText(QStringLiteral("tb_cyclic_labels")), QStringLiteral("One\nTwo\nThree"));
        paste(QStringLiteral("tb_cyclic_labels"), labels);
        // Kept as pasted while the field has the focus.
        test::settle(m_host.get());
        QCOMPARE(panel().fieldText(QStringLiteral("tb_cyclic_labels")), labels);
        // The model still has the old labels although the field shows the pasted ones: a
        // half-typed list must not cut states, commands and colours away.
        QCOMPARE(toggle(QStringLiteral("ct"))->stateLabels, QStringList({"One", "Two", "Three"}));
        leave(QStringLiteral("tb_cyclic_labels"));
        if (values != u"keep") {
            // The values are matched against the number of states, so the labels must have reached
            // the model first. With both fields emptied the count goes from three to two before
            // the values are pasted.
            QTRY_COMPARE(toggle(QStringLiteral("ct"))->stateLabels.size(), storedLabels.size());
            pasteAndLeave(QStringLiteral("tb_cyclic_values"), values);
        }
        QTRY_COMPARE(toggle(QStringLiteral("ct"))->stateLabels, storedLabels);
        QTRY_COMPARE(toggle(QStringLiteral("ct"))->stateValues, storedValues);
        // Both fields are compared with the stored lists and not with the pasted text, since
        // leaving a field writes the normalised lines back: " On " comes back as "On", and values
        // filled in for missing lines appear as well.
        QTRY_COMPARE(panel().fieldText(QStringLiteral("tb_cyclic_labels")), storedLabels.join(u'\n'));
        QTRY_COMPARE(panel().fieldText(QStringLiteral("tb_cyclic_values")), storedValues.join(u'\n'));
        // There is one edge command slot per state, so the list has to shrink or grow with the
        // labels.
        QCOMPARE(toggle(QStringLiteral("ct"))->commandIdsOnEdge.size(), storedLabels.size());
        // The caret waits after the last character for what is typed next.
        QPlainTextEdit *edited = panel().textField(values == u"keep" ? QStringLiteral("tb_cyclic_labels")
                                                                     : QStringLiteral("tb_cyclic_values"));
        QCOMPARE(edited->textCursor().position(), edited->toPlainText().size());
    }

    // Enter after the last line starts the next state's line; left empty, the
    // line goes once the field is left.
    void anEnterAfterTheLastLineGoesAwayOnceLeft()
    {
        open();
        select(QStringLiteral("ct"), QStringLiteral("cyclicToggleCard"));
        QPlainTextEdit *labels = panel().textField(QStringLiteral("tb_cyclic_labels"));
        labels->setFocus();
        labels->moveCursor(QTextCursor::End);
        QTest::keyClick(labels, Qt::Key_Return);
        test::settle(m_host.get());
        QCOMPARE(panel().fieldText(QStringLiteral("tb_cyclic_labels")), QStringLiteral("One\nTwo\nThree\n"));
        // The caret is still at the very end, so the new empty line was not taken away and put
        // back while the user was about to type in it.
        QCOMPARE(labels->textCursor().position(), labels->toPlainText().size());
        leave(QStringLiteral("tb_cyclic_labels"));
        QTRY_COMPARE(panel().fieldText(QStringLiteral("tb_cyclic_labels")), QStringLiteral("One\nTwo\nThree"));
        // The empty fourth line never becomes a state; after leaving, the model has the same three
        // labels as before.
        QCOMPARE(toggle(QStringLiteral("ct"))->stateLabels, QStringList({"One", "Two", "Three"}));
    }

    void pressAndHoldKeepsTwoStates()
    {
        open();
        select(QStringLiteral("ct"), QStringLiteral("cyclicToggleCard"));
        // Edge i leads to state (i + 1) modulo the number of states, so with three states the last
        // one goes from 2 back to 0.
        QCOMPARE(commandCaptions(), QStringList({"Edge 0 → 1", "Edge 1 → 2", "Edge 2 → 0"}));
        shown<QCheckBox>(QStringLiteral("pressAndHold"))->click();
        QTRY_VERIFY(toggle(QStringLiteral("ct"))->pressAndHold);
        // Press-and-hold knows only released and held, so everything beyond the first two states
        // is cut in one edit: the label Three, the value 3, the command c3 and the third
        // background. The four lists have to stay of equal length.
        const auto held = toggle(QStringLiteral("ct"));
        QCOMPARE(held->stateLabels, QStringList({"One", "Two"}));
        QCOMPARE(held->stateValues, QStringList({"1", "2"}));
        QCOMPARE(held->commandIdsOnEdge, OptionalTexts({QStringLiteral("c1"), QStringLiteral("c2")}));
        QCOMPARE(held->stateBackgroundArgb, OptionalArgbs({0xff000001, 0xff000002}));
        QTRY_COMPARE(panel().fieldText(QStringLiteral("tb_cyclic_labels")), QStringLiteral("One\nTwo"));
        QTRY_COMPARE(commandCaptions(), QStringList({"Start (pointer down)", "Stop (pointer up / cancel)"}));
        QVERIFY(shown<QCheckBox>(QStringLiteral("pressAndHold"))->isChecked());
        // The row labels change their wording with the mode: Released and Held while holding, and
        // State 0 and so on for a cyclic toggle, each followed by the state's label.
        QCOMPARE(shown(QStringLiteral("stateRow_0"))->findChild<QLabel *>()->text(), QStringLiteral("Released: One"));
        QCOMPARE(shown(QStringLiteral("stateRow_1"))->findChild<QLabel *>()->text(), QStringLiteral("Held: Two"));
        QVERIFY(!shown(QStringLiteral("stateRow_2")));

        shown<QCheckBox>(QStringLiteral("pressAndHold"))->click();
        QTRY_VERIFY(!toggle(QStringLiteral("ct"))->pressAndHold);
        // Turning the mode off does not bring the third state back. The two that are left form a
        // cycle again, so the edges read 0 → 1 and 1 → 0.
        QCOMPARE(toggle(QStringLiteral("ct"))->stateLabels, QStringList({"One", "Two"}));
        QTRY_COMPARE(commandCaptions(), QStringList({"Edge 0 → 1", "Edge 1 → 0"}));
        QCOMPARE(shown(QStringLiteral("stateRow_0"))->findChild<QLabel *>()->text(), QStringLiteral("State 0: One"));
    }

    void holdFillsAMissingHeldState()
    {
        open();
        select(QStringLiteral("ht"), QStringLiteral("cyclicToggleCard"));
        // Emptied values become the indices of the two states, "0" and "1", in place of the u and
        // d the layout gave.
        pasteAndLeave(QStringLiteral("tb_cyclic_values"), QString());
        // Rewritten by the edit itself, before any rebuild.
        QCOMPARE(panel().fieldText(QStringLiteral("tb_cyclic_values")), QStringLiteral("0\n1"));
        // One label is too few for a toggle that is held, so the second state is made again with
        // the default label Moving. The first keeps what was typed.
        pasteAndLeave(QStringLiteral("tb_cyclic_labels"), QStringLiteral("Off"));
        QCOMPARE(panel().fieldText(QStringLiteral("tb_cyclic_labels")), QStringLiteral("Off\nMoving"));
        QTRY_COMPARE(toggle(QStringLiteral("ht"))->stateLabels, QStringList({"Off", "Moving"}));
        QCOMPARE(toggle(QStringLiteral("ht"))->stateValues, QStringList({"0", "1"}));
        QVERIFY(toggle(QStringLiteral("ht"))->pressAndHold);
        QTRY_COMPARE(panel().fieldText(QStringLiteral("tb_cyclic_values")), QStringLiteral("0\n1"));
        QPlainTextEdit *labels = panel().textField(QStringLiteral("tb_cyclic_labels"));
        QCOMPARE(labels->textCursor().position(), labels->toPlainText().size());
    }

    void edgeListsPerState_data()
    {
        // The expected names follow cyc_edge_, the component's id, the state and the command id,
        // with null where no command is set.
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("three states") << "ct" << "Cyclic toggle" << QStringList{"Edge 0 → 1", "Edge 1 → 2", "Edge 2 → 0"}
                                      << QStringList{"cyc_edge_ct_0_c1", "cyc_edge_ct_1_c2", "cyc_edge_ct_2_c3"};
        // With one state the next one is (0 + 1) modulo 1, which is 0, so the single edge leads
        // back to its own state.
        QTest::newRow("one state") << "solo" << "Cyclic toggle" << QStringList{"Edge 0 → 0"}
                                   << QStringList{"cyc_edge_solo_0_null"};
        // The layout gives this toggle no edge commands at all, and yet both lists are there, so a
        // command can be chosen for either.
        QTest::newRow("press and hold") << "ht" << "Press and hold"
                                        << QStringList{"Start (pointer down)", "Stop (pointer up / cancel)"}
                                        << QStringList{"cyc_edge_ht_0_null", "cyc_edge_ht_1_null"};
    }
    void edgeListsPerState()
    {
        QFETCH(QString, id);
        QFETCH(QString, title);
        open();
        select(id, QStringLiteral("cyclicToggleCard"));
        QTEST(commandCaptions(), "captions");
        QTEST(commandListNames(), "names");
        // Only direct children of the card are searched, which gives its title; a search of the
        // whole tree could return a label from one of the rows inside.
        QCOMPARE(shown(QStringLiteral("cyclicToggleCard"))->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly)->text(),
                 title);
    }

    void anEdgeCommandIsChosenAndCleared()
    {
        open();
        select(QStringLiteral("ct"), QStringLiteral("cyclicToggleCard"));
        QComboBox *edge1 = commandList(QStringLiteral("cyc_edge_ct_1_c2"));
        QCOMPARE(edge1->itemText(0), QStringLiteral("None"));
        // The item's text is the command's name and its data is the command's id; the id is what
        // ends up in the model.
        QCOMPARE(edge1->currentData().toString(), QStringLiteral("c2"));
        // Edge 2 already holds c3, and edge 1 may take it too: the same command can stand on
        // several edges.
        choose(edge1, QStringLiteral("C3"));
        QTRY_COMPARE(toggle(QStringLiteral("ct"))->commandIdsOnEdge,
                     OptionalTexts({QStringLiteral("c1"), QStringLiteral("c3"), QStringLiteral("c3")}));
        // The list of the edge is made again for its new command.
        QTRY_VERIFY(commandList(QStringLiteral("cyc_edge_ct_1_c3")));
        choose(commandList(QStringLiteral("cyc_edge_ct_1_c3")), QStringLiteral("None"));
        // None empties the slot but keeps its place. If the entry were removed instead, c3 would
        // slip from edge 2 to edge 1.
        QTRY_COMPARE(toggle(QStringLiteral("ct"))->commandIdsOnEdge,
                     OptionalTexts({QStringLiteral("c1"), std::nullopt, QStringLiteral("c3")}));
        QTRY_VERIFY(commandList(QStringLiteral("cyc_edge_ct_1_null")));
    }

    void defaultColorsFollowTheBackground_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("label");
        // The theme's primary blue counts as dark.
        QTest::newRow("theme primary") << "plain" << kPrimary << QColor(Qt::white);
        // fromRgba() is needed for the label because QColor made from a plain number ignores the
        // alpha byte and would be opaque. The expected label is black with an alpha of 0xDD, while
        // the background is opaque either way.
        QTest::newRow("light background") << "light" << QColor(0xFFFFEB3Bu) << QColor::fromRgba(0xDD000000u);
    }
    void defaultColorsFollowTheBackground()
    {
        QFETCH(QString, id);
        QFETCH(QColor, background);
        QFETCH(QColor, label);
        open();
        select(id, QStringLiteral("cyclicToggleCard"));
        QCOMPARE(swatchIn(QStringLiteral("backgroundColorRow"))->color(), background);
        QCOMPARE(swatchIn(QStringLiteral("labelColorRow"))->color(), label);
        // No clear button while nothing is set.
        QVERIFY(!shown(QStringLiteral("labelColorRow"))->findChild<QToolButton *>(QStringLiteral("clearColor")));
        // With no override set, each state's swatches show the colours of the whole toggle. The
        // number of rows is read from the model: three for plain and two for light.
        for (qsizetype i = 0; i < toggle(id)->stateLabels.size(); ++i) {
            const QString n = QString::number(i);
            QCOMPARE(shown<ColorSwatchButton>(QStringLiteral("stateBackground_") + n)->color(), background);
            QCOMPARE(shown<ColorSwatchButton>(QStringLiteral("stateForeground_") + n)->color(), label);
            QCOMPARE(shown<ColorSwatchButton>(QStringLiteral("stateForeground_") + n)->size(), QSize(32, 32));
        }
    }

    void aPerStateBackgroundIsSetAndCleared()
    {
        open();
        select(QStringLiteral("plain"), QStringLiteral("cyclicToggleCard"));
        // Having no overrides may be stored as an empty list or as one empty entry per state, and
        // both are accepted before the first edit.
        QVERIFY(toggle(QStringLiteral("plain"))->stateBackgroundArgb.isEmpty() ||
                toggle(QStringLiteral("plain"))->stateBackgroundArgb == OptionalArgbs(3));
        QVERIFY(!shown(QStringLiteral("clearStateBackground_1")));
        auto *swatch = shown<ColorSwatchButton>(QStringLiteral("stateBackground_1"));
        swatch->setFocus();
        QTest::keyClick(swatch, Qt::Key_Space);
        auto *dialog = test::shownWindow<LayoutColorPickerDialog>(QStringLiteral("stateColorDialog"));
        QVERIFY(dialog);
        // Nothing is stored for this state yet, so the dialog starts from the colour the swatch
        // shows, the default. rgb() leaves the alpha out of the comparison.
        QCOMPARE(dialog->selectedColor().rgb(), kPrimary.rgb());
        dialog->setSelected(QColor(0xFF4CAF50u), 1.0);
        dialog->okButton()->click();
        // The list now has an entry for each of the three states, with only index 1 filled. The
        // colour is compared as qint64 because 0xFF4CAF50 is 4283215696, more than a signed 32-bit
        // number can hold.
        QTRY_COMPARE(toggle(QStringLiteral("plain"))->stateBackgroundArgb,
                     OptionalArgbs({std::nullopt, qint64(0xFF4CAF50u), std::nullopt}));
        QTRY_VERIFY(shown(QStringLiteral("clearStateBackground_1")));
        QCOMPARE(shown<ColorSwatchButton>(QStringLiteral("stateBackground_1"))->color(), QColor(0xFF4CAF50u));
        // The label follows the new background where nothing overrides it.
        QCOMPARE(toggle(QStringLiteral("plain"))->stateForegroundArgb, OptionalArgbs(3));
        shown<QToolButton>(QStringLiteral("clearStateBackground_1"))->click();
        // Clearing empties the entry but leaves three of them, so the places of the other states
        // do not move.
        QTRY_COMPARE(toggle(QStringLiteral("plain"))->stateBackgroundArgb, OptionalArgbs(3));
        QTRY_VERIFY(!shown(QStringLiteral("clearStateBackground_1")));
    }

    void aPickedColorGoesOnlyWhereThePanelStillShows_data()
    {
        // `meanwhile` tells what happens while the colour dialog is open: nothing, the sidebar
        // being hidden, or a component with that id being selected.
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("panel still shown") << "nothing";
        QTest::newRow("panel hidden") << "hide";
        QTest::newRow("a toggle group selected") << "tg";
        QTest::newRow("another toggle selected") << "plain";
    }
    void aPickedColorGoesOnlyWhereThePanelStillShows()
    {
        QFETCH(QString, meanwhile);
        open();
        select(QStringLiteral("ht"), QStringLiteral("cyclicToggleCard"));
        const OptionalArgbs before = toggle(QStringLiteral("ht"))->stateForegroundArgb;
        auto *swatch = shown<ColorSwatchButton>(QStringLiteral("stateForeground_1"));
        swatch->setFocus();
        QTest::keyClick(swatch, Qt::Key_Return);
        // The dialog deletes itself once accepted, so a QPointer follows it, and its turning null
        // later tells that the result has been dealt with.
        QPointer<LayoutColorPickerDialog> dialog = test::shownWindow<LayoutColorPickerDialog>(QStringLiteral("stateColorDialog"));
        QVERIFY(dialog);
        if (meanwhile == u"hide")
            host().sidebar()->hide();
        else if (meanwhile != u"nothing")
            selectQuietly(meanwhile,
                          meanwhile == u"tg" ? QStringLiteral("toggleGroupCard") : QStringLiteral("cyclicToggleCard"));
        // Counted after the hiding or the new selection, just before OK, so that a report caused
        // by those steps is not mistaken for the picked colour.
        const int notices = host().sink().notices;
        dialog->setSelected(QColor(0xFFE91E63u), 1.0);
        dialog->okButton()->click();
        QTRY_VERIFY(!dialog);
        // The swatch of state 1 opened the dialog, so the colour belongs at index 1 and state 0
        // stays without an override.
        const OptionalArgbs pink{std::nullopt, qint64(0xFFE91E63u)};
        if (meanwhile == u"nothing") {
            QTRY_COMPARE(toggle(QStringLiteral("ht"))->stateForegroundArgb, pink);
        } else if (meanwhile == u"plain") {
            // The toggle shown now takes it, at the same state.
            QTRY_COMPARE(toggle(QStringLiteral("plain"))->stateForegroundArgb,
                         OptionalArgbs({std::nullopt, qint64(0xFFE91E63u), std::nullopt}));
            // The toggle the dialog was opened from is left alone: the colour goes to what the
            // panel shows when OK is pressed, not to what it showed when the dialog opened.
            QCOMPARE(toggle(QStringLiteral("ht"))->stateForegroundArgb, before);
        } else {
            // With the panel hidden, or showing a toggle group that has no such state colours, the
            // pick is dropped: no report goes out and the first toggle keeps its colours.
            QCOMPARE(host().sink().notices, notices);
            QCOMPARE(toggle(QStringLiteral("ht"))->stateForegroundArgb, before);
        }
    }

    void perStateRowsWrapTheirSwatchesWhenNarrow()
    {
        open();
        select(QStringLiteral("ct"), QStringLiteral("cyclicToggleCard"));
        QTRY_VERIFY(shown<WrappingRow>(QStringLiteral("stateRow_1")));
        // With the short label Two the row fits on one line, so the wrapping further down can only
        // come from the longer label.
        QVERIFY(!shown<WrappingRow>(QStringLiteral("stateRow_1"))->isWrapped());
        pasteAndLeave(QStringLiteral("tb_cyclic_labels"), QStringLiteral("One\nA much longer name for the second state\nThree"));
        QTRY_VERIFY(shown<WrappingRow>(QStringLiteral("stateRow_1"))
                    && shown<WrappingRow>(QStringLiteral("stateRow_1"))->isWrapped());
        // Fetched after the edit has shown its effect, since the rows may have been made again
        // with the new labels.
        WrappingRow *row = shown<WrappingRow>(QStringLiteral("stateRow_1"));
        // Being wrapped must also be seen in the geometry: the first swatch has to start below the
        // label's bottom edge. The check is tried again because the layout may not have placed the
        // children yet.
        QTRY_VERIFY(row->findChild<ColorSwatchButton *>()->mapTo(row, QPoint(0, 0)).y()
                    > row->findChild<QLabel *>()->geometry().bottom());
        // Each row wraps by itself, so a long label in row 1 leaves the short row 0 on one line.
        QVERIFY(!shown<WrappingRow>(QStringLiteral("stateRow_0"))->isWrapped());
        QScrollBar *scroll = m_host->sidebar()->findChild<QScrollArea *>()->verticalScrollBar();
        // Scrolls to 120 pixels above the row, so some of what stands before it is in the picture.
        // The scroll bar would clamp a larger value by itself, and the comparison below would then
        // never match: for a row at 900 and a maximum of 600, the lower of 780 and 600 is used.
        const int top = std::min(row->mapTo(panel().body(), QPoint(0, 0)).y() - 120, scroll->maximum());
        scroll->setValue(top);
        QTRY_COMPARE(scroll->value(), top);
        test::saveScreenshot(m_host.get(), QStringLiteral("property_panel_cyclic_toggle_wrapped_rows"));
    }

    void lineFieldsGrowWithTheirLines_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("key");
        // `maxLines` is the number of lines up to which the field shows everything without
        // scrolling. It is 2 for press-and-hold, whose lines are cut to two states.
        QTest::addColumn<int>("maxLines");
        QTest::newRow("cyclic toggle") << "ct" << "tb_cyclic_labels" << 8;
        QTest::newRow("press and hold") << "ht" << "tb_cyclic_values" << 2;
        QTest::newRow("toggle group") << "tg" << "tg_labels" << 8;
    }
    void lineFieldsGrowWithTheirLines()
    {
        QFETCH(QString, id);
        QFETCH(QString, key);
        QFETCH(int, maxLines);
        open();
        select(id, id == u"tg" ? QStringLiteral("toggleGroupCard") : QStringLiteral("cyclicToggleCard"));
        const auto linesOf = [](int count) {
            QStringList lines;
            for (int i = 0; i < count; ++i)
                lines << QStringLiteral("S%1").arg(i);
            return lines.join(u'\n');
        };
        // The same pointer serves all four rounds, so the field has to survive the edits made
        // through it; only its height changes.
        QPlainTextEdit *field = panel().textField(key);
        QList<int> heights;
        // For the fields with a limit of eight the rounds are 2, 4, 8 and 12 lines. For the held
        // toggle they are 2, 4, 2 and 12, each cut to two lines.
        for (const int lines : {2, 4, maxLines, 12}) {
            // The toggle's lines are taken when the field is left.
            if (id == u"tg")
                paste(key, linesOf(lines));
            else
                pasteAndLeave(key, linesOf(lines));
            // Every line shows until the field reaches its tallest.
            if (lines <= maxLines)
                QTRY_VERIFY2(field->verticalScrollBar()->maximum() == 0,
                             qPrintable(QStringLiteral("%1 lines, %2 tall").arg(lines).arg(field->height())));
            heights << field->height();
        }
        // Four lines must be taller than two, except for the held toggle, where both rounds end
        // with two lines and so with the same height.
        QVERIFY(heights.at(1) > heights.at(0) || maxLines == 2);
        QVERIFY(heights.at(2) >= heights.at(1));
        // Twelve lines make the field no taller than `maxLines` does, so a long list cannot push
        // the cards below it out of reach.
        QCOMPARE(heights.at(3), heights.at(2));
        // Beyond its height the field scrolls; the held toggle's lines are cut to two instead.
        if (maxLines > 2)
            QTRY_VERIFY(field->verticalScrollBar()->maximum() > 0);
        else
            QTRY_COMPARE(panel().fieldText(key), linesOf(2));
    }

    // Toggle group.

    void segmentLinesAreKeptAsTyped_data()
    {
        QTest::addColumn<QString>("labels");
        QTest::addColumn<QString>("values");
        QTest::addColumn<QStringList>("storedLabels");
        QTest::addColumn<QStringList>("storedValues");
        // Empty labels leave two segments here as well, but they are called 1 and 2, where the
        // cyclic toggle uses State 1 and State 2.
        QTest::newRow("both emptied") << "" << "" << QStringList{"1", "2"} << QStringList{"0", "1"};
        // The third segment has no value line and gets its index, "2". The two given values stay
        // as they are, even though their order is not that of the indices.
        QTest::newRow("two values for three labels")
            << "On\nOff\nAuto" << "1\n0" << QStringList{"On", "Off", "Auto"} << QStringList{"1", "0", "2"};
        QTest::newRow("five values for three labels")
            << "A\nB\nC" << "1\n2\n3\n4\n5" << QStringList{"A", "B", "C"} << QStringList{"1", "2", "3"};
        QTest::newRow("spaces around a label")
            << " On \nOff" << "1\n0" << QStringList{"On", "Off"} << QStringList{"1", "0"};
    }
    void segmentLinesAreKeptAsTyped()
    {
        QFETCH(QString, labels);
        QFETCH(QString, values);
        QFETCH(QStringList, storedLabels);
        QFETCH(QStringList, storedValues);
        open();
        select(QStringLiteral("tg"), QStringLiteral("toggleGroupCard"));
        QCOMPARE(panel().fieldText(QStringLiteral("tg_labels")), QStringLiteral("L\nR\nX"));
        paste(QStringLiteral("tg_labels"), labels);
        // The values are never left before the model is compared, so this shows that the group
        // takes its lines while the field still has the focus, unlike the cyclic toggle.
        paste(QStringLiteral("tg_values"), values);
        QTRY_COMPARE(toggles()->labels, storedLabels);
        QTRY_COMPARE(toggles()->stateValues, storedValues);
        QCOMPARE(toggles()->selectCommandIds.size(), storedLabels.size());
        QStringList captions;
        // The captions are numbered from 0 and made from the stored labels, so the expected count
        // is that of the model: five pasted values for three labels still give three command
        // lists.
        for (qsizetype i = 0; i < storedLabels.size(); ++i)
            captions << QStringLiteral("Select segment ") + QString::number(i);
        QTRY_COMPARE(commandCaptions(), captions);
        // The model has the trimmed and padded lists while the fields keep the raw text. Pasting "
        // On \nOff" stores On but leaves the spaces in the field, since a rewrite would get in the
        // way of typing.
        QCOMPARE(panel().fieldText(QStringLiteral("tg_labels")), labels);
        QCOMPARE(panel().fieldText(QStringLiteral("tg_values")), values);
    }

    void aRemovedLastSegmentTakesItsCommand()
    {
        open();
        select(QStringLiteral("tg"), QStringLiteral("toggleGroupCard"));
        // These names follow tg_sel_, the component's id, the segment and the command id, so a
        // list that has lost its command can be told from one that kept it.
        QCOMPARE(commandListNames(), QStringList({"tg_sel_tg_0_c1", "tg_sel_tg_1_c2", "tg_sel_tg_2_c3"}));
        paste(QStringLiteral("tg_labels"), QStringLiteral("L\nR"));
        QTRY_COMPARE(toggles()->selectCommandIds, OptionalTexts({QStringLiteral("c1"), QStringLiteral("c2")}));
        QTRY_COMPARE(commandListNames(), QStringList({"tg_sel_tg_0_c1", "tg_sel_tg_1_c2"}));
        paste(QStringLiteral("tg_labels"), QStringLiteral("L\nR\nX"));
        // The segment comes back with its value x but without a command. c3 went with the removed
        // segment and is not remembered.
        QTRY_COMPARE(toggles()->selectCommandIds,
                     OptionalTexts({QStringLiteral("c1"), QStringLiteral("c2"), std::nullopt}));
        QCOMPARE(toggles()->stateValues, QStringList({"l", "r", "x"}));
        QTRY_COMPARE(commandListNames(), QStringList({"tg_sel_tg_0_c1", "tg_sel_tg_1_c2", "tg_sel_tg_2_null"}));
    }

    void noneInOneSegmentClearsOnlyIt()
    {
        open();
        select(QStringLiteral("tg"), QStringLiteral("toggleGroupCard"));
        choose(commandList(QStringLiteral("tg_sel_tg_1_c2")), QStringLiteral("None"));
        // The slot in the middle is emptied in place, so segment 2 keeps c3. The next step fills
        // it with C1, which segment 0 has too; a command may serve several segments.
        QTRY_COMPARE(toggles()->selectCommandIds,
                     OptionalTexts({QStringLiteral("c1"), std::nullopt, QStringLiteral("c3")}));
        QTRY_VERIFY(commandList(QStringLiteral("tg_sel_tg_1_null")));
        choose(commandList(QStringLiteral("tg_sel_tg_1_null")), QStringLiteral("C1"));
        QTRY_COMPARE(toggles()->selectCommandIds,
                     OptionalTexts({QStringLiteral("c1"), QStringLiteral("c1"), QStringLiteral("c3")}));
    }

    void noneForTheVariableBindsTheComponentsOwn_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("first");
        // `first` is the value of the first state in the layout, 1 for ct and l for tg, and is
        // what the component's own variable must start with.
        QTest::newRow("cyclic toggle") << "ct" << "cyclicToggleCard" << "cyclicToggleVariable" << "Toggle ct" << "1";
        QTest::newRow("toggle group") << "tg" << "toggleGroupCard" << "toggleGroupVariable" << "Toggle group tg"
                                      << "l";
    }
    void noneForTheVariableBindsTheComponentsOwn()
    {
        QFETCH(QString, id);
        QFETCH(QString, section);
        QFETCH(QString, picker);
        open();
        select(id, section);
        QCOMPARE(shown<VariablePickerField>(picker)->summaryText(), QStringLiteral("Mode (string)"));
        // Reads the binding of either kind. For tg the cast behind toggle() gives null, and the
        // toggle group is asked instead.
        const auto boundTo = [&]() -> std::optional<QString> {
            if (auto t = toggle(id))
                return t->variableId;
            return toggles()->variableId;
        };
        // A different variable is bound first, so that the step to None starts from a choice made
        // in the panel and not from the layout's own binding.
        chooseVariable(picker, QStringLiteral("variableRow_v_level"));
        QTRY_COMPARE(boundTo(), QStringLiteral("v_level"));
        QTRY_COMPARE(shown<VariablePickerField>(picker)->summaryText(), QStringLiteral("Level (number)"));
        chooseVariable(picker, QStringLiteral("noneRow"));
        // The panel only clears the binding. The component's own variable is made by the
        // provisioning step below, which is run by hand here.
        QTRY_COMPARE(boundTo(), std::nullopt);
        provisionOwnVariable(id);
        // The variable made for a component has the component's id as its own, which is why the
        // lookup that follows uses the same id.
        QCOMPARE(boundTo(), id);
        const std::shared_ptr<LayoutVariable> own = variable(id);
        QVERIFY(own);
        QTEST(own->name, "name");
        QFETCH(QString, first);
        QCOMPARE(own->value(), Json(first));
    }

    // Radio group.

    void pipeSeparatedOptions_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<bool>("sent");
        QTest::newRow("three options") << "A|B|C" << QStringList{"A", "B", "C"} << QStringList{"0", "1", "2"} << true;
        // Pieces that are empty or hold only spaces are left out, so "A|  |B|" splits into four
        // pieces and leaves A and B. The result equals what was stored, and a report is still
        // expected.
        QTest::newRow("empty labels dropped") << "A|  |B|" << QStringList{"A", "B"} << QStringList{"0", "1"} << true;
        // No label is left after the empty pieces are dropped, so nothing is sent and the group
        // keeps its former options instead of being left without any.
        QTest::newRow("nothing but pipes") << " | |  |" << QStringList{"A", "B"} << QStringList{"0", "1"} << false;
        QTest::newRow("trimmed") << " C |D" << QStringList{"C", "D"} << QStringList{"0", "1"} << true;
        // Equal labels stay separate options; the values 0, 1 and 2 keep them apart.
        QTest::newRow("duplicates") << "A|A|A" << QStringList{"A", "A", "A"} << QStringList{"0", "1", "2"} << true;
    }
    void pipeSeparatedOptions()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, options);
        QFETCH(QStringList, values);
        QFETCH(bool, sent);
        open();
        select(QStringLiteral("rg"), QStringLiteral("radioGroupSection"));
        QCOMPARE(panel().fieldText(QStringLiteral("radio_options_rg")), QStringLiteral("A|B"));
        QCOMPARE(shown<QLabel>(QStringLiteral("radioOptionCount"))->text(), QStringLiteral("Number of options: 2"));
        // The count from before the paste is the baseline, since what matters is whether this one
        // edit is reported.
        const int notices = host().sink().notices;
        paste(QStringLiteral("radio_options_rg"), typed);
        if (sent)
            QTRY_VERIFY(host().sink().notices > notices);
        else
            QCOMPARE(host().sink().notices, notices);
        QTRY_COMPARE(radio()->options, options);
        QCOMPARE(radio()->optionValues, values);
        QTRY_COMPARE(shown<QLabel>(QStringLiteral("radioOptionCount"))->text(),
                     QStringLiteral("Number of options: ") + QString::number(options.size()));
        // The field keeps the text as typed.
        QCOMPARE(panel().fieldText(QStringLiteral("radio_options_rg")), typed);
    }

    void enterStartsNoSecondLineOfOptions()
    {
        open();
        select(QStringLiteral("rg"), QStringLiteral("radioGroupSection"));
        QPlainTextEdit *field = panel().textField(QStringLiteral("radio_options_rg"));
        field->setFocus();
        field->moveCursor(QTextCursor::End);
        QTest::keyClick(field, Qt::Key_Return);
        // The options field holds a single line. Enter adds nothing, so the typed "|C" goes right
        // behind B and the third option is C, with no line break in any label.
        QTest::keyClicks(field, QStringLiteral("|C"));
        QTRY_COMPARE(radio()->options, QStringList({"A", "B", "C"}));
        QCOMPARE(field->toPlainText(), QStringLiteral("A|B|C"));
    }

    void aDroppedOptionForgetsItsValue()
    {
        open();
        select(QStringLiteral("rg"), QStringLiteral("radioGroupSection"));
        paste(QStringLiteral("radio_options_rg"), QStringLiteral("A|B|C"));
        // The third option must be in the model before it is selected, as an index without an
        // option shows no option section.
        QTRY_COMPARE(radio()->optionValues, QStringList({"0", "1", "2"}));
        selectOption(2);
        QTRY_VERIFY(shown(QStringLiteral("radioOptionSection")));
        test::retype(panel().lineField(QStringLiteral("radio_option_value_rg_2")), QStringLiteral("z"));
        QTRY_COMPARE(radio()->optionValues, QStringList({"0", "1", "z"}));
        shown<QPushButton>(QStringLiteral("radioBackToGroup"))->click();
        QTRY_VERIFY(shown(QStringLiteral("radioGroupSection")));
        paste(QStringLiteral("radio_options_rg"), QStringLiteral("A|B"));
        QTRY_COMPARE(radio()->optionValues, QStringList({"0", "1"}));
        paste(QStringLiteral("radio_options_rg"), QStringLiteral("A|B|C"));
        // C is back but its value is "2", the default for its index, and not the z typed earlier:
        // removing an option removes its value for good.
        QTRY_COMPARE(radio()->optionValues, QStringList({"0", "1", "2"}));
    }

    void oneOptionIsEditedAsTyped_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("values");
        // Unlike the group's field, an option's own field does not trim, split or drop anything.
        // Spaces stay, "B|C" remains one label, and an empty label is stored while the number of
        // options stays two.
        QTest::newRow("label with spaces") << "label" << " Be ta " << QStringList{"A", " Be ta "} << QStringList{"0", "1"};
        QTest::newRow("label holding a pipe") << "label" << "B|C" << QStringList{"A", "B|C"} << QStringList{"0", "1"};
        QTest::newRow("empty label") << "label" << "" << QStringList{"A", ""} << QStringList{"0", "1"};
        QTest::newRow("value with spaces") << "value" << " on " << QStringList{"A", "B"} << QStringList{"0", " on "};
    }
    void oneOptionIsEditedAsTyped()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QStringList, options);
        QFETCH(QStringList, values);
        open();
        select(QStringLiteral("rg"), QStringLiteral("radioGroupSection"));
        selectOption(1);
        QTRY_VERIFY(shown(QStringLiteral("radioOptionSection")));
        // The header counts from 1 while the indices in the field names count from 0, so option
        // index 1 is "Editing option 2" and its fields end in _rg_1.
        QCOMPARE(shown<QLabel>(QStringLiteral("radioOptionHeaderText"))->text(), QStringLiteral("Editing option 2"));
        QCOMPARE(panel().fieldText(QStringLiteral("radio_option_label_rg_1")), QStringLiteral("B"));
        QCOMPARE(panel().fieldText(QStringLiteral("radio_option_value_rg_1")), QStringLiteral("1"));
        test::retype(panel().lineField(QStringLiteral("radio_option_") + field + QStringLiteral("_rg_1")), typed);
        QTRY_COMPARE(radio()->options, options);
        QTRY_COMPARE(radio()->optionValues, values);
        // The group's field keeps its earlier text while the selection stays.
        shown<QPushButton>(QStringLiteral("radioBackToGroup"))->click();
        QTRY_VERIFY(shown(QStringLiteral("radioGroupSection")));
        QCOMPARE(panel().fieldText(QStringLiteral("radio_options_rg")), QStringLiteral("A|B"));
    }

    void theOptionSectionNeedsAnOption_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("header");
        QTest::newRow("first") << 0 << "Editing option 1";
        QTest::newRow("last") << 2 << "Editing option 3";
        // Index 5 with three options points at nothing, and an empty header marks the row in which
        // no option section may appear.
        QTest::newRow("past the end") << 5 << "";
    }
    void theOptionSectionNeedsAnOption()
    {
        QFETCH(int, index);
        QFETCH(QString, header);
        open();
        select(QStringLiteral("rg"), QStringLiteral("radioGroupSection"));
        paste(QStringLiteral("radio_options_rg"), QStringLiteral("A|B|C"));
        QTRY_COMPARE(radio()->options.size(), 3);
        selectOption(index);
        if (header.isEmpty()) {
            // These are immediate checks, as selectOption() has already waited for the new body.
            // Neither section is shown, because an option index is set but no option answers to
            // it.
            QVERIFY(!shown(QStringLiteral("radioOptionSection")));
            QVERIFY(!shown(QStringLiteral("radioGroupSection")));
            // The common cards stay.
            QVERIFY(shown(QStringLiteral("positionCard")) && shown(QStringLiteral("sizeCard")));
            return;
        }
        QTRY_VERIFY(shown(QStringLiteral("radioOptionSection")));
        QCOMPARE(shown<QLabel>(QStringLiteral("radioOptionHeaderText"))->text(), header);
        QVERIFY(!shown(QStringLiteral("radioGroupSection")));
        shown<QPushButton>(QStringLiteral("radioBackToGroup"))->click();
        QTRY_VERIFY(shown(QStringLiteral("radioGroupSection")));
        // Going back drops only the option index. The radio group stays selected, both as the
        // active group and in the list of selected components.
        QCOMPARE(host().controller().selectedRadioGroupId(), QStringLiteral("rg"));
        QCOMPARE(host().controller().selectedRadioOptionIndex(), std::nullopt);
        QCOMPARE(host().controller().selectedComponentIds(), QStringList({"rg"}));
    }

    void borderRadiusPerKeystroke_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        // The radius in the layout is 4, so a refused text leaves 4 in the model. The field still
        // shows what was typed, as the last check of the test confirms.
        QTest::newRow("negative ignored") << "-1" << 4.0;
        QTest::newRow("letters ignored") << "abc" << 4.0;
        QTest::newRow("zero") << "0" << 0.0;
        QTest::newRow("decimal") << "12.5" << 12.5;
    }
    void borderRadiusPerKeystroke()
    {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        open();
        select(QStringLiteral("rg"), QStringLiteral("radioGroupSection"));
        QLineEdit *radius = panel().lineField(QStringLiteral("radio_borderRadius_rg"));
        // The expected text is made by shownNumber() rather than written out, so it follows the
        // way numbers are shown in the panel.
        QCOMPARE(radius->text(), shownNumber(4.0, 1));
        test::retype(radius, typed);
        QTRY_COMPARE(radio()->borderRadius, stored);
        QCOMPARE(panel().fieldText(QStringLiteral("radio_borderRadius_rg")), typed);
    }

    void radioColorShapeAndOrientation()
    {
        open();
        select(QStringLiteral("rg"), QStringLiteral("radioGroupSection"));
        QWidget *row = shown(QStringLiteral("radioColorRow"));
        // The group has no colour of its own yet: the swatch shows the default, and the missing
        // clear button tells that nothing is stored.
        QCOMPARE(row->findChild<ColorSwatchButton *>()->color(), QColor(0xFF2196F3u));
        QCOMPARE(row->findChild<ColorSwatchButton *>()->size(), QSize(40, 40));
        QVERIFY(!row->findChild<QToolButton *>(QStringLiteral("clearColor")));
        auto *swatch = row->findChild<ColorSwatchButton *>();
        swatch->setFocus();
        // Key_Enter is the one on the keypad. The per-state swatches are opened with Space and
        // Return in other tests, so between them the three keys are covered.
        QTest::keyClick(swatch, Qt::Key_Enter);
        auto *dialog = test::shownWindow<LayoutColorPickerDialog>();
        QVERIFY(dialog);
        dialog->setSelected(QColor(0xFF9C27B0u), 1.0);
        dialog->okButton()->click();
        QTRY_COMPARE(radio()->backgroundColor, QColor(0xFF9C27B0u));
        // The row is looked up again, as the clear button appears only after the new colour has
        // come back from the model.
        QTRY_VERIFY(shown(QStringLiteral("radioColorRow"))->findChild<QToolButton *>(QStringLiteral("clearColor")));
        auto *clear = shown(QStringLiteral("radioColorRow"))->findChild<QToolButton *>(QStringLiteral("clearColor"));
        QCOMPARE(clear->toolTip(), QStringLiteral("Clear color"));
        clear->click();
        // Clearing stores no colour at all, not the default one; the swatch then shows the default
        // blue again by itself.
        QTRY_COMPARE(radio()->backgroundColor, std::nullopt);
        QTRY_COMPARE(swatchIn(QStringLiteral("radioColorRow"))->color(), QColor(0xFF2196F3u));

        choose(shown<QComboBox>(QStringLiteral("radioShapePicker")), QStringLiteral("Circle"));
        QTRY_COMPARE(radio()->shape, ButtonShape::circle);
        auto *horizontal = qobject_cast<ToggleSwitch *>(shown(QStringLiteral("radioHorizontal")));
        QVERIFY(horizontal);
        // The switch has to start checked, since click() only flips it; from the other state the
        // same click would make the group horizontal.
        QVERIFY(horizontal->isChecked());
        horizontal->click();
        QTRY_VERIFY(!radio()->horizontal);
    }

    void radioCommandMacroAndVariable()
    {
        open();
        select(QStringLiteral("rg"), QStringLiteral("radioGroupSection"));
        QComboBox *command = commandList(QStringLiteral("radioCommandPicker"));
        QCOMPARE(shown<CommandFieldFrame>(QStringLiteral("radioCommandPicker"))->caption()->text(),
                 QStringLiteral("Command"));
        choose(command, QStringLiteral("C2"));
        QTRY_COMPARE(radio()->commandId, QStringLiteral("c2"));
        // This list keeps its name whatever command it holds, so its current data has to be
        // compared to see that the choice came back from the model.
        QTRY_COMPARE(commandList(QStringLiteral("radioCommandPicker"))->currentData().toString(), QStringLiteral("c2"));
        choose(commandList(QStringLiteral("radioCommandPicker")), QStringLiteral("None"));
        QTRY_COMPARE(radio()->commandId, std::nullopt);

        choose(shown<QComboBox>(QStringLiteral("radioMacroPicker")), QStringLiteral("Morning"));
        QTRY_COMPARE(radio()->macroId, QStringLiteral("m1"));
        QTRY_COMPARE(shown<QComboBox>(QStringLiteral("radioMacroPicker"))->currentText(), QStringLiteral("Morning"));
        choose(shown<QComboBox>(QStringLiteral("radioMacroPicker")), QStringLiteral("None"));
        QTRY_COMPARE(radio()->macroId, std::nullopt);

        auto *picker = shown<VariablePickerField>(QStringLiteral("radioVariable"));
        // The radio group's variable can be exchanged but not removed here, unlike that of the
        // toggles, whose sheet has a None row.
        QVERIFY(!picker->params().allowNone);
        chooseVariable(QStringLiteral("radioVariable"), QStringLiteral("variableRow_v_mode"));
        QTRY_COMPARE(radio()->variableId, QStringLiteral("v_mode"));
    }

    // Pictures.

    void screens_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("selection");
        // Two sizes and five selections give ten rows, named like "radio_option 800". A selection
        // added here needs its own branch in screens(), as an unknown name ends up in the radio
        // group branch.
        for (const QString &size : QStringList{"800", "1920"})
            for (const QString &selection : QStringList{"cyclic_toggle", "hold_toggle", "toggle_group", "radio_group",
                                                        "radio_option"})
                QTest::addRow("%s %s", qPrintable(selection), qPrintable(size)) << size << selection;
    }
    void screens()
    {
        QFETCH(QString, size);
        QFETCH(QString, selection);
        open(choiceWindowSize(size));
        if (selection == u"cyclic_toggle") {
            select(QStringLiteral("ct"), QStringLiteral("cyclicToggleCard"));
        } else if (selection == u"hold_toggle") {
            select(QStringLiteral("ht"), QStringLiteral("cyclicToggleCard"));
        } else if (selection == u"toggle_group") {
            select(QStringLiteral("tg"), QStringLiteral("toggleGroupCard"));
        } else {
            // An option is reached through its group, so radio_option selects the group first and
            // then its second option, index 1.
            select(QStringLiteral("rg"), QStringLiteral("radioGroupSection"));
            if (selection == u"radio_option") {
                selectOption(1);
                QTRY_VERIFY(shown(QStringLiteral("radioOptionSection")));
            }
        }
        // Selection and size go into the file name, as in property_panel_radio_option_1920, so the
        // rows do not overwrite each other's pictures; the scrolled one gets _end added.
        saveBothEnds(QStringLiteral("property_panel_") + selection + u'_' + size);
        // The sidebar has the same width in both windows: a larger window must not stretch it and
        // a small one must not squeeze it.
        QCOMPARE(m_host->sidebar()->width(), PropertyPanel::kWidth);
    }
};

// Makes main() with an application object and runs the slots. The moc file is included below
// because a class with Q_OBJECT that is defined in a .cpp file needs its generated code in the
// same translation unit.
QTEST_MAIN(PropertyPanelChoiceSectionsTest)
#include "tst_property_panel_choice_sections.moc"
