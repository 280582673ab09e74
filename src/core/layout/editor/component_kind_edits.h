#pragma once

// The per-kind edits of the property panel's sections. Each takes one
// `…Changes` of named values: a field not given keeps its value, and a
// `clear…` flag makes its field none, winning over a value given with it.
// Each edit acts only on a selected component of its kind, keeps its id,
// geometry, stacking and style and every field it is not given, and reports
// the new instance once; what else it does (a group report, a variable value)
// comes after that report, and not at all when the report was refused. All
// return whether the component was reported.
#include "core/layout/editor/component_edits.h"
#include "core/layout/model/button_component.h"
#include "core/layout/model/layout_action_item.h"
#include "core/layout/model/slider_component.h"
#include "core/layout/model/toggle_button_component.h"

namespace kelzo::layout {

struct ButtonChanges
{
    std::optional<QString> text{};
    std::optional<QString> commandId{}, macroId{}, variableId{}, selectionValue{}, overrideCommandId{}, activeValue{};
    bool clearCommandId = false, clearMacroId = false, clearVariableId = false, clearSelectionValue = false,
         clearOverrideCommandId = false, clearActiveValue = false;
    std::optional<bool> variableShowSelected{};
    std::optional<QColor> backgroundColor{}, activeColor{}, textColor{}, labelOutlineColor{};
    bool clearBackgroundColor = false, clearActiveColor = false, clearTextColor = false,
         clearLabelOutlineColor = false;
    std::optional<ButtonShape> shape{};
    std::optional<double> borderRadius{};
    std::optional<Json> customValueMappings{};
    std::optional<double> fontSize{};
    bool clearFontSize = false;
    std::optional<bool> bold{}, italic{}, underline{}, labelOutline{};
    bool clearText = false;
    std::optional<LayoutIcon> icon{};
    bool clearIcon = false;
    std::optional<ButtonType> buttonType{};
};

struct TextChanges
{
    std::optional<QString> text{};
    std::optional<QString> variableId{};
    bool clearVariableId = false;
    std::optional<double> fontSize{};
    std::optional<QColor> color{}, borderColor{}, backgroundColor{};
    bool clearColor = false, clearBorderColor = false, clearBackgroundColor = false;
    std::optional<QString> alignment{};
    std::optional<bool> bold{}, italic{}, underline{}, strikethrough{};
    bool clearFontSize = false;
};

struct DropdownChanges
{
    std::optional<QStringList> options{};
    // Replaced apart from the options: the lengths are not matched.
    std::optional<QStringList> displayLabels{};
    bool clearDisplayLabels = false;
    std::optional<QString> variableId{}, overrideCommandId{};
    bool clearVariableId = false, clearOverrideCommandId = false;
    std::optional<Json> customValueMappings{};
    std::optional<QString> commandId{};
    bool clearCommandId = false;
};

struct DropdownWithLabelChanges
{
    std::optional<QString> label{};
    std::optional<QStringList> options{}, displayLabels{};
    bool clearDisplayLabels = false;
    std::optional<QString> variableId{}, commandId{}, macroId{}, overrideCommandId{};
    bool clearVariableId = false, clearCommandId = false, clearMacroId = false, clearOverrideCommandId = false;
    std::optional<Json> customValueMappings{};
    std::optional<QColor> labelColor{}, backgroundColor{}, valueColor{}, labelOutlineColor{};
    bool clearLabelColor = false, clearBackgroundColor = false, clearValueColor = false,
         clearLabelOutlineColor = false;
    std::optional<ButtonShape> shape{};
    std::optional<double> borderRadius{};
    std::optional<double> fontSize{};
    bool clearFontSize = false;
    std::optional<bool> bold{}, italic{}, underline{}, labelOutline{};
};

struct SliderChanges
{
    std::optional<double> min{}, max{}, step{};
    // An empty label stores none.
    std::optional<QString> label{};
    bool clearLabel = false;
    std::optional<QString> variableId{}, commandId{}, macroId{};
    bool clearVariableId = false, clearCommandId = false, clearMacroId = false;
    std::optional<Json> customValueMappings{};
    std::optional<bool> showValue{}, commandOnDragEnd{};
    // Stored clamped to 100..5000.
    std::optional<qint64> liveCommandDebounceMs{};
    // A change of orientation reshapes the slider.
    std::optional<bool> vertical{};
    std::optional<SliderValueMode> valueMode{};
    std::optional<QStringList> levels{};
    std::optional<SliderCurveType> curveType{};
    std::optional<QString> valueSuffix{};
    bool clearValueSuffix = false;
    std::optional<qint64> valueDecimals{};
    bool clearValueDecimals = false;
    std::optional<QColor> backgroundColor{}, activeTrackColor{}, inactiveTrackColor{}, thumbColor{}, labelColor{},
        valueColor{};
    bool clearBackgroundColor = false, clearActiveTrackColor = false, clearInactiveTrackColor = false,
         clearThumbColor = false, clearLabelColor = false, clearValueColor = false;
    std::optional<double> borderRadius{};
};

struct RadioGroupChanges
{
    std::optional<QStringList> options{};
    // Taken as given; when not given the current values follow the option
    // count ("0", "1", ... for missing ones).
    std::optional<QStringList> optionValues{};
    std::optional<QString> variableId{};
    std::optional<ButtonShape> shape{};
    std::optional<QColor> backgroundColor{};
    bool clearBackgroundColor = false;
    std::optional<double> borderRadius{};
    std::optional<bool> horizontal{};
    std::optional<QString> commandId{}, macroId{};
    bool clearCommandId = false, clearMacroId = false;
    std::optional<Json> customValueMappings{};
};

struct ToggleGroupChanges
{
    // At least two segments; values and select commands follow the labels.
    std::optional<QStringList> labels{}, stateValues{};
    std::optional<OptionalTexts> selectCommandIds{};
    std::optional<QString> variableId{};
    bool clearVariableId = false;
    std::optional<Json> customValueMappings{};
};

struct CyclicToggleChanges
{
    // At least two states; values, edge commands and state colours follow.
    std::optional<QStringList> stateLabels{}, stateValues{};
    // Entry i: the command of the edge leaving state i for the next one, as
    // the running toggle sends it on a tap (with press-and-hold: entry 0 on
    // press, entry 1 on release).
    std::optional<OptionalTexts> commandIdsOnEdge{};
    std::optional<QString> variableId{};
    bool clearVariableId = false;
    std::optional<Json> customValueMappings{};
    std::optional<QColor> backgroundColor{}, foregroundColor{};
    bool clearBackgroundColor = false, clearForegroundColor = false;
    std::optional<OptionalArgbs> stateBackgroundArgb{}, stateForegroundArgb{};
    std::optional<double> fontSize{};
    bool clearFontSize = false;
    std::optional<bool> bold{}, italic{}, underline{};
    // On: exactly two states; turning it off again brings no state back.
    std::optional<bool> pressAndHold{};
};

struct PopupMenuChanges
{
    std::optional<QString> label{};
    // Replaced whole; when not given the items are copied.
    std::optional<QList<LayoutActionItem>> items{};
    std::optional<QColor> textColor{}, labelOutlineColor{};
    bool clearTextColor = false, clearLabelOutlineColor = false;
    std::optional<double> fontSize{};
    bool clearFontSize = false;
    std::optional<bool> bold{}, italic{}, underline{}, labelOutline{};
    bool clearLabel = false;
    std::optional<QColor> backgroundColor{};
    bool clearBackgroundColor = false;
};

struct PageJumpButtonChanges
{
    std::optional<QString> text{};
    std::optional<QString> targetPageId{}, macroId{};
    bool clearTargetPageId = false, clearMacroId = false;
    std::optional<QColor> backgroundColor{}, textColor{}, labelOutlineColor{};
    bool clearBackgroundColor = false, clearTextColor = false, clearLabelOutlineColor = false;
    std::optional<ButtonShape> shape{};
    std::optional<double> borderRadius{};
    std::optional<double> fontSize{};
    bool clearFontSize = false;
    std::optional<bool> bold{}, italic{}, underline{}, labelOutline{};
    bool clearText = false;
    std::optional<LayoutIcon> icon{};
    bool clearIcon = false;
    std::optional<ButtonType> buttonType{};
};

struct DevicePanelButtonChanges
{
    std::optional<QString> text{};
    std::optional<qint64> targetDeviceId{};
    bool clearTargetDeviceId = false;
    std::optional<QColor> backgroundColor{}, textColor{}, labelOutlineColor{};
    bool clearBackgroundColor = false, clearTextColor = false, clearLabelOutlineColor = false;
    std::optional<ButtonShape> shape{};
    std::optional<double> borderRadius{};
    std::optional<double> fontSize{};
    bool clearFontSize = false;
    std::optional<bool> bold{}, italic{}, underline{}, labelOutline{};
    bool clearText = false;
    std::optional<LayoutIcon> icon{};
    bool clearIcon = false;
    std::optional<ButtonType> buttonType{};
};

struct PageJumpDropdownChanges
{
    std::optional<QString> label{};
    std::optional<QString> macroId{};
    bool clearMacroId = false;
    // An empty list offers every page; it is taken only with allowEmptyPageIds.
    std::optional<QStringList> pageIds{};
    bool allowEmptyPageIds = false;
    bool clearLabel = false;
};

// A member of the selected group whose text is given keeps its group's
// hand-typed label list in order, reported after the button.
bool updateButton(const EditTarget &target, EditSink &sink, const ButtonChanges &changes);
// A given text is also written into the text's own variable (one whose
// component is this text), after the report.
bool updateText(const EditTarget &target, EditSink &sink, const TextChanges &changes);
bool updateDropdown(const EditTarget &target, EditSink &sink, const DropdownChanges &changes);
bool updateDropdownWithLabel(const EditTarget &target, EditSink &sink, const DropdownWithLabelChanges &changes);
// The panel's slider fields to rewrite from the new slider ("slider_label"
// only when the label was given or cleared); empty when nothing was reported.
QStringList updateSlider(const EditTarget &target, EditSink &sink, const SliderChanges &changes);
bool updateRadioGroup(const EditTarget &target, EditSink &sink, const RadioGroupChanges &changes);
bool updateToggleGroup(const EditTarget &target, EditSink &sink, const ToggleGroupChanges &changes);
bool setToggleGroupSelectCommand(const EditTarget &target, EditSink &sink, qsizetype index,
                                 const std::optional<QString> &commandId, bool clear = false);
bool updateCyclicToggleButton(const EditTarget &target, EditSink &sink, const CyclicToggleChanges &changes);
bool setCyclicToggleEdgeCommand(const EditTarget &target, EditSink &sink, qsizetype index,
                                const std::optional<QString> &commandId, bool clear = false);
// Nothing for an index outside the states.
bool setCyclicTogglePerStateColors(const EditTarget &target, EditSink &sink, qsizetype index,
                                   const std::optional<QColor> &background, const std::optional<QColor> &foreground,
                                   bool clearPerStateBackground = false, bool clearPerStateForeground = false);
bool updatePopupMenu(const EditTarget &target, EditSink &sink, const PopupMenuChanges &changes);
bool updatePageJumpButton(const EditTarget &target, EditSink &sink, const PageJumpButtonChanges &changes);
bool updatePageJumpDropdown(const EditTarget &target, EditSink &sink, const PageJumpDropdownChanges &changes);
bool updateDevicePanelButton(const EditTarget &target, EditSink &sink, const DevicePanelButtonChanges &changes);

} // namespace kelzo::layout
