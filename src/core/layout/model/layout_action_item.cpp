#include "core/layout/model/layout_action_item.h"
#include "core/layout/model/layout_json.h"

namespace kelzo::layout {

namespace {

void putNonEmpty(Json &object, const char *key, const std::optional<QString> &value)
{
    if (value && !value->isEmpty())
        object[key] = *value;
}

template <typename T>
std::optional<T> pick(bool clear, const std::optional<T> &given, const std::optional<T> &current)
{
    if (clear)
        return std::nullopt;
    return given ? given : current;
}

} // namespace

LayoutActionItem LayoutActionItem::fromJson(const Json &object)
{
    const Json &label = jsonMember(object, "label");
    LayoutActionItem item(label.is_null() ? QStringLiteral("Action") : valueText(label));
    item.commandId = optionalText(object, "commandId");
    item.macroId = optionalText(object, "macroId");
    item.targetPageId = optionalText(object, "targetPageId");
    item.openDeviceId = lenientInt(jsonMember(object, "openDeviceId"));
    if (item.openDeviceId && *item.openDeviceId < 0)
        item.openDeviceId.reset();
    item.parameterOverrides = objectOrEmpty(jsonMember(object, "parameterOverrides"));
    item.setVariableId = optionalText(object, "setVariableId");
    item.setVariableValue = jsonMember(object, "setVariableValue");
    return item;
}

Json LayoutActionItem::toJson() const
{
    Json object = Json::object();
    put(object, "label", label);
    putNonEmpty(object, "commandId", commandId);
    putNonEmpty(object, "macroId", macroId);
    putNonEmpty(object, "targetPageId", targetPageId);
    if (openDeviceId && *openDeviceId >= 0)
        put(object, "openDeviceId", *openDeviceId);
    if (!parameterOverrides.empty())
        put(object, "parameterOverrides", parameterOverrides);
    putNonEmpty(object, "setVariableId", setVariableId);
    if (!setVariableValue.is_null())
        put(object, "setVariableValue", setVariableValue);
    return object;
}

QList<LayoutActionItem> LayoutActionItem::listFromJson(const Json &value)
{
    QList<LayoutActionItem> items;
    if (!value.is_array())
        return items;
    for (const Json &entry : value)
        if (entry.is_object())
            items.append(fromJson(entry));
    return items;
}

Json LayoutActionItem::listToJson(const QList<LayoutActionItem> &items)
{
    Json array = Json::array();
    for (const LayoutActionItem &item : items)
        array.push_back(item.toJson());
    return array;
}

LayoutActionItem LayoutActionItem::copyWith(const Changes &changes) const
{
    LayoutActionItem copy(changes.label.value_or(label));
    copy.commandId = pick(changes.clearCommandId, changes.commandId, commandId);
    copy.macroId = pick(changes.clearMacroId, changes.macroId, macroId);
    copy.targetPageId = pick(changes.clearTargetPageId, changes.targetPageId, targetPageId);
    copy.openDeviceId = pick(changes.clearOpenDeviceId, changes.openDeviceId, openDeviceId);
    copy.setVariableId = pick(changes.clearSetVariableId, changes.setVariableId, setVariableId);
    if (changes.clearSetVariableValue)
        copy.setVariableValue = Json();
    else
        copy.setVariableValue = changes.setVariableValue.is_null() ? setVariableValue : changes.setVariableValue;
    copy.parameterOverrides = parameterOverrides;
    return copy;
}

bool LayoutActionItem::hasSetVariable() const
{
    return setVariableId && !setVariableId->trimmed().isEmpty();
}

LayoutActionItem LayoutActionItem::copyWith() const
{
    return copyWith(Changes());
}

} // namespace kelzo::layout
