#include "core/mcp/layout/component_fields_typed.h"

#include "core/layout/editor/component_kind_edits.h"
#include "core/layout/model/component_factory.h"
#include "core/layout/model/text_component.h"

#include <utility>

namespace kelzo {

namespace {

using namespace layout;

// A field the read object holds or lacks: its value, or the clear flag.
template <typename T>
void takeOrClear(std::optional<T> &value, bool &clear, const std::optional<T> &read)
{
    value = read;
    clear = !read;
}

template <typename Kind, typename Changes>
using TypedFieldRow = std::pair<const char *, void (*)(const Kind &, Changes &)>;

const TypedFieldRow<ButtonComponent, ButtonChanges> kTypedButtonRows[] = {
    {"text", [](const ButtonComponent &r, ButtonChanges &c) { takeOrClear(c.text, c.clearText, r.text); }},
    {"icon", [](const ButtonComponent &r, ButtonChanges &c) { takeOrClear(c.icon, c.clearIcon, r.icon); }},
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
    {"backgroundColor",
     [](const ButtonComponent &r, ButtonChanges &c) { takeOrClear(c.backgroundColor, c.clearBackgroundColor, r.backgroundColor); }},
    {"activeColor", [](const ButtonComponent &r, ButtonChanges &c) { takeOrClear(c.activeColor, c.clearActiveColor, r.activeColor); }},
    {"textColor", [](const ButtonComponent &r, ButtonChanges &c) { takeOrClear(c.textColor, c.clearTextColor, r.textColor); }},
    {"labelOutlineColor",
     [](const ButtonComponent &r, ButtonChanges &c) {
         takeOrClear(c.labelOutlineColor, c.clearLabelOutlineColor, r.labelOutlineColor);
     }},
    {"shape", [](const ButtonComponent &r, ButtonChanges &c) { c.shape = r.shape; }},
    {"borderRadius", [](const ButtonComponent &r, ButtonChanges &c) { c.borderRadius = r.borderRadius; }},
    {"customValueMappings", [](const ButtonComponent &r, ButtonChanges &c) { c.customValueMappings = r.customValueMappings; }},
    {"fontSize", [](const ButtonComponent &r, ButtonChanges &c) { takeOrClear(c.fontSize, c.clearFontSize, r.fontSize); }},
    {"bold", [](const ButtonComponent &r, ButtonChanges &c) { c.bold = r.bold; }},
    {"italic", [](const ButtonComponent &r, ButtonChanges &c) { c.italic = r.italic; }},
    {"underline", [](const ButtonComponent &r, ButtonChanges &c) { c.underline = r.underline; }},
    {"labelOutline", [](const ButtonComponent &r, ButtonChanges &c) { c.labelOutline = r.labelOutline; }},
    {"buttonType", [](const ButtonComponent &r, ButtonChanges &c) { c.buttonType = r.buttonType; }},
};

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

// The kind's changes for the keys, from the read component; none when a key
// has no row.
template <typename Kind, typename Changes, size_t N>
std::optional<Changes> typedChangesOf(const UIComponent &read, const QStringList &keys,
                                      const TypedFieldRow<Kind, Changes> (&rows)[N])
{
    const auto *kind = dynamic_cast<const Kind *>(&read);
    if (!kind)
        return std::nullopt;
    Changes changes;
    for (const QString &key : keys) {
        const auto row = std::find_if(std::begin(rows), std::end(rows),
                                      [&key](const auto &entry) { return key == QLatin1String(entry.first); });
        if (row == std::end(rows))
            return std::nullopt;
        row->second(*kind, changes);
    }
    return changes;
}

bool isPlaceOrStyleKey(const QString &key)
{
    static const QStringList keys{QStringLiteral("x"),      QStringLiteral("y"),      QStringLiteral("width"),
                                  QStringLiteral("height"), QStringLiteral("zIndex"), QStringLiteral("style")};
    return keys.contains(key);
}

// Kinds whose write depends on more than the values a typed copy keeps: an
// image's source is worked out again from the patched object, a stream's and
// an image's sides follow their ratio, a toggle button's lists are cut by the
// agent's own rules.
bool takesTypedPatch(const QString &kind)
{
    return kind != QLatin1String("image") && kind != QLatin1String("rtsp") && kind != QLatin1String("toggleButton")
           && kind != QLatin1String("placeholder");
}

} // namespace

bool reportTypedComponentPatch(const ComponentPtr &current, const Json &patched, const QStringList &patchedKeys,
                               EditSink &sink)
{
    if (!current || !takesTypedPatch(current->type))
        return false;
    QStringList own;
    for (const QString &key : patchedKeys)
        if (!isPlaceOrStyleKey(key))
            own << key;
    ComponentPtr read;
    try {
        read = createComponentFromJson(patched);
    } catch (const std::exception &) {
        return false;
    }
    std::optional<ButtonChanges> button;
    std::optional<TextChanges> text;
    if (!own.isEmpty()) {
        if (current->type == QLatin1String("button"))
            button = typedChangesOf(*read, own, kTypedButtonRows);
        else if (current->type == QLatin1String("text"))
            text = typedChangesOf(*read, own, kTypedTextRows);
        if (!button && !text)
            return false;
    }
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
    if (!placed || placed == current)
        return false;
    // Written as the model writes it, as a component read from the patched
    // object is.
    placed->origin = JsonOrigin();
    if (given("style"))
        placed->style = read->style;
    EditTarget target;
    target.selectedComponent = placed;
    if (button)
        return updateButton(target, sink, *button);
    if (text)
        return updateText(target, sink, *text);
    return sink.componentUpdated(placed);
}

} // namespace kelzo
