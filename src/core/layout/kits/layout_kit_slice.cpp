#include "core/layout/kits/layout_kit_slice.h"

#include "core/layout/kits/layout_kit_values.h"

namespace kelzo::layout {

LayoutKitCellType parseLayoutKitCellType(const QString &text)
{
    const QString word = text.trimmed();
    if (word == u"toggle")
        return LayoutKitCellType::toggle;
    if (word == u"dropdown")
        return LayoutKitCellType::dropdown;
    if (word == u"dropdownWithLabel")
        return LayoutKitCellType::dropdownWithLabel;
    return LayoutKitCellType::button;
}

QString layoutKitCellTypeName(LayoutKitCellType type)
{
    switch (type) {
    case LayoutKitCellType::button: return QStringLiteral("button");
    case LayoutKitCellType::toggle: return QStringLiteral("toggle");
    case LayoutKitCellType::dropdown: return QStringLiteral("dropdown");
    case LayoutKitCellType::dropdownWithLabel: return QStringLiteral("dropdownWithLabel");
    }
    return QStringLiteral("button");
}

QList<IndexMapping> parseLayoutKitIndexMappings(const Json &value)
{
    QList<IndexMapping> mappings;
    if (!value.is_array())
        return mappings;
    for (const Json &element : value)
        if (element.is_object())
            mappings.append(IndexMapping::fromJson(element));
    return mappings;
}

LayoutKitGridSpec LayoutKitGridSpec::fromJson(const Json &object)
{
    LayoutKitGridSpec grid;
    grid.columns = kitjson::integer(object, "columns").value_or(1);
    grid.rows = kitjson::integer(object, "rows");
    grid.width = kitjson::real(object, "width").value_or(100);
    grid.height = kitjson::real(object, "height").value_or(50);
    grid.hGap = kitjson::real(object, "hGap").value_or(10);
    grid.vGap = kitjson::real(object, "vGap").value_or(10);
    return grid;
}

LayoutKitOrigin LayoutKitOrigin::fromJson(const Json &object)
{
    return {kitjson::real(object, "x").value_or(0), kitjson::real(object, "y").value_or(0)};
}

LayoutKitSlice LayoutKitSlice::fromJson(const Json &object)
{
    LayoutKitSlice slice;
    slice.id = kitjson::text(object, "id");
    if (const Json *ids = kitjson::member(object, "commandIds"); ids && ids->is_array())
        for (const Json &entry : *ids)
            slice.commandIds.append(entry.is_null() ? std::nullopt : std::optional<QString>(kitjson::asText(entry)));
    slice.cell = parseLayoutKitCellType(kitjson::text(object, "cell", QStringLiteral("button")));
    const Json *grid = kitjson::objectMember(object, "grid");
    slice.grid = LayoutKitGridSpec::fromJson(grid ? *grid : Json::object());
    if (const Json *origin = kitjson::objectMember(object, "origin"))
        slice.origin = LayoutKitOrigin::fromJson(*origin);
    slice.dropdownOptions = kitjson::textList(object, "dropdownOptions");
    slice.dropdownDisplayLabels = kitjson::textList(object, "dropdownDisplayLabels");
    slice.initialValue = kitjson::optionalText(object, "initialValue");
    slice.labelTemplate = kitjson::optionalText(object, "labelTemplate");
    slice.labelIndexStartAtOne = kitjson::flag(object, "labelIndexStartAtOne");
    slice.sharedVariableId = kitjson::optionalText(object, "sharedVariableId");
    slice.buttonLabelTemplate = kitjson::optionalText(object, "buttonLabelTemplate");
    if (const Json *mappings = kitjson::member(object, "indexMappings"))
        slice.indexMappings = parseLayoutKitIndexMappings(*mappings);
    slice.expandSingleCommandToGrid = kitjson::flag(object, "expandSingleCommandToGrid");
    if (const Json *mappings = kitjson::objectMember(object, "groupCustomValueMappings"))
        slice.groupCustomValueMappings = *mappings;
    slice.stateLabels = kitjson::textList(object, "stateLabels").value_or(QStringList());
    slice.stateValues = kitjson::textList(object, "stateValues").value_or(QStringList());
    slice.skipStyle = kitjson::flag(object, "skipStyle");
    slice.pressAndHold = kitjson::flag(object, "pressAndHold");
    return slice;
}

LayoutKitSlice LayoutKitSlice::copyWith(QList<std::optional<QString>> newCommandIds) const
{
    LayoutKitSlice copy = *this;
    copy.commandIds = std::move(newCommandIds);
    return copy;
}

QStringList LayoutKitSlice::presentCommandIds() const
{
    QStringList ids;
    for (const std::optional<QString> &entry : commandIds)
        if (entry)
            ids.append(*entry);
    return ids;
}

} // namespace kelzo::layout
