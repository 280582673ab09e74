/*
 * Builds the property card for a selected button and sends each change as a ButtonChanges holding
 * only what was edited. The card is put together top to bottom from commands, macro, look,
 * variable and active color, with value mappings last if there are any. Handlers keep a guarded
 * pointer to the panel, never the button itself, and send through editButton, which asks the panel
 * for target and sink at that moment. Fields kept by the panel can outlive a card, so their
 * handlers first check that a button is still selected.
 */
#include "ui/layout/editor/property_panel/button_properties_section.h"

#include "core/layout/editor/component_kind_edits.h"
#include "ui/base/theme.h"
#include "ui/layout/editor/property_panel/color_swatch_button.h"
#include "ui/layout/editor/property_panel/command_field_frame.h"
#include "ui/layout/editor/property_panel/custom_value_mapping_rows.h"
#include "ui/layout/editor/property_panel/property_panel.h"
#include "ui/layout/editor/property_panel/property_panel_help_label.h"
#include "ui/layout/editor/property_panel/section_controls.h"
#include "ui/layout/editor/property_panel/section_pickers.h"
#include "ui/layout/shared/variable_picker_field.h"
#include "ui/layout/shared/variable_picker_sheet.h"
#include "ui/layout/shared/layout_color.h"
#include "ui/layout/shared/layout_color_picker_dialog.h"
#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/material_icon.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace kelzo::layout {

namespace {

// Shown in the color row while the button has no background color of its own. Displaying it writes
// nothing to the button.
const QColor kButtonDefaultColor(0xFF2196F3u);

std::shared_ptr<ButtonComponent> selectedButtonOf(const PropertyPanel &panel)
{
    // Null both when nothing is selected and when the selected component is of another type.
    // build() uses that to decide whether there is a card, the text handlers to decide whether an
    // edit still applies.
    return std::dynamic_pointer_cast<ButtonComponent>(panel.config().selectedComponent);
}

void editButton(PropertyPanel &panel, const ButtonChanges &changes)
{
    // Without a sink the edit is dropped silently. The target is looked up per edit, so it follows
    // the panel's current selection, not the one at build time.
    if (EditSink *sink = panel.config().edits)
        updateButton(panel.editTarget(), *sink, changes);
}

// Two lowercase hex digits per channel, padded with zero: red 255, green 128, blue 5 gives
// "#ff8005". Alpha is left out of the text.
QString activeColorText(const QColor &color)
{
    return QStringLiteral("#%1%2%3")
        .arg(color.red(), 2, 16, QLatin1Char('0'))
        .arg(color.green(), 2, 16, QLatin1Char('0'))
        .arg(color.blue(), 2, 16, QLatin1Char('0'));
}

// "None" (or the given first entry) and the commands, showing `bound`.
void fillButtonCommandPicker(PropertyPanel &panel, QComboBox *picker, const QString &first,
                       const std::optional<QString> &bound)
{
    // Added without data on purpose: the handler reads the missing data as "nothing picked".
    picker->addItem(first);
    for (const LayoutCommand &command : panel.filteredCommandsWithSelected(bound))
        picker->addItem(panel.commandPickerDisplayName(command), command.id);
    // findData() gives -1 for an id that is not among the entries, and the line below turns that
    // into 0. The first entry is then shown, while the button keeps its id until the user picks
    // something.
    const int index = bound ? picker->findData(*bound) : 0;
    picker->setCurrentIndex(std::max(index, 0));
}

// Shared by the command and the override picker. They differ in label, first entry and in
// changesFor, which maps the picked id, or none, to the change to send.
QWidget *buttonCommandPicker(PropertyPanel &panel, const QString &label, PropertyPanelCommandFieldKind kind,
                       const QString &first, const std::optional<QString> &bound,
                       const std::function<ButtonChanges(const std::optional<QString> &)> &changesFor)
{
    auto *frame = new CommandFieldFrame(label, kind);
    frame->setObjectName(kind == PropertyPanelCommandFieldKind::command ? QStringLiteral("commandPicker")
                                                                        : QStringLiteral("overrideCommandPicker"));
    QComboBox *picker = frame->picker();
    fillButtonCommandPicker(panel, picker, first, bound);
    panel.place(picker);
    QPointer<PropertyPanel> self(&panel);
    // changesFor is captured by value, since the reference passed in ends with this call. The
    // signal fires for user choices only, so filling the picker sends no edit.
    QObject::connect(picker, &QComboBox::activated, picker, [self, picker, changesFor](int index) {
        if (!self)
            return;
        const QVariant id = picker->itemData(index);
        editButton(*self, changesFor(id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt));
    });
    return frame;
}

QWidget *buttonHintLine(const QString &text)
{
    auto *hint = new QLabel(text);
    hint->setWordWrap(true);
    setTextRole(hint, TextRole::hint);
    return hint;
}

// The command pickers: the group's command and the member's override when
// the button belongs to a group.
void addButtonCommandFields(PropertyPanel &panel, QVBoxLayout *column, const ButtonComponent *button, bool member)
{
    column->addWidget(panel.commandCardToolbar());
    column->addWidget(panel.commandFilterField());
    // For a group member this picker is labelled as the group's command, and the override below it
    // can take its place for this one button.
    column->addWidget(buttonCommandPicker(panel, member ? QStringLiteral("Group command") : QStringLiteral("Command"),
                                    PropertyPanelCommandFieldKind::command, QStringLiteral("None"), button->commandId,
                                    [](const std::optional<QString> &picked) {
                                        ButtonChanges changes;
                                        // Value and clear flag are always set as a pair: picking
                                        // "c1" gives the id with the flag off, picking "None"
                                        // gives no id with the flag on. The override picker and
                                        // the variable field follow the same pattern.
                                        changes.commandId = picked;
                                        changes.clearCommandId = !picked;
                                        return changes;
                                    }));
    // A button outside a group has no group command to override, so it gets one picker only.
    if (member)
        column->addWidget(buttonCommandPicker(panel, QStringLiteral("Override command"),
                                        PropertyPanelCommandFieldKind::overrideCommand,
                                        QStringLiteral("Use group command"), button->overrideCommandId,
                                        [](const std::optional<QString> &picked) {
                                            ButtonChanges changes;
                                            changes.overrideCommandId = picked;
                                            changes.clearOverrideCommandId = !picked;
                                            return changes;
                                        }));

}

void addButtonMacroField(PropertyPanel &panel, QVBoxLayout *column, const ButtonComponent *button)
{
    QPointer<PropertyPanel> self(&panel);
    column->addWidget(panel.macroFilterField());
    auto *macro = new QComboBox;
    macro->setObjectName(QStringLiteral("macroPicker"));
    macro->addItem(QStringLiteral("None"));
    for (const LayoutMacro &m : panel.filteredMacrosWithSelected(button->macroId))
        macro->addItem(m.name, m.id);
    // No macro gives index 0, and an id missing from the list gives -1, raised to 0; both show
    // "None". Nothing is written, because the handler is connected further down and reacts to user
    // choices alone.
    macro->setCurrentIndex(std::max(button->macroId ? macro->findData(*button->macroId) : 0, 0));
    column->addWidget(labelledField(QStringLiteral("Macro"), macro));
    panel.place(macro);
    QObject::connect(macro, &QComboBox::activated, macro, [self, macro](int index) {
        if (!self)
            return;
        const QVariant picked = macro->itemData(index);
        ButtonChanges changes;
        // Only the "None" entry has no data, so an invalid value means the macro is to be cleared.
        if (picked.isValid())
            changes.macroId = picked.toString();
        else
            changes.clearMacroId = true;
        editButton(*self, changes);
    });

}

// Text, color, typography, shape and the rounded shape's radius.
void addButtonLookFields(PropertyPanel &panel, QVBoxLayout *column, const ButtonComponent *button)
{
    QPointer<PropertyPanel> self(&panel);
    const QString id = button->id;
    QLineEdit *text = panel.ensureLineField(QStringLiteral("text"), button->text.value_or(QString()));
    onEachEdit(text, "buttonTextEdits", &panel, [self](const QString &typed) {
        // The text field belongs to the panel and may still report typing when the selection has
        // moved on to something that is not a button.
        if (!self || !selectedButtonOf(*self))
            return;
        ButtonChanges changes;
        // An emptied field stores an empty text. The selection and active values below differ:
        // there, an empty field clears the value.
        changes.text = typed;
        editButton(*self, changes);
    });
    column->addWidget(labelledField(QStringLiteral("Text"), text));
    panel.place(text);

    // One sender for the color row and the typography controls. It holds only the guarded panel
    // pointer, so copies of it may outlive this card.
    const std::function<void(const ButtonChanges &)> send = [self](const ButtonChanges &changes) {
        if (self)
            editButton(*self, changes);
    };
    // The clearing callback is passed only when the button has its own color; otherwise it is an
    // empty function, as there is nothing to clear.
    QWidget *colorRow = panel.buildColorRow(
        QStringLiteral("Color"), button->backgroundColor.value_or(kButtonDefaultColor),
        sendsAs(send, &ButtonChanges::backgroundColor),
        button->backgroundColor ? raises(send, &ButtonChanges::clearBackgroundColor) : std::function<void()>());
    colorRow->setObjectName(QStringLiteral("backgroundColorRow"));
    column->addWidget(colorRow);

    // The key contains the button's id, so the font size text of one button is not taken for that
    // of another.
    column->addWidget(panel.buildLabelTypographyControls(
        labelTypographyOptions(QStringLiteral("btn_fontSize_") + id, *button, send)));

    auto *shape = new QComboBox;
    shape->setObjectName(QStringLiteral("shapePicker"));
    shape->addItem(QStringLiteral("Circle"), int(ButtonShape::circle));
    shape->addItem(QStringLiteral("Rounded Rectangle"), int(ButtonShape::roundedRectangle));
    shape->addItem(QStringLiteral("Square"), int(ButtonShape::square));
    shape->addItem(QStringLiteral("Rectangle"), int(ButtonShape::rectangle));
    // Looks the shape up by its enum number, so the order of entries can change without affecting
    // what is shown or stored.
    shape->setCurrentIndex(shape->findData(int(button->shape)));
    column->addWidget(labelledField(QStringLiteral("Shape"), shape));
    panel.place(shape);
    QObject::connect(shape, &QComboBox::activated, shape, [self, shape](int index) {
        const QVariant value = shape->itemData(index);
        if (!self || !value.isValid())
            return;
        ButtonChanges changes;
        changes.shape = ButtonShape(value.toInt());
        editButton(*self, changes);
    });

    // Decided from the shape at build time. After a switch to or from the rounded rectangle, the
    // radius field appears or goes with the next build of the card.
    if (button->shape == ButtonShape::roundedRectangle) {
        QLineEdit *radius = panel.ensureLineField(QStringLiteral("borderRadius"), radiusFieldText(button->borderRadius));
        radius->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // Both pointers are guarded because the commit can come after the panel or the field has
        // been destroyed.
        onEnter(radius, "buttonRadiusCommit", &panel, [self, field = QPointer<QLineEdit>(radius)] {
            if (!self || !field || !selectedButtonOf(*self))
                return;
            const std::optional<double> value = readNumberField(field, NumberRule::nonNegative);
            // Text that yields no acceptable number leaves the stored radius as it was.
            if (!value)
                return;
            ButtonChanges changes;
            changes.borderRadius = value;
            editButton(*self, changes);
        });
        column->addWidget(labelledField(QStringLiteral("Border Radius"), radius));
        panel.place(radius);
    }

}

// The variable the button shows and sets, and the values it compares.
void addButtonVariableFields(PropertyPanel &panel, QVBoxLayout *column, const ButtonComponent *button,
                             const std::optional<ButtonGroup> &group)
{
    QPointer<PropertyPanel> self(&panel);
    const QString id = button->id;
    column->addWidget(new PropertyPanelHelpLabel(
        QStringLiteral("Variable (selected/ready state)"), QStringLiteral("Button variable"),
        QStringLiteral("When set, the button shows as selected when the variable value equals Selection value. "
                       "On click, the variable is set to that value.")));
    VariablePickerField::Params params;
    params.variables = panel.config().variables;
    params.selectedVariableId = button->variableId;
    params.allowNone = true;
    params.showType = true;
    params.initialScope = VariablePickerScope::all;
    params.pageId = panel.config().pageId;
    params.group = group;
    auto *variable = new VariablePickerField(params);
    variable->setObjectName(QStringLiteral("buttonVariable"));
    column->addWidget(variable);
    panel.place(variable->box());
    // The picked id is empty when the user chooses none, which allowNone makes possible; the
    // change then carries the clear flag.
    QObject::connect(variable, &VariablePickerField::chosen, variable, [self](const std::optional<QString> &picked) {
        if (!self)
            return;
        ButtonChanges changes;
        changes.variableId = picked;
        changes.clearVariableId = !picked;
        editButton(*self, changes);
    });

    // The highlight switch depends on a variable to compare with, so it is left out while none is
    // set.
    if (button->variableId) {
        auto *feedback = new QCheckBox(QStringLiteral("Visual feedback"));
        feedback->setObjectName(QStringLiteral("visualFeedback"));
        // Must come before the connect below: stateChanged also fires for changes made by code,
        // and setting the box afterwards would send an edit just from opening the card.
        feedback->setChecked(button->variableShowSelected);
        column->addWidget(feedback);
        column->addWidget(buttonHintLine(QStringLiteral("Show selected highlight when variable value matches")));
        panel.place(feedback);
        QObject::connect(feedback, &QCheckBox::stateChanged, feedback, [self](int state) {
            if (!self)
                return;
            ButtonChanges changes;
            changes.variableShowSelected = state != Qt::Unchecked;
            editButton(*self, changes);
        });
    }

    // The id in the key gives each button its own field, so text typed for one does not turn up
    // under another.
    QLineEdit *selection = panel.ensureLineField(QStringLiteral("button_selectionValue_") + id,
                                                 button->selectionValue.value_or(QString()));
    onEachEdit(selection, "buttonSelectionEdits", &panel, [self](const QString &typed) {
        if (!self || !selectedButtonOf(*self))
            return;
        ButtonChanges changes;
        // An empty field means no selection value at all, not a comparison with an empty text.
        if (typed.isEmpty())
            changes.clearSelectionValue = true;
        else
            changes.selectionValue = typed;
        editButton(*self, changes);
    });
    column->addWidget(labelledField(QStringLiteral("Selection value"), selection));
    panel.place(selection);

    // Works like the selection value but is stored separately, so a button may be styled as active
    // for one value and highlighted as selected for another.
    QLineEdit *active = panel.ensureLineField(QStringLiteral("button_activeValue_") + id,
                                              button->activeValue.value_or(QString()));
    onEachEdit(active, "buttonActiveEdits", &panel, [self](const QString &typed) {
        if (!self || !selectedButtonOf(*self))
            return;
        ButtonChanges changes;
        if (typed.isEmpty())
            changes.clearActiveValue = true;
        else
            changes.activeValue = typed;
        editButton(*self, changes);
    });
    column->addWidget(labelledField(QStringLiteral("Active value"), active));
    column->addWidget(buttonHintLine(QStringLiteral("Active styling only (not selection highlight)")));
    panel.place(active);

}

// The active color as text, with a picker and a swatch of the color set.
void addButtonActiveColorRow(PropertyPanel &panel, QVBoxLayout *column, const ButtonComponent *button, QFrame *card)
{
    QPointer<PropertyPanel> self(&panel);
    const QString id = button->id;
    QLineEdit *activeColor = panel.ensureLineField(QStringLiteral("button_activeColor_") + id,
                                                   button->activeColor ? activeColorText(*button->activeColor) : QString());
    onEachEdit(activeColor, "buttonActiveColorEdits", &panel, [self](const QString &typed) {
        if (!self || !selectedButtonOf(*self))
            return;
        ButtonChanges changes;
        // Three outcomes: blank text clears the color, text that parses sets it, and anything else
        // returns without an edit. While a color is half typed, the button therefore keeps its
        // last valid one.
        if (typed.trimmed().isEmpty()) {
            changes.clearActiveColor = true;
        } else if (const std::optional<QColor> color = parseLayoutColor(typed)) {
            changes.activeColor = *color;
        } else {
            return;
        }
        editButton(*self, changes);
    });
    auto *activeRow = new QWidget;
    activeRow->setObjectName(QStringLiteral("activeColorRow"));
    auto *activeLayout = new QHBoxLayout(activeRow);
    activeLayout->setContentsMargins(0, 0, 0, 0);
    activeLayout->setSpacing(6);
    activeLayout->addWidget(labelledField(QStringLiteral("Active color"), activeColor), 1);
    panel.place(activeColor);
    auto *pick = new QToolButton;
    pick->setObjectName(QStringLiteral("pickActiveColor"));
    pick->setIcon(materialIcon(QStringLiteral("palette"), colorScheme().primary, 20));
    pick->setToolTip(QStringLiteral("Pick active color"));
    pick->setAccessibleName(QStringLiteral("Pick active color"));
    setButtonKind(pick, ButtonKind::bare);
    activeLayout->addWidget(pick, 0, Qt::AlignBottom);
    panel.place(pick);
    // The swatch only displays the color. It has no handler and takes no focus; picking is done
    // with the palette button.
    if (button->activeColor) {
        auto *swatch = new ColorSwatchButton(*button->activeColor, QStringLiteral("Active color"));
        swatch->setObjectName(QStringLiteral("activeColorSwatch"));
        swatch->setFixedSize(32, 32);
        swatch->setFocusPolicy(Qt::NoFocus);
        activeLayout->addWidget(swatch, 0, Qt::AlignBottom);
    }
    // The starting color and the field key are captured by value, because the button object may be
    // gone when the click comes. Without an active color the dialog starts at the theme's primary.
    QObject::connect(pick, &QToolButton::clicked, pick,
                     [self, start = button->activeColor.value_or(colorScheme().primary), pick,
                      key = QStringLiteral("button_activeColor_") + id, cardPtr = QPointer<QFrame>(card)] {
                         auto *dialog = new LayoutColorPickerDialog(start, pick->window());
                         dialog->setObjectName(QStringLiteral("activeColorDialog"));
                         // The dialog deletes itself once closed, and with it the connection
                         // below, so every click can create a new one.
                         dialog->setAttribute(Qt::WA_DeleteOnClose);
                         QObject::connect(dialog, &QDialog::accepted, dialog, [self, dialog, key, cardPtr] {
                             // Only while the section is still the one shown.
                             if (!self || !cardPtr || !self->body() || !self->body()->isAncestorOf(cardPtr))
                                 return;
                             // Reached only if the card is still inside the panel's body.
                             // Otherwise the selection may have changed while the dialog was open,
                             // and the color would go to the wrong component.
                             const QColor color = dialog->selectedColor();
                             // The field may be gone by now, hence the test. It gets the hex text,
                             // while the edit carries the picked QColor itself and so does not
                             // depend on that text.
                             if (QLineEdit *field = self->lineField(key))
                                 field->setText(activeColorText(color));
                             ButtonChanges changes;
                             changes.activeColor = color;
                             editButton(*self, changes);
                         });
                         // open() returns at once instead of waiting for the user, which is why
                         // the result is handled in the accepted handler and everything is checked
                         // again there.
                         dialog->open();
                     });
    column->addWidget(activeRow);

}

} // namespace

// Returns null when the selection is not a button, so callers must test the result before adding
// it to a layout.
QWidget *ButtonPropertiesSection::build(PropertyPanel &panel)
{
    // Holding the shared pointer keeps the button alive for the whole build, while the helpers
    // work with the raw pointer.
    const std::shared_ptr<ButtonComponent> button = selectedButtonOf(panel);
    if (!button)
        return nullptr;
    const std::optional<ButtonGroup> &group = panel.config().selectedGroup;
    // True only if the selected group really contains this button; a selected group alone is not
    // enough to offer the override.
    const bool member = group && group->containsComponent(button->id);

    QVBoxLayout *column = nullptr;
    // sectionCard also sets column, the layout all the following calls append to, so it has to run
    // first.
    QFrame *card = sectionCard(QStringLiteral("Button"), column, QStringLiteral("buttonCard"));
    addButtonCommandFields(panel, column, button.get(), member);
    addButtonMacroField(panel, column, button.get());
    addButtonLookFields(panel, column, button.get());
    addButtonVariableFields(panel, column, button.get(), group);
    // Takes the card as well, so that its color dialog can later tell whether this very card is
    // still on display.
    addButtonActiveColorRow(panel, column, button.get(), card);
    // Null means there is no mapping block for this button, and the card then ends with the active
    // color row.
    if (QWidget *mappings = CustomValueMappingRows::buildComponentBlock(panel, CustomValueMappingKind::button))
        column->addWidget(mappings);
    return card;
}

} // namespace kelzo::layout
