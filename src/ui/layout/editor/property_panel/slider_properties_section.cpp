/*
 * Builds the property card for the selected slider and turns what the user does in it into
 * SliderChanges edits. Text fields go through a parse function that returns an edit or a reason
 * for refusing, while pickers, switches, colour rows and presets build their edit directly. Both
 * routes end in editSlider, which applies the edit to the panel's sink and then brings the fields
 * in line with the new slider. The helpers share a SliderCardContext that lives only during build,
 * so handlers copy what they need out of it. Which fields appear depends on the slider's state at
 * build time, such as its value mode.
 */
#include "ui/layout/editor/property_panel/slider_properties_section.h"

#include "core/layout/editor/component_kind_edits.h"
#include "core/layout/model/dropdown_components.h"
#include "core/layout/model/slider_component.h"
#include "ui/base/theme.h"
#include "ui/layout/editor/property_panel/custom_value_mapping_rows.h"
#include "ui/layout/editor/property_panel/property_panel.h"
#include "ui/layout/editor/property_panel/section_controls.h"
#include "ui/layout/editor/property_panel/section_pickers.h"
#include "ui/layout/shared/variable_picker_field.h"
#include "ui/layout/shared/variable_picker_sheet.h"
#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/matrix/flow_layout.h"
#include "ui/widgets/number_field.h"
#include "ui/widgets/toggle_switch.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace kelzo::layout {

namespace {

// Shown for the active track and the thumb while the slider has no colour of its own for them.
const QColor kSliderBlue(0xFF2196F3u);

// Null when nothing is selected or the selection is another kind. Handlers call this again when
// they run, because the selection may have changed since the card was built.
std::shared_ptr<SliderComponent> selectedSliderOf(const PropertyPanel &panel)
{
    return std::dynamic_pointer_cast<SliderComponent>(panel.config().selectedComponent);
}

// One edit; the fields then follow the new slider, the label only when the
// edit carried it.
void editSlider(PropertyPanel &panel, const SliderChanges &changes)
{
    EditSink *sink = panel.config().edits;
    // Held from before the update, because the sync afterwards needs the component as it was as
    // well as the new one.
    const ComponentPtr before = panel.config().selectedComponent;
    // Without a sink there is nowhere to write, and a late commit must not land on a component
    // that is not a slider.
    if (!sink || !selectedSliderOf(panel))
        return;
    // The fields are synced only when updateSlider returns something that is not empty. Setting
    // the label and clearing it both count as carrying it.
    if (!updateSlider(panel.editTarget(), *sink, changes).isEmpty())
        panel.syncSliderFieldsAfterEdit(before, changes.label.has_value() || changes.clearLabel);
}

// Linear leaves the switch and shares the final return, so a value outside the enum also gets the
// linear text.
QString modeNote(SliderValueMode mode)
{
    switch (mode) {
    case SliderValueMode::discrete:
        return QStringLiteral("Uses pipe-separated levels only. Min, max, and step are not used.");
    case SliderValueMode::curved:
        return QStringLiteral("Uses min and max on a curved track; step sets snap divisions. Levels are not used.");
    case SliderValueMode::linear:
        break;
    }
    return QStringLiteral("Uses min, max, and step. Pipe-separated levels are not used.");
}

// Formats the limits quoted in the range messages.
QString shortest(double value)
{
    return shownNumber(value);
}

// Min and Max refuse what would leave the runtime slider without a proper
// range: a value that is not finite, or one past the other end. `why` says
// what to write instead.
std::optional<SliderChanges> rangeChange(const SliderComponent &slider, const QString &key, const QString &typed,
                                         QString &why)
{
    // Step and radius cannot be negative, while Min and Max can: -72 is refused as a step but
    // accepted as a Min.
    const bool atLeastZero = key == QLatin1String("slider_step") || key == QLatin1String("slider_border_radius");
    const std::optional<TypedNumber> reading = readTypedNumber(typed);
    const std::optional<double> value = reading ? std::optional<double>(reading->value) : std::nullopt;
    // The test for a missing value comes first, so the dereference after it is reached only with a
    // number.
    if (!value || (atLeastZero && *value < 0)) {
        why = numberAdvice(atLeastZero ? NumberRule::nonNegative : NumberRule::any);
        return std::nullopt;
    }
    // Taken; a text with another meaning says which it took.
    why = numberDoubt(*reading);
    SliderChanges changes;
    if (key == QLatin1String("slider_min")) {
        // Equal ends are allowed: with Max at 100, a Min of 100 passes and 101 is refused. A Max
        // that is not finite is no limit to compare with, so the check is skipped and the user can
        // still enter a Min.
        if (std::isfinite(slider.max) && *value > slider.max) {
            why = QStringLiteral("Min cannot be above Max (%1)").arg(shortest(slider.max));
            return std::nullopt;
        }
        changes.min = value;
    } else if (key == QLatin1String("slider_max")) {
        // The mirror of the Min check, against the slider's current Min.
        if (std::isfinite(slider.min) && *value < slider.min) {
            why = QStringLiteral("Max cannot be below Min (%1)").arg(shortest(slider.min));
            return std::nullopt;
        }
        changes.max = value;
    } else if (key == QLatin1String("slider_step")) {
        changes.step = value;
    } else if (key == QLatin1String("slider_border_radius")) {
        changes.borderRadius = value;
    } else {
        // A key other than the four above makes no edit.
        return std::nullopt;
    }
    return changes;
}

// Blank text is a valid answer here and clears the setting. "2" sets two decimals, and "-1" is
// refused with advice that also mentions leaving the field empty.
std::optional<SliderChanges> decimalsChange(const QString &typed, QString &why)
{
    SliderChanges changes;
    if (typed.trimmed().isEmpty()) {
        // Clearing needs its own flag, because an empty valueDecimals is also what an edit that
        // does not touch the decimals looks like.
        changes.clearValueDecimals = true;
        return changes;
    }
    const std::optional<TypedNumber> decimals = readTypedWholeNumber(typed);
    if (!decimals || decimals->value < 0) {
        why = wholeNumberAdvice(NumberRule::nonNegative) + QStringLiteral(", or leave it empty");
        return std::nullopt;
    }
    why = numberDoubt(*decimals);
    changes.valueDecimals = qint64(decimals->value);
    return changes;
}

// Accepts whole numbers only. Unlike decimalsChange it has no way to clear the setting, so text
// that does not read as a number is refused.
std::optional<SliderChanges> debounceChange(const QString &typed, QString &why)
{
    const std::optional<TypedNumber> ms = readTypedWholeNumber(typed);
    if (!ms) {
        why = wholeNumberAdvice();
        return std::nullopt;
    }
    why = numberDoubt(*ms);
    SliderChanges changes;
    changes.liveCommandDebounceMs = qint64(ms->value);
    return changes;
}

// A single level leaves nothing to slide between, so "50" is refused while "0|50|100" gives three
// levels. They stay strings, as typed, and are not checked for being numbers here.
std::optional<SliderChanges> levelsChange(const QString &typed, QString &why)
{
    const QStringList levels = parsePipeSeparatedValues(typed);
    if (levels.size() < 2) {
        why = QStringLiteral("Write two levels or more, such as 0|50|100");
        return std::nullopt;
    }
    SliderChanges changes;
    changes.levels = levels;
    return changes;
}

using SendSliderChanges = std::function<void(const SliderChanges &)>;

// What every step of the slider card writes through: the panel, a guard for
// it across later commits, the edit sender and the card's column.
struct SliderCardContext {
    // For use while the card is being built. Handlers that run later capture `self` or a copy of
    // `send` instead, since this reference says nothing about whether the panel still exists.
    PropertyPanel &panel;
    QPointer<PropertyPanel> self;
    SendSliderChanges send;
    // Null until sectionCard fills it in, so the card has to be made before a helper adds to the
    // column.
    QVBoxLayout *column = nullptr;
};

using SliderFieldParse = std::function<std::optional<SliderChanges>(const QString &, QString &why)>;

// A text field of the map whose text goes through `parse` once it is
// committed: the slider's fields follow the slider after each edit, which
// would rewrite a number on its way (a debounce of 2 on its way to 250). A
// text that makes no edit stays marked with what to write instead.
QWidget *sliderTextField(SliderCardContext &card, const QString &key, const QString &label, SliderFieldParse parse)
{
    // Copied out of the card, which is a local of build and gone by the time the field commits.
    QPointer<PropertyPanel> self = card.self;
    QLineEdit *field = card.panel.commitOnBlurLineField(key, QString(), [self, key, parse] {
        // A commit that arrives after the selection has moved to something other than a slider is
        // dropped, without a mark or an edit.
        if (!self || !selectedSliderOf(*self))
            return;
        // Starts empty for each commit and is filled by `parse`. It may hold text even when the
        // parse succeeds, namely when the number could be read in more than one way.
        QString why;
        const std::optional<SliderChanges> changes = parse(self->fieldText(key), why);
        // What did not take says how to write it; what took with another
        // meaning says which it took.
        markRefused(self->lineField(key), why);
        if (changes)
            editSlider(*self, *changes);
    });
    card.panel.place(field);
    return labelledField(label, field);
}

// Looks up the slider when the text is committed, not when the card is built, so Min is checked
// against the Max of that moment. If Max went from 100 to 50 in between, a Min of 60 is refused.
QWidget *sliderRangeField(SliderCardContext &card, const QString &key, const QString &label)
{
    QPointer<PropertyPanel> self = card.self;
    QWidget *box = sliderTextField(card, key, label,
                                   [self, key](const QString &typed, QString &why) -> std::optional<SliderChanges> {
                                       const std::shared_ptr<SliderComponent> shown = self ? selectedSliderOf(*self) : nullptr;
                                       return shown ? rangeChange(*shown, key, typed, why) : std::nullopt;
                                   });
    // Has to follow sliderTextField, which sets up the field under this key. The hint concerns
    // on-screen keyboards and does not restrict what can be typed; rangeChange does the checking.
    card.panel.lineField(key)->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return box;
}

// The two member pointers choose which colour of the edit is set and which flag clears it, so one
// helper serves all the colour rows.
void addSliderColorRow(SliderCardContext &card, const QString &label, const std::optional<QColor> &color,
                       const QColor &fallback, const QString &name, std::optional<QColor> SliderChanges::*field,
                       bool SliderChanges::*clear)
{
    // An unset colour is displayed as the fallback but is not written to the slider. In that case
    // the clear handler is an empty function, as there is nothing to clear.
    QWidget *row = card.panel.buildColorRow(label, color.value_or(fallback), sendsAs(card.send, field),
                                            color ? raises(card.send, clear) : std::function<void()>());
    row->setObjectName(name);
    card.column->addWidget(row);
}

void addSliderToggle(SliderCardContext &card, const QString &text, bool on, const QString &name,
                     std::optional<bool> SliderChanges::*field)
{
    auto *box = new ToggleSwitch(text);
    box->setObjectName(name);
    box->setChecked(on);
    card.column->addWidget(box);
    card.panel.place(box);
    // Copied because the handler outlives the card context.
    const SendSliderChanges send = card.send;
    // clicked comes from the user and not from setChecked, so showing the current state above
    // sends no edit.
    QObject::connect(box, &QCheckBox::clicked, box, [send, field](bool checked) { sendsAs(send, field)(checked); });
}

// Any text is accepted as a label, so the parser never writes a reason and always returns an edit.
void addSliderLabelField(SliderCardContext &card)
{
    card.column->addWidget(sliderTextField(card, QStringLiteral("slider_label"), QStringLiteral("Label (optional)"),
                                           [](const QString &typed, QString &) -> std::optional<SliderChanges> {
                                               SliderChanges changes;
                                               changes.label = typed;
                                               // Emptied text removes the label instead of storing
                                               // an empty one. Both members are then set, and
                                               // either of them makes editSlider sync the label
                                               // field too.
                                               changes.clearLabel = typed.isEmpty();
                                               return changes;
                                           }));
}

// Adds the colour rows with the defaults to display when the slider has none: transparent for the
// background, blue for active track and thumb, and white at varying opacity for the rest.
void addSliderLookFields(SliderCardContext &card, const SliderComponent &slider)
{
    auto *appearance = new QLabel(QStringLiteral("Appearance"));
    setTextRole(appearance, TextRole::section);
    card.column->addWidget(appearance);
    addSliderColorRow(card, QStringLiteral("Background"), slider.backgroundColor, Qt::transparent,
                      QStringLiteral("sliderBackgroundRow"), &SliderChanges::backgroundColor,
                      &SliderChanges::clearBackgroundColor);
    addSliderColorRow(card, QStringLiteral("Active track"), slider.activeTrackColor, kSliderBlue,
                      QStringLiteral("activeTrackRow"), &SliderChanges::activeTrackColor,
                      &SliderChanges::clearActiveTrackColor);
    addSliderColorRow(card, QStringLiteral("Inactive track"), slider.inactiveTrackColor, QColor(255, 255, 255, 97),
                      QStringLiteral("inactiveTrackRow"), &SliderChanges::inactiveTrackColor,
                      &SliderChanges::clearInactiveTrackColor);
    addSliderColorRow(card, QStringLiteral("Thumb"), slider.thumbColor, kSliderBlue, QStringLiteral("thumbRow"),
                      &SliderChanges::thumbColor, &SliderChanges::clearThumbColor);
    addSliderColorRow(card, QStringLiteral("Label color"), slider.labelColor, Qt::white,
                      QStringLiteral("sliderLabelColorRow"), &SliderChanges::labelColor,
                      &SliderChanges::clearLabelColor);
    addSliderColorRow(card, QStringLiteral("Value color"), slider.valueColor, QColor(255, 255, 255, 179),
                      QStringLiteral("valueColorRow"), &SliderChanges::valueColor, &SliderChanges::clearValueColor);
    // The radius shapes the background, so its field is left out while the slider has no
    // background colour.
    if (slider.backgroundColor)
        card.column->addWidget(
            sliderRangeField(card, QStringLiteral("slider_border_radius"), QStringLiteral("Background border radius")));
}

// Offers the modes as ints and explains the current one underneath. The edit carries the mode
// alone, so changing it does not itself touch the range, step or levels.
void addSliderValueModeField(SliderCardContext &card, const SliderComponent &slider)
{
    QComboBox *mode = sectionPicker(QStringLiteral("valueModePicker"));
    addPickerEntry(mode, QStringLiteral("Linear (min / max / step)"), int(SliderValueMode::linear));
    addPickerEntry(mode, QStringLiteral("Discrete levels"), int(SliderValueMode::discrete));
    addPickerEntry(mode, QStringLiteral("Curved (audio / dB)"), int(SliderValueMode::curved));
    showPickerValue(mode, int(slider.valueMode));
    card.column->addWidget(labelledField(QStringLiteral("Value mapping"), mode));
    card.panel.place(mode);
    const SendSliderChanges send = card.send;
    // activated also fires when the user picks the entry already shown, so an edit with the same
    // mode can be sent.
    QObject::connect(mode, &QComboBox::activated, mode, [send, mode](int index) {
        const QVariant value = mode->itemData(index);
        if (!value.isValid())
            return;
        SliderChanges changes;
        changes.valueMode = SliderValueMode(value.toInt());
        send(changes);
    });
    card.column->addWidget(sectionNote(modeNote(slider.valueMode), QStringLiteral("valueModeNote")));
    card.column->addWidget(sectionNote(QStringLiteral("Presets apply value mapping, range, suffix, and levels.")));
}

// The changes are captured by value, because the preset objects in addSliderPresets are locals
// that end before a click can come. Every click sends that same edit.
void addSliderPresetButton(SliderCardContext &card, FlowLayout *flow, const QString &text, const QString &name,
                           const SliderChanges &changes)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    setButtonKind(button, ButtonKind::compact);
    flow->addWidget(button);
    card.panel.place(button);
    const SendSliderChanges send = card.send;
    QObject::connect(button, &QPushButton::clicked, button, [send, changes] { send(changes); });
}

// Each preset is one SliderChanges, so mode, range or levels, suffix and label reach the slider in
// a single edit and not as a series of partial ones.
void addSliderPresets(SliderCardContext &card, const SliderComponent &slider)
{
    auto *presets = new QWidget;
    presets->setObjectName(QStringLiteral("sliderPresets"));
    auto *flow = new FlowLayout(presets);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->setSpacings(6, 6);
    // Keeps the slider's label as it was when the card was built, and gives an unlabelled slider
    // "Volume". As the label is always part of a preset, editSlider syncs the label field as well.
    const QString presetLabel = slider.label.value_or(QStringLiteral("Volume"));
    // Covers -72 to 12, a span of 84, which a step of 0.5 divides into 168 parts.
    SliderChanges curvedDb;
    curvedDb.valueMode = SliderValueMode::curved;
    curvedDb.curveType = SliderCurveType::logarithmic;
    curvedDb.min = -72;
    curvedDb.max = 12;
    curvedDb.step = 0.5;
    curvedDb.valueSuffix = QStringLiteral(" dB");
    curvedDb.label = presetLabel;
    addSliderPresetButton(card, flow, QStringLiteral("Preset: dB -72…+12"), QStringLiteral("presetCurvedDb"), curvedDb);
    // Sets nine unevenly spaced levels, closer together near 0. Min, max, step and curve are left
    // unset, so this edit does not carry them.
    SliderChanges discreteDb;
    discreteDb.valueMode = SliderValueMode::discrete;
    discreteDb.levels = QStringList{QStringLiteral("-100"), QStringLiteral("-80"), QStringLiteral("-60"),
                                    QStringLiteral("-40"),  QStringLiteral("-20"), QStringLiteral("-10"),
                                    QStringLiteral("0"),    QStringLiteral("6"),   QStringLiteral("12")};
    discreteDb.valueSuffix = QStringLiteral(" dB");
    discreteDb.label = presetLabel;
    addSliderPresetButton(card, flow, QStringLiteral("Preset: discrete dB"), QStringLiteral("presetDiscreteDb"),
                          discreteDb);
    card.column->addWidget(presets);
}

// What the value mode uses: levels when discrete, the curve when curved, and
// the range unless discrete.
void addSliderModeFields(SliderCardContext &card, const SliderComponent &slider)
{
    // The three tests are not exclusive: a curved slider gets both the curve picker and the range,
    // a linear one only the range, and a discrete one only the levels.
    if (slider.valueMode == SliderValueMode::discrete) {
        card.column->addWidget(
            sliderTextField(card, QStringLiteral("slider_levels"), QStringLiteral("Levels (pipe-separated)"), levelsChange));
        card.column->addWidget(sectionNote(QStringLiteral("When set, min/max/step are ignored")));
    }
    if (slider.valueMode == SliderValueMode::curved) {
        QComboBox *curve = sectionPicker(QStringLiteral("curveTypePicker"));
        addPickerEntry(curve, QStringLiteral("Logarithmic (dB / amplitude)"), int(SliderCurveType::logarithmic));
        addPickerEntry(curve, QStringLiteral("Square root"), int(SliderCurveType::squareRoot));
        showPickerValue(curve, int(slider.curveType));
        card.column->addWidget(labelledField(QStringLiteral("Curve type"), curve));
        card.panel.place(curve);
        const SendSliderChanges send = card.send;
        // The stored int has to be cast back to the enum before it is sent, so sendsAs cannot be
        // connected here directly.
        QObject::connect(curve, &QComboBox::activated, curve, [send, curve](int index) {
            const QVariant value = curve->itemData(index);
            if (!value.isValid())
                return;
            SliderChanges changes;
            changes.curveType = SliderCurveType(value.toInt());
            send(changes);
        });
    }
    if (slider.valueMode != SliderValueMode::discrete) {
        auto *range = new QWidget;
        range->setObjectName(QStringLiteral("sliderRange"));
        auto *row = new QHBoxLayout(range);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        // Equal stretch gives Min and Max half of the row each, whatever the width of their texts.
        row->addWidget(sliderRangeField(card, QStringLiteral("slider_min"), QStringLiteral("Min")), 1);
        row->addWidget(sliderRangeField(card, QStringLiteral("slider_max"), QStringLiteral("Max")), 1);
        card.column->addWidget(range);
        card.column->addWidget(
            sliderRangeField(card, QStringLiteral("slider_step"), QStringLiteral("Step (0 = continuous)")));
    }
}

// Puts suffix and decimals side by side at equal width. These fields appear in every value mode,
// so the slider itself is not needed here.
void addSliderDisplayFields(SliderCardContext &card)
{
    auto *display = new QWidget;
    display->setObjectName(QStringLiteral("sliderDisplay"));
    auto *displayRow = new QHBoxLayout(display);
    displayRow->setContentsMargins(0, 0, 0, 0);
    displayRow->setSpacing(8);
    displayRow->addWidget(sliderTextField(card, QStringLiteral("slider_suffix"), QStringLiteral("Display suffix"),
                                          [](const QString &typed, QString &) -> std::optional<SliderChanges> {
                                              SliderChanges changes;
                                              // Passed on without trimming, so the leading space
                                              // in a suffix such as " dB" is kept by this parser.
                                              changes.valueSuffix = typed;
                                              changes.clearValueSuffix = typed.isEmpty();
                                              return changes;
                                          }),
                          1);
    displayRow->addWidget(
        sliderTextField(card, QStringLiteral("slider_decimals"), QStringLiteral("Decimals (optional)"), decimalsChange),
        1);
    card.column->addWidget(display);
}

// Binds the slider to a variable, a command and a macro. The panel supplies the toolbar and the
// filter fields, and each filter is placed directly above the picker whose list it narrows.
void addSliderBindingFields(SliderCardContext &card, const SliderComponent &slider)
{
    PropertyPanel &panel = card.panel;
    const SendSliderChanges send = card.send;
    card.column->addWidget(sectionVariablePicker(panel, slider.variableId, QStringLiteral("Number variable recommended."),
                                                 QStringLiteral("sliderVariable"),
                                                 [send](const std::optional<QString> &picked) {
                                                     SliderChanges changes;
                                                     changes.variableId = picked;
                                                     // Choosing "None" arrives as an empty optional,
                                                     // which in an edit looks the same as leaving the
                                                     // variable alone. The flag tells the two apart; the
                                                     // command and macro handlers below do the same.
                                                     changes.clearVariableId = !picked;
                                                     send(changes);
                                                 }));

    card.column->addWidget(panel.commandCardToolbar());
    card.column->addWidget(panel.commandFilterField());
    card.column->addWidget(sectionCommandPicker(panel, QStringLiteral("Command"), PropertyPanelCommandFieldKind::command,
                                                QStringLiteral("None"), slider.commandId,
                                                QStringLiteral("commandPicker"),
                                                [send](const std::optional<QString> &picked) {
                                                    SliderChanges changes;
                                                    changes.commandId = picked;
                                                    changes.clearCommandId = !picked;
                                                    send(changes);
                                                }));
    card.column->addWidget(panel.macroFilterField());
    card.column->addWidget(sectionMacroPicker(panel, QStringLiteral("Macro (on change)"), slider.macroId,
                                              QStringLiteral("macroPicker"),
                                              [send](const std::optional<QString> &picked) {
                                                  SliderChanges changes;
                                                  changes.macroId = picked;
                                                  changes.clearMacroId = !picked;
                                                  send(changes);
                                              }));
}

// Adds the switches that each write one flag, and between them the delay for commands sent during
// a drag.
void addSliderSendingFields(SliderCardContext &card, const SliderComponent &slider)
{
    addSliderToggle(card, QStringLiteral("Show value"), slider.showValue, QStringLiteral("showValueSwitch"),
                    &SliderChanges::showValue);
    addSliderToggle(card, QStringLiteral("Command on release only"), slider.commandOnDragEnd,
                    QStringLiteral("releaseOnlySwitch"), &SliderChanges::commandOnDragEnd);
    card.column->addWidget(sectionNote(QStringLiteral("When off, commands fire while dragging (debounced).")));
    // With sending on release there is no live command to delay, so the debounce field and its
    // note are left out.
    if (!slider.commandOnDragEnd) {
        card.column->addWidget(sliderTextField(card, QStringLiteral("slider_live_debounce_ms"),
                                               QStringLiteral("Live command debounce (ms)"), debounceChange));
        card.column->addWidget(sectionNote(QStringLiteral("Pause after motion before sending (100–5000)")));
    }
    addSliderToggle(card, QStringLiteral("Vertical"), slider.vertical, QStringLiteral("verticalSwitch"),
                    &SliderChanges::vertical);
}

} // namespace

// Returns null when the selection is not a slider. Otherwise it makes the card first and then adds
// the groups from top to bottom; the order of the calls is the order on screen.
QWidget *SliderPropertiesSection::build(PropertyPanel &panel)
{
    const std::shared_ptr<SliderComponent> slider = selectedSliderOf(panel);
    if (!slider)
        return nullptr;
    QPointer<PropertyPanel> self(&panel);
    // All edits of the card pass through this function. It holds the guarded pointer and not the
    // reference, so a signal that arrives after the panel is destroyed does nothing.
    SliderCardContext card{panel, self, [self](const SliderChanges &changes) {
                               if (self)
                                   editSlider(*self, changes);
                           }};
    // Fills card.column, which every helper below dereferences, so this call cannot be moved after
    // them.
    QFrame *frame = sectionCard(QStringLiteral("Slider"), card.column, QStringLiteral("sliderCard"));

    addSliderLabelField(card);
    addSliderLookFields(card, *slider);
    addSliderValueModeField(card, *slider);
    addSliderPresets(card, *slider);
    addSliderModeFields(card, *slider);
    addSliderDisplayFields(card);
    addSliderBindingFields(card, *slider);
    addSliderSendingFields(card, *slider);

    // The block is optional: a null result means there is nothing to add, and the card ends with
    // the sending fields.
    if (QWidget *mappings = CustomValueMappingRows::buildComponentBlock(panel, CustomValueMappingKind::slider))
        card.column->addWidget(mappings);
    return frame;
}

} // namespace kelzo::layout
