/*
 * Builds the group panel's cards as Qt frames and wires their controls to store changes in the
 * group. The builders are static and fill their widgets from the ButtonGroup and the panel as they
 * stand at build time. A handler that stores a change holds the group id, fetches the group again
 * through GroupIndexMappingEditor::groupAsStored and hands a changed copy to the EditSink in the
 * panel's config. With no sink or no such group, nothing is stored. Handlers reach the panel
 * through a QPointer and do nothing once it is gone.
 */
#include "ui/layout/editor/property_panel/group_binding_cards.h"
#include "ui/layout/editor/property_panel/choice_section_controls.h"
#include "ui/layout/editor/property_panel/section_pickers.h"

#include "core/layout/editor/group_edits.h"
#include "core/layout/editor/group_label_template.h"
#include "core/layout/model/dropdown_components.h"
#include "ui/base/theme.h"
#include "ui/layout/editor/dialogs/command_choice_text.h"
#include "ui/layout/editor/property_panel/command_field_frame.h"
#include "ui/layout/editor/property_panel/custom_value_mapping_rows.h"
#include "ui/layout/editor/property_panel/group_index_mapping_editor.h"
#include "ui/layout/editor/property_panel/property_panel.h"
#include "ui/layout/editor/property_panel/section_controls.h"
#include "ui/layout/shared/variable_picker_field.h"
#include "ui/layout/shared/variable_picker_sheet.h"
#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/material_icon.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelzo::layout {

namespace {

const QColor kCustomLabelsAmber(0xFFFFC107u);
// Used both to cut the preview text and to size its label, so the two stay in step when the number
// changes.
constexpr int kPreviewLines = 3;
// An upper bound for a line field's minimum width in pixels, applied in captionedField; it is not
// a width that fields are raised to.
constexpr int kNarrowestField = 96;

// The label has no parent yet; adding it to a card's layout hands it over. Word wrap lets a long
// note grow downwards instead of widening the card.
QLabel *groupCardNote(const QString &text, TextRole role = TextRole::secondary)
{
    auto *note = new QLabel(text);
    note->setWordWrap(true);
    setTextRole(note, role);
    return note;
}

// Stores one changed group, as the open layout holds it now.
void editShownGroup(PropertyPanel &panel, const QString &groupId,
                    const std::function<ButtonGroup(const ButtonGroup &)> &change)
{
    // The change is applied to the group as fetched now, not to the one the card was built from.
    // Otherwise an edit here would put back old values of other properties changed since the card
    // was built.
    EditSink *sink = panel.config().edits;
    const std::optional<ButtonGroup> group = GroupIndexMappingEditor::groupAsStored(panel, groupId);
    if (sink && group)
        sink->groupUpdated(change(*group));
}

} // namespace

// Masking runs on the complete preview text before it is split, so the cut cannot break up
// something the masking needs to see whole. A five-line template gives its first three lines; a
// one-line template gives that one, as mid() accepts a list shorter than asked for.
QString GroupBindingCards::templatePreviewText(const ButtonGroup &group)
{
    const QStringList lines = maskedRequestText(groupCommandTemplatePreview(group)).split(u'\n');
    return lines.mid(0, kPreviewLines).join(u'\n');
}

QWidget *GroupBindingCards::captionedField(const QString &caption, QWidget *field)
{
    QWidget *box = labelledField(caption, field);
    // The caption is found by its object name, so wrapping depends on labelledField naming its
    // label "fieldLabel"; without a match the caption just stays unwrapped.
    if (auto *label = box->findChild<QLabel *>(QStringLiteral("fieldLabel")))
        label->setWordWrap(true);
    // Only lowers the minimum: a field asking for 140 px drops to 96, one asking for 60 keeps 60.
    // Combo boxes and multi-line fields fail the cast and keep their own minimum.
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        edit->setMinimumWidth(std::min(edit->minimumWidth(), kNarrowestField));
    return box;
}

// Shows which placeholders a label may use, the template field and the button that applies it.
// This card connects no handler to typing in the field; the text is taken up when the button is
// clicked.
QWidget *GroupBindingCards::buildLabelTemplateCard(PropertyPanel &panel, const ButtonGroup &group,
                                                   const QList<ComponentPtr> &members)
{
    QVBoxLayout *column = nullptr;
    QFrame *frame = sectionCard(QStringLiteral("Group Label Template"), column, QStringLiteral("groupLabelTemplateCard"));
    // Without label mappings of its own, a group offers the placeholders of its command mappings.
    // Both branches are lists inside the group, so the reference stays valid as long as the group
    // does.
    const QList<IndexMapping> &labelMappings =
        group.labelIndexMappings.isEmpty() ? group.indexMappings : group.labelIndexMappings;
    QString hint;
    if (!labelMappings.isEmpty()) {
        QStringList names;
        // Mappings named "row" and "col" give "Available for labels: {{row}}, {{col}}".
        for (const IndexMapping &m : labelMappings)
            names << QStringLiteral("{{") + m.placeholderName + QStringLiteral("}}");
        hint = QStringLiteral("Available for labels: ") + names.join(QStringLiteral(", "));
    } else {
        hint = group.gridColumns ? QStringLiteral("Use {{rowIndex}}, {{colIndex}} or add Label Index Mappings below")
                                 : QStringLiteral("Use {{index}} or add Label Index Mappings below");
    }
    QLabel *hintLine = groupCardNote(hint, TextRole::hint);
    hintLine->setObjectName(QStringLiteral("labelTemplateHint"));
    column->addWidget(hintLine);

    QLineEdit *templateField =
        panel.ensureLineField(QStringLiteral("group_label_template"), effectiveLabelTemplateString(group));
    column->addWidget(GroupBindingCards::captionedField(QStringLiteral("Label Template"), templateField));
    panel.place(templateField);
    // The note needs both a button-like group and at least one recorded id; with three ids it
    // starts "3 cell(s)".
    if (isButtonLikeGroup(group) && !group.customLabelIds.isEmpty()) {
        // No text role: a role's colour would win over the amber.
        auto *custom = new QLabel(QString::number(group.customLabelIds.size())
                                  + QStringLiteral(" cell(s) have custom labels (preserved)"));
        custom->setObjectName(QStringLiteral("customLabelsNote"));
        custom->setWordWrap(true);
        setTextColor(custom, kCustomLabelsAmber);
        column->addWidget(custom);
    }
    auto *apply = new QPushButton(QStringLiteral("Apply Template"));
    apply->setObjectName(QStringLiteral("applyLabelTemplate"));
    column->addWidget(apply, 0, Qt::AlignLeft);
    panel.place(apply);
    QPointer<PropertyPanel> self(&panel);
    // The button is also the connection's context object, so the connection ends with it. The
    // panel is checked separately because the handler reads its config and its field.
    QObject::connect(apply, &QPushButton::clicked, apply, [self, groupId = group.id, members] {
        if (!self || !self->config().edits)
            return;
        // Group and template text are both read at the click, so text typed after the card was
        // built is what gets applied.
        if (const auto g = GroupIndexMappingEditor::groupAsStored(*self, groupId))
            applyGroupLabelTemplate(*g, members, *self->config().edits,
                                    self->fieldText(QStringLiteral("group_label_template")));
    });
    return frame;
}

// Callers must allow for the null result, which tells them that this group has no such card. Both
// text fields rewrite their complete list on each change instead of patching single entries.
QWidget *GroupBindingCards::buildDropdownOptionsCard(PropertyPanel &panel, const ButtonGroup &group)
{
    if (group.childType != GroupChildType::dropdown && group.childType != GroupChildType::dropdownWithLabel)
        return nullptr;
    QVBoxLayout *column = nullptr;
    QFrame *frame = sectionCard(QStringLiteral("Dropdown Options"), column, QStringLiteral("groupDropdownOptionsCard"));
    const QString groupId = group.id;
    QPointer<PropertyPanel> self(&panel);
    // The field key carries the group id, so two groups do not share one field's text. The list is
    // joined with "|" for display and parsed back from that form in the handler.
    QPlainTextEdit *options = twoLineTextField(panel, QStringLiteral("group_options_") + groupId,
                                           group.optionsList.value_or(QStringList()).join(u'|'));
    onEachTextChange(options, "groupOptionsEdits", &panel, [self, groupId, field = QPointer<QPlainTextEdit>(options)] {
        // Text changes made while the panel rebuilds are not the user's edits and must not be
        // written back to the group.
        if (!self || !field || self->isRebuilding())
            return;
        const QStringList parsed = parsePipeSeparatedValues(field->toPlainText());
        editShownGroup(*self, groupId, [&](const ButtonGroup &g) {
            ButtonGroup::Changes changes;
            changes.optionsList = parsed;
            return g.copyWith(changes);
        });
    });
    column->addWidget(GroupBindingCards::captionedField(QStringLiteral("Options (pipe-separated)"), options));
    panel.place(options);
    QPlainTextEdit *labels = twoLineTextField(panel, QStringLiteral("group_display_labels_") + groupId,
                                          group.optionsDisplayLabels.value_or(QStringList()).join(u'|'));
    onEachTextChange(labels, "groupDisplayLabelEdits", &panel, [self, groupId, field = QPointer<QPlainTextEdit>(labels)] {
        if (!self || !field || self->isRebuilding())
            return;
        QStringList parts = splitPipeTrimmed(field->toPlainText());
        // Text that holds nothing but separators and spaces counts as no labels and stores an
        // empty list. As soon as one part has text, the list is kept as split, blank parts
        // included. An already empty list also passes the test, and clearing it changes nothing.
        if (std::all_of(parts.begin(), parts.end(), [](const QString &part) { return part.isEmpty(); }))
            parts.clear();
        editShownGroup(*self, groupId, [&](const ButtonGroup &g) {
            ButtonGroup::Changes changes;
            changes.optionsDisplayLabels = parts;
            return g.copyWith(changes);
        });
    });
    column->addWidget(GroupBindingCards::captionedField(QStringLiteral("Display labels (pipe-separated, optional)"), labels));
    panel.place(labels);
    return frame;
}

// Edits the shared command, its UDP options and the shared macro. The UDP controls exist only if
// the protocol is UDP when the card is built, so a command chosen here affects them the next time
// the card is built.
QWidget *GroupBindingCards::buildCommandCard(PropertyPanel &panel, const ButtonGroup &group)
{
    QVBoxLayout *column = nullptr;
    QFrame *frame = sectionCard(QString(), column, QStringLiteral("groupCommandCard"));
    const QString groupId = group.id;
    QPointer<PropertyPanel> self(&panel);
    column->addWidget(panel.commandCardToolbar());
    column->addWidget(panel.commandFilterField());

    auto *commandFrame = new CommandFieldFrame(QStringLiteral("Group command"), PropertyPanelCommandFieldKind::command);
    commandFrame->setObjectName(QStringLiteral("groupCommandPicker"));
    QComboBox *command = commandFrame->picker();
    // "None" is added without data, so its itemData is an invalid QVariant; the handler reads that
    // as no command.
    command->addItem(QStringLiteral("None"));
    for (const LayoutCommand &c : panel.filteredCommandsWithSelected(group.sharedCommandId))
        command->addItem(panel.commandPickerDisplayName(c), c.id);
    // findData gives -1 for an id that is not in the list, and max turns that into 0, so the
    // picker falls back to "None" instead of showing a blank selection. The fallback alone stores
    // nothing.
    command->setCurrentIndex(std::max(group.sharedCommandId ? command->findData(*group.sharedCommandId) : 0, 0));
    column->addWidget(commandFrame);
    panel.place(command);
    // activated is emitted for a user's choice and not for setCurrentIndex, so filling the picker
    // does not write to the group.
    QObject::connect(command, &QComboBox::activated, command, [self, groupId, command](int index) {
        if (!self || !self->config().edits)
            return;
        const QVariant id = command->itemData(index);
        const std::optional<ButtonGroup> g = GroupIndexMappingEditor::groupAsStored(*self, groupId);
        if (!g)
            return;
        const std::optional<ButtonGroup> next = groupWithSharedCommand(
            *g, self->config().commands, id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt);
        // groupWithSharedCommand may return nothing, in which case the stored group stays as it
        // is. That is why this handler does not go through editShownGroup, which always stores
        // what its change returns.
        if (next)
            self->config().edits->groupUpdated(*next);
    });

    const std::optional<LayoutCommand> effective = groupEffectiveCommand(group, panel.config().commands);
    // The effective command's protocol wins over the group's own, which counts only when there is
    // no such command. A group set to another protocol but bound to a UDP command therefore gets
    // the UDP options.
    const bool udp = effective ? effective->protocol == Protocol::udp : group.protocol == Protocol::udp;
    if (udp) {
        auto *frameChoice = new QComboBox;
        frameChoice->setObjectName(QStringLiteral("udpFrame"));
        frameChoice->addItem(QStringLiteral("None"));
        frameChoice->addItem(QStringLiteral("zuZe"), QStringLiteral("zuze"));
        // The index follows the order of the two addItem calls: 0 is "None", 1 is "zuZe". The
        // stored value is the lower-case data, not the text on display.
        frameChoice->setCurrentIndex(group.udpFrame == QStringLiteral("zuze") ? 1 : 0);
        column->addWidget(GroupBindingCards::captionedField(QStringLiteral("UDP Frame"), frameChoice));
        column->addWidget(groupCardNote(QStringLiteral("Used when rebuilding from group template"), TextRole::hint));
        panel.place(frameChoice);
        QObject::connect(frameChoice, &QComboBox::activated, frameChoice, [self, groupId, frameChoice](int index) {
            const QVariant value = frameChoice->itemData(index);
            if (!self)
                return;
            editShownGroup(*self, groupId, [&](const ButtonGroup &g) {
                ButtonGroup::Changes changes;
                // "None" carries no data and goes through the separate clear flag, so removing the
                // frame is stated explicitly.
                if (value.isValid())
                    changes.udpFrame = value.toString();
                else
                    changes.clearUdpFrame = true;
                return g.copyWith(changes);
            });
        });
        auto *crlf = new QCheckBox(QStringLiteral("Append CRLF"));
        crlf->setObjectName(QStringLiteral("appendCrlf"));
        // Three states are needed because appendCrlf is optional: unset shows as partially
        // checked, true as checked and false as unchecked. Clicking a tristate box steps through
        // all three, so the user can get back to unset.
        crlf->setTristate(true);
        crlf->setCheckState(!group.appendCrlf ? Qt::PartiallyChecked
                                              : *group.appendCrlf ? Qt::Checked
                                                                  : Qt::Unchecked);
        column->addWidget(crlf);
        column->addWidget(groupCardNote(QStringLiteral("Unset = leave command default"), TextRole::hint));
        panel.place(crlf);
        // Connected after setCheckState, so showing the stored state does not itself trigger a
        // save.
        QObject::connect(crlf, &QCheckBox::stateChanged, crlf, [self, groupId](int state) {
            if (!self)
                return;
            editShownGroup(*self, groupId, [&](const ButtonGroup &g) {
                ButtonGroup::Changes changes;
                if (state == Qt::PartiallyChecked)
                    changes.clearAppendCrlf = true;
                else
                    changes.appendCrlf = state == Qt::Checked;
                return g.copyWith(changes);
            });
        });
    }

    column->addWidget(panel.macroFilterField());
    auto *macro = new QComboBox;
    macro->setObjectName(QStringLiteral("groupMacroPicker"));
    macro->addItem(QStringLiteral("None"));
    for (const LayoutMacro &m : panel.filteredMacrosWithSelected(group.sharedMacroId))
        macro->addItem(m.name, m.id);
    // As with the command picker, an unset or unlisted macro id selects entry 0, "None".
    macro->setCurrentIndex(std::max(group.sharedMacroId ? macro->findData(*group.sharedMacroId) : 0, 0));
    column->addWidget(GroupBindingCards::captionedField(QStringLiteral("Macro"), macro));
    panel.place(macro);
    QObject::connect(macro, &QComboBox::activated, macro, [self, groupId, macro](int index) {
        const QVariant id = macro->itemData(index);
        if (!self)
            return;
        editShownGroup(*self, groupId, [&](const ButtonGroup &g) {
            // Assigns the id on a full copy of the group, so an empty optional simply overwrites
            // the old id and no clear flag is needed.
            ButtonGroup next = g;
            next.sharedMacroId = id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt;
            return next;
        });
    });
    return frame;
}

// Binds one variable to the group. The feedback checkbox is added only when a variable is already
// stored at build time, so it follows a first choice only once the card is built again.
QWidget *GroupBindingCards::buildVariableCard(PropertyPanel &panel, const ButtonGroup &group)
{
    QVBoxLayout *column = nullptr;
    QFrame *frame = sectionCard(QStringLiteral("Variable (selected/ready)"), column, QStringLiteral("groupVariableCard"));
    column->addWidget(groupCardNote(
        QStringLiteral("Buttons in this group show selected when variable value equals their selection value "
                       "(default: index 0, 1, 2…). On click, variable is set to that value.")));
    const QString groupId = group.id;
    QPointer<PropertyPanel> self(&panel);
    VariablePickerField::Params params;
    params.variables = panel.config().variables;
    params.selectedVariableId = group.sharedVariableId;
    params.allowNone = true;
    params.labelText = QStringLiteral("Variable");
    params.showType = true;
    params.initialScope = VariablePickerScope::all;
    params.pageId = panel.config().pageId;
    params.group = group;
    auto *variable = new VariablePickerField(params);
    variable->setObjectName(QStringLiteral("groupVariable"));
    column->addWidget(variable);
    panel.place(variable->box());
    QObject::connect(variable, &VariablePickerField::chosen, variable, [self, groupId](const std::optional<QString> &id) {
        if (!self)
            return;
        editShownGroup(*self, groupId, [&](const ButtonGroup &g) {
            ButtonGroup::Changes changes;
            // The id and the clear flag are set together: a chosen variable sets the id with the
            // flag off, while "None" leaves the id empty and turns the flag on.
            changes.sharedVariableId = id;
            changes.clearSharedVariableId = !id;
            return g.copyWith(changes);
        });
    });
    if (group.sharedVariableId) {
        auto *feedback = new QCheckBox(QStringLiteral("Visual feedback"));
        feedback->setObjectName(QStringLiteral("groupVisualFeedback"));
        feedback->setChecked(group.sharedVariableShowSelected);
        column->addWidget(feedback);
        column->addWidget(groupCardNote(QStringLiteral("Show selected highlight when variable value matches"),
                                        TextRole::hint));
        panel.place(feedback);
        // Connected after setChecked, so the initial state is not stored back as if the user had
        // changed it.
        QObject::connect(feedback, &QCheckBox::toggled, feedback, [self, groupId](bool on) {
            if (!self)
                return;
            editShownGroup(*self, groupId, [&](const ButtonGroup &g) {
                ButtonGroup::Changes changes;
                changes.sharedVariableShowSelected = on;
                return g.copyWith(changes);
            });
        });
    }
    return frame;
}

// This card stores nothing itself: it shows the start of the template and asks, through the
// panel's signal, for the command to be edited elsewhere.
QWidget *GroupBindingCards::buildCommandTemplateCard(PropertyPanel &panel, const ButtonGroup &group)
{
    QVBoxLayout *column = nullptr;
    QFrame *frame = sectionCard(QStringLiteral("Command Template"), column, QStringLiteral("groupCommandTemplateCard"));
    QPointer<PropertyPanel> self(&panel);
    if (const std::optional<LayoutCommand> effective = groupEffectiveCommand(group, panel.config().commands)) {
        auto *edit = new QPushButton(QStringLiteral("Edit command in Commands tab"));
        edit->setObjectName(QStringLiteral("editGroupCommand"));
        setButtonKind(edit, ButtonKind::link);
        column->addWidget(edit, 0, Qt::AlignLeft);
        panel.place(edit);
        // The command is copied into the handler, so the signal carries it as it was found when
        // the card was built and does not depend on the local optional.
        QObject::connect(edit, &QPushButton::clicked, edit, [self, command = *effective] {
            if (self)
                Q_EMIT self->editCommandRequested(command);
        });
    }
    if (!group.commandTemplate.isEmpty()) {
        column->addWidget(groupCardNote(QStringLiteral("Preview (index=0):"), TextRole::fieldCaption));
        auto *preview = new QLabel(templatePreviewText(group));
        preview->setObjectName(QStringLiteral("templatePreview"));
        QFont mono = monospaceFont();
        mono.setPixelSize(12);
        preview->setFont(mono);
        preview->setWordWrap(true);
        preview->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setTextRole(preview, TextRole::panel);
        // At most three lines; a longer template is cut, as meant.
        preview->setMaximumHeight(QFontMetrics(mono).lineSpacing() * kPreviewLines + 26);
        preview->setProperty("kelzoElides", true);
        column->addWidget(preview);
    }
    column->addWidget(groupCardNote(QStringLiteral(
        "Template here is used for this group. For target, URL, and full command body edit in Commands tab.")));
    return frame;
}

// The group is used here only to pick the help text. Rows and the add button work from the panel,
// through CustomValueMappingRows, which also takes care of storing changes.
QWidget *GroupBindingCards::buildCustomValueMappingsCard(PropertyPanel &panel, const ButtonGroup &group)
{
    QVBoxLayout *column = nullptr;
    QFrame *frame = sectionCard(QStringLiteral("Custom Value Mappings"), column, QStringLiteral("groupCustomValueCard"));
    const bool dropdowns =
        group.childType == GroupChildType::dropdown || group.childType == GroupChildType::dropdownWithLabel;
    QLabel *help = groupCardNote(CustomValueMappingRows::helpText(dropdowns));
    help->setObjectName(QStringLiteral("customValueMappingsHelp"));
    column->addWidget(help);
    for (QWidget *row : CustomValueMappingRows::buildRows(panel, CustomValueMappingRows::groupTable(panel)))
        column->addWidget(row);
    CustomValueMappingRows::addAddButton(panel, column,
                                         [](PropertyPanel &p) { CustomValueMappingRows::addGroupMapping(p); });
    return frame;
}

} // namespace kelzo::layout
