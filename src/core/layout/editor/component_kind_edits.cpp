/*
 * Applies sets of optional field changes to the selected component, with one update function per
 * component kind. Each copies the selection if it has the right kind, writes the changes with put,
 * brings lists that run in parallel to a common length where the kind needs it, and hands the copy
 * to the sink. The setters for a single state build a whole list and go through the update
 * function of their kind, so the same length rules apply. Follow-up work, such as the group's
 * hand-typed labels or a text's variable, runs only after the sink has accepted the component.
 */
#include "core/layout/editor/component_kind_edits.h"

#include "core/layout/model/action_button_components.h"
#include "core/layout/model/choice_group_components.h"
#include "core/layout/model/dropdown_components.h"
#include "core/layout/model/text_component.h"

#include <algorithm>

namespace kelzo::layout {

namespace {

// The edit convention: a clear flag wins, a given value replaces, else the
// field stays.
template <typename T>
void put(std::optional<T> &field, const std::optional<T> &value, bool clear = false)
{
    if (clear)
        field.reset();
    else if (value)
        field = *value;
}

// For fields that are not optional and so have no empty state to clear to. Template deduction
// picks the overload: an optional field fits only the one above, a plain field only this one.
template <typename T>
void put(T &field, const std::optional<T> &value)
{
    if (value)
        field = *value;
}

// Null when nothing is selected or the selection is of another kind, which the callers turn into
// "nothing reported". The copy leaves the selected instance as it was, so old values can still be
// read from the target while the copy is edited.
template <typename Kind>
std::shared_ptr<Kind> copyOfSelected(const EditTarget &target)
{
    const auto *selected = dynamic_cast<const Kind *>(target.selectedComponent.get());
    return selected ? std::make_shared<Kind>(*selected) : nullptr;
}

// Brings a list to exactly count entries and keeps those that fit. The filler gets the position of
// the entry it makes: {"a", "b"} brought to 4 with indexText becomes {"a", "b", "2", "3"}, and
// brought to 1 becomes {"a"}.
template <typename List, typename Filler>
void padOrCut(List &list, qsizetype count, Filler filler)
{
    while (list.size() < count)
        list.append(filler(list.size()));
    if (list.size() > count)
        list.resize(count);
}

// Fillers for padOrCut. A missing value becomes its zero-based position as text; a missing command
// or colour becomes an unset entry, which keeps the later positions aligned with their states.
const auto indexText = [](qsizetype i) { return QString::number(i); };
const auto noText = [](qsizetype) { return std::optional<QString>(); };
const auto noArgb = [](qsizetype) { return std::optional<qint64>(); };

void putTypography(LabelTypography &typography, const std::optional<double> &fontSize, bool clearFontSize,
                   const std::optional<bool> &bold, const std::optional<bool> &italic,
                   const std::optional<bool> &underline)
{
    put(typography.fontSize, fontSize, clearFontSize);
    put(typography.bold, bold);
    put(typography.italic, italic);
    put(typography.underline, underline);
}

// A template, so that any change struct with these member names can be used. Callers pass the
// component itself, which binds as its LabelTypography.
template <typename Changes>
void putLabelLook(LabelTypography &typography, const Changes &changes)
{
    putTypography(typography, changes.fontSize, changes.clearFontSize, changes.bold, changes.italic,
                  changes.underline);
    put(typography.labelOutline, changes.labelOutline);
    put(typography.labelOutlineColor, changes.labelOutlineColor, changes.clearLabelOutlineColor);
}

// The look and the typography are separate parameters, though callers pass the same component for
// both.
template <typename Changes>
void putButtonLook(ButtonLook &look, LabelTypography &typography, const Changes &changes)
{
    put(look.backgroundColor, changes.backgroundColor, changes.clearBackgroundColor);
    put(look.shape, changes.shape);
    put(look.borderRadius, changes.borderRadius);
    put(look.buttonType, changes.buttonType);
    put(typography.textColor, changes.textColor, changes.clearTextColor);
    putLabelLook(typography, changes);
}

} // namespace

bool updateButton(const EditTarget &target, EditSink &sink, const ButtonChanges &changes)
{
    const auto button = copyOfSelected<ButtonComponent>(target);
    if (!button)
        return false;
    put(button->text, changes.text, changes.clearText);
    put(button->commandId, changes.commandId, changes.clearCommandId);
    put(button->macroId, changes.macroId, changes.clearMacroId);
    put(button->variableId, changes.variableId, changes.clearVariableId);
    put(button->variableShowSelected, changes.variableShowSelected);
    put(button->selectionValue, changes.selectionValue, changes.clearSelectionValue);
    put(button->backgroundColor, changes.backgroundColor, changes.clearBackgroundColor);
    put(button->shape, changes.shape);
    put(button->borderRadius, changes.borderRadius);
    put(button->customValueMappings, changes.customValueMappings);
    put(button->overrideCommandId, changes.overrideCommandId, changes.clearOverrideCommandId);
    put(button->activeValue, changes.activeValue, changes.clearActiveValue);
    put(button->activeColor, changes.activeColor, changes.clearActiveColor);
    put(button->textColor, changes.textColor, changes.clearTextColor);
    putLabelLook(*button, changes);
    put(button->icon, changes.icon, changes.clearIcon);
    put(button->buttonType, changes.buttonType);
    // The component goes first; if the sink declines it, the group must not be changed for a label
    // that was never stored.
    if (!sink.componentUpdated(button))
        return false;
    // A cleared text does not count as typed, so the group's list stays as it is. The result of
    // the label report is dropped on purpose of the return value: the button itself was reported,
    // so the edit counts as done.
    if (changes.text && !changes.clearText)
        reportCustomLabel(target, sink, button->id, *changes.text, button->groupIndexValues);
    return true;
}

bool updateText(const EditTarget &target, EditSink &sink, const TextChanges &changes)
{
    const auto text = copyOfSelected<TextComponent>(target);
    if (!text)
        return false;
    put(text->text, changes.text);
    put(text->variableId, changes.variableId, changes.clearVariableId);
    put(text->fontSize, changes.fontSize, changes.clearFontSize);
    put(text->color, changes.color, changes.clearColor);
    put(text->alignment, changes.alignment);
    put(text->borderColor, changes.borderColor, changes.clearBorderColor);
    put(text->backgroundColor, changes.backgroundColor, changes.clearBackgroundColor);
    put(text->bold, changes.bold);
    put(text->italic, changes.italic);
    put(text->underline, changes.underline);
    put(text->strikethrough, changes.strikethrough);
    if (!sink.componentUpdated(text))
        return false;
    // The variable id is read from the edited copy, so a variable bound in the same edit already
    // receives the text, and one cleared in it does not. Only the first variable with that id is
    // looked at, whether or not it is set.
    if (changes.text && text->variableId) {
        for (const auto &variable : target.variables) {
            if (variable->id != *text->variableId)
                continue;
            // A variable of another component shown by this text is not its to set.
            if (variable->componentId == text->id)
                variable->setValue(Json(*changes.text));
            break;
        }
    }
    return true;
}

bool updateDropdown(const EditTarget &target, EditSink &sink, const DropdownChanges &changes)
{
    const auto dropdown = copyOfSelected<DropdownComponent>(target);
    if (!dropdown)
        return false;
    // Options and display labels are written independently of each other; their lengths are not
    // matched here.
    put(dropdown->options, changes.options);
    put(dropdown->displayLabels, changes.displayLabels, changes.clearDisplayLabels);
    put(dropdown->variableId, changes.variableId, changes.clearVariableId);
    put(dropdown->customValueMappings, changes.customValueMappings);
    put(dropdown->overrideCommandId, changes.overrideCommandId, changes.clearOverrideCommandId);
    put(dropdown->commandId, changes.commandId, changes.clearCommandId);
    return sink.componentUpdated(dropdown);
}

bool updateDropdownWithLabel(const EditTarget &target, EditSink &sink, const DropdownWithLabelChanges &changes)
{
    const auto dropdown = copyOfSelected<DropdownWithLabelComponent>(target);
    if (!dropdown)
        return false;
    put(dropdown->label, changes.label);
    put(dropdown->options, changes.options);
    put(dropdown->displayLabels, changes.displayLabels, changes.clearDisplayLabels);
    put(dropdown->variableId, changes.variableId, changes.clearVariableId);
    put(dropdown->commandId, changes.commandId, changes.clearCommandId);
    put(dropdown->macroId, changes.macroId, changes.clearMacroId);
    put(dropdown->customValueMappings, changes.customValueMappings);
    put(dropdown->overrideCommandId, changes.overrideCommandId, changes.clearOverrideCommandId);
    put(dropdown->labelColor, changes.labelColor, changes.clearLabelColor);
    put(dropdown->backgroundColor, changes.backgroundColor, changes.clearBackgroundColor);
    put(dropdown->valueColor, changes.valueColor, changes.clearValueColor);
    put(dropdown->shape, changes.shape);
    put(dropdown->borderRadius, changes.borderRadius);
    putLabelLook(*dropdown, changes);
    if (!sink.componentUpdated(dropdown))
        return false;
    // As for a button's text, this follows the component's own report and does not affect the
    // result. An empty label is passed on too, which takes the member off the group's list of
    // hand-typed labels.
    if (changes.label)
        reportCustomLabel(target, sink, dropdown->id, *changes.label, dropdown->groupIndexValues);
    return true;
}

// Returns a list of field names after a successful report and an empty list when there is no
// slider or the sink declined, so an empty result is the sign that nothing was reported.
QStringList updateSlider(const EditTarget &target, EditSink &sink, const SliderChanges &changes)
{
    const auto slider = copyOfSelected<SliderComponent>(target);
    if (!slider)
        return {};
    // Sides change only when the orientation really flips. Without that test, setting vertical
    // again on an upright slider of 80 by 150 would reshape it to 56 by 200.
    if (changes.vertical && *changes.vertical != slider->vertical) {
        const double w = slider->width;
        const double h = slider->height;
        // Width and height are read beforehand because the assignments below overwrite them. A
        // slider lying along its old axis just swaps sides: 300 by 56 becomes 56 by 300. One that
        // already has the new proportions, or is square, gets a thickness of 56 and a length of at
        // least 200: 100 by 100 turned vertical becomes 56 by 200.
        const double longSide = std::max({w, h, 200.0});
        if (*changes.vertical) {
            slider->width = w <= h ? 56 : h;
            slider->height = w <= h ? longSide : w;
        } else {
            slider->width = w >= h ? longSide : h;
            slider->height = w >= h ? 56 : w;
        }
        slider->vertical = *changes.vertical;
    }
    put(slider->min, changes.min);
    put(slider->max, changes.max);
    put(slider->step, changes.step);
    // An empty text clears the label just as the flag does, so this edit stores either a non-empty
    // label or none. put would keep the empty string.
    if (changes.clearLabel || (changes.label && changes.label->isEmpty()))
        slider->label.reset();
    else if (changes.label)
        slider->label = changes.label;
    put(slider->variableId, changes.variableId, changes.clearVariableId);
    put(slider->commandId, changes.commandId, changes.clearCommandId);
    put(slider->macroId, changes.macroId, changes.clearMacroId);
    put(slider->customValueMappings, changes.customValueMappings);
    put(slider->showValue, changes.showValue);
    put(slider->commandOnDragEnd, changes.commandOnDragEnd);
    // Written without put because the value has to pass through the clamp before it is stored.
    if (changes.liveCommandDebounceMs)
        slider->liveCommandDebounceMs = clampSliderLiveCommandDebounceMs(*changes.liveCommandDebounceMs);
    put(slider->valueMode, changes.valueMode);
    put(slider->levels, changes.levels);
    put(slider->curveType, changes.curveType);
    put(slider->valueSuffix, changes.valueSuffix, changes.clearValueSuffix);
    put(slider->valueDecimals, changes.valueDecimals, changes.clearValueDecimals);
    put(slider->backgroundColor, changes.backgroundColor, changes.clearBackgroundColor);
    put(slider->activeTrackColor, changes.activeTrackColor, changes.clearActiveTrackColor);
    put(slider->inactiveTrackColor, changes.inactiveTrackColor, changes.clearInactiveTrackColor);
    put(slider->thumbColor, changes.thumbColor, changes.clearThumbColor);
    put(slider->labelColor, changes.labelColor, changes.clearLabelColor);
    put(slider->valueColor, changes.valueColor, changes.clearValueColor);
    put(slider->borderRadius, changes.borderRadius);
    if (!sink.componentUpdated(slider))
        return {};
    // These names are returned whichever of the fields changed; slider_label joins them only when
    // the edit touched the label.
    QStringList fields{QStringLiteral("slider_min"),    QStringLiteral("slider_max"),
                       QStringLiteral("slider_step"),   QStringLiteral("slider_levels"),
                       QStringLiteral("slider_suffix"), QStringLiteral("slider_decimals"),
                       QStringLiteral("slider_live_debounce_ms"), QStringLiteral("slider_border_radius")};
    if (changes.label || changes.clearLabel)
        fields << QStringLiteral("slider_label");
    return fields;
}

bool updateRadioGroup(const EditTarget &target, EditSink &sink, const RadioGroupChanges &changes)
{
    const auto radio = copyOfSelected<RadioGroupComponent>(target);
    if (!radio)
        return false;
    put(radio->options, changes.options);
    // Given values are stored as they come, whatever their number. Otherwise the existing ones are
    // fitted to the options, which must therefore be written first: going from two options to four
    // turns {"10", "20"} into {"10", "20", "2", "3"}, and going back to one keeps "10".
    if (changes.optionValues)
        radio->optionValues = *changes.optionValues;
    else
        padOrCut(radio->optionValues, radio->options.size(), indexText);
    put(radio->variableId, changes.variableId);
    put(radio->shape, changes.shape);
    put(radio->backgroundColor, changes.backgroundColor, changes.clearBackgroundColor);
    put(radio->borderRadius, changes.borderRadius);
    put(radio->horizontal, changes.horizontal);
    put(radio->commandId, changes.commandId, changes.clearCommandId);
    put(radio->macroId, changes.macroId, changes.clearMacroId);
    put(radio->customValueMappings, changes.customValueMappings);
    return sink.componentUpdated(radio);
}

bool updateToggleGroup(const EditTarget &target, EditSink &sink, const ToggleGroupChanges &changes)
{
    const auto toggles = copyOfSelected<ToggleGroupComponent>(target);
    if (!toggles)
        return false;
    put(toggles->labels, changes.labels);
    // At least two states are kept. The fill-in labels count from 1, unlike the fill-in values: an
    // empty list becomes "1", "2", and {"On"} becomes "On", "2".
    while (toggles->labels.size() < 2)
        toggles->labels.append(QString::number(toggles->labels.size() + 1));
    // Taken after the labels are filled up, as it sets the length of the other two lists. Unlike
    // in updateRadioGroup, lists given with the edit are fitted as well: three labels with the
    // values {"a"} end up with {"a", "1", "2"}.
    const qsizetype count = toggles->labels.size();
    put(toggles->stateValues, changes.stateValues);
    padOrCut(toggles->stateValues, count, indexText);
    put(toggles->selectCommandIds, changes.selectCommandIds);
    padOrCut(toggles->selectCommandIds, count, noText);
    put(toggles->variableId, changes.variableId, changes.clearVariableId);
    put(toggles->customValueMappings, changes.customValueMappings);
    return sink.componentUpdated(toggles);
}

// Changes one entry by sending the whole list through updateToggleGroup, leaving all other changes
// unset. The list grows to reach the index, but the update cuts it to the number of labels again:
// with two labels, an entry set at index 5 does not remain.
bool setToggleGroupSelectCommand(const EditTarget &target, EditSink &sink, qsizetype index,
                                 const std::optional<QString> &commandId, bool clear)
{
    const auto *toggles = dynamic_cast<const ToggleGroupComponent *>(target.selectedComponent.get());
    if (!toggles || index < 0)
        return false;
    OptionalTexts commands = toggles->selectCommandIds;
    while (commands.size() <= index)
        commands.append(std::nullopt);
    // A missing commandId empties the entry too, even without the clear flag.
    commands[index] = clear ? std::nullopt : commandId;
    ToggleGroupChanges changes;
    changes.selectCommandIds = commands;
    return updateToggleGroup(target, sink, changes);
}

bool updateCyclicToggleButton(const EditTarget &target, EditSink &sink, const CyclicToggleChanges &changes)
{
    const auto toggle = copyOfSelected<ToggleButtonComponent>(target);
    if (!toggle)
        return false;
    // Has to be written before the branch on pressAndHold below, so that switching the mode takes
    // effect in the same edit.
    put(toggle->pressAndHold, changes.pressAndHold);
    put(toggle->stateLabels, changes.stateLabels);
    while (toggle->stateLabels.size() < 2)
        toggle->stateLabels.append(QStringLiteral("State ") + QString::number(toggle->stateLabels.size() + 1));
    // Counted once the fill-in labels "State 1" and "State 2" are in place, and before the
    // press-and-hold branch may replace the labels. Values and commands are fitted to it here, so
    // both branches start with these lists as long as the labels.
    const qsizetype count = toggle->stateLabels.size();
    put(toggle->stateValues, changes.stateValues);
    padOrCut(toggle->stateValues, count, indexText);
    put(toggle->commandIdsOnEdge, changes.commandIdsOnEdge);
    padOrCut(toggle->commandIdsOnEdge, count, noText);
    put(toggle->stateBackgroundArgb, changes.stateBackgroundArgb);
    put(toggle->stateForegroundArgb, changes.stateForegroundArgb);
    // In this mode all five lists go through the clamp together and are replaced together, because
    // an index means the same state in each of them. The colour lists enter it unfitted. In the
    // other mode they are fitted to the count with unset colours.
    if (toggle->pressAndHold) {
        ToggleButtonLists two = clampToggleButtonPressAndHold(toggle->commandIdsOnEdge, toggle->stateLabels,
                                                              toggle->stateValues, toggle->stateBackgroundArgb,
                                                              toggle->stateForegroundArgb);
        toggle->commandIdsOnEdge = std::move(two.commandIdsOnEdge);
        toggle->stateLabels = std::move(two.stateLabels);
        toggle->stateValues = std::move(two.stateValues);
        toggle->stateBackgroundArgb = std::move(two.stateBackgroundArgb);
        toggle->stateForegroundArgb = std::move(two.stateForegroundArgb);
    } else {
        padOrCut(toggle->stateBackgroundArgb, count, noArgb);
        padOrCut(toggle->stateForegroundArgb, count, noArgb);
    }
    put(toggle->backgroundColor, changes.backgroundColor, changes.clearBackgroundColor);
    put(toggle->foregroundColor, changes.foregroundColor, changes.clearForegroundColor);
    put(toggle->variableId, changes.variableId, changes.clearVariableId);
    put(toggle->customValueMappings, changes.customValueMappings);
    // Only the font settings are written; the label outline is left as it is.
    putTypography(*toggle, changes.fontSize, changes.clearFontSize, changes.bold, changes.italic, changes.underline);
    return sink.componentUpdated(toggle);
}

// Works like setToggleGroupSelectCommand: the list is padded up to the index, one entry is
// replaced, and the update function does the fitting. For a press-and-hold button the new entry
// therefore also passes through the clamp.
bool setCyclicToggleEdgeCommand(const EditTarget &target, EditSink &sink, qsizetype index,
                                const std::optional<QString> &commandId, bool clear)
{
    const auto *toggle = dynamic_cast<const ToggleButtonComponent *>(target.selectedComponent.get());
    if (!toggle || index < 0)
        return false;
    OptionalTexts commands = toggle->commandIdsOnEdge;
    while (commands.size() <= index)
        commands.append(std::nullopt);
    commands[index] = clear ? std::nullopt : commandId;
    CyclicToggleChanges changes;
    changes.commandIdsOnEdge = commands;
    return updateCyclicToggleButton(target, sink, changes);
}

bool setCyclicTogglePerStateColors(const EditTarget &target, EditSink &sink, qsizetype index,
                                   const std::optional<QColor> &background, const std::optional<QColor> &foreground,
                                   bool clearPerStateBackground, bool clearPerStateForeground)
{
    const auto *toggle = dynamic_cast<const ToggleButtonComponent *>(target.selectedComponent.get());
    if (!toggle)
        return false;
    const qsizetype count = toggle->stateLabels.size();
    // The index must name an existing state; unlike the command setters, this one rejects a larger
    // index and reports nothing.
    if (index < 0 || index >= count)
        return false;
    // Takes the list by value, so the selected component keeps its own. It is fitted first so that
    // the index exists: for three states and an empty list, index 1 gives unset, colour, unset.
    // The colour is dereferenced when clear is false, so a call needs a colour or the flag, which
    // the two conditions below ensure.
    const auto patched = [&](OptionalArgbs list, const std::optional<QColor> &colour, bool clear) {
        padOrCut(list, count, noArgb);
        list[index] = clear ? std::nullopt : std::optional<qint64>(qint64(argbOf(*colour)));
        return list;
    };
    // A list that is neither coloured nor cleared stays unset in the changes, so setting a
    // background leaves the foreground entries alone.
    CyclicToggleChanges changes;
    if (background || clearPerStateBackground)
        changes.stateBackgroundArgb = patched(toggle->stateBackgroundArgb, background, clearPerStateBackground);
    if (foreground || clearPerStateForeground)
        changes.stateForegroundArgb = patched(toggle->stateForegroundArgb, foreground, clearPerStateForeground);
    return updateCyclicToggleButton(target, sink, changes);
}

bool updatePopupMenu(const EditTarget &target, EditSink &sink, const PopupMenuChanges &changes)
{
    const auto menu = copyOfSelected<PopupMenuComponent>(target);
    if (!menu)
        return false;
    put(menu->label, changes.label, changes.clearLabel);
    put(menu->backgroundColor, changes.backgroundColor, changes.clearBackgroundColor);
    // A given list replaces the items outright. Without one, they are rebuilt through copyWith as
    // in copyComponent, read from the selected menu because the copy's list has just been emptied.
    // The cast there holds because copyOfSelected has already matched the kind.
    if (changes.items) {
        menu->items = *changes.items;
    } else {
        menu->items.clear();
        for (const LayoutActionItem &item : static_cast<const PopupMenuComponent &>(*target.selectedComponent).items)
            menu->items.append(item.copyWith());
    }
    put(menu->textColor, changes.textColor, changes.clearTextColor);
    putLabelLook(*menu, changes);
    return sink.componentUpdated(menu);
}

// Unlike updateButton, a new text here does not touch the group's list of hand-typed labels.
bool updatePageJumpButton(const EditTarget &target, EditSink &sink, const PageJumpButtonChanges &changes)
{
    const auto jump = copyOfSelected<PageJumpButtonComponent>(target);
    if (!jump)
        return false;
    put(jump->text, changes.text, changes.clearText);
    put(jump->icon, changes.icon, changes.clearIcon);
    put(jump->targetPageId, changes.targetPageId, changes.clearTargetPageId);
    put(jump->macroId, changes.macroId, changes.clearMacroId);
    putButtonLook(*jump, *jump, changes);
    return sink.componentUpdated(jump);
}

// An empty page list without allowEmptyPageIds is passed over and the old ids stay, but the label
// and macro changes of the same edit are still written and reported.
bool updatePageJumpDropdown(const EditTarget &target, EditSink &sink, const PageJumpDropdownChanges &changes)
{
    const auto dropdown = copyOfSelected<PageJumpDropdownComponent>(target);
    if (!dropdown)
        return false;
    // An empty list would silently widen the dropdown to every page.
    if (changes.pageIds && (changes.allowEmptyPageIds || !changes.pageIds->isEmpty()))
        dropdown->pageIds = *changes.pageIds;
    put(dropdown->label, changes.label, changes.clearLabel);
    put(dropdown->macroId, changes.macroId, changes.clearMacroId);
    return sink.componentUpdated(dropdown);
}

bool updateDevicePanelButton(const EditTarget &target, EditSink &sink, const DevicePanelButtonChanges &changes)
{
    const auto button = copyOfSelected<DevicePanelButtonComponent>(target);
    if (!button)
        return false;
    put(button->text, changes.text, changes.clearText);
    put(button->icon, changes.icon, changes.clearIcon);
    put(button->targetDeviceId, changes.targetDeviceId, changes.clearTargetDeviceId);
    // The button is passed twice, once as the look and once as the typography; its text and icon
    // are not part of either and are written above.
    putButtonLook(*button, *button, changes);
    return sink.componentUpdated(button);
}

} // namespace kelzo::layout
