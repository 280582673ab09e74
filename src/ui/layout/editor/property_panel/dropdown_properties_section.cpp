/*
 * Builds the two dropdown cards from the panel's selected component and turns what the user does
 * in them into small change objects. Each build function looks up the component, makes one `send`
 * closure, and hands that closure to the controls it adds. When a control fires, `send` checks
 * that the panel still exists and still has a component of that kind selected, then passes the
 * changes to the kind's edit with the panel's edit sink. The handlers keep no pointer to the
 * component they were built from, so they can outlive a build. A change object fills in just the
 * value being edited, and removing an optional value is told by a separate clear flag.
 */
#include "ui/layout/editor/property_panel/dropdown_properties_section.h"

#include "core/layout/editor/component_kind_edits.h"
#include "core/layout/model/dropdown_components.h"
#include "ui/base/theme.h"
#include "ui/layout/editor/property_panel/custom_value_mapping_rows.h"
#include "ui/layout/editor/property_panel/property_panel.h"
#include "ui/layout/editor/property_panel/section_controls.h"
#include "ui/layout/editor/property_panel/section_pickers.h"
#include "ui/layout/shared/variable_picker_field.h"
#include "ui/layout/shared/variable_picker_sheet.h"
#include "ui/widgets/ip_addr_helper.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextOption>
#include <QVBoxLayout>
#include <cmath>

namespace kelzo::layout {

namespace {

// With no group selected this is false, so the component is then treated as standing alone.
bool isGroupMember(const PropertyPanel &panel, const QString &id)
{
    const std::optional<ButtonGroup> &group = panel.config().selectedGroup;
    return group && group->containsComponent(id);
}

// Only a count of exactly 1 takes the singular: 0 gives "0 options", 1 gives "1 option", 3 gives
// "3 options".
QString countOf(qsizetype count, const QString &one, const QString &many)
{
    return QString::number(count) + u' ' + (count == 1 ? one : many);
}

// The option and display-label fields, and the line that warns while their
// counts differ (the two lists are parsed apart: options drop empty parts,
// labels keep them in place).
struct OptionFieldsSpec
{
    // Together with the component id this forms the field keys, for example "dd_options_" or
    // "dwl_options_" followed by the id, so the two cards never share a field.
    QString keyPrefix;
    QString componentId;
    QStringList options;
    // Empty means the dropdown has no display labels at all, which shows as an empty field and
    // raises no count warning.
    std::optional<QStringList> displayLabels;
    std::function<void(const QStringList &)> onOptions;
    std::function<void(const std::optional<QStringList> &)> onDisplayLabels;
};

// Connects the handler once per field: the marker is a dynamic property on the field, and a field
// that already carries it keeps its first handler while the new one is dropped. A handler must
// therefore not hold values of a single build, as they would go stale. Two different handlers on
// one field need different markers. Destroying `context` ends the connection.
void onEachTextEdit(QPlainTextEdit *field, const char *marker, QObject *context,
                    std::function<void(const QString &)> handler)
{
    if (field->property(marker).toBool())
        return;
    field->setProperty(marker, true);
    // QPlainTextEdit has no signal for user edits alone; textChanged also fires when code sets the
    // text, so handlers have to sort that out themselves.
    QObject::connect(field, &QPlainTextEdit::textChanged, context,
                     [field, handler] { handler(field->toPlainText()); });
}

void addOptionFields(PropertyPanel &panel, QVBoxLayout *column, const OptionFieldsSpec &spec)
{
    // The handlers below hold the panel through this pointer, which turns null when the panel is
    // destroyed.
    QPointer<PropertyPanel> self(&panel);
    QPlainTextEdit *options = twoLineTextField(panel, spec.keyPrefix + QStringLiteral("options_") + spec.componentId,
                                           spec.options.join(u'|'));
    onEachTextEdit(options, "dropdownOptionEdits", &panel, [self, on = spec.onOptions](const QString &text) {
        // Text written into the field during a rebuild also lands here; without this test it would
        // be sent back to the model as if the user had typed it.
        if (self && !self->isRebuilding())
            on(parsePipeSeparatedValues(text));
    });
    column->addWidget(labelledField(QStringLiteral("Options (pipe-separated)"), options));
    panel.place(options);

    QPlainTextEdit *labels = twoLineTextField(panel, spec.keyPrefix + QStringLiteral("displayLabels_") + spec.componentId,
                                          spec.displayLabels ? spec.displayLabels->join(u'|') : QString());
    onEachTextEdit(labels, "dropdownLabelEdits", &panel, [self, on = spec.onDisplayLabels](const QString &text) {
        if (!self || self->isRebuilding())
            return;
        // Blank parts count as places, so "On||Off" sends three labels with the middle one blank
        // and "Off" still belongs to the third option. If no part has text, as in an emptied field
        // or a lone "|", the labels are removed instead of being stored as a list of blanks.
        const QStringList parts = splitPipeTrimmed(text);
        const bool any = std::any_of(parts.begin(), parts.end(), [](const QString &part) { return !part.isEmpty(); });
        on(any ? std::optional<QStringList>(parts) : std::nullopt);
    });
    QWidget *labelsBox = labelledField(QStringLiteral("Display labels (pipe-separated, optional)"), labels);
    // The caption is longer than the panel is wide.
    for (QLabel *caption : labelsBox->findChildren<QLabel *>())
        caption->setWordWrap(true);
    column->addWidget(labelsBox);
    panel.place(labels);
    // The counts come from the values given to this build, not from the text being typed. Two
    // labels for three options read "2 labels for 3 options"; the note is only a warning and
    // blocks no edit.
    if (spec.displayLabels && spec.displayLabels->size() != spec.options.size())
        column->addWidget(sectionNote(countOf(spec.displayLabels->size(), QStringLiteral("label"), QStringLiteral("labels"))
                                          + QStringLiteral(" for ")
                                          + countOf(spec.options.size(), QStringLiteral("option"), QStringLiteral("options")),
                                      QStringLiteral("displayLabelsCountNote"), kSectionWarningOrange));
}

// Without an edit sink the change is dropped. The target is asked for at the time of the edit, not
// when the card was built.
void editPlain(PropertyPanel &panel, const DropdownChanges &changes)
{
    if (EditSink *sink = panel.config().edits)
        updateDropdown(panel.editTarget(), *sink, changes);
}

void editLabelled(PropertyPanel &panel, const DropdownWithLabelChanges &changes)
{
    if (EditSink *sink = panel.config().edits)
        updateDropdownWithLabel(panel.editTarget(), *sink, changes);
}

// Makes a picker callback that works for both change types, as they name these members alike.
// Picking nothing must raise the clear flag: an empty `overrideCommandId` by itself looks the same
// as one that was never set in a fresh change object.
template <typename Changes>
std::function<void(const std::optional<QString> &)> overrideHandler(std::function<void(const Changes &)> send)
{
    return [send](const std::optional<QString> &picked) {
        Changes changes;
        changes.overrideCommandId = picked;
        changes.clearOverrideCommandId = !picked;
        send(changes);
    };
}

// Same pattern for the bound variable: a picked id is sent as the value, and an empty pick is sent
// as a clear.
template <typename Changes>
std::function<void(const std::optional<QString> &)> variableHandler(std::function<void(const Changes &)> send)
{
    return [send](const std::optional<QString> &picked) {
        Changes changes;
        changes.variableId = picked;
        changes.clearVariableId = !picked;
        send(changes);
    };
}

// Bundles what addOptionFields needs and wraps `send` so that each text field produces its own
// change object. Editing the options leaves the labels out of the change and the other way round,
// which is how the two lists can come to differ in length.
template <typename Changes>
OptionFieldsSpec optionSpec(const QString &prefix, const QString &id, const QStringList &options,
                            const std::optional<QStringList> &displayLabels,
                            std::function<void(const Changes &)> send)
{
    OptionFieldsSpec spec;
    spec.keyPrefix = prefix;
    spec.componentId = id;
    spec.options = options;
    spec.displayLabels = displayLabels;
    spec.onOptions = [send](const QStringList &parsed) {
        Changes changes;
        // There is no clear flag for options: an emptied field sends whatever list the parser
        // returns for it.
        changes.options = parsed;
        send(changes);
    };
    spec.onDisplayLabels = [send](const std::optional<QStringList> &parsed) {
        Changes changes;
        changes.displayLabels = parsed;
        changes.clearDisplayLabels = !parsed;
        send(changes);
    };
    return spec;
}

} // namespace

// A group member gets the override command with its toolbar and filter in place of the option
// fields; a dropdown outside the selected group gets the option fields and no command picker.
QWidget *DropdownPropertiesSection::buildPlain(PropertyPanel &panel)
{
    const auto dropdown = selectedComponentAs<DropdownComponent>(panel.config());
    if (!dropdown)
        return nullptr;
    QPointer<PropertyPanel> self(&panel);
    // The type is spelled out because the handler templates deduce `Changes` from a std::function,
    // which they could not do from a bare lambda. The selection is checked again on every call,
    // since a control may fire after another kind of component has been selected.
    const std::function<void(const DropdownChanges &)> send = [self](const DropdownChanges &changes) {
        if (self && selectedComponentAs<DropdownComponent>(self->config()))
            editPlain(*self, changes);
    };
    const bool member = isGroupMember(panel, dropdown->id);
    // sectionCard takes this by reference and points it at the card's layout, so nothing can be
    // added before that call.
    QVBoxLayout *column = nullptr;
    QFrame *card = sectionCard(QStringLiteral("Dropdown"), column, QStringLiteral("dropdownCard"));
    column->addWidget(sectionVariablePicker(panel, dropdown->variableId, QString(), QStringLiteral("dropdownVariable"), variableHandler(send)));
    if (!member)
        addOptionFields(panel, column,
                        optionSpec(QStringLiteral("dd_"), dropdown->id, dropdown->options, dropdown->displayLabels, send));
    if (member) {
        column->addWidget(panel.commandCardToolbar());
        column->addWidget(panel.commandFilterField());
        column->addWidget(sectionCommandPicker(panel, QStringLiteral("Override command"),
                                               PropertyPanelCommandFieldKind::overrideCommand,
                                               QStringLiteral("Use group command"), dropdown->overrideCommandId,
                                               QStringLiteral("overrideCommandPicker"), overrideHandler(send)));
    }
    // No block is returned when there is nothing to show, and the card then simply ends here.
    if (QWidget *mappings = CustomValueMappingRows::buildComponentBlock(panel, CustomValueMappingKind::dropdown))
        column->addWidget(mappings);
    return card;
}

// Builds from top to bottom: caption, colours, typography, shape, options, variable, commands,
// macro and mappings. Unlike the plain card, the toolbar, filter and own command are present
// whether or not the dropdown is in the selected group.
QWidget *DropdownPropertiesSection::buildWithLabel(PropertyPanel &panel)
{
    const auto dropdown = selectedComponentAs<DropdownWithLabelComponent>(panel.config());
    if (!dropdown)
        return nullptr;
    const QString id = dropdown->id;
    QPointer<PropertyPanel> self(&panel);
    const std::function<void(const DropdownWithLabelChanges &)> send =
        [self](const DropdownWithLabelChanges &changes) {
            if (self && selectedComponentAs<DropdownWithLabelComponent>(self->config()))
                editLabelled(*self, changes);
        };
    const bool member = isGroupMember(panel, id);
    QVBoxLayout *column = nullptr;
    QFrame *card = sectionCard(QStringLiteral("Dropdown + Label"), column, QStringLiteral("dropdownWithLabelCard"));

    // Kept while the same dropdown stays selected, so typed text stays.
    QLineEdit *label = panel.ensureLineField(QStringLiteral("dwl_label"), dropdown->label);
    onEachEdit(label, "dwlLabelEdits", &panel, [send](const QString &typed) {
        DropdownWithLabelChanges changes;
        // The text goes out as typed, so clearing the field sends an empty label, not a clear
        // flag.
        changes.label = typed;
        send(changes);
    });
    column->addWidget(labelledField(QStringLiteral("Label"), label));
    panel.place(label);

    // One row per optional colour; the member pointers choose which value and which clear flag the
    // row drives. An unset colour shows the fallback without writing it to the model, and the row
    // gets an empty clear function, as there is nothing to remove. With no background set, for
    // instance, the row shows the blue 0xFF2196F3 while `backgroundColor` stays empty.
    const auto colorRow = [&](const QString &text, const std::optional<QColor> &color, const QColor &fallback,
                              const QString &name, std::optional<QColor> DropdownWithLabelChanges::*field,
                              bool DropdownWithLabelChanges::*clear) {
        QWidget *row = panel.buildColorRow(text, color.value_or(fallback), sendsAs(send, field),
                                           color ? raises(send, clear) : std::function<void()>());
        row->setObjectName(name);
        column->addWidget(row);
    };
    colorRow(QStringLiteral("Label color"), dropdown->labelColor, Qt::white, QStringLiteral("dwlLabelColorRow"),
             &DropdownWithLabelChanges::labelColor, &DropdownWithLabelChanges::clearLabelColor);
    colorRow(QStringLiteral("Background"), dropdown->backgroundColor, QColor(0xFF2196F3u),
             QStringLiteral("dwlBackgroundRow"), &DropdownWithLabelChanges::backgroundColor,
             &DropdownWithLabelChanges::clearBackgroundColor);
    colorRow(QStringLiteral("Value font color"), dropdown->valueColor, Qt::white, QStringLiteral("dwlValueColorRow"),
             &DropdownWithLabelChanges::valueColor, &DropdownWithLabelChanges::clearValueColor);

    column->addWidget(panel.buildLabelTypographyControls(
        labelTypographyOptions(QStringLiteral("dwl_fontSize_") + id, *dropdown, send)));

    column->addWidget(sectionShapePicker(panel, dropdown->shape, QStringLiteral("shapePicker"), [send](ButtonShape shape) {
        DropdownWithLabelChanges changes;
        changes.shape = shape;
        send(changes);
    }));
    // The radius field exists for the rounded rectangle only; with another shape the row is left
    // out and the stored radius is not touched.
    if (dropdown->shape == ButtonShape::roundedRectangle) {
        QLineEdit *radius = panel.ensureLineField(QStringLiteral("dwl_borderRadius"), radiusFieldText(dropdown->borderRadius));
        radius->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        onEachEdit(radius, "dwlRadiusEdits", &panel, [send, radius](const QString &) {
            // The value is read from the field, not from the signal's text. When no number comes
            // back nothing is sent, so the last accepted radius stays in the model; 0 passes the
            // non-negative rule.
            if (const std::optional<double> value = readNumberField(radius, NumberRule::nonNegative)) {
                DropdownWithLabelChanges changes;
                changes.borderRadius = value;
                send(changes);
            }
        });
        column->addWidget(labelledField(QStringLiteral("Border Radius"), radius));
        panel.place(radius);
    }

    if (!member)
        addOptionFields(panel, column,
                        optionSpec(QStringLiteral("dwl_"), id, dropdown->options, dropdown->displayLabels, send));
    column->addWidget(sectionVariablePicker(panel, dropdown->variableId, QString(), QStringLiteral("dropdownVariable"), variableHandler(send)));
    column->addWidget(panel.commandCardToolbar());
    column->addWidget(panel.commandFilterField());
    // For a member only the caption changes: both cases show and edit this dropdown's own
    // `commandId`.
    column->addWidget(sectionCommandPicker(panel, member ? QStringLiteral("Group command") : QStringLiteral("Command"),
                                           PropertyPanelCommandFieldKind::command, QStringLiteral("None"),
                                           dropdown->commandId, QStringLiteral("commandPicker"),
                                           [send](const std::optional<QString> &picked) {
                                               DropdownWithLabelChanges changes;
                                               changes.commandId = picked;
                                               changes.clearCommandId = !picked;
                                               send(changes);
                                           }));
    // A member thus has two command pickers in a row, and this one writes `overrideCommandId`
    // alone.
    if (member)
        column->addWidget(sectionCommandPicker(panel, QStringLiteral("Override command"),
                                               PropertyPanelCommandFieldKind::overrideCommand,
                                               QStringLiteral("Use group command"), dropdown->overrideCommandId,
                                               QStringLiteral("overrideCommandPicker"), overrideHandler(send)));
    column->addWidget(panel.macroFilterField());
    column->addWidget(sectionMacroPicker(panel, QStringLiteral("Macro (on change)"), dropdown->macroId,
                                         QStringLiteral("macroPicker"), [send](const std::optional<QString> &picked) {
                                             DropdownWithLabelChanges changes;
                                             changes.macroId = picked;
                                             // As with the commands, picking nothing has to be
                                             // flagged, or the change would carry no sign that the
                                             // macro is to go.
                                             changes.clearMacroId = !picked;
                                             send(changes);
                                         }));
    if (QWidget *mappings =
            CustomValueMappingRows::buildComponentBlock(panel, CustomValueMappingKind::dropdownWithLabel))
        column->addWidget(mappings);
    return card;
}

} // namespace kelzo::layout
