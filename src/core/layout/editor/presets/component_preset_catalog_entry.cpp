/*
 * Holds the fixed table of component presets and turns an entry into JSON. The look-up by id
 * searches the same table that componentPresetCatalog returns, so a preset added there can be
 * found without further changes.
 */
#include "core/layout/editor/presets/component_preset_catalog_entry.h"

namespace kelzo::layout {

Json ComponentPresetCatalogEntry::toJson() const
{
    Json object = Json::object();
    object["id"] = id;
    object["label"] = label;
    object["kind"] = kind;
    object["componentCount"] = componentCount;
    object["footprint"] = {{"width", footprintWidth}, {"height", footprintHeight}};
    object["requiresCommandBind"] = requiresCommandBind;
    // Written only when true, so a missing key stands for false.
    if (needsMatrixArgs)
        object["needsMatrixArgs"] = true;
    return object;
}

QList<ComponentPresetCatalogEntry> componentPresetCatalog()
{
    const QString group = QStringLiteral("widget_group");
    // Values are matched to fields by position: volume, for instance, has 3 components in a
    // footprint 48 wide and 126 high.
    return {
        {QStringLiteral("dpad5"), QStringLiteral("D-Pad (5)"), group, 5, 150, 150, true, false},
        {QStringLiteral("dpad4"), QStringLiteral("D-Pad (4)"), group, 4, 150, 150, true, false},
        {QStringLiteral("numpad12"), QStringLiteral("Number Pad (12)"), group, 12, 150, 201, true, false},
        {QStringLiteral("numpad10"), QStringLiteral("Number Pad (0-9)"), group, 10, 150, 201, true, false},
        {QStringLiteral("transport"), QStringLiteral("Transport"), group, 5, 252, 40, true, false},
        {QStringLiteral("volume"), QStringLiteral("Volume"), group, 3, 48, 126, true, false},
        {QStringLiteral("matrix"), QStringLiteral("Matrix (dropdowns)"), group, 4, 288, 120, true, true},
        {QStringLiteral("tv_mosaic_1plus3"), QStringLiteral("TV Mosaic (1 large + 3 small)"), QStringLiteral("scene"),
         8, 852, 496, false, false},
    };
}

std::optional<ComponentPresetCatalogEntry> componentPresetCatalogEntry(const QString &id)
{
    // The table is built anew for each call and ends with the loop, so the match is returned as a
    // copy.
    for (const ComponentPresetCatalogEntry &entry : componentPresetCatalog())
        if (entry.id == id)
            return entry;
    return std::nullopt;
}

} // namespace kelzo::layout
