// The button and text cards of the property panel, and the custom value
// mapping rows, driven beside a real editing canvas: the bindings, colours,
// radius, selection and active values of a button, a member's label
// bookkeeping, the rows' names, values and removals with the rename brought
// into the bound commands, and the text card's driven text, font size and
// own variable; pictures at the smallest and largest window.
#include "core/common/value_helpers.h"
#include "ui/widgets/number_field.h"
#include "core/layout/editor/custom_value_mapping_helpers.h"
#include "core/layout/editor/group_label_template.h"
#include "support/component_edit_fixture.h"
#include "support/test_env.h"
#include "support/ui/property_panel_host.h"
#include "support/ui/text_fit.h"
#include "support/ui/widget_steps.h"
#include "ui/base/theme.h"
#include "ui/layout/editor/property_panel/color_swatch_button.h"
#include "ui/layout/editor/property_panel/command_field_frame.h"
#include "ui/layout/editor/property_panel/custom_value_mapping_rows.h"
#include "ui/layout/shared/variable_picker_field.h"
#include "ui/layout/shared/variable_picker_sheet.h"
#include "ui/layout/shared/layout_color_picker_dialog.h"
#include "ui/widgets/message_bars.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// Tests how the panel edits buttons, group members and text components: a change is made through
// the panel's widgets, then checked in the stored layout and in what the panel shows next. The
// tests share one layout, built by buttonTextLayout from the common panel layout. A test calls
// open, which makes a new host, then select, which waits for the rebuilt panel body, and only then
// reaches for fields and pickers. The stored state is read afresh through small lookups by id.
// After a test the host and the message bars are closed, so a later test does not find an earlier
// one's message.
LayoutCommand buttonTextCommand(const QString &id, const QString &payload)
{
    return LayoutCommand::custom(id, id.toUpper(), Protocol::tcp, payload, PayloadFormat::string,
                                 QStringLiteral("10.0.0.5"), 4000);
}

// The panel's layout with, on page p1: the group g sharing cg (which its
// member b1 also overrides with, holding zone = 5 of its own) with zone = 9
// and templates holding {{zone}}; the free button bf bound to cf (its
// own command, holding {{zone}}) with the mapping zone = 1 and a green
// background; bf2 and the member b2 both bound to cs; a text tf with the
// size 14 stored; txt2 bound to the radio group's variable v_rg; and txt
// showing "Start".
QString buttonTextLayout()
{
    // The common layout is patched as JSON: components already there are changed by id, new ones
    // are appended, and the result goes back to text, the form the host is opened with.
    Json layout = parseJson(test::propertyPanelLayoutText().toUtf8());
    // A reference into layout, so both the changes in the loop and the components pushed further
    // down land in the layout itself.
    Json &components = layout["pages"][0]["components"];
    for (Json &c : components) {
        const std::string id = c.value("id", "");
        if (id == "b1") {
            c["overrideCommandId"] = "cg";
            c["customValueMappings"] = Json{{"zone", "5"}};
        } else if (id == "b2") {
            c["commandId"] = "cs";
        } else if (id == "txt2") {
            c["variableId"] = "v_rg";
        } else if (id == "txt") {
            c["text"] = "Start";
        }
    }
    auto bf = std::make_shared<ButtonComponent>(QStringLiteral("bf"), QStringLiteral("Free"), 700, 200, 100, 40);
    bf->commandId = QStringLiteral("cf");
    bf->customValueMappings = Json{{"zone", "1"}};
    bf->backgroundColor = QColor(0xFF00FF00u);
    auto bf2 = std::make_shared<ButtonComponent>(QStringLiteral("bf2"), QStringLiteral("Shared"), 700, 260, 100, 40);
    // cs now has two users, this button and the member b2, which is what makes it a shared command
    // for the rename tests.
    bf2->commandId = QStringLiteral("cs");
    bf2->customValueMappings = Json{{"zone", "2"}};
    auto tf = std::make_shared<TextComponent>(QStringLiteral("tf"), QStringLiteral("Sized"), 700, 320, 100, 30);
    tf->fontSize = 14;
    components.push_back(bf->toJson());
    components.push_back(bf2->toJson());
    components.push_back(tf->toJson());
    layout["variables"].push_back(LayoutVariable(QStringLiteral("v_rg"), QStringLiteral("Radio"), VariableType::string,
                                                 Json("x"), QStringLiteral("p1"), QStringLiteral("rg"))
                                      .toJson());
    // cf holds {{zone}} twice and {{zone2}} once, so renaming zone has to change both uses and
    // still leave the longer name alone.
    for (const LayoutCommand &c : {buttonTextCommand(QStringLiteral("c1"), QStringLiteral("ONE")),
                                   buttonTextCommand(QStringLiteral("cf"), QStringLiteral("SET {{zone}} {{zone}} {{zone2}}")),
                                   buttonTextCommand(QStringLiteral("cs"), QStringLiteral("ALL {{zone}}")),
                                   buttonTextCommand(QStringLiteral("cg"), QStringLiteral("GROUP {{zone}}"))})
        layout["commands"].push_back(c.toJson());
    for (Json &g : layout["buttonGroups"])
        if (g.value("id", "") == "g") {
            g["sharedCommandId"] = "cg";
            g["commandTemplate"] = "IN {{zone}}";
            // {{index}} stands beside {{zone}} to show that a rename touches only the name it is
            // about.
            g["labelTemplate"] = "L {{zone}} {{index}}";
            g["customValueMappings"] = Json{{"zone", "9"}};
        }
    return toJsonText(layout);
}

// Gathers the texts of all open message bars, so a test can look for one message, or count it,
// while others are open too.
QStringList overlayBarTexts()
{
    QStringList texts;
    for (QWidget *bar : overlayMessageBars())
        for (QLabel *label : bar->findChildren<QLabel *>())
            if (!label->text().isEmpty())
                texts << label->text();
    return texts;
}

// Keeps the table's own order instead of sorting, because the tests check that a renamed key moves
// to the end: value1, room is not alphabetical.
QStringList mappingKeysOf(const Json &table)
{
    QStringList keys;
    for (auto it = table.begin(); it != table.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}

// Only "800" gives the small window; any other name gives the large one.
QSize buttonTextWindowSize(const QString &name) { return name == u"800" ? QSize(800, 600) : QSize(1920, 1080); }

} // namespace

class PropertyPanelButtonTextTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::PropertyPanelHost> m_host;

    // Valid only between open and cleanup, since m_host is null outside that span and is
    // dereferenced here unchecked.
    test::PropertyPanelHost &host() { return *m_host; }
    PropertyPanel &panel() { return m_host->panel(); }
    // Gives null both for a widget that is missing and for one that is hidden, so a negated call
    // covers either case. It searches the current body only. An edit can replace that body, so the
    // tests call this again after a change instead of keeping the pointer.
    template <typename T = QWidget>
    T *shown(const QString &name)
    {
        QWidget *body = panel().body();
        T *found = body ? body->findChild<T *>(name) : nullptr;
        return found && found->isVisible() ? found : nullptr;
    }
    // Null when the panel has no such field, which the removal test uses to show that a row's
    // fields are gone.
    QLineEdit *field(const QString &key) { return panel().lineField(key); }
    // The QTRY macros evaluate their expression again on each try, so a lookup by id inside them
    // polls the current model.
    std::shared_ptr<ButtonComponent> storedButton(const QString &id)
    {
        return std::dynamic_pointer_cast<ButtonComponent>(host().stored(id));
    }
    std::shared_ptr<TextComponent> storedText(const QString &id)
    {
        return std::dynamic_pointer_cast<TextComponent>(host().stored(id));
    }
    // The pointer leads into the document's own list, so use it at once and call again after an
    // edit. An unknown id gives null.
    const ButtonGroup *group(const QString &id)
    {
        for (const ButtonGroup &g : host().document().layout().buttonGroups)
            if (g.id == id)
                return &g;
        return nullptr;
    }
    // Returns a copy, so a command taken before an edit still holds the old payload to compare
    // with. An unknown id gives a default command.
    LayoutCommand storedCommand(const QString &id)
    {
        for (const LayoutCommand &c : host().document().layout().commands)
            if (c.id == id)
                return c;
        return {};
    }
    void open(QSize size = QSize(1280, 900))
    {
        m_host = std::make_unique<test::PropertyPanelHost>(buttonTextLayout(), size);
        m_host->showAndSettle();
    }
    void select(const QString &id, const QString &card)
    {
        // The old body is held in a QPointer, which turns null when the widget is deleted. A new
        // body that happens to get the freed address therefore still counts as different, which a
        // plain pointer would miss.
        const QPointer<QWidget> before = panel().body();
        // The members of g are selected within their group and the other ids on their own, so a
        // further member used in a test has to be named here.
        if (id == u"b1" || id == u"b2")
            host().controller().selectSingleInGroup(id, *group(QStringLiteral("g")));
        else
            host().controller().selectOnlyComponent(id);
        // Both conditions are needed: the old body may already show a card of the same name, and a
        // new body alone does not prove that the wanted card is in it.
        QTRY_VERIFY(panel().body() != before && shown(card));
        host().activate();
    }
    // Picks the entry as a user does from the list.
    void choose(QComboBox *picker, const QString &text)
    {
        QVERIFY2(picker, qPrintable(text));
        const int index = picker->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        picker->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the signal is sent by hand.
        Q_EMIT picker->activated(index);
    }
    // Finds the entry by the id stored with it, where choose goes by the visible text. findData
    // gives -1 for an unknown id, and the check then names that id.
    void chooseId(QComboBox *picker, const QString &id)
    {
        QVERIFY2(picker, qPrintable(id));
        const int index = picker->findData(id);
        QVERIFY2(index >= 0, qPrintable(id));
        picker->setCurrentIndex(index);
        Q_EMIT picker->activated(index);
    }
    // A picker that is not shown comes back as null, which choose and chooseId check before using
    // it, reporting the entry they wanted.
    QComboBox *commandPicker(const QString &name)
    {
        auto *frame = shown<CommandFieldFrame>(name);
        return frame ? frame->picker() : nullptr;
    }
    // The argument holds the table's prefix as well as the key: customValue_zone finds
    // mappingRow_customValue_zone.
    QWidget *mappingRow(const QString &prefixAndKey) { return shown(QStringLiteral("mappingRow_") + prefixAndKey); }
    // Reads the keys off the names of the visible rows, in the order the widget tree gives them:
    // mappingRow_customValue_zone becomes zone. The part cut off fits the rows of a button's
    // table.
    QStringList rowOrder()
    {
        QStringList rows;
        for (QWidget *w : panel().body()->findChildren<QWidget *>())
            if (w->objectName().startsWith(QLatin1String("mappingRow_")) && w->isVisible())
                rows << w->objectName().mid(QStringLiteral("mappingRow_customValue_").size());
        return rows;
    }
    // The key is the row's present name, under which its field is found. Unlike a value, which is
    // taken while it is typed, a name waits for Return.
    void rename(const QString &key, const QString &typed)
    {
        QLineEdit *name = field(QStringLiteral("customValue_name_") + key);
        QVERIFY2(name, qPrintable(key));
        test::retype(name, typed);
        QTest::keyClick(name, Qt::Key_Return);
    }

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }
    void cleanup()
    {
        m_host.reset();
        closeAllSnackbars();
    }

    void commandLabelsForAFreeButtonAndAMember()
    {
        open();
        select(QStringLiteral("bf"), QStringLiteral("buttonCard"));
        QCOMPARE(shown<CommandFieldFrame>(QStringLiteral("commandPicker"))->caption()->text(), QStringLiteral("Command"));
        QVERIFY(!shown(QStringLiteral("overrideCommandPicker")));
        QCOMPARE(commandPicker(QStringLiteral("commandPicker"))->currentData().toString(), QStringLiteral("cf"));

        // The same picker frame serves a member, but its caption now speaks of the group, and a
        // second picker for the member's own override joins it.
        select(QStringLiteral("b1"), QStringLiteral("memberBanner"));
        QTRY_VERIFY(shown(QStringLiteral("overrideCommandPicker")));
        QCOMPARE(shown<CommandFieldFrame>(QStringLiteral("commandPicker"))->caption()->text(),
                 QStringLiteral("Group command"));
        QComboBox *override = commandPicker(QStringLiteral("overrideCommandPicker"));
        QCOMPARE(override->itemText(0), QStringLiteral("Use group command"));
        chooseId(override, QStringLiteral("cs"));
        QTRY_COMPARE(storedButton(QStringLiteral("b1"))->overrideCommandId, QStringLiteral("cs"));
        // The picker has to show the new id before it is used again, because the panel may have
        // been rebuilt after the edit.
        QTRY_COMPARE(commandPicker(QStringLiteral("overrideCommandPicker"))->currentData().toString(), QStringLiteral("cs"));
        choose(commandPicker(QStringLiteral("overrideCommandPicker")), QStringLiteral("Use group command"));
        // Going back to the group's command removes the override altogether; it is not stored as
        // an empty id.
        QTRY_COMPARE(storedButton(QStringLiteral("b1"))->overrideCommandId, std::nullopt);
        // The group's command stays.
        QCOMPARE(storedButton(QStringLiteral("b1"))->commandId, QStringLiteral("c1"));
    }

    void noneUnbindsAndAFilterKeepsTheBoundCommand()
    {
        open();
        select(QStringLiteral("bf"), QStringLiteral("buttonCard"));
        test::retype(panel().commandFilter(), QStringLiteral("nothing matches this"));
        // No command matches the filter, yet two entries remain: None at index 0 and the bound cf
        // at index 1, so the current binding can still be shown and undone.
        QTRY_COMPARE(commandPicker(QStringLiteral("commandPicker"))->count(), 2);
        QComboBox *picker = commandPicker(QStringLiteral("commandPicker"));
        QCOMPARE(picker->itemText(0), QStringLiteral("None"));
        QCOMPARE(picker->itemData(1).toString(), QStringLiteral("cf"));
        choose(picker, QStringLiteral("None"));
        QTRY_COMPARE(storedButton(QStringLiteral("bf"))->commandId, std::nullopt);
        // Macro: None keeps none.
        QTRY_VERIFY(shown<QComboBox>(QStringLiteral("macroPicker")));
        QCOMPARE(shown<QComboBox>(QStringLiteral("macroPicker"))->currentText(), QStringLiteral("None"));
    }

    void clearColorShowsTheBlueSwatch()
    {
        open();
        select(QStringLiteral("bf"), QStringLiteral("buttonCard"));
        QWidget *row = shown(QStringLiteral("backgroundColorRow"));
        QCOMPARE(row->findChild<ColorSwatchButton *>()->color(), QColor(0xFF00FF00u));
        auto *clear = row->findChild<QToolButton *>(QStringLiteral("clearColor"));
        QVERIFY(clear && clear->isVisible());
        QCOMPARE(clear->toolTip(), QStringLiteral("Clear color"));
        clear->click();
        QTRY_COMPARE(storedButton(QStringLiteral("bf"))->backgroundColor, std::nullopt);
        // The row is checked before it is searched, since a try may fall while the panel is being
        // rebuilt and shown gives null. With no colour stored there is nothing to clear, so the
        // button goes.
        QTRY_VERIFY(shown(QStringLiteral("backgroundColorRow"))
                    && !shown(QStringLiteral("backgroundColorRow"))->findChild<QToolButton *>(QStringLiteral("clearColor")));
        // The blue is only what the swatch shows for an unset colour; the model holds no colour at
        // this point.
        QCOMPARE(shown(QStringLiteral("backgroundColorRow"))->findChild<ColorSwatchButton *>()->color(),
                 QColor(0xFF2196F3u));
    }

    // 0 and 12.5 are stored as typed, while -1 and round leave the 4 the button starts with.
    void radiusWaitsForEnterAndTheShapeHidesIt_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::newRow("zero accepted") << "0" << 0.0;
        QTest::newRow("decimal") << "12.5" << 12.5;
        QTest::newRow("negative ignored") << "-1" << 4.0;
        QTest::newRow("text ignored") << "round" << 4.0;
    }
    void radiusWaitsForEnterAndTheShapeHidesIt()
    {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        open();
        select(QStringLiteral("bf"), QStringLiteral("buttonCard"));
        // Leaving for Square and coming back shows the field both disappearing and returning
        // before it is edited.
        choose(shown<QComboBox>(QStringLiteral("shapePicker")), QStringLiteral("Square"));
        QTRY_VERIFY(!shown(QStringLiteral("field_borderRadius")));
        choose(shown<QComboBox>(QStringLiteral("shapePicker")), QStringLiteral("Rounded Rectangle"));
        QTRY_VERIFY(shown(QStringLiteral("field_borderRadius")));
        QLineEdit *radius = field(QStringLiteral("borderRadius"));
        QCOMPARE(radius->text(), shownNumber(4.0, 1));
        const int notices = host().sink().notices;
        test::retype(radius, typed);
        // An unchanged count of notices shows that typing alone commits nothing; only the Return
        // below does.
        QCOMPARE(host().sink().notices, notices);
        QTest::keyClick(radius, Qt::Key_Return);
        QTRY_COMPARE(storedButton(QStringLiteral("bf"))->borderRadius, stored);
        // The typed text stays; another shape hides the field and keeps the radius.
        QCOMPARE(field(QStringLiteral("borderRadius"))->text(), typed);
        choose(shown<QComboBox>(QStringLiteral("shapePicker")), QStringLiteral("Rectangle"));
        QTRY_VERIFY(!shown(QStringLiteral("field_borderRadius")));
        QCOMPARE(storedButton(QStringLiteral("bf"))->borderRadius, stored);
        choose(shown<QComboBox>(QStringLiteral("shapePicker")), QStringLiteral("Rounded Rectangle"));
        QTRY_VERIFY(shown(QStringLiteral("field_borderRadius")));
    }

    void selectionValueEmptiedOrASpace()
    {
        open();
        select(QStringLiteral("bf"), QStringLiteral("buttonCard"));
        QLineEdit *selection = field(QStringLiteral("button_selectionValue_bf"));
        test::retype(selection, QStringLiteral("on"));
        QTRY_COMPARE(storedButton(QStringLiteral("bf"))->selectionValue, QStringLiteral("on"));
        test::retype(selection, QString());
        // An emptied field stores no value at all, not an empty string.
        QTRY_COMPARE(storedButton(QStringLiteral("bf"))->selectionValue, std::nullopt);
        QTest::keyClick(field(QStringLiteral("button_selectionValue_bf")), Qt::Key_Space);
        // A single space is a value of its own: it is neither trimmed nor taken for an empty
        // field.
        QTRY_COMPARE(storedButton(QStringLiteral("bf"))->selectionValue, QStringLiteral(" "));
        test::retype(field(QStringLiteral("button_activeValue_bf")), QStringLiteral("hot"));
        QTRY_COMPARE(storedButton(QStringLiteral("bf"))->activeValue, QStringLiteral("hot"));
    }

    // The stored column is the colour as #aarrggbb, or empty for none. The two refused texts
    // expect #ff0000ff, the blue that the test types first.
    void activeColorRows_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("six digits with #") << "#FF0000" << "#ffff0000";
        QTest::newRow("six digits lower case") << "00ff00" << "#ff00ff00";
        // The first two digits are the opacity: 80, then red FF, green 00, blue 00. On the way the
        // text passes through 80FF00, itself a full six-digit colour, so only the end state is
        // compared.
        QTest::newRow("eight digits, opacity first") << "80FF0000" << "#80ff0000";
        QTest::newRow("five digits") << "12345" << "#ff0000ff";
        QTest::newRow("letters beyond F") << "GG0000" << "#ff0000ff";
        QTest::newRow("leading space") << " #00FF00" << "#ff00ff00";
        QTest::newRow("cleared") << "" << "";
        // Blanks alone count as an emptied field and remove the colour, unlike letters that cannot
        // be read, which leave it.
        QTest::newRow("only spaces") << "   " << "";
    }
    void activeColorRows()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        open();
        select(QStringLiteral("bf"), QStringLiteral("buttonCard"));
        // Starts from a known colour, so that a refused text, which keeps the blue, can be told
        // from a cleared one, which leaves none.
        test::retype(field(QStringLiteral("button_activeColor_bf")), QStringLiteral("0000FF"));
        QTRY_COMPARE(storedButton(QStringLiteral("bf"))->activeColor, QColor(0xFF0000FFu));
        QTRY_VERIFY(shown(QStringLiteral("activeColorSwatch")));
        // Typed over the selected text: every key is one change.
        QLineEdit *active = field(QStringLiteral("button_activeColor_bf"));
        active->setFocus();
        active->selectAll();
        if (typed.isEmpty()) {
            // Typing an empty text would send no key at all, so the selected text is deleted with
            // Backspace.
            QTest::keyClick(active, Qt::Key_Backspace);
        } else if (typed.startsWith(u' ') && typed.trimmed().size() > 1) {
            // The space goes in front of a colour already taken.
            QTest::keyClicks(active, typed.mid(1));
            QTest::keyClick(active, Qt::Key_Home);
            QTest::keyClick(active, Qt::Key_Space);
        } else {
            // The row of three spaces comes here as well, since nothing is left of it after
            // trimming.
            QTest::keyClicks(active, typed);
        }
        // Turns a missing colour into an empty text, so one compare serves both the stored and the
        // cleared rows.
        const auto now = [&] {
            const auto color = storedButton(QStringLiteral("bf"))->activeColor;
            return color ? color->name(QColor::HexArgb) : QString();
        };
        QTRY_COMPARE(now(), stored);
        // The swatch is there exactly when a colour is stored.
        QTRY_COMPARE(bool(shown(QStringLiteral("activeColorSwatch"))), !stored.isEmpty());
        // Whatever was typed stays in the field.
        QCOMPARE(field(QStringLiteral("button_activeColor_bf"))->text(), typed);
    }

    void pickActiveColorWritesRgbText()
    {
        open();
        select(QStringLiteral("bf"), QStringLiteral("buttonCard"));
        shown<QToolButton>(QStringLiteral("pickActiveColor"))->click();
        // The click returns while the dialog is still open, so the dialog can be looked up and
        // operated from here.
        auto *dialog = test::shownWindow<LayoutColorPickerDialog>();
        QVERIFY(dialog);
        dialog->setSelected(QColor(0x12, 0xAB, 0xEF), 0.5);
        dialog->okButton()->click();
        // The opacity of 0.5 is not part of the text: only red 12, green ab and blue ef are
        // written.
        QTRY_COMPARE(field(QStringLiteral("button_activeColor_bf"))->text(), QStringLiteral("#12abef"));
        QTRY_VERIFY(storedButton(QStringLiteral("bf"))->activeColor);
        // QColor::rgb() reports full opacity whatever the alpha is, so this compares red, green
        // and blue only.
        QCOMPARE(storedButton(QStringLiteral("bf"))->activeColor->rgb(), QColor(0x12, 0xAB, 0xEF).rgb());
    }

    void unbindingHidesVisualFeedback()
    {
        open();
        select(QStringLiteral("b1"), QStringLiteral("buttonCard"));
        QTRY_VERIFY(shown<QCheckBox>(QStringLiteral("visualFeedback")));
        QVERIFY(shown<QCheckBox>(QStringLiteral("visualFeedback"))->isChecked());
        shown<QCheckBox>(QStringLiteral("visualFeedback"))->click();
        QTRY_COMPARE(storedButton(QStringLiteral("b1"))->variableShowSelected, false);
        // Sends the picker field's own signal, so no sheet has to be opened; nullopt stands for no
        // variable.
        Q_EMIT shown<VariablePickerField>(QStringLiteral("buttonVariable"))->chosen(std::nullopt);
        QTRY_COMPARE(storedButton(QStringLiteral("b1"))->variableId, std::nullopt);
        QTRY_VERIFY(!shown(QStringLiteral("visualFeedback")));
        // Unbinding hides the check box but keeps the choice behind it, so the box comes back
        // unchecked once v_mode is bound.
        QCOMPARE(storedButton(QStringLiteral("b1"))->variableShowSelected, false);
        Q_EMIT shown<VariablePickerField>(QStringLiteral("buttonVariable"))->chosen(QStringLiteral("v_mode"));
        QTRY_VERIFY(shown<QCheckBox>(QStringLiteral("visualFeedback")));
        QVERIFY(!shown<QCheckBox>(QStringLiteral("visualFeedback"))->isChecked());
    }

    // The custom column tells whether b1 must be listed among the group's custom labels
    // afterwards. The word template is a marker that the test replaces, because the real label
    // depends on the group and the member.
    void memberLabelBookkeeping_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("custom");
        QTest::newRow("the template's label, spaces around") << "template" << false;
        QTest::newRow("another label") << "Power" << true;
        QTest::newRow("emptied") << "" << false;
    }
    void memberLabelBookkeeping()
    {
        QFETCH(QString, typed);
        QFETCH(bool, custom);
        open();
        select(QStringLiteral("b1"), QStringLiteral("buttonCard"));
        if (typed == u"template")
            typed = QStringLiteral("  ")
                + resolveGroupLabelForChild(*group(QStringLiteral("g")), storedButton(QStringLiteral("b1"))->groupIndexValues)
                + QStringLiteral(" ");
        test::retype(field(QStringLiteral("text")), typed);
        // value_or lets an emptied label pass whether it is stored as no text or as an empty one.
        QTRY_COMPARE(storedButton(QStringLiteral("b1"))->text.value_or(QString()), typed);
        QTRY_COMPARE(group(QStringLiteral("g"))->customLabelIds.contains(QStringLiteral("b1")), custom);
        // The entry of the other member, b2, must survive each edit of b1.
        QVERIFY(group(QStringLiteral("g"))->customLabelIds.contains(QStringLiteral("b2")));
    }

    void mappingRowsAddAndRemove()
    {
        open();
        select(QStringLiteral("bf2"), QStringLiteral("buttonCard"));
        QTRY_VERIFY(mappingRow(QStringLiteral("customValue_zone")));
        // bf2 has the single row zone, so the first button of this name is the right one.
        shown<QToolButton>(QStringLiteral("removeMapping"))->click();
        QTRY_VERIFY(shown(QStringLiteral("noCustomValueMappings")));
        QCOMPARE(shown<QLabel>(QStringLiteral("noCustomValueMappings"))->text(), QStringLiteral("No custom value mappings"));
        shown<QPushButton>(QStringLiteral("addValueMapping"))->click();
        QTRY_VERIFY(mappingRow(QStringLiteral("customValue_value1")));
        shown<QPushButton>(QStringLiteral("addValueMapping"))->click();
        QTRY_COMPARE(rowOrder(), (QStringList{"value1", "value2"}));
        QCOMPARE(storedButton(QStringLiteral("bf2"))->customValueMappings, (Json{{"value1", ""}, {"value2", ""}}));
        // With two rows the remove button has to be looked up inside its own row.
        mappingRow(QStringLiteral("customValue_value1"))->findChild<QToolButton *>(QStringLiteral("removeMapping"))->click();
        QTRY_COMPARE(rowOrder(), QStringList{"value2"});
        shown<QPushButton>(QStringLiteral("addValueMapping"))->click();
        // The new row takes the free name value1 again but goes to the end, so the order follows
        // the adding and not the number.
        QTRY_COMPARE(rowOrder(), (QStringList{"value2", "value1"}));
        // An emptied value stays a mapping.
        test::retype(field(QStringLiteral("customValue_value2")), QStringLiteral("7"));
        QTRY_COMPARE(storedButton(QStringLiteral("bf2"))->customValueMappings["value2"], Json("7"));
        test::retype(field(QStringLiteral("customValue_value2")), QString());
        QTRY_COMPARE(storedButton(QStringLiteral("bf2"))->customValueMappings, (Json{{"value2", ""}, {"value1", ""}}));
    }

    void refusedNamesAreReset_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        const QString pattern = QStringLiteral("Use letters, numbers, underscore; start with a letter or _");
        QTest::newRow("blank inside") << "my zone" << pattern;
        QTest::newRow("leading digit") << "1zone" << pattern;
        QTest::newRow("empty") << "" << "Name is required";
        // value1 belongs to the row that the test adds before it renames zone.
        QTest::newRow("another row's name") << "value1" << "That name is already in use";
    }
    void refusedNamesAreReset()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        open();
        select(QStringLiteral("bf"), QStringLiteral("buttonCard"));
        shown<QPushButton>(QStringLiteral("addValueMapping"))->click();
        QTRY_VERIFY(mappingRow(QStringLiteral("customValue_value1")));
        const Json before = storedButton(QStringLiteral("bf"))->customValueMappings;
        rename(QStringLiteral("zone"), typed);
        QTRY_VERIFY(overlayBarTexts().contains(message));
        // A refused name puts the old one back in the field, and the table stays exactly as it
        // was.
        QCOMPARE(field(QStringLiteral("customValue_name_zone"))->text(), QStringLiteral("zone"));
        QCOMPARE(storedButton(QStringLiteral("bf"))->customValueMappings, before);
    }

    void renameMovesTheRowAndRewritesTheOwnCommand()
    {
        open();
        select(QStringLiteral("bf"), QStringLiteral("buttonCard"));
        shown<QPushButton>(QStringLiteral("addValueMapping"))->click();
        QTRY_COMPARE(rowOrder(), (QStringList{"zone", "value1"}));
        test::retype(field(QStringLiteral("customValue_zone")), QStringLiteral("12"));
        QTRY_COMPARE(storedButton(QStringLiteral("bf"))->customValueMappings["zone"], Json("12"));
        rename(QStringLiteral("zone"), QStringLiteral(" room "));
        // The blanks around the name are trimmed, and the renamed row moves behind value1, taking
        // its value 12 along.
        QTRY_COMPARE(rowOrder(), (QStringList{"value1", "room"}));
        QCOMPARE(mappingKeysOf(storedButton(QStringLiteral("bf"))->customValueMappings), (QStringList{"value1", "room"}));
        QCOMPARE(field(QStringLiteral("customValue_room"))->text(), QStringLiteral("12"));
        QCOMPARE(field(QStringLiteral("customValue_name_room"))->text(), QStringLiteral("room"));
        const LayoutCommand cf = storedCommand(QStringLiteral("cf"));
        QCOMPARE(cf.payloadString, QStringLiteral("SET {{room}} {{room}} {{zone2}}"));
        // The command keeps its payload twice, as text and as hex, and a rename has to rewrite
        // both so that they agree.
        QCOMPARE(cf.payload, LayoutCommand::stringToHex(*cf.payloadString));
        // One edit for the table and its command.
        QVERIFY(host().sink().reports.contains(QStringLiteral("component bf with cf")));
        // bf is the only user of cf, so nothing was left unchanged and the message about shared
        // commands must not appear.
        QVERIFY(!overlayBarTexts().contains(QString::fromUtf16(kSharedCommandsLeftMessage)));
        // A value typed afterwards goes under the new name.
        field(QStringLiteral("customValue_room"))->setFocus();
        QTest::keyClick(field(QStringLiteral("customValue_room")), Qt::Key_End);
        QTest::keyClick(field(QStringLiteral("customValue_room")), Qt::Key_3);
        QTRY_COMPARE(storedButton(QStringLiteral("bf"))->customValueMappings["room"], Json("123"));
        // Only blanks around the same name: nothing.
        const int notices = host().sink().notices;
        rename(QStringLiteral("room"), QStringLiteral("room  "));
        // The trimmed name equals the old one, so there is no edit, and the sink is not told of
        // any.
        QCOMPARE(host().sink().notices, notices);
        // selectedValue is a button's own to pin.
        rename(QStringLiteral("value1"), QStringLiteral("selectedValue"));
        // The key just renamed goes to the end again, which puts room first.
        QTRY_COMPARE(mappingKeysOf(storedButton(QStringLiteral("bf"))->customValueMappings), (QStringList{"room", "selectedValue"}));
    }

    void renameLeavesASharedCommand()
    {
        open();
        select(QStringLiteral("bf2"), QStringLiteral("buttonCard"));
        const LayoutCommand before = storedCommand(QStringLiteral("cs"));
        rename(QStringLiteral("zone"), QStringLiteral("room"));
        QTRY_COMPARE(mappingKeysOf(storedButton(QStringLiteral("bf2"))->customValueMappings), QStringList{"room"});
        // The button's own table is renamed all the same, and the user is told exactly once that
        // the command was left alone.
        QTRY_COMPARE(overlayBarTexts().count(QString::fromUtf16(kSharedCommandsLeftMessage)), 1);
        // The member b2 uses cs as well, and its {{zone}} would lose its value if the payload were
        // rewritten for bf2.
        QCOMPARE(storedCommand(QStringLiteral("cs")), before);
    }

    void removeCommitsATypedNameFirst()
    {
        open();
        select(QStringLiteral("bf"), QStringLiteral("buttonCard"));
        QTRY_VERIFY(field(QStringLiteral("customValue_name_zone")));
        test::retype(field(QStringLiteral("customValue_name_zone")), QStringLiteral("room"));
        // The row is still found under zone, because the typed name has not been committed yet.
        // The click first carries out the rename and then removes the row under its new name.
        mappingRow(QStringLiteral("customValue_zone"))->findChild<QToolButton *>(QStringLiteral("removeMapping"))->click();
        QTRY_COMPARE(storedButton(QStringLiteral("bf"))->customValueMappings, Json::object());
        // The rename has reached the command before the removal, so the payload says {{room}}
        // although no mapping of either name is left.
        QCOMPARE(storedCommand(QStringLiteral("cf")).payloadString, QStringLiteral("SET {{room}} {{room}} {{zone2}}"));
        QTRY_VERIFY(shown(QStringLiteral("noCustomValueMappings")));
        QVERIFY(!field(QStringLiteral("customValue_room")));
        QVERIFY(!field(QStringLiteral("customValue_name_room")));
    }

    void groupTableRewritesItsTemplatesAndSharedCommand()
    {
        open();
        host().controller().selectGroup(*group(QStringLiteral("g")));
        QTRY_VERIFY(shown(QStringLiteral("groupIdCard")));
        // The group's rows are built straight into a window of the test. The layout makes them
        // children of that window, so they are deleted with it when the test ends.
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        for (QWidget *row : CustomValueMappingRows::buildRows(panel(), CustomValueMappingRows::groupTable(panel())))
            column->addWidget(row);
        window.show();
        window.activateWindow();
        // Keyboard focus goes only to a widget in the active window, so typing waits for the
        // activation.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The panel's field lookup knows these rows too, although they stand outside its body. The
        // key carries the group's id: group_custom_g_name_zone.
        QLineEdit *name = field(QStringLiteral("group_custom_g_name_zone"));
        QVERIFY(name);
        test::retype(name, QStringLiteral("room"));
        QTest::keyClick(name, Qt::Key_Return);
        QTRY_COMPARE(mappingKeysOf(group(QStringLiteral("g"))->customValueMappings), QStringList{"room"});
        QCOMPARE(group(QStringLiteral("g"))->commandTemplate, QStringLiteral("IN {{room}}"));
        // Both templates follow the rename, while {{index}} is left as it is.
        QCOMPARE(group(QStringLiteral("g"))->labelTemplate, QStringLiteral("L {{room}} {{index}}"));
        // The group is still without a target of its own after its command template was rewritten.
        QCOMPARE(group(QStringLiteral("g"))->target, std::nullopt);
        // Its member's override is the group's own business.
        QCOMPARE(storedCommand(QStringLiteral("cg")).payloadString, QStringLiteral("GROUP {{room}}"));
        QVERIFY(host().sink().reports.contains(QStringLiteral("group g with cg")));
        CustomValueMappingRows::addGroupMapping(panel());
        // A mapping added to the group is appended behind the existing ones under the first
        // generated name.
        QTRY_COMPARE(mappingKeysOf(group(QStringLiteral("g"))->customValueMappings), (QStringList{"room", "value1"}));
    }

    void memberTableLeavesTheGroupsCommand()
    {
        open();
        select(QStringLiteral("b1"), QStringLiteral("buttonCard"));
        rename(QStringLiteral("zone"), QStringLiteral("room"));
        QTRY_COMPARE(mappingKeysOf(storedButton(QStringLiteral("b1"))->customValueMappings), QStringList{"room"});
        QTRY_VERIFY(overlayBarTexts().contains(QString::fromUtf16(kSharedCommandsLeftMessage)));
        // Seen from the member, cg is the group's command too, so a rename in b1's table leaves
        // its payload alone and says so. The same rename made in the group's table does rewrite
        // it.
        QCOMPARE(storedCommand(QStringLiteral("cg")).payloadString, QStringLiteral("GROUP {{zone}}"));
    }

    void drivenTextIsReadOnly()
    {
        open();
        select(QStringLiteral("txt2"), QStringLiteral("textCard"));
        // txt2 is bound to the radio group's variable, so its text comes from there and cannot be
        // typed.
        QVERIFY(field(QStringLiteral("text"))->isReadOnly());
        QCOMPARE(shown<QLabel>(QStringLiteral("drivenHint"))->text(), QStringLiteral("Driven by selected variable"));
        select(QStringLiteral("txt"), QStringLiteral("textCard"));
        // txt has a variable as well, v_txt, but one that its own typing writes, so its field
        // stays editable. This also shows that the read-only state does not stay on from txt2.
        QVERIFY(!field(QStringLiteral("text"))->isReadOnly());
        QVERIFY(!shown(QStringLiteral("drivenHint")));
    }

    void typingWritesTheOwnVariable()
    {
        open();
        select(QStringLiteral("txt"), QStringLiteral("textCard"));
        test::retype(field(QStringLiteral("text")), QStringLiteral("Hello"));
        QTRY_COMPARE(storedText(QStringLiteral("txt"))->text, QStringLiteral("Hello"));
        // One typed text lands in two places: the component's own text and the value of its
        // variable.
        QTRY_COMPARE(host().document().variables().getVariableValue(QStringLiteral("v_txt")), Json("Hello"));
        // Locked on the canvas, and it stays so.
        QVERIFY(storedText(QStringLiteral("txt"))->locked);
        const QPointer<QWidget> before = panel().body();
        shown<QToolButton>(QStringLiteral("style_Strikethrough"))->click();
        QTRY_VERIFY(storedText(QStringLiteral("txt"))->strikethrough);
        // Waits for the new body, because the button just clicked would show itself checked
        // without the model's help. The button in the new body is set from the stored style.
        QTRY_VERIFY(panel().body() != before && shown<QToolButton>(QStringLiteral("style_Strikethrough")));
        QVERIFY(shown<QToolButton>(QStringLiteral("style_Strikethrough"))->isChecked());
        shown<QToolButton>(QStringLiteral("style_Strikethrough"))->click();
        QTRY_VERIFY(!storedText(QStringLiteral("txt"))->strikethrough);
        QVERIFY(storedText(QStringLiteral("txt"))->locked);
    }

    // A stored value of 0 stands for no size at all. Zero, a negative number, letters and an
    // emptied field end that way, and only 18.5 is kept.
    void fontSizeTexts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::newRow("zero") << "0" << 0.0;
        QTest::newRow("negative") << "-3" << 0.0;
        QTest::newRow("letters") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("decimal") << "18.5" << 18.5;
    }
    void fontSizeTexts()
    {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        open();
        select(QStringLiteral("txt"), QStringLiteral("textCard"));
        // txt shows a plain 14, while tf, which has 14 stored, shows it further down through
        // shownNumber with one decimal.
        QCOMPARE(field(QStringLiteral("text_fontSize"))->text(), QStringLiteral("14"));
        test::retype(field(QStringLiteral("text_fontSize")), typed);
        if (stored > 0)
            QTRY_COMPARE(storedText(QStringLiteral("txt"))->fontSize, stored);
        else
            QCOMPARE(storedText(QStringLiteral("txt"))->fontSize, std::nullopt);
        // The field keeps what was typed even when no size came of it.
        QCOMPARE(field(QStringLiteral("text_fontSize"))->text(), typed);
        QVERIFY(storedText(QStringLiteral("txt"))->locked);

        select(QStringLiteral("tf"), QStringLiteral("textCard"));
        QTRY_COMPARE(field(QStringLiteral("text_fontSize"))->text(), shownNumber(14.0, 1));
    }

    // Two window sizes by three selections give six rows, named like "bf 800".
    void screens_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("selection");
        for (const QString &size : QStringList{"800", "1920"})
            for (const QString &selection : QStringList{"bf", "b1", "txt2"})
                QTest::addRow("%s %s", qPrintable(selection), qPrintable(size)) << size << selection;
    }
    void screens()
    {
        QFETCH(QString, size);
        QFETCH(QString, selection);
        open(buttonTextWindowSize(size));
        // Of the three ids only txt2 starts with t, and it is the one with a text card.
        select(selection, selection.startsWith(u't') ? QStringLiteral("textCard") : QStringLiteral("buttonCard"));
        // The picture's name holds the kind of selection and the width: b1 at 800 gives
        // property_panel_member_button_800.
        const QString base = QStringLiteral("property_panel_") + (selection == u"b1" ? QStringLiteral("member_button")
                                                                  : selection == u"bf" ? QStringLiteral("button")
                                                                                       : QStringLiteral("text"))
            + u'_' + size;
        test::saveScreenshot(m_host.get(), base);
        KELZO_VERIFY_TEXT_FITS(m_host->sidebar());
        // The sidebar has the same fixed width in the small window as in the large one.
        QCOMPARE(m_host->sidebar()->width(), PropertyPanel::kWidth);
        // The card's lower part too.
        auto *scroll = m_host->sidebar()->findChild<QScrollArea *>();
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        // Both sides are read again on each try, so the check also waits for a maximum that still
        // changes while the layout settles.
        QTRY_COMPARE(scroll->verticalScrollBar()->value(), scroll->verticalScrollBar()->maximum());
        // The suffix keeps the second picture from taking the name of the first.
        test::saveScreenshot(m_host.get(), base + QStringLiteral("_end"));
        KELZO_VERIFY_TEXT_FITS(m_host->sidebar());
    }
};

QTEST_MAIN(PropertyPanelButtonTextTest)
#include "tst_property_panel_button_text.moc"
