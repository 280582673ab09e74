/*
 * Turns the selected radio group into a column of cards and each user action on them into a
 * RadioGroupChanges holding just what was touched. Callbacks pass it to editRadioGroup(), which
 * applies it to the panel's current edit target through the edit sink. They hold a guarded pointer
 * to the panel rather than the component, so a late signal neither touches a deleted panel nor
 * writes to an old component object. Pickers and switches are made anew on each build, whereas the
 * options and radius fields are kept by a key containing the group's id and are wired only once.
 */
#include "ui/layout/editor/property_panel/radio_group_section.h"

#include "core/layout/editor/component_kind_edits.h"
#include "core/layout/model/choice_group_components.h"
#include "core/layout/model/dropdown_components.h"
#include "ui/layout/editor/property_panel/choice_section_controls.h"
#include "ui/layout/editor/property_panel/section_pickers.h"
#include "ui/layout/editor/property_panel/custom_value_mapping_rows.h"
#include "ui/layout/editor/property_panel/property_panel.h"
#include "ui/layout/editor/property_panel/section_controls.h"
#include "ui/layout/shared/variable_picker_field.h"
#include "ui/layout/shared/variable_picker_sheet.h"
#include "ui/widgets/toggle_switch.h"
#include "ui/widgets/number_field.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

namespace kelzo::layout {

namespace {

// Shown on the swatch while the group has no background colour of its own. It is a display
// fallback and is not written to the group unless the user picks it.
const QColor kRadioDefaultColor(0xFF2196F3u);
// Name of the dynamic property that marks an options field as already having its Enter filter.
constexpr char kRadioOneParagraph[] = "kelzoOneParagraph";

// Enter in the options text would start a second paragraph; the text wraps
// by itself instead.
class RadioOptionsEnterFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    // Returning true swallows the key press before the text field sees it. Both codes are needed,
    // as Qt reports the main key as Key_Return and the keypad's as Key_Enter. Other events go on
    // as usual.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Gives null both when nothing is selected and when the selected component is of another kind, so
// callers need a single check.
std::shared_ptr<RadioGroupComponent> selectedRadioGroupOf(const PropertyPanel &panel)
{
    return std::dynamic_pointer_cast<RadioGroupComponent>(panel.config().selectedComponent);
}

// Without an edit sink the change is dropped silently; the controls can still be shown and used.
void editRadioGroup(PropertyPanel &panel, const RadioGroupChanges &changes)
{
    if (EditSink *sink = panel.config().edits)
        updateRadioGroup(panel.editTarget(), *sink, changes);
}

QString radioRadiusText(double radius) { return shownNumber(radius, 1); }

// Shows the labels as one text, so the options A, B and C read "A|B|C", and parses that text back
// into a list on each change. The whole list is sent each time, not the single label that changed.
QWidget *radioOptionsField(PropertyPanel &panel, const RadioGroupComponent &radio)
{
    const QString key = QStringLiteral("radio_options_") + radio.id;
    QPlainTextEdit *field = panel.ensureTextField(key, radio.options.join(u'|'));
    // ensureTextField() may return the field of an earlier build, which already has its filter.
    // The mark keeps filters from piling up, and the field as parent deletes the filter along with
    // itself.
    if (!field->property(kRadioOneParagraph).toBool()) {
        field->setProperty(kRadioOneParagraph, true);
        field->installEventFilter(new RadioOptionsEnterFilter(field));
    }
    fitToLines(field, 1, 2);
    QPointer<PropertyPanel> self(&panel);
    onEachTextChange(field, "radioOptionsEdits", &panel, [self, key] {
        // Text set by the panel during a rebuild is not a user edit and must not be sent back as
        // one. The selection is checked too, because the kept field can outlast the selection it
        // was made for.
        if (!self || self->isRebuilding() || !selectedRadioGroupOf(*self))
            return;
        const QStringList options = parsePipeSeparatedValues(self->fieldText(key));
        // Text that yields no option is ignored, so clearing the field to type anew leaves the
        // group with its last options instead of none.
        if (options.isEmpty())
            return;
        RadioGroupChanges changes;
        changes.options = options;
        editRadioGroup(*self, changes);
    });
    panel.place(field);
    return wrappedLabelledField(QStringLiteral("Options"), field);
}

QWidget *radioAppearanceCard(PropertyPanel &panel, const RadioGroupComponent &radio)
{
    QPointer<PropertyPanel> self(&panel);
    const std::function<void(const RadioGroupChanges &)> send = [self](const RadioGroupChanges &changes) {
        if (self)
            editRadioGroup(*self, changes);
    };
    QVBoxLayout *column = nullptr;
    QFrame *card = sectionCard(QStringLiteral("Appearance"), column, QStringLiteral("radioAppearanceCard"));

    auto *shape = new QComboBox;
    shape->setObjectName(QStringLiteral("radioShapePicker"));
    shape->addItem(QStringLiteral("Circle"), int(ButtonShape::circle));
    shape->addItem(QStringLiteral("Rounded Rectangle"), int(ButtonShape::roundedRectangle));
    shape->addItem(QStringLiteral("Square"), int(ButtonShape::square));
    shape->addItem(QStringLiteral("Rectangle"), int(ButtonShape::rectangle));
    // findData() gives -1 for a shape that is not in the list; max() turns that into 0, so the
    // picker shows Circle rather than a blank. activated fires only on a user's choice, so this
    // selection sends nothing.
    shape->setCurrentIndex(std::max(shape->findData(int(radio.shape)), 0));
    column->addWidget(wrappedLabelledField(QStringLiteral("Shape"), shape));
    panel.place(shape);
    QObject::connect(shape, &QComboBox::activated, shape, [send, shape](int index) {
        const QVariant value = shape->itemData(index);
        if (value.isValid())
            sendsAs(send, &RadioGroupChanges::shape)(ButtonShape(value.toInt()));
    });

    // The clear action is passed only when a colour is stored. Otherwise the empty function makes
    // buildColorRow() leave out the clear button.
    QWidget *color = panel.buildColorRow(
        QStringLiteral("Color"), radio.backgroundColor.value_or(kRadioDefaultColor),
        sendsAs(send, &RadioGroupChanges::backgroundColor),
        radio.backgroundColor ? raises(send, &RadioGroupChanges::clearBackgroundColor) : std::function<void()>());
    color->setObjectName(QStringLiteral("radioColorRow"));
    column->addWidget(color);

    QLineEdit *radius = panel.ensureLineField(QStringLiteral("radio_borderRadius_") + radio.id,
                                              radioRadiusText(radio.borderRadius));
    radius->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The marker makes this connection once per kept field, so the handler of the first build
    // stays in use. It therefore captures the panel and the field, which remain valid, and no
    // value from the `radio` of that build.
    onEachEdit(radius, "radioRadiusEdits", &panel, [self, radius](const QString &) {
        if (!self || !selectedRadioGroupOf(*self))
            return;
        const std::optional<double> value = readNumberField(radius, NumberRule::nonNegative);
        // A refused number sends nothing, and the group keeps its last valid radius while the user
        // goes on typing.
        if (!value)
            return;
        RadioGroupChanges changes;
        changes.borderRadius = value;
        editRadioGroup(*self, changes);
    });
    column->addWidget(wrappedLabelledField(QStringLiteral("Border Radius"), radius));
    panel.place(radius);

    auto *horizontal = new ToggleSwitch(QStringLiteral("Horizontal layout"));
    horizontal->setObjectName(QStringLiteral("radioHorizontal"));
    // Must come before the connection to toggled; otherwise opening a horizontal group would send
    // an edit.
    horizontal->setChecked(radio.horizontal);
    column->addWidget(horizontal);
    panel.place(horizontal);
    QObject::connect(horizontal, &QCheckBox::toggled, horizontal,
                     [send](bool on) { sendsAs(send, &RadioGroupChanges::horizontal)(on); });
    return card;
}

} // namespace

// Cards are added from top to bottom in the order the user sees them. `radio` is read only for the
// values shown at build time; the callbacks below go through `send` and look up the edit target
// when they run.
QWidget *RadioGroupSection::build(PropertyPanel &panel)
{
    const std::shared_ptr<RadioGroupComponent> radio = selectedRadioGroupOf(panel);
    if (!radio)
        return nullptr;
    QPointer<PropertyPanel> self(&panel);
    const std::function<void(const RadioGroupChanges &)> send = [self](const RadioGroupChanges &changes) {
        if (self)
            editRadioGroup(*self, changes);
    };

    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("radioGroupSection"));
    auto *cards = new QVBoxLayout(section);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(8);

    // Each sectionCard() call points `column` at the new card's layout, so the widgets that follow
    // land in the card made last. Moving a card means moving its addWidget lines with it.
    QVBoxLayout *column = nullptr;
    cards->addWidget(sectionCard(QStringLiteral("Radio Group Info"), column, QStringLiteral("radioInfoCard")));
    auto *count = new QLabel(QStringLiteral("Number of options: ") + QString::number(radio->options.size()));
    count->setObjectName(QStringLiteral("radioOptionCount"));
    column->addWidget(count);
    column->addWidget(sectionNote(QStringLiteral(
        "Variable value is compared to each option's \"value\". Use {{index}} in command template. In edit mode, click "
        "an option to edit its label and value.")));

    cards->addWidget(sectionCard(QStringLiteral("Variable"), column, QStringLiteral("radioVariableCard")));
    SectionVariablePicker variable;
    variable.name = QStringLiteral("radioVariable");
    variable.labelText = QStringLiteral("Variable");
    variable.allowNone = false;
    variable.showType = false;
    variable.current = radio->variableId;
    variable.onChosen = [send](const std::optional<QString> &picked) {
        // A cleared choice is ignored, in line with allowNone being false: a radio group's
        // variable can be replaced here but not removed.
        if (picked)
            sendsAs(send, &RadioGroupChanges::variableId)(*picked);
    };
    column->addWidget(sectionVariablePicker(panel, variable));

    cards->addWidget(sectionCard(QStringLiteral("Option Labels"), column, QStringLiteral("radioOptionsCard")));
    column->addWidget(sectionNote(QStringLiteral("Labels shown on each button (pipe-separated)")));
    column->addWidget(radioOptionsField(panel, *radio));

    cards->addWidget(sectionCard(QString(), column, QStringLiteral("radioCommandCard")));
    column->addWidget(panel.commandCardToolbar());
    column->addWidget(panel.commandFilterField());
    column->addWidget(commandListPicker(panel, QStringLiteral("Command"), QStringLiteral("radioCommandPicker"),
                                        radio->commandId, [send](const std::optional<QString> &picked) {
                                            RadioGroupChanges changes;
                                            changes.commandId = picked;
                                            // An unset commandId alone would look like a change
                                            // that leaves the command as it is, so removal needs
                                            // its own flag. Picking "c7" gives commandId = "c7"
                                            // and clearCommandId = false; picking nothing gives an
                                            // unset id and true.
                                            changes.clearCommandId = !picked;
                                            send(changes);
                                        }));

    cards->addWidget(sectionCard(QString(), column, QStringLiteral("radioMacroCard")));
    column->addWidget(panel.macroFilterField());
    column->addWidget(macroListPicker(panel, QStringLiteral("Macro (on selection change)"),
                                      QStringLiteral("radioMacroPicker"), radio->macroId,
                                      [send](const std::optional<QString> &picked) {
                                          RadioGroupChanges changes;
                                          changes.macroId = picked;
                                          // Removal is flagged separately here for the same reason
                                          // as for the command above.
                                          changes.clearMacroId = !picked;
                                          send(changes);
                                      }));

    cards->addWidget(sectionCard(QStringLiteral("Index in Command"), column, QStringLiteral("radioIndexCard")));
    column->addWidget(sectionNote(QStringLiteral(
        "Use {{index}} in the command payload for the selected option index (0, 1, 2...). Add custom value mappings "
        "below for other placeholders.")));

    cards->addWidget(sectionCard(QString(), column, QStringLiteral("radioMappingsCard")));
    // The block can be null, in which case the card stays in place without content.
    if (QWidget *mappings = CustomValueMappingRows::buildComponentBlock(panel, CustomValueMappingKind::radioGroup))
        column->addWidget(mappings);

    cards->addWidget(radioAppearanceCard(panel, *radio));
    return section;
}

} // namespace kelzo::layout
