// The group panel beside a real editing canvas, driven as a user drives it:
// which cards each kind of group shows, the geometry, topology (a template's
// one-row grid counted as it stands), name and option fields, the
// confirmations, the command preview, and the index mapping cards with their
// one pending edit.
#include "core/layout/design/templates/page_template_chrome.h"
#include "ui/widgets/number_field.h"
#include "core/layout/editor/group_index_mapping_edits.h"
#include "support/ui/property_panel_host.h"
#include "support/ui/widget_steps.h"
#include "tst_property_panel_group_layout.h"
#include "ui/base/theme.h"
#include "ui/layout/editor/property_panel/color_swatch_button.h"
#include "ui/layout/editor/property_panel/command_field_frame.h"
#include "ui/layout/editor/property_panel/group_index_mapping_editor.h"
#include "ui/layout/shared/variable_picker_field.h"
#include "ui/layout/shared/variable_picker_sheet.h"
#include "ui/layout/shared/layout_color_picker_dialog.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

class PropertyPanelGroupPanelTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::PropertyPanelHost> m_host;

    test::PropertyPanelHost &host() { return *m_host; }
    PropertyPanel &panel() { return m_host->panel(); }
    ButtonGroup group(const QString &id)
    {
        for (const ButtonGroup &g : host().document().layout().buttonGroups)
            if (g.id == id)
                return g;
        return {};
    }
    template <typename T = QWidget>
    T *shown(const QString &name)
    {
        QWidget *body = panel().body();
        T *found = body ? body->findChild<T *>(name) : nullptr;
        return found && found->isVisibleTo(body) ? found : nullptr;
    }
    void selectGroup(const QString &id)
    {
        host().controller().selectGroup(group(id));
        QTRY_VERIFY(shown(QStringLiteral("groupProperties")));
        QTRY_COMPARE(panel().lastGroupId(), std::optional<QString>(id));
    }
    // The texts of the body's labels.
    QStringList labelTexts()
    {
        QStringList texts;
        for (QLabel *label : panel().body()->findChildren<QLabel *>())
            if (label->isVisibleTo(panel().body()))
                texts << label->text();
        return texts;
    }
    void putGroup(const ButtonGroup &g) { host().document().putGroup(g); }
    // The whole titles of the mapping cards (a long one shows cut).
    QStringList cardTitles()
    {
        QStringList titles;
        for (QLabel *label : panel().body()->findChildren<QLabel *>(QStringLiteral("indexMappingTitle")))
            titles << label->toolTip();
        return titles;
    }

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }
    void init()
    {
        m_host = std::make_unique<test::PropertyPanelHost>(test::groupPanelLayoutText(), QSize(1280, 900));
        m_host->showAndSettle();
    }
    void cleanup() { m_host.reset(); }

    void theCardsOfAButtonGridInOrder()
    {
        selectGroup(QStringLiteral("grid"));
        QWidget *body = shown(QStringLiteral("groupProperties"));
        QStringList names;
        auto *column = qobject_cast<QBoxLayout *>(body->layout());
        for (int i = 0; i < column->count(); ++i)
            if (QWidget *w = column->itemAt(i)->widget())
                names << (w->objectName().isEmpty() ? QStringLiteral("geometry") : w->objectName());
        QCOMPARE(names, QStringList({"geometry", "alignmentCard", "groupTopologyCard", "groupStyleCard", "groupInfoCard",
                                     "groupLabelTemplateCard", "groupCommandCard", "groupVariableCard",
                                     "groupCommandTemplateCard", "groupCustomValueCard", "indexMappingCard_0",
                                     "indexMappingCard_1", "labelIndexMappingsSection", "groupActions"}));
        QVERIFY(labelTexts().contains(QStringLiteral("Number of cells: 6")));
        QVERIFY(labelTexts().contains(QStringLiteral("Cell width: 100")));
        QCOMPARE(cardTitles(), QStringList({"Row (Y) Axis: row", "Column (X) Axis: col"}));
        QVERIFY(labelTexts().contains(QStringLiteral("1 cell(s) have custom labels (preserved)")));
        QVERIFY(labelTexts().contains(QStringLiteral("Available for labels: {{row}}, {{col}}")));
        QCOMPARE(panel().fieldText(QStringLiteral("group_topo_rows_grid")), QStringLiteral("2"));
        QCOMPARE(panel().fieldText(QStringLiteral("group_topo_cols_grid")), QStringLiteral("3"));
        QCOMPARE(panel().fieldText(QStringLiteral("im_grid_1_offset")), shownNumber(1.0, 1));
        QCOMPARE(panel().fieldText(QStringLiteral("group_label_template")), QStringLiteral("R{{row}} C{{col}}"));
    }

    // What each kind of group shows beside the cards every group has.
    void whatEachGroupShows_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<QString>("swatch"); // "Mix", a colour name, or empty for none
        QTest::newRow("grid of buttons, one coloured") << "grid" << QStringList{"alignmentCard", "mixLabel"}
                                                       << QStringList{"groupDropdownOptionsCard", "udpFrame"} << "Mix";
        QTest::newRow("one member, no alignment; UDP group protocol under a TCP command")
            << "solo" << QStringList{"groupStyleCard"} << QStringList{"alignmentCard", "udpFrame", "appendCrlf", "mixLabel"}
            << "#2196f3";
        QTest::newRow("labelled dropdowns on a UDP command")
            << "drow" << QStringList{"groupStyleCard", "groupDropdownOptionsCard", "udpFrame", "appendCrlf"}
            << QStringList{"mixLabel"} << "#2196f3";
        QTest::newRow("cycle buttons have no style") << "crow" << QStringList{"alignmentCard"}
                                                     << QStringList{"groupStyleCard", "groupDropdownOptionsCard"} << "";
        QTest::newRow("plain dropdowns have options but no style")
            << "dds" << QStringList{"groupDropdownOptionsCard"} << QStringList{"groupStyleCard"} << "";
        QTest::newRow("an empty group") << "empty" << QStringList{"groupStyleCard"}
                                        << QStringList{"alignmentCard", "editGroupCommand", "templatePreview"}
                                        << "#2196f3";
    }
    void whatEachGroupShows()
    {
        QFETCH(QString, id);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        QFETCH(QString, swatch);
        selectGroup(id);
        for (const QString &name : present)
            QVERIFY2(shown(name), qPrintable(name));
        for (const QString &name : absent)
            QVERIFY2(!shown(name), qPrintable(name));
        auto *button = shown<ColorSwatchButton>(QStringLiteral("groupBackgroundSwatch"));
        if (swatch.isEmpty()) {
            QVERIFY(!button);
        } else if (swatch == u"Mix") {
            QCOMPARE(button->color().alpha(), 0);
        } else {
            QCOMPARE(button->color().name(), swatch);
        }
        if (id == u"empty") {
            QVERIFY(labelTexts().contains(QStringLiteral("Cell width: 100")));
            QVERIFY(labelTexts().contains(QStringLiteral("Cell height: 50")));
        }
    }

    void theSwatchOpensThePickerWithBlueAndRecoloursEveryMember()
    {
        selectGroup(QStringLiteral("grid"));
        shown<ColorSwatchButton>(QStringLiteral("groupBackgroundSwatch"))->click();
        auto *dialog = test::shownWindow<LayoutColorPickerDialog>(QStringLiteral("groupBackgroundDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->selectedColor().name(), QStringLiteral("#2196f3"));
        dialog->setSelected(QColor(Qt::green), 1);
        dialog->okButton()->click();
        QTRY_VERIFY(!shown(QStringLiteral("mixLabel")));
        for (int i = 0; i < 6; ++i)
            QCOMPARE(std::static_pointer_cast<ButtonComponent>(host().stored(QStringLiteral("gb%1").arg(i)))->backgroundColor,
                     std::optional<QColor>(QColor(Qt::green)));
        shown<QToolButton>(QStringLiteral("clearGroupBackground"))->click();
        QTRY_VERIFY(!std::static_pointer_cast<ButtonComponent>(host().stored(QStringLiteral("gb3")))->backgroundColor);
    }

    void visualFeedbackShowsOnlyWithAVariable()
    {
        selectGroup(QStringLiteral("grid"));
        QVERIFY(!shown(QStringLiteral("groupVisualFeedback")));
        Q_EMIT shown<VariablePickerField>(QStringLiteral("groupVariable"))->chosen(QStringLiteral("v_sel"));
        QTRY_VERIFY(shown(QStringLiteral("groupVisualFeedback")));
        QCOMPARE(group(QStringLiteral("grid")).sharedVariableId, std::optional<QString>(QStringLiteral("v_sel")));
        shown<QCheckBox>(QStringLiteral("groupVisualFeedback"))->click();
        QTRY_VERIFY(!group(QStringLiteral("grid")).sharedVariableShowSelected);
        Q_EMIT shown<VariablePickerField>(QStringLiteral("groupVariable"))->chosen(std::nullopt);
        QTRY_VERIFY(!shown(QStringLiteral("groupVisualFeedback")));
        QVERIFY(!group(QStringLiteral("grid")).sharedVariableId);
    }

    void theTopologyAppliesOnlyWithItsButtonOrEnter_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected"); // columns/rows/cells
        QTest::newRow("grid rows") << "grid" << "group_topo_rows_grid" << "4" << "3/4/-";
        QTest::newRow("grid, text that is no number") << "grid" << "group_topo_cols_grid" << "x" << "3/2/-";
        QTest::newRow("row length") << "crow" << "group_topo_cells_crow" << "5" << "-/-/5";
    }
    void theTopologyAppliesOnlyWithItsButtonOrEnter()
    {
        QFETCH(QString, id);
        QFETCH(QString, key);
        QFETCH(QString, typed);
        selectGroup(id);
        QStringList requests; // group columns/rows/cells
        connect(&panel(), &PropertyPanel::groupTopologyResizeRequested, this,
                [&](const ButtonGroup &g, std::optional<qint64> columns, std::optional<qint64> rows,
                    std::optional<qint64> cells) {
                    const auto text = [](std::optional<qint64> v) { return v ? QString::number(*v) : QStringLiteral("-"); };
                    requests << g.id + u' ' + text(columns) + u'/' + text(rows) + u'/' + text(cells);
                });
        host().activate();
        test::retype(panel().lineField(key), typed);
        QTest::keyClick(panel().lineField(key), Qt::Key_Tab);
        QTRY_VERIFY(!panel().lineField(key)->hasFocus());
        QCOMPARE(requests.size(), 0);
        shown<QPushButton>(QStringLiteral("applyTopology"))->click();
        QCOMPARE(requests.size(), 1);
        QFETCH(QString, expected);
        QCOMPARE(requests.first(), id + u' ' + expected);
        panel().lineField(key)->setFocus();
        QTest::keyClick(panel().lineField(key), Qt::Key_Return);
        QTRY_COMPARE(requests.size(), 2);
    }

    // A template's deck of five buttons in one row: Rows 1, Columns 5, though
    // its only index mapping counts the cells 0 to 4.
    void aDeckRowShowsItsTrueRowsAndColumns()
    {
        int next = 0;
        const IdGenerator ids = [&next] { return QStringLiteral("deck%1").arg(next++); };
        const TemplateChromeSet set = PageTemplateChrome::matrixUtilityChrome(ids, 400);
        const ButtonGroup deck = set.groups.first();
        for (const ComponentPtr &c : set.components)
            if (deck.componentIds.contains(c->id))
                QVERIFY(host().document().addComponent(QStringLiteral("p1"), c));
        putGroup(deck);
        selectGroup(deck.id);
        QCOMPARE(panel().fieldText(QStringLiteral("group_topo_rows_") + deck.id), QStringLiteral("1"));
        QCOMPARE(panel().fieldText(QStringLiteral("group_topo_cols_") + deck.id), QStringLiteral("5"));
        test::saveScreenshot(host().sidebar(), QStringLiteral("property_panel_group_deck_row"));
    }

    void geometryFieldsCommitOnLeaving()
    {
        selectGroup(QStringLiteral("grid"));
        QCOMPARE(panel().fieldText(QStringLiteral("group_width")), QStringLiteral("320"));
        host().activate();
        test::retype(panel().lineField(QStringLiteral("group_x")), QStringLiteral("40"));
        QCOMPARE(host().stored(QStringLiteral("gb0"))->x, 20.0);
        QTest::keyClick(panel().lineField(QStringLiteral("group_x")), Qt::Key_Tab);
        QTRY_COMPARE(host().stored(QStringLiteral("gb0"))->x, 40.0);
        QCOMPARE(host().stored(QStringLiteral("gb5"))->x, 260.0);
        test::retype(panel().lineField(QStringLiteral("group_width")), QStringLiteral("0"));
        QTest::keyClick(panel().lineField(QStringLiteral("group_width")), Qt::Key_Return);
        QCOMPARE(host().stored(QStringLiteral("gb0"))->width, 100.0);
        QCOMPARE(panel().fieldText(QStringLiteral("group_x")), QStringLiteral("40"));
    }

    void theNameKeepsBlanksOnEnterAndSaveTrimsThem()
    {
        selectGroup(QStringLiteral("grid"));
        host().activate();
        QLineEdit *name = panel().lineField(QStringLiteral("group_name"));
        test::retype(name, QStringLiteral("  Matrix A "));
        QCOMPARE(group(QStringLiteral("grid")).name, QStringLiteral("Matrix"));
        QTest::keyClick(name, Qt::Key_Return);
        QTRY_COMPARE(group(QStringLiteral("grid")).name, QStringLiteral("  Matrix A "));
        shown<QPushButton>(QStringLiteral("saveGroupChanges"))->click();
        QTRY_COMPARE(group(QStringLiteral("grid")).name, QStringLiteral("Matrix A"));
        QTRY_VERIFY(test::shownMessages(&panel()).contains(QStringLiteral("Group changes saved")));
    }

    void theConfirmations_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("dialogName");
        QTest::addColumn<QString>("accept");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("ungroup") << "ungroupGroup" << "ungroupDialog" << "ungroupButton" << "Ungroup"
                                 << "Are you sure you want to ungroup \"Matrix\"?\n\nThis will remove the group "
                                    "association but keep all 6 buttons on the canvas.";
        const QString deleteText = QStringLiteral(
            "Are you sure you want to delete the group \"Matrix\"?\n\nThis will permanently remove all 6 buttons from "
            "the canvas.\n\nCommands associated with these buttons will be preserved and can be reused later.");
        QTest::newRow("delete") << "deleteGroup" << "deleteGroupDialog" << "deleteButton" << "Delete Group" << deleteText;
        QTest::newRow("delete from the header") << "header" << "deleteGroupDialog" << "deleteButton" << "Delete Group"
                                                << deleteText;
    }
    void theConfirmations()
    {
        QFETCH(QString, button);
        QFETCH(QString, dialogName);
        QFETCH(QString, accept);
        selectGroup(QStringLiteral("grid"));
        QSignalSpy ungroups(&panel(), &PropertyPanel::ungroupGroupRequested);
        QSignalSpy deletes(&panel(), &PropertyPanel::deleteGroupRequested);
        const auto open = [&] {
            if (button == u"header")
                shown<QToolButton>(QStringLiteral("deleteButton"))->click();
            else
                shown<QPushButton>(button)->click();
            return test::shownWindow<QDialog>(dialogName);
        };
        QPointer<QDialog> dialog = open();
        QVERIFY(dialog);
        QTEST(dialog->windowTitle(), "title");
        QTEST(dialog->findChild<QLabel *>(QStringLiteral("messageText"))->text(), "message");
        QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("cancelButton"))->text(), QStringLiteral("Cancel"));
        QCOMPARE(dialog->findChild<QPushButton *>(accept)->text(), QString(QTest::currentDataTag()).startsWith(u"ungroup")
                                                                       ? QStringLiteral("Ungroup")
                                                                       : QStringLiteral("Delete"));
        // Ungrouping keeps the buttons (orange); deleting removes them (red).
        QPushButton *accepting = dialog->findChild<QPushButton *>(accept);
        if (accept == u"ungroupButton")
            QCOMPARE(accepting->palette().color(QPalette::ButtonText), QColor(0xFFFF9800u));
        else
            QCOMPARE(accepting->property("kind").toString(), QStringLiteral("destructive"));
        dialog->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
        QTRY_VERIFY(!dialog);
        QCOMPARE(ungroups.size() + deletes.size(), 0);
        QVERIFY(!group(QStringLiteral("grid")).id.isEmpty());

        dialog = open();
        dialog->findChild<QPushButton *>(accept)->click();
        QTRY_COMPARE(ungroups.size() + deletes.size(), 1);
        QCOMPARE((ungroups.isEmpty() ? deletes : ungroups).first().first().toString(), QStringLiteral("grid"));
    }

    void resetAsksThePageAtOnce()
    {
        selectGroup(QStringLiteral("crow"));
        QSignalSpy resets(&panel(), &PropertyPanel::resetGroupRequested);
        shown<QPushButton>(QStringLiteral("resetGroupLayout"))->click();
        QCOMPARE(resets.size(), 1);
        QCOMPARE(resets.first().first().toString(), QStringLiteral("crow"));
    }

    void theCommandChoiceAndItsPreview()
    {
        selectGroup(QStringLiteral("grid"));
        QStringList edits;
        connect(&panel(), &PropertyPanel::editCommandRequested, this,
                [&](const LayoutCommand &command) { edits << command.id; });
        shown<QPushButton>(QStringLiteral("editGroupCommand"))->click();
        QCOMPARE(edits, QStringList{"c_tcp"});
        QCOMPARE(shown<QLabel>(QStringLiteral("templatePreview"))->text(), QStringLiteral("IN 0 OUT 1"));

        QComboBox *picker = shown<CommandFieldFrame>(QStringLiteral("groupCommandPicker"))->picker();
        Q_EMIT picker->activated(picker->findData(QStringLiteral("c_http")));
        QTRY_COMPARE(group(QStringLiteral("grid")).sharedCommandId, std::optional<QString>(QStringLiteral("c_http")));
        QCOMPARE(group(QStringLiteral("grid")).protocol, Protocol::http);
        // Credentials in the template never show.
        QTRY_VERIFY(shown<QLabel>(QStringLiteral("templatePreview"))
                    && shown<QLabel>(QStringLiteral("templatePreview"))->text().contains(u"Authorization"));
        const QString preview = shown<QLabel>(QStringLiteral("templatePreview"))->text();
        QVERIFY2(!preview.contains(u"secret") && !preview.contains(u"Zm9v"), qPrintable(preview));
        QVERIFY2(preview.contains(QStringLiteral("admin:\u2022\u2022\u2022\u2022@10.0.0.7/0")), qPrintable(preview));
        QVERIFY(preview.contains(QStringLiteral("Authorization: \u2022\u2022\u2022\u2022")));

        picker = shown<CommandFieldFrame>(QStringLiteral("groupCommandPicker"))->picker();
        Q_EMIT picker->activated(0);
        QTRY_VERIFY(!group(QStringLiteral("grid")).sharedCommandId);
        QTRY_VERIFY(!shown(QStringLiteral("editGroupCommand")));
        QVERIFY(!shown(QStringLiteral("templatePreview")));
    }

    void theUdpOptions()
    {
        selectGroup(QStringLiteral("drow"));
        auto *crlf = shown<QCheckBox>(QStringLiteral("appendCrlf"));
        QCOMPARE(crlf->checkState(), Qt::PartiallyChecked);
        crlf->click(); // partly → checked
        QTRY_COMPARE(group(QStringLiteral("drow")).appendCrlf, std::optional<bool>(true));
        shown<QCheckBox>(QStringLiteral("appendCrlf"))->click();
        QTRY_COMPARE(group(QStringLiteral("drow")).appendCrlf, std::optional<bool>(false));
        shown<QCheckBox>(QStringLiteral("appendCrlf"))->click();
        QTRY_VERIFY(!group(QStringLiteral("drow")).appendCrlf);
        auto *frame = shown<QComboBox>(QStringLiteral("udpFrame"));
        Q_EMIT frame->activated(1);
        QTRY_COMPARE(group(QStringLiteral("drow")).udpFrame, std::optional<QString>(QStringLiteral("zuze")));
        Q_EMIT shown<QComboBox>(QStringLiteral("udpFrame"))->activated(0);
        QTRY_VERIFY(!group(QStringLiteral("drow")).udpFrame);
        auto *macro = shown<QComboBox>(QStringLiteral("groupMacroPicker"));
        Q_EMIT macro->activated(macro->findData(QStringLiteral("m1")));
        QTRY_COMPARE(group(QStringLiteral("drow")).sharedMacroId, std::optional<QString>(QStringLiteral("m1")));
        Q_EMIT shown<QComboBox>(QStringLiteral("groupMacroPicker"))->activated(0);
        QTRY_VERIFY(!group(QStringLiteral("drow")).sharedMacroId);
    }

    void optionsAreStoredPerKeystroke_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("options, emptied") << "group_options_drow" << "" << QStringList{};
        QTest::newRow("options") << "group_options_drow" << " A | |B" << QStringList{"A", "B"};
        QTest::newRow("display labels keep empty places") << "group_display_labels_drow" << "A||C"
                                                          << QStringList{"A", "", "C"};
        QTest::newRow("a lone bar stores none") << "group_display_labels_drow" << "|" << QStringList{};
    }
    void optionsAreStoredPerKeystroke()
    {
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(QStringList, stored);
        selectGroup(QStringLiteral("drow"));
        host().activate();
        QPlainTextEdit *field = panel().textField(key);
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, typed);
        const ButtonGroup g = group(QStringLiteral("drow"));
        QCOMPARE(key.contains(u"display") ? g.optionsDisplayLabels.value_or(QStringList{"unset"})
                                          : g.optionsList.value_or(QStringList{"unset"}),
                 stored);
        QCOMPARE(field->toPlainText(), typed);
    }

    void applyTemplateRelabelsTheMembers()
    {
        selectGroup(QStringLiteral("drow"));
        QCOMPARE(panel().fieldText(QStringLiteral("group_label_template")), QStringLiteral("Input {{labelIndex}}"));
        panel().lineField(QStringLiteral("group_label_template"))->setText(QStringLiteral("Source {{labelIndex}}"));
        shown<QPushButton>(QStringLiteral("applyLabelTemplate"))->click();
        QTRY_COMPARE(std::static_pointer_cast<DropdownWithLabelComponent>(host().stored(QStringLiteral("dl2")))->label,
                     QStringLiteral("Source 3"));
        QCOMPARE(group(QStringLiteral("drow")).labelTemplate, QStringLiteral("Source {{labelIndex}}"));
        QCOMPARE(host().sink().reports.mid(host().sink().reports.size() - 2),
                 QStringList({"group drow", "components dl0,dl1,dl2"}));
    }

    void typingInAMappingWaitsThenWritesTheTrimmedName()
    {
        selectGroup(QStringLiteral("grid"));
        host().activate();
        GroupIndexMappingEditor &editor = panel().groupIndexMappings();
        QLineEdit *name = panel().lineField(QStringLiteral("im_grid_0_placeholder"));
        test::retype(name, QStringLiteral(" y "));
        QVERIFY(editor.isWaiting());
        QCOMPARE(editor.pendingKey(), std::optional<QString>(QStringLiteral("grid_0")));
        QCOMPARE(group(QStringLiteral("grid")).indexMappings.at(0).placeholderName, QStringLiteral("row"));
        QTRY_COMPARE(group(QStringLiteral("grid")).indexMappings.at(0).placeholderName, QStringLiteral("y"));
        QVERIFY(!editor.pendingKey());

        // A cleared name keeps the old one.
        test::retype(name, QString());
        QTRY_VERIFY(!editor.isWaiting());
        QCOMPARE(group(QStringLiteral("grid")).indexMappings.at(0).placeholderName, QStringLiteral("y"));
    }

    void aSecondCardTakesOverThePendingEdit()
    {
        selectGroup(QStringLiteral("grid"));
        host().activate();
        GroupIndexMappingEditor &editor = panel().groupIndexMappings();
        test::retype(panel().lineField(QStringLiteral("im_grid_0_placeholder")), QStringLiteral("first"));
        test::retype(panel().lineField(QStringLiteral("im_grid_1_placeholder")), QStringLiteral("second"));
        QCOMPARE(editor.pendingKey(), std::optional<QString>(QStringLiteral("grid_1")));
        QTRY_COMPARE(group(QStringLiteral("grid")).indexMappings.at(1).placeholderName, QStringLiteral("second"));
        QVERIFY(!editor.isWaiting());
        QCOMPARE(group(QStringLiteral("grid")).indexMappings.at(0).placeholderName, QStringLiteral("row"));
        // Card 0 keeps its text for its own next write.
        QCOMPARE(panel().fieldText(QStringLiteral("im_grid_0_placeholder")), QStringLiteral("first"));
        test::retype(panel().lineField(QStringLiteral("im_grid_0_placeholder")), QStringLiteral("first!"));
        shown<QPushButton>(QStringLiteral("saveGroupChanges"))->click();
        QCOMPARE(group(QStringLiteral("grid")).indexMappings.at(0).placeholderName, QStringLiteral("first!"));
        QVERIFY(!editor.isWaiting());
    }

    void aNewSelectionWritesThePendingEditIntoItsOwnGroup_data()
    {
        QTest::addColumn<QString>("next");
        QTest::newRow("another group") << "drow";
        QTest::newRow("a single component") << "s0";
    }
    void aNewSelectionWritesThePendingEditIntoItsOwnGroup()
    {
        QFETCH(QString, next);
        selectGroup(QStringLiteral("grid"));
        host().activate();
        test::retype(panel().lineField(QStringLiteral("im_grid_0_placeholder")), QStringLiteral("typed"));
        QVERIFY(panel().groupIndexMappings().isWaiting());
        const ButtonGroup other = group(QStringLiteral("drow"));
        if (next == u"drow")
            host().controller().selectGroup(other);
        else
            host().controller().selectOnlyComponent(next);
        QCOMPARE(group(QStringLiteral("grid")).indexMappings.at(0).placeholderName, QStringLiteral("typed"));
        QVERIFY(!panel().groupIndexMappings().isWaiting());
        QCOMPARE(group(QStringLiteral("drow")), other);
    }

    void closingThePanelWritesThePendingEdit()
    {
        selectGroup(QStringLiteral("grid"));
        auto second = std::make_unique<PropertyPanel>(host().currentConfig());
        second->show();
        QTRY_VERIFY(second->lineField(QStringLiteral("im_grid_1_placeholder")));
        second->lineField(QStringLiteral("im_grid_1_placeholder"))->setText(QStringLiteral("closing"));
        Q_EMIT second->lineField(QStringLiteral("im_grid_1_placeholder"))->textEdited(QStringLiteral("closing"));
        QVERIFY(second->groupIndexMappings().isWaiting());
        second.reset();
        QCOMPARE(group(QStringLiteral("grid")).indexMappings.at(1).placeholderName, QStringLiteral("closing"));
    }

    void choosingAValueSource_data()
    {
        QTest::addColumn<QString>("start");    // the mapping before: type or type:offset
        QTest::addColumn<QString>("offsetText"); // typed before choosing, or "-"
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("shownOffset");
        QTest::newRow("offset without one starts at 1") << "direct" << "-" << int(IndexOperationType::offset) << "1";
        QTest::newRow("a 0 becomes 1") << "direct" << "0" << int(IndexOperationType::offset) << "1";
        QTest::newRow("a 5 stays") << "direct" << "5" << int(IndexOperationType::offset) << "5";
        QTest::newRow("lookup to multiply clears its variable and offset")
            << "lookup" << "-" << int(IndexOperationType::multiply) << "2.0";
    }
    void choosingAValueSource()
    {
        QFETCH(QString, start);
        QFETCH(QString, offsetText);
        QFETCH(int, choice);
        ButtonGroup g = group(QStringLiteral("crow"));
        if (start == u"lookup") {
            g.indexMappings[0].operationType = IndexOperationType::lookup;
            g.indexMappings[0].lookupVariableId = QStringLiteral("v_list");
            g.indexMappings[0].offset = 2;
            g.indexMappings[0].multiplier = 3;
        }
        putGroup(g);
        selectGroup(QStringLiteral("crow"));
        if (offsetText != u"-")
            panel().lineField(QStringLiteral("im_crow_0_offset"))->setText(offsetText);
        auto *source = shown(QStringLiteral("indexMappingCard_0"))->findChild<QComboBox *>(QStringLiteral("valueSource"));
        Q_EMIT source->activated(source->findData(choice));
        QFETCH(QString, shownOffset);
        QCOMPARE(panel().fieldText(QStringLiteral("im_crow_0_offset")), test::inLocaleWriting(shownOffset));
        if (IndexOperationType(choice) == IndexOperationType::offset)
            QTRY_VERIFY(panel().lineField(QStringLiteral("im_crow_0_offset"))->isVisible());
        QTRY_COMPARE(group(QStringLiteral("crow")).indexMappings.at(0).operationType, IndexOperationType(choice));
        const IndexMapping written = group(QStringLiteral("crow")).indexMappings.at(0);
        if (start == u"lookup") {
            QVERIFY(!written.lookupVariableId);
            QVERIFY(!written.offset);
            QCOMPARE(written.multiplier, std::optional<double>(3));
        } else {
            QCOMPARE(written.offset, std::optional<double>(panel().fieldText(QStringLiteral("im_crow_0_offset")).toDouble()));
        }
    }

    void choosingNoneUnbindsTheLookupVariable()
    {
        ButtonGroup g = group(QStringLiteral("crow"));
        g.indexMappings[0].operationType = IndexOperationType::lookup;
        g.indexMappings[0].lookupVariableId = QStringLiteral("v_list");
        putGroup(g);
        selectGroup(QStringLiteral("crow"));
        auto *picker =
            shown(QStringLiteral("indexMappingCard_0"))->findChild<VariablePickerField *>(QStringLiteral("lookupVariable"));
        QVERIFY(picker->isVisibleTo(panel().body()));
        QCOMPARE(picker->params().allowedTypes, QList<VariableType>{VariableType::list});
        Q_EMIT picker->chosen(std::nullopt);
        QTRY_VERIFY(!group(QStringLiteral("crow")).indexMappings.at(0).lookupVariableId);
        QTRY_VERIFY(!panel().groupIndexMappings().isWaiting());
        // It stays unbound when the card is built again.
        QTRY_VERIFY(shown(QStringLiteral("indexMappingCard_0")));
        QVERIFY(!shown(QStringLiteral("indexMappingCard_0"))
                     ->findChild<VariablePickerField *>(QStringLiteral("lookupVariable"))
                     ->params()
                     .selectedVariableId);
    }

    void labelMappingsAreAddedAndRemoved()
    {
        selectGroup(QStringLiteral("grid"));
        shown<QPushButton>(QStringLiteral("addLabelIndexMapping"))->click();
        QTRY_COMPARE(group(QStringLiteral("grid")).labelIndexMappings.size(), 1);
        QTRY_VERIFY(shown(QStringLiteral("labelIndexMappingCard_0")));
        shown<QPushButton>(QStringLiteral("addLabelIndexMapping"))->click();
        QTRY_VERIFY(shown(QStringLiteral("labelIndexMappingCard_1")));
        QCOMPARE(cardTitles().mid(2), QStringList({"Label Row (Y): rowLabelIndex", "Label Column (X): colLabelIndex"}));
        QCOMPARE(group(QStringLiteral("grid")).labelIndexMappings.at(1).indexName, QStringLiteral("colIndex"));

        // Typed text of the first card goes with it; the second's own values show.
        panel().lineField(QStringLiteral("lim_grid_0_offset"))->setText(QStringLiteral("9"));
        shown(QStringLiteral("labelIndexMappingCard_0"))->findChild<QToolButton *>(QStringLiteral("removeLabelIndexMapping"))->click();
        QTRY_COMPARE(group(QStringLiteral("grid")).labelIndexMappings.size(), 1);
        QTRY_VERIFY(!shown(QStringLiteral("labelIndexMappingCard_1")));
        QCOMPARE(panel().fieldText(QStringLiteral("lim_grid_0_placeholder")), QStringLiteral("colLabelIndex"));
        QCOMPARE(panel().fieldText(QStringLiteral("lim_grid_0_offset")), QStringLiteral("0"));
        QVERIFY(!panel().field(QStringLiteral("lim_grid_1_placeholder")));
    }
};

QTEST_MAIN(PropertyPanelGroupPanelTest)
#include "tst_property_panel_group_panel.moc"
