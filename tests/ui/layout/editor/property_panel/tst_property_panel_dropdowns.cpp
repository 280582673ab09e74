// The plain and the labelled dropdown cards of the property panel beside a
// real editing canvas: how the option and display-label texts are split and
// the line warning of counts that differ, a member's card without option
// fields and with the override of its group's command, the labelled one's
// shape and radius, bindings and label bookkeeping; pictures of both cards,
// free and grouped, at the smallest and largest window.
#include "core/layout/editor/group_label_template.h"
#include "ui/widgets/number_field.h"
#include "core/layout/model/dropdown_components.h"
#include "tst_property_panel_sections.h"
#include "ui/base/theme.h"

#include <QLabel>
#include <QPlainTextEdit>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// dd (options a, b labelled A, B) free, or with `groupedDd` the member of a
// dropdown group gdd; dwl (label "Source", options 1, 2) free, or with
// `groupedDwl` the member of gd, a labelled dropdown group with the label
// template "Src {{index}}".
QString dropdownLayout(bool groupedDd, bool groupedDwl)
{
    // The shared sections layout is edited as JSON and turned back into text, so the panel loads
    // it the way it would load any other layout text.
    Json model = parseJson(test::sectionsLayoutText().toUtf8());
    Json groups = Json::array();
    Json dropdownGroup;
    // The group gd is copied before it may be dropped, because the copy later serves as the
    // pattern for gdd even when gd itself is left out of the layout.
    for (const Json &group : model["buttonGroups"]) {
        if (group.value("id", "") == "gd")
            dropdownGroup = group;
        // Only gd depends on `groupedDwl`; the other groups pass through in their old order.
        // Without gd in the list, dwl is a free component.
        if (group.value("id", "") != "gd" || groupedDwl)
            groups.push_back(group);
    }
    model["buttonGroups"] = groups;
    // Finds nothing when gd was dropped above. The edits reach the model but not the copy in
    // `dropdownGroup`, so gdd does not pick up the "Src {{index}}" template from here.
    for (Json &group : model["buttonGroups"])
        if (group.value("id", "") == "gd") {
            group["childType"] = "dropdownWithLabel";
            group["labelTemplate"] = "Src {{index}}";
            group["sharedCommandId"] = "c2";
        }
    // Membership is written on both sides: dd gets its index value 0, and gdd lists dd as its only
    // member. Keys of gd that are not overwritten here carry over to gdd from the copy.
    if (groupedDd) {
        Json &dd = test::componentJson(model["pages"][0]["components"], "dd");
        dd["groupIndexValues"] = Json{{"index", 0}};
        dropdownGroup["id"] = "gdd";
        dropdownGroup["name"] = "Dropdowns";
        dropdownGroup["componentIds"] = Json::array({"dd"});
        dropdownGroup["childType"] = "dropdown";
        dropdownGroup["sharedCommandId"] = "c2";
        model["buttonGroups"].push_back(dropdownGroup);
    }
    return toJsonText(model);
}

// Replaces the whole text the way typing over a selection does: with everything selected, the
// inserted text takes the place of the old one. QVERIFY returns from this helper only, so after a
// null field the calling test is marked failed but still runs on.
void typeOptionText(QPlainTextEdit *field, const QString &text)
{
    QVERIFY(field);
    field->setFocus();
    field->selectAll();
    field->insertPlainText(text);
}

} // namespace

// Each test opens its own layout in the shared `m_panel`, selects a component, edits through the
// card's widgets and then compares what the document stores. Stored values are polled with the
// QTRY macros, which evaluate their expression again on every attempt; that is why the helpers
// look up components, groups and fields by name at each call instead of keeping pointers across
// edits.
class PropertyPanelDropdownsTest : public QObject
{
    Q_OBJECT

    test::SectionPanel m_panel;

    std::shared_ptr<DropdownComponent> plain() { return m_panel.storedAs<DropdownComponent>(QStringLiteral("dd")); }
    std::shared_ptr<DropdownWithLabelComponent> labelled()
    {
        return m_panel.storedAs<DropdownWithLabelComponent>(QStringLiteral("dwl"));
    }
    // Looks the group up in the current document and returns null for an unknown id. The pointer
    // leads into the document's own group list, so use it at once and fetch it again after an
    // edit.
    const ButtonGroup *group(const QString &id)
    {
        for (const ButtonGroup &g : m_panel.host->document().layout().buttonGroups)
            if (g.id == id)
                return &g;
        return nullptr;
    }
    // Selects one member inside its group and waits for its card. The selection counts as arrived
    // only when the panel has a different body than before and that body shows the card; checking
    // the card alone could accept the one from the previous selection. The QPointer turns null if
    // the old body is deleted, so no dangling address is compared.
    void selectMember(const QString &id, const QString &groupId, const QString &card)
    {
        QVERIFY2(group(groupId), qPrintable(groupId));
        const QPointer<QWidget> before = m_panel.panel().body();
        m_panel.host->controller().selectSingleInGroup(id, *group(groupId));
        QTRY_VERIFY(m_panel.panel().body() != before && m_panel.shown(card));
        m_panel.host->activate();
    }
    QPlainTextEdit *textField(const QString &key) { return m_panel.panel().textField(key); }

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }
    // Runs after every test and every data row, failed ones included, so no edit of one row is
    // carried into the next.
    void cleanup() { m_panel.host.reset(); }

    void optionTexts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("options");
        // Splitting at the bars gives four parts; they are trimmed, the blank third one is dropped
        // and three options remain.
        QTest::newRow("empty part dropped") << "A | B |  | C" << QStringList{"A", "B", "C"};
        // Three blank parts leave an empty list, not a list of empty strings.
        QTest::newRow("separators only") << " | |" << QStringList{};
        QTest::newRow("A||B") << "A||B" << QStringList{"A", "B"};
    }
    void optionTexts()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, options);
        m_panel.open(dropdownLayout(false, false));
        m_panel.select(QStringLiteral("dd"), QStringLiteral("dropdownCard"));
        QCOMPARE(textField(QStringLiteral("dd_options_dd"))->toPlainText(), QStringLiteral("a|b"));
        typeOptionText(textField(QStringLiteral("dd_options_dd")), typed);
        QTRY_COMPARE(plain()->options, options);
        // The field keeps the text as typed.
        QTRY_VERIFY(m_panel.shown(QStringLiteral("field_dd_options_dd")));
        QCOMPARE(textField(QStringLiteral("dd_options_dd"))->toPlainText(), typed);
    }

    void displayLabelTexts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("cleared");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("countLine");
        // Unlike in the options, an empty part between two bars counts as a label here: "x||y"
        // gives three entries against the two options a and b, hence the count line.
        QTest::newRow("x||y keeps the empty one") << "x||y" << false << QStringList{"x", "", "y"}
                                                  << "3 labels for 2 options";
        QTest::newRow("as many as options") << "X | Y" << false << QStringList{"X", "Y"} << "";
        QTest::newRow("one label") << "solo" << false << QStringList{"solo"} << "1 label for 2 options";
        // Text with nothing but blanks and bars removes the labels altogether: the optional
        // becomes empty instead of holding three empty strings. The `labels` column is not read
        // for this row.
        QTest::newRow("blank clears") << " |  | " << true << QStringList{} << "";
    }
    void displayLabelTexts()
    {
        QFETCH(QString, typed);
        QFETCH(bool, cleared);
        QFETCH(QStringList, labels);
        QFETCH(QString, countLine);
        m_panel.open(dropdownLayout(false, false));
        m_panel.select(QStringLiteral("dd"), QStringLiteral("dropdownCard"));
        QCOMPARE(textField(QStringLiteral("dd_displayLabels_dd"))->toPlainText(), QStringLiteral("A|B"));
        QVERIFY(!m_panel.shown(QStringLiteral("displayLabelsCountNote")));
        typeOptionText(textField(QStringLiteral("dd_displayLabels_dd")), typed);
        if (cleared)
            QTRY_COMPARE(plain()->displayLabels, std::nullopt);
        else
            QTRY_COMPARE(plain()->displayLabels, labels);
        // Editing the labels must not touch the options, even when the counts differ.
        QCOMPARE(plain()->options, (QStringList{"a", "b"}));
        if (countLine.isEmpty()) {
            // The wait for the field comes first, so that the missing note is read from a card
            // that is really there and not from a panel without one.
            QTRY_VERIFY(m_panel.shown(QStringLiteral("field_dd_displayLabels_dd")));
            QVERIFY(!m_panel.shown(QStringLiteral("displayLabelsCountNote")));
        } else {
            QTRY_VERIFY(m_panel.shown<QLabel>(QStringLiteral("displayLabelsCountNote")));
            QCOMPARE(m_panel.shown<QLabel>(QStringLiteral("displayLabelsCountNote"))->text(), countLine);
        }
    }

    void groupedPlainDropdownOverridesTheGroupCommand()
    {
        m_panel.open(dropdownLayout(true, false));
        selectMember(QStringLiteral("dd"), QStringLiteral("gdd"), QStringLiteral("dropdownCard"));
        // A group member shows neither the options nor the display labels field on its own card.
        QVERIFY(!m_panel.shown(QStringLiteral("field_dd_options_dd")));
        QVERIFY(!m_panel.shown(QStringLiteral("field_dd_displayLabels_dd")));
        QComboBox *override = m_panel.commandPicker(QStringLiteral("overrideCommandPicker"));
        QVERIFY(override);
        QCOMPARE(override->itemText(0), QStringLiteral("Use group command"));
        test::SectionPanel::chooseData(override, QStringLiteral("c1"));
        QTRY_COMPARE(plain()->overrideCommandId, QStringLiteral("c1"));
        // The picker is looked up again by name after the edit instead of reusing `override`,
        // which may belong to a card that has since been replaced.
        QTRY_COMPARE(m_panel.commandPicker(QStringLiteral("overrideCommandPicker"))->currentData().toString(),
                     QStringLiteral("c1"));
        // This first entry stands for no override: choosing it empties the optional rather than
        // storing an id.
        test::SectionPanel::choose(m_panel.commandPicker(QStringLiteral("overrideCommandPicker")),
                                   QStringLiteral("Use group command"));
        QTRY_COMPARE(plain()->overrideCommandId, std::nullopt);
    }

    void labelledMemberShowsGroupCommand()
    {
        m_panel.open(dropdownLayout(false, true));
        selectMember(QStringLiteral("dwl"), QStringLiteral("gd"), QStringLiteral("dropdownWithLabelCard"));
        QVERIFY(!m_panel.shown(QStringLiteral("field_dwl_options_dwl")));
        // A labelled member has two command fields side by side: this one, captioned for the
        // group, and the override picker checked below.
        auto *frame = m_panel.shown<CommandFieldFrame>(QStringLiteral("commandPicker"));
        QVERIFY(frame);
        QCOMPARE(frame->caption()->text(), QStringLiteral("Group command"));
        QVERIFY(m_panel.commandPicker(QStringLiteral("overrideCommandPicker")));
        test::SectionPanel::chooseData(frame->picker(), QStringLiteral("c1"));
        QTRY_COMPARE(labelled()->commandId, QStringLiteral("c1"));
        // Every further edit first waits until the picker can be found again, as the one used
        // before may be gone.
        QTRY_VERIFY(m_panel.commandPicker(QStringLiteral("commandPicker")));
        test::SectionPanel::choose(m_panel.commandPicker(QStringLiteral("commandPicker")), QStringLiteral("None"));
        QTRY_COMPARE(labelled()->commandId, std::nullopt);
        QTRY_VERIFY(m_panel.picker(QStringLiteral("macroPicker")));
        test::SectionPanel::chooseData(m_panel.picker(QStringLiteral("macroPicker")), QStringLiteral("m2"));
        QTRY_COMPARE(labelled()->macroId, QStringLiteral("m2"));
        QTRY_VERIFY(m_panel.picker(QStringLiteral("macroPicker")));
        test::SectionPanel::choose(m_panel.picker(QStringLiteral("macroPicker")), QStringLiteral("None"));
        QTRY_COMPARE(labelled()->macroId, std::nullopt);
    }

    void freeLabelledDropdownHasOptionsAndCommand()
    {
        m_panel.open(dropdownLayout(false, false));
        m_panel.select(QStringLiteral("dwl"), QStringLiteral("dropdownWithLabelCard"));
        QVERIFY(m_panel.shown(QStringLiteral("field_dwl_options_dwl")));
        QCOMPARE(textField(QStringLiteral("dwl_options_dwl"))->toPlainText(), QStringLiteral("1|2"));
        QCOMPARE(m_panel.shown<CommandFieldFrame>(QStringLiteral("commandPicker"))->caption()->text(),
                 QStringLiteral("Command"));
        QVERIFY(!m_panel.commandPicker(QStringLiteral("overrideCommandPicker")));
        // Only the bars separate options; the space inside "HDMI 1" stays, and the list grows from
        // two entries to three.
        typeOptionText(textField(QStringLiteral("dwl_options_dwl")), QStringLiteral("HDMI 1|HDMI 2|HDMI 3"));
        QTRY_COMPARE(labelled()->options, (QStringList{"HDMI 1", "HDMI 2", "HDMI 3"}));
    }

    void shapeHidesTheRadiusAndKeepsIt()
    {
        m_panel.open(dropdownLayout(false, false));
        m_panel.select(QStringLiteral("dwl"), QStringLiteral("dropdownWithLabelCard"));
        QCOMPARE(m_panel.field(QStringLiteral("dwl_borderRadius"))->text(), shownNumber(4.0, 1));
        // A negative radius is not taken over: the stored value stays at 4.0, while 9.5 below is
        // accepted.
        test::SectionPanel::paste(m_panel.field(QStringLiteral("dwl_borderRadius")), QStringLiteral("-2"));
        QCOMPARE(labelled()->borderRadius, 4.0);
        test::SectionPanel::paste(m_panel.field(QStringLiteral("dwl_borderRadius")), QStringLiteral("9.5"));
        QTRY_COMPARE(labelled()->borderRadius, 9.5);
        QTRY_VERIFY(m_panel.picker(QStringLiteral("shapePicker")));
        test::SectionPanel::choose(m_panel.picker(QStringLiteral("shapePicker")), QStringLiteral("Square"));
        QTRY_COMPARE(labelled()->shape, ButtonShape::square);
        QTRY_VERIFY(!m_panel.shown(QStringLiteral("field_dwl_borderRadius")));
        // Hiding the field for the square shape leaves the stored 9.5 in place instead of clearing
        // it.
        QCOMPARE(labelled()->borderRadius, 9.5);
    }

    void labelBookkeeping_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("custom");
        QTest::newRow("own label marks") << "Camera" << true;
        // "template" is a marker, not the typed text: the test swaps it for the label the group
        // resolves for this member.
        QTest::newRow("template label unmarks") << "template" << false;
        QTest::newRow("empty unmarks") << "" << false;
    }
    void labelBookkeeping()
    {
        QFETCH(QString, typed);
        QFETCH(bool, custom);
        m_panel.open(dropdownLayout(false, true));
        selectMember(QStringLiteral("dwl"), QStringLiteral("gd"), QStringLiteral("dropdownWithLabelCard"));
        QLineEdit *label = m_panel.field(QStringLiteral("dwl_label"));
        QCOMPARE(label->text(), QStringLiteral("Source"));
        // Every row first sets an own label, so that the id is in `customLabelIds`. Otherwise the
        // two unmarking rows would pass without anything having been removed.
        test::SectionPanel::paste(label, QStringLiteral("Camera"));
        QTRY_VERIFY(group(QStringLiteral("gd"))->customLabelIds.contains(QStringLiteral("dwl")));
        // The expected text is resolved from the group's template and the member's own index
        // values, so it follows the layout rather than a fixed string.
        const QString text = typed == u"template"
            ? resolveGroupLabelForChild(*group(QStringLiteral("gd")), labelled()->groupIndexValues)
            : typed;
        test::SectionPanel::paste(m_panel.field(QStringLiteral("dwl_label")), text);
        QTRY_COMPARE(labelled()->label, text);
        QTRY_COMPARE(group(QStringLiteral("gd"))->customLabelIds.contains(QStringLiteral("dwl")), custom);
    }

    void screens_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("which");
        // Two sizes times four variants make eight rows, named like "plain_grouped 800".
        for (const QString &size : QStringList{"800", "1920"})
            for (const QString &which : QStringList{"plain", "plain_grouped", "labelled", "labelled_grouped"})
                QTest::addRow("%s %s", qPrintable(which), qPrintable(size)) << size << which;
    }
    void screens()
    {
        QFETCH(QString, size);
        QFETCH(QString, which);
        // The variant name carries both choices: "plain_grouped" gives a grouped dd, "labelled" a
        // free dwl.
        const bool grouped = which.endsWith(u"grouped");
        const QString id = which.startsWith(u"plain") ? QStringLiteral("dd") : QStringLiteral("dwl");
        // At most one flag is true, so only the pictured dropdown is put into a group.
        m_panel.open(dropdownLayout(grouped && id == u"dd", grouped && id == u"dwl"), test::sectionWindowSize(size));
        const QString card = id == u"dd" ? QStringLiteral("dropdownCard") : QStringLiteral("dropdownWithLabelCard");
        if (grouped)
            selectMember(id, id == u"dd" ? QStringLiteral("gdd") : QStringLiteral("gd"), card);
        else
            m_panel.select(id, card);
        // Three long labels for the two options bring up the count line and show how long text
        // fits at both window sizes.
        if (!grouped && id == u"dd")
            typeOptionText(textField(QStringLiteral("dd_displayLabels_dd")),
                     QStringLiteral("Living room projector|Kitchen display over the counter|Patio"));
        // The picture must wait for the note, or it could be taken before the edit has reached the
        // card.
        if (!grouped && id == u"dd")
            QTRY_VERIFY(m_panel.shown(QStringLiteral("displayLabelsCountNote")));
        // The variant and size end up in the name, as in "property_panel_dropdown_labelled_1920",
        // so the rows do not overwrite each other's pictures.
        m_panel.screens(QStringLiteral("property_panel_dropdown_") + which + u'_' + size);
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included below.
QTEST_MAIN(PropertyPanelDropdownsTest)
#include "tst_property_panel_dropdowns.moc"
