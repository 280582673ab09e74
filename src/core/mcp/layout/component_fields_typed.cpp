/*
 * Turns an agent's patch of one layout component into the same typed edit the editor's update
 * functions take. The patched JSON is read into a component, and for each patched key a table row
 * copies that field from the read component into the kind's changes object. Place and style keys
 * go another way: they are applied to a copy of the current component, which then becomes the
 * target of the typed edit. A key without a row, or a kind without a table, ends the attempt with
 * false before the sink is called, so a patch is taken whole or not at all.
 */
#include "core/mcp/layout/component_fields_typed.h"

#include "core/layout/editor/component_kind_edits.h"
#include "core/layout/model/action_button_components.h"
#include "core/layout/model/choice_group_components.h"
#include "core/layout/model/component_factory.h"
#include "core/layout/model/dropdown_components.h"
#include "core/layout/model/slider_component.h"
#include "core/layout/model/text_component.h"

#include <functional>
#include <utility>

namespace kelzo {

namespace {

using namespace layout;

// A field the read object holds or lacks: its value, or the clear flag.
template <typename T>
void takeOrClear(std::optional<T> &value, bool &clear, const std::optional<T> &read)
{
    // Exactly one of the two outcomes is set on every call. A read font size of 14 gives value 14
    // and clear false; a read component without one gives an empty value and clear true. The flag
    // is what tells "remove this field" from "not mentioned", since an empty optional alone would
    // look the same for both.
    value = read;
    clear = !read;
}

// A row pairs a JSON key with the function that copies that field from the read component into the
// changes. The second half is a plain function pointer, so a row's lambda may capture nothing. A
// field that agents may patch needs a row here or in a shared table, else any patch naming it is
// turned down as a whole.
template <typename Kind, typename Changes>
using TypedFieldRow = std::pair<const char *, void (*)(const Kind &, Changes &)>;

// The label typography the kinds with a text label share, field for field.
template <typename Kind, typename Changes>
const TypedFieldRow<Kind, Changes> kTypedTypographyRows[] = {
    {"labelOutlineColor",
     [](const Kind &r, Changes &c) { takeOrClear(c.labelOutlineColor, c.clearLabelOutlineColor, r.labelOutlineColor); }},
    {"fontSize", [](const Kind &r, Changes &c) { takeOrClear(c.fontSize, c.clearFontSize, r.fontSize); }},
    {"bold", [](const Kind &r, Changes &c) { c.bold = r.bold; }},
    {"italic", [](const Kind &r, Changes &c) { c.italic = r.italic; }},
    {"underline", [](const Kind &r, Changes &c) { c.underline = r.underline; }},
    {"labelOutline", [](const Kind &r, Changes &c) { c.labelOutline = r.labelOutline; }},
};

// The label and look every button-like kind shares.
template <typename Kind, typename Changes>
const TypedFieldRow<Kind, Changes> kTypedButtonLookRows[] = {
    {"text", [](const Kind &r, Changes &c) { takeOrClear(c.text, c.clearText, r.text); }},
    {"icon", [](const Kind &r, Changes &c) { takeOrClear(c.icon, c.clearIcon, r.icon); }},
    {"backgroundColor", [](const Kind &r, Changes &c) { takeOrClear(c.backgroundColor, c.clearBackgroundColor, r.backgroundColor); }},
    {"textColor", [](const Kind &r, Changes &c) { takeOrClear(c.textColor, c.clearTextColor, r.textColor); }},
    {"shape", [](const Kind &r, Changes &c) { c.shape = r.shape; }},
    {"borderRadius", [](const Kind &r, Changes &c) { c.borderRadius = r.borderRadius; }},
    {"buttonType", [](const Kind &r, Changes &c) { c.buttonType = r.buttonType; }},
};

// Holds what the button adds to the shared label and look rows. Each row touches its own field
// alone: if the read button has no commandId but has macroId "m1", and both keys are patched, the
// changes end with clearCommandId true, macroId "m1" and clearMacroId false.
const TypedFieldRow<ButtonComponent, ButtonChanges> kTypedButtonRows[] = {
    {"commandId", [](const ButtonComponent &r, ButtonChanges &c) { takeOrClear(c.commandId, c.clearCommandId, r.commandId); }},
    {"macroId", [](const ButtonComponent &r, ButtonChanges &c) { takeOrClear(c.macroId, c.clearMacroId, r.macroId); }},
    {"variableId", [](const ButtonComponent &r, ButtonChanges &c) { takeOrClear(c.variableId, c.clearVariableId, r.variableId); }},
    {"selectionValue",
     [](const ButtonComponent &r, ButtonChanges &c) { takeOrClear(c.selectionValue, c.clearSelectionValue, r.selectionValue); }},
    {"overrideCommandId",
     [](const ButtonComponent &r, ButtonChanges &c) {
         takeOrClear(c.overrideCommandId, c.clearOverrideCommandId, r.overrideCommandId);
     }},
    {"activeValue", [](const ButtonComponent &r, ButtonChanges &c) { takeOrClear(c.activeValue, c.clearActiveValue, r.activeValue); }},
    {"variableShowSelected", [](const ButtonComponent &r, ButtonChanges &c) { c.variableShowSelected = r.variableShowSelected; }},
    {"activeColor", [](const ButtonComponent &r, ButtonChanges &c) { takeOrClear(c.activeColor, c.clearActiveColor, r.activeColor); }},
    {"customValueMappings", [](const ButtonComponent &r, ButtonChanges &c) { c.customValueMappings = r.customValueMappings; }},
};

// Keys such as "text" or "icon" have no row here; they are looked up in the shared tables when
// PageJumpButtonChanges has the members that open them.
const TypedFieldRow<PageJumpButtonComponent, PageJumpButtonChanges> kTypedPageJumpRows[] = {
    {"targetPageId",
     [](const PageJumpButtonComponent &r, PageJumpButtonChanges &c) {
         takeOrClear(c.targetPageId, c.clearTargetPageId, r.targetPageId);
     }},
    {"macroId",
     [](const PageJumpButtonComponent &r, PageJumpButtonChanges &c) { takeOrClear(c.macroId, c.clearMacroId, r.macroId); }},
};

// One row is enough for the kind's own part, because the lookup goes on to the shared tables after
// this one.
const TypedFieldRow<DevicePanelButtonComponent, DevicePanelButtonChanges> kTypedDevicePanelRows[] = {
    {"targetDeviceId",
     [](const DevicePanelButtonComponent &r, DevicePanelButtonChanges &c) {
         takeOrClear(c.targetDeviceId, c.clearTargetDeviceId, r.targetDeviceId);
     }},
};

// Fields with a clear flag go through takeOrClear; label, options, customValueMappings, shape and
// borderRadius are assigned straight, so for them the read component's value stands as it is, with
// no way to ask for removal.
const TypedFieldRow<DropdownWithLabelComponent, DropdownWithLabelChanges> kTypedLabelledDropdownRows[] = {
    {"label", [](const DropdownWithLabelComponent &r, DropdownWithLabelChanges &c) { c.label = r.label; }},
    {"options", [](const DropdownWithLabelComponent &r, DropdownWithLabelChanges &c) { c.options = r.options; }},
    {"displayLabels",
     [](const DropdownWithLabelComponent &r, DropdownWithLabelChanges &c) {
         takeOrClear(c.displayLabels, c.clearDisplayLabels, r.displayLabels);
     }},
    {"variableId",
     [](const DropdownWithLabelComponent &r, DropdownWithLabelChanges &c) {
         takeOrClear(c.variableId, c.clearVariableId, r.variableId);
     }},
    {"commandId",
     [](const DropdownWithLabelComponent &r, DropdownWithLabelChanges &c) {
         takeOrClear(c.commandId, c.clearCommandId, r.commandId);
     }},
    {"macroId",
     [](const DropdownWithLabelComponent &r, DropdownWithLabelChanges &c) { takeOrClear(c.macroId, c.clearMacroId, r.macroId); }},
    {"overrideCommandId",
     [](const DropdownWithLabelComponent &r, DropdownWithLabelChanges &c) {
         takeOrClear(c.overrideCommandId, c.clearOverrideCommandId, r.overrideCommandId);
     }},
    {"customValueMappings",
     [](const DropdownWithLabelComponent &r, DropdownWithLabelChanges &c) { c.customValueMappings = r.customValueMappings; }},
    {"labelColor",
     [](const DropdownWithLabelComponent &r, DropdownWithLabelChanges &c) {
         takeOrClear(c.labelColor, c.clearLabelColor, r.labelColor);
     }},
    {"backgroundColor",
     [](const DropdownWithLabelComponent &r, DropdownWithLabelChanges &c) {
         takeOrClear(c.backgroundColor, c.clearBackgroundColor, r.backgroundColor);
     }},
    {"valueColor",
     [](const DropdownWithLabelComponent &r, DropdownWithLabelChanges &c) {
         takeOrClear(c.valueColor, c.clearValueColor, r.valueColor);
     }},
    {"shape", [](const DropdownWithLabelComponent &r, DropdownWithLabelChanges &c) { c.shape = r.shape; }},
    {"borderRadius", [](const DropdownWithLabelComponent &r, DropdownWithLabelChanges &c) { c.borderRadius = r.borderRadius; }},
};

// Shorter than the labelled dropdown's table: label, macroId, the colours and the shape have no
// row. A patch of "macroId" on this kind therefore finds nothing, as the shared tables do not hold
// that key either, and gets no typed edit.
const TypedFieldRow<DropdownComponent, DropdownChanges> kTypedDropdownRows[] = {
    {"options", [](const DropdownComponent &r, DropdownChanges &c) { c.options = r.options; }},
    {"displayLabels",
     [](const DropdownComponent &r, DropdownChanges &c) { takeOrClear(c.displayLabels, c.clearDisplayLabels, r.displayLabels); }},
    {"variableId", [](const DropdownComponent &r, DropdownChanges &c) { takeOrClear(c.variableId, c.clearVariableId, r.variableId); }},
    {"commandId", [](const DropdownComponent &r, DropdownChanges &c) { takeOrClear(c.commandId, c.clearCommandId, r.commandId); }},
    {"overrideCommandId",
     [](const DropdownComponent &r, DropdownChanges &c) {
         takeOrClear(c.overrideCommandId, c.clearOverrideCommandId, r.overrideCommandId);
     }},
    {"customValueMappings", [](const DropdownComponent &r, DropdownChanges &c) { c.customValueMappings = r.customValueMappings; }},
};

// The "vertical" and "label" rows rely on sliderPatchIsTyped having run first. By then a patched
// orientation equals the stored one, and a patched label is either absent, which sets clearLabel,
// or not empty. The numeric rows are independent: a patch of "max" alone leaves min and step
// untouched in the changes.
const TypedFieldRow<SliderComponent, SliderChanges> kTypedSliderRows[] = {
    {"min", [](const SliderComponent &r, SliderChanges &c) { c.min = r.min; }},
    {"max", [](const SliderComponent &r, SliderChanges &c) { c.max = r.max; }},
    {"step", [](const SliderComponent &r, SliderChanges &c) { c.step = r.step; }},
    {"label", [](const SliderComponent &r, SliderChanges &c) { takeOrClear(c.label, c.clearLabel, r.label); }},
    {"variableId", [](const SliderComponent &r, SliderChanges &c) { takeOrClear(c.variableId, c.clearVariableId, r.variableId); }},
    {"commandId", [](const SliderComponent &r, SliderChanges &c) { takeOrClear(c.commandId, c.clearCommandId, r.commandId); }},
    {"macroId", [](const SliderComponent &r, SliderChanges &c) { takeOrClear(c.macroId, c.clearMacroId, r.macroId); }},
    {"customValueMappings", [](const SliderComponent &r, SliderChanges &c) { c.customValueMappings = r.customValueMappings; }},
    {"showValue", [](const SliderComponent &r, SliderChanges &c) { c.showValue = r.showValue; }},
    {"commandOnDragEnd", [](const SliderComponent &r, SliderChanges &c) { c.commandOnDragEnd = r.commandOnDragEnd; }},
    {"liveCommandDebounceMs", [](const SliderComponent &r, SliderChanges &c) { c.liveCommandDebounceMs = r.liveCommandDebounceMs; }},
    {"vertical", [](const SliderComponent &r, SliderChanges &c) { c.vertical = r.vertical; }},
    {"valueMode", [](const SliderComponent &r, SliderChanges &c) { c.valueMode = r.valueMode; }},
    {"levels", [](const SliderComponent &r, SliderChanges &c) { c.levels = r.levels; }},
    {"curveType", [](const SliderComponent &r, SliderChanges &c) { c.curveType = r.curveType; }},
    {"valueSuffix", [](const SliderComponent &r, SliderChanges &c) { takeOrClear(c.valueSuffix, c.clearValueSuffix, r.valueSuffix); }},
    {"valueDecimals", [](const SliderComponent &r, SliderChanges &c) { takeOrClear(c.valueDecimals, c.clearValueDecimals, r.valueDecimals); }},
    {"backgroundColor", [](const SliderComponent &r, SliderChanges &c) { takeOrClear(c.backgroundColor, c.clearBackgroundColor, r.backgroundColor); }},
    {"activeTrackColor", [](const SliderComponent &r, SliderChanges &c) { takeOrClear(c.activeTrackColor, c.clearActiveTrackColor, r.activeTrackColor); }},
    {"inactiveTrackColor", [](const SliderComponent &r, SliderChanges &c) { takeOrClear(c.inactiveTrackColor, c.clearInactiveTrackColor, r.inactiveTrackColor); }},
    {"thumbColor", [](const SliderComponent &r, SliderChanges &c) { takeOrClear(c.thumbColor, c.clearThumbColor, r.thumbColor); }},
    {"labelColor", [](const SliderComponent &r, SliderChanges &c) { takeOrClear(c.labelColor, c.clearLabelColor, r.labelColor); }},
    {"valueColor", [](const SliderComponent &r, SliderChanges &c) { takeOrClear(c.valueColor, c.clearValueColor, r.valueColor); }},
    {"borderRadius", [](const SliderComponent &r, SliderChanges &c) { c.borderRadius = r.borderRadius; }},
};

// Here variableId is assigned straight, while the button, slider, text and dropdown tables pair it
// with a clear flag. The background colour, command and macro can still be cleared.
const TypedFieldRow<RadioGroupComponent, RadioGroupChanges> kTypedRadioRows[] = {
    {"options", [](const RadioGroupComponent &r, RadioGroupChanges &c) { c.options = r.options; }},
    {"optionValues", [](const RadioGroupComponent &r, RadioGroupChanges &c) { c.optionValues = r.optionValues; }},
    {"variableId", [](const RadioGroupComponent &r, RadioGroupChanges &c) { c.variableId = r.variableId; }},
    {"shape", [](const RadioGroupComponent &r, RadioGroupChanges &c) { c.shape = r.shape; }},
    {"borderRadius", [](const RadioGroupComponent &r, RadioGroupChanges &c) { c.borderRadius = r.borderRadius; }},
    {"horizontal", [](const RadioGroupComponent &r, RadioGroupChanges &c) { c.horizontal = r.horizontal; }},
    {"customValueMappings", [](const RadioGroupComponent &r, RadioGroupChanges &c) { c.customValueMappings = r.customValueMappings; }},
    {"backgroundColor", [](const RadioGroupComponent &r, RadioGroupChanges &c) { takeOrClear(c.backgroundColor, c.clearBackgroundColor, r.backgroundColor); }},
    {"commandId", [](const RadioGroupComponent &r, RadioGroupChanges &c) { takeOrClear(c.commandId, c.clearCommandId, r.commandId); }},
    {"macroId", [](const RadioGroupComponent &r, RadioGroupChanges &c) { takeOrClear(c.macroId, c.clearMacroId, r.macroId); }},
};

// An empty page list is the agent's to give: it offers every page.
const TypedFieldRow<PageJumpDropdownComponent, PageJumpDropdownChanges> kTypedPageJumpDropdownRows[] = {
    {"pageIds",
     [](const PageJumpDropdownComponent &r, PageJumpDropdownChanges &c) {
         c.pageIds = r.pageIds;
         // Set whenever "pageIds" is patched, also for a list with entries; without it the changes
         // would carry an empty list with no sign that it was meant.
         c.allowEmptyPageIds = true;
     }},
    {"label", [](const PageJumpDropdownComponent &r, PageJumpDropdownChanges &c) { takeOrClear(c.label, c.clearLabel, r.label); }},
    {"macroId", [](const PageJumpDropdownComponent &r, PageJumpDropdownChanges &c) { takeOrClear(c.macroId, c.clearMacroId, r.macroId); }},
};

// The lists are carried one by one: a patch of "labels" does not bring stateValues or
// selectCommandIds along from the read component, even though it holds them.
const TypedFieldRow<ToggleGroupComponent, ToggleGroupChanges> kTypedToggleGroupRows[] = {
    {"labels", [](const ToggleGroupComponent &r, ToggleGroupChanges &c) { c.labels = r.labels; }},
    {"stateValues", [](const ToggleGroupComponent &r, ToggleGroupChanges &c) { c.stateValues = r.stateValues; }},
    {"selectCommandIds", [](const ToggleGroupComponent &r, ToggleGroupChanges &c) { c.selectCommandIds = r.selectCommandIds; }},
    {"customValueMappings", [](const ToggleGroupComponent &r, ToggleGroupChanges &c) { c.customValueMappings = r.customValueMappings; }},
    {"variableId", [](const ToggleGroupComponent &r, ToggleGroupChanges &c) { takeOrClear(c.variableId, c.clearVariableId, r.variableId); }},
};

// A menu's items are taken whole, as read.
const TypedFieldRow<PopupMenuComponent, PopupMenuChanges> kTypedPopupMenuRows[] = {
    {"items", [](const PopupMenuComponent &r, PopupMenuChanges &c) { c.items = r.items; }},
    {"label", [](const PopupMenuComponent &r, PopupMenuChanges &c) { takeOrClear(c.label, c.clearLabel, r.label); }},
    {"textColor", [](const PopupMenuComponent &r, PopupMenuChanges &c) { takeOrClear(c.textColor, c.clearTextColor, r.textColor); }},
    {"backgroundColor", [](const PopupMenuComponent &r, PopupMenuChanges &c) { takeOrClear(c.backgroundColor, c.clearBackgroundColor, r.backgroundColor); }},
};

// Text has its own rows for fontSize, bold, italic and underline, and they are found before the
// shared typography is tried. Its "text" is assigned straight, whereas a button's "text" can be
// cleared.
const TypedFieldRow<TextComponent, TextChanges> kTypedTextRows[] = {
    {"text", [](const TextComponent &r, TextChanges &c) { c.text = r.text; }},
    {"variableId", [](const TextComponent &r, TextChanges &c) { takeOrClear(c.variableId, c.clearVariableId, r.variableId); }},
    {"fontSize", [](const TextComponent &r, TextChanges &c) { takeOrClear(c.fontSize, c.clearFontSize, r.fontSize); }},
    {"color", [](const TextComponent &r, TextChanges &c) { takeOrClear(c.color, c.clearColor, r.color); }},
    {"borderColor", [](const TextComponent &r, TextChanges &c) { takeOrClear(c.borderColor, c.clearBorderColor, r.borderColor); }},
    {"backgroundColor",
     [](const TextComponent &r, TextChanges &c) { takeOrClear(c.backgroundColor, c.clearBackgroundColor, r.backgroundColor); }},
    {"alignment", [](const TextComponent &r, TextChanges &c) { c.alignment = r.alignment; }},
    {"bold", [](const TextComponent &r, TextChanges &c) { c.bold = r.bold; }},
    {"italic", [](const TextComponent &r, TextChanges &c) { c.italic = r.italic; }},
    {"underline", [](const TextComponent &r, TextChanges &c) { c.underline = r.underline; }},
    {"strikethrough", [](const TextComponent &r, TextChanges &c) { c.strikethrough = r.strikethrough; }},
};

// Takes the table by reference to an array, so its length N comes from the type and a new row
// needs no count to be updated. The match is exact and case-sensitive, and the first row with the
// key wins.
template <typename Row, size_t N>
const Row *typedRowOf(const Row (&rows)[N], const QString &key)
{
    for (const Row &row : rows)
        if (key == QLatin1String(row.first))
            return &row;
    return nullptr;
}

// The kind's changes for the keys, from the read component: its own rows,
// then the typography's and the button look's where its changes take them;
// none when a key has no row.
template <typename Kind, typename Changes, size_t N>
std::optional<Changes> typedChangesOf(const UIComponent &read, const QStringList &keys,
                                      const TypedFieldRow<Kind, Changes> (&rows)[N])
{
    // The table was chosen by the current component's type, but read comes from the patched JSON
    // and may be of another class. If a patch turned a "button" into a "text", this cast would
    // give null and the patch would get no typed edit.
    const auto *kind = dynamic_cast<const Kind *>(&read);
    if (!kind)
        return std::nullopt;
    // Starts with nothing requested; what the patch does not name stays at its default, so other
    // fields of the read component do not slip into the edit.
    Changes changes;
    for (const QString &key : keys) {
        const TypedFieldRow<Kind, Changes> *row = typedRowOf(rows, key);
        // The test is made at compile time on whether the changes type has a labelOutline member.
        // For a type without it the branch is discarded, so the shared typography table is never
        // instantiated and its lambdas need not compile for that type. The same holds for
        // buttonType and the look table below.
        if constexpr (requires(Changes c) { c.labelOutline; })
            if (!row)
                row = typedRowOf(kTypedTypographyRows<Kind, Changes>, key);
        if constexpr (requires(Changes c) { c.buttonType; })
            if (!row)
                row = typedRowOf(kTypedButtonLookRows<Kind, Changes>, key);
        // One unknown key drops the whole result. For the keys "text" and "foo" on a button, the
        // text may already be in the local changes, but they are discarded here and nothing has
        // been reported.
        if (!row)
            return std::nullopt;
        // Order and repeats among the keys do not matter: the rows write separate fields, and a
        // repeated key copies the same value from the same read component again.
        row->second(*kind, changes);
    }
    return changes;
}

// The kind's typed edit of the keys, ready to run on a target; empty when
// the kind has none or a key has no row.
template <typename Kind, typename Changes, size_t N>
std::function<bool(const EditTarget &)> typedEditWith(const UIComponent &read, const QStringList &keys,
                                                      const TypedFieldRow<Kind, Changes> (&rows)[N],
                                                      bool (*update)(const EditTarget &, EditSink &, const Changes &),
                                                      EditSink &sink)
{
    const std::optional<Changes> changes = typedChangesOf(read, keys, rows);
    if (!changes)
        return {};
    // The changes are copied into the closure, so read may go away before it runs. The sink is
    // held by reference and must outlive the returned function; the caller here runs it before
    // returning.
    return [changes = *changes, update, &sink](const EditTarget &target) { return update(target, sink, changes); };
}

// Adapts updateSlider to the bool signature typedEditWith expects from every update function: a
// result that is not empty counts as success.
bool typedSliderUpdate(const EditTarget &target, EditSink &sink, const SliderChanges &changes)
{
    return !updateSlider(target, sink, changes).isEmpty();
}

// A slider's edit turns it when the orientation changes and stores an empty
// label as none; the agent's patch does neither.
bool sliderPatchIsTyped(const UIComponent &current, const UIComponent &read, const QStringList &keys)
{
    // Both components are needed: the stored one for the orientation before the patch, the read
    // one for what the patch asks.
    const auto *stored = dynamic_cast<const SliderComponent *>(&current);
    const auto *patched = dynamic_cast<const SliderComponent *>(&read);
    // Each condition applies only when its key was patched. A stored horizontal slider patched
    // with "vertical" true fails the first, and a label of "" fails the second. A label that is
    // absent passes, since clearing it is what the typed edit does as well.
    return stored && patched && (!keys.contains(QStringLiteral("vertical")) || stored->vertical == patched->vertical)
           && (!keys.contains(QStringLiteral("label")) || !patched->label || !patched->label->isEmpty());
}

// Picks the table and update function by the current component's type name and returns a function
// that has not yet run. Building it first lets the caller learn whether every key is covered
// before it copies or reports anything. An empty function means no typed edit.
std::function<bool(const EditTarget &)> typedKindEdit(const UIComponent &current, const UIComponent &read,
                                                      const QStringList &keys, EditSink &sink)
{
    const QString &kind = current.type;
    // Kind and Changes are deduced from the table and the update function together, so pairing one
    // kind's table with another's update does not compile. A new kind needs a table and a branch
    // here.
    if (kind == QLatin1String("button"))
        return typedEditWith(read, keys, kTypedButtonRows, &updateButton, sink);
    if (kind == QLatin1String("pageJumpButton"))
        return typedEditWith(read, keys, kTypedPageJumpRows, &updatePageJumpButton, sink);
    if (kind == QLatin1String("devicePanelButton"))
        return typedEditWith(read, keys, kTypedDevicePanelRows, &updateDevicePanelButton, sink);
    if (kind == QLatin1String("text"))
        return typedEditWith(read, keys, kTypedTextRows, &updateText, sink);
    if (kind == QLatin1String("dropdownWithLabel"))
        return typedEditWith(read, keys, kTypedLabelledDropdownRows, &updateDropdownWithLabel, sink);
    if (kind == QLatin1String("dropdown"))
        return typedEditWith(read, keys, kTypedDropdownRows, &updateDropdown, sink);
    if (kind == QLatin1String("popupMenu"))
        return typedEditWith(read, keys, kTypedPopupMenuRows, &updatePopupMenu, sink);
    if (kind == QLatin1String("toggleGroup"))
        return typedEditWith(read, keys, kTypedToggleGroupRows, &updateToggleGroup, sink);
    if (kind == QLatin1String("radioGroup"))
        return typedEditWith(read, keys, kTypedRadioRows, &updateRadioGroup, sink);
    if (kind == QLatin1String("pageJumpDropdown"))
        return typedEditWith(read, keys, kTypedPageJumpDropdownRows, &updatePageJumpDropdown, sink);
    // A slider patch that fails the check falls through to the empty result below, exactly like a
    // kind without a branch.
    if (kind == QLatin1String("slider") && sliderPatchIsTyped(current, read, keys))
        return typedEditWith(read, keys, kTypedSliderRows, &typedSliderUpdate, sink);
    // Such a kind can still have place and style patched, since the caller does not come here when
    // those are the only keys.
    return {};
}

// These keys have no rows in any table. They must be taken out before the lookup, or a patch of
// "x" and "text" would fail on "x".
bool isPlaceOrStyleKey(const QString &key)
{
    static const QStringList keys{QStringLiteral("x"),      QStringLiteral("y"),      QStringLiteral("width"),
                                  QStringLiteral("height"), QStringLiteral("zIndex"), QStringLiteral("style")};
    return keys.contains(key);
}

// A toggle button's lists are cut by the agent's own rules on the patched
// object, which its typed edit cuts otherwise.
bool takesTypedPatch(const QString &kind)
{
    // Excluded kinds are turned away even when the patch merely moves them, because this test
    // comes before the keys are looked at.
    return kind != QLatin1String("toggleButton") && kind != QLatin1String("placeholder");
}

} // namespace

// Returns true when the update or the sink accepted the edit. False has two sources: an early
// exit, after which nothing was reported, or a false result from the update or the sink itself.
// patched is the whole component after the patch, while patchedKeys names what the agent gave;
// only those keys are carried over. The current component is not written to.
bool reportTypedComponentPatch(const ComponentPtr &current, const Json &patched, const QStringList &patchedKeys,
                               EditSink &sink)
{
    if (!current || !takesTypedPatch(current->type))
        return false;
    QStringList own;
    // For the keys "x", "style" and "text", own ends up as just "text"; the other two are applied
    // to the copy further down.
    for (const QString &key : patchedKeys)
        if (!isPlaceOrStyleKey(key))
            own << key;
    ComponentPtr read;
    try {
        // Reading the JSON may throw on content the factory does not accept. That becomes an
        // ordinary false, so a bad patch does not escape as an exception derived from
        // std::exception.
        read = createComponentFromJson(patched);
    } catch (const std::exception &) {
        return false;
    }
    std::function<bool(const EditTarget &)> edit;
    // With no keys of the kind's own, edit stays empty on purpose, and the last line takes that as
    // "report the placed copy directly". With such keys, an empty edit means refusal, so the two
    // cases have to be told apart here.
    if (!own.isEmpty()) {
        edit = typedKindEdit(*current, *read, own, sink);
        if (!edit)
            return false;
    }
    // Filled from the read component, but just for the keys given: a patch of "width" sets
    // place.width and leaves the other members at their defaults.
    ComponentCopyChanges place;
    const auto given = [&patchedKeys](const char *key) { return patchedKeys.contains(QLatin1String(key)); };
    if (given("x"))
        place.x = read->x;
    if (given("y"))
        place.y = read->y;
    if (given("width"))
        place.width = read->width;
    if (given("height"))
        place.height = read->height;
    if (given("zIndex"))
        place.zIndex = read->zIndex;
    const ComponentPtr placed = copyComponent(current, place);
    // The lines below write to placed, so it must be an object of its own. Going on with the same
    // object as current would change the stored component behind the sink's back.
    if (!placed || placed == current)
        return false;
    // Written as the model writes it, as a component read from the patched
    // object is.
    placed->origin = JsonOrigin();
    // Style is set on the copy directly and replaced as a whole with the read component's, not
    // merged. It has to follow the copy, which starts out from the current component.
    if (given("style"))
        placed->style = read->style;
    // The typed edit works on the placed copy, not on current, so place and style travel with the
    // kind's own fields in one edit. A patch of "x" 40 and "text" "Go" hands the update a button
    // already at 40 and asks it to change the text.
    EditTarget target;
    target.selectedComponent = placed;
    // One of the two runs, never both: the typed update gets the sink and does its own reporting,
    // while a patch of place and style alone is reported here as a plain component update.
    return edit ? edit(target) : sink.componentUpdated(placed);
}

} // namespace kelzo
