#include "core/layout/kits/layout_kit_supported_imports.h"

#include "core/layout/kits/layout_kit_values.h"

namespace kelzo::layout {

QString layoutKitImportModeName(LayoutKitImportMode mode)
{
    switch (mode) {
    case LayoutKitImportMode::minimal: return QStringLiteral("minimal");
    case LayoutKitImportMode::full: return QStringLiteral("full");
    case LayoutKitImportMode::custom: return QStringLiteral("custom");
    }
    return QStringLiteral("minimal");
}

QList<LayoutKitImportMode> layoutKitImportModes()
{
    return {LayoutKitImportMode::minimal, LayoutKitImportMode::full, LayoutKitImportMode::custom};
}

LayoutKitModeConfig LayoutKitModeConfig::fromJson(const Json &object)
{
    LayoutKitModeConfig config;
    if (!object.is_object())
        return config;
    config.enabled = kitjson::flag(object, "enabled");
    config.sliceIds = kitjson::textList(object, "sliceIds");
    config.allowSliceSelection = kitjson::flag(object, "allowSliceSelection");
    config.allowGridOverrides = kitjson::flag(object, "allowGridOverrides");
    config.allowCellTypeOverrides = kitjson::flag(object, "allowCellTypeOverrides");
    return config;
}

LayoutKitSupportedImports LayoutKitSupportedImports::fromJson(const Json &object)
{
    if (!object.is_object())
        return {};
    LayoutKitSupportedImports imports;
    const Json *modes = kitjson::objectMember(object, "modes");
    const Json empty = Json::object();
    const Json &source = modes ? *modes : empty;
    const auto mode = [&source](const char *name) {
        const Json *config = kitjson::member(source, name);
        return LayoutKitModeConfig::fromJson(config ? *config : Json());
    };
    imports.minimal = mode("minimal");
    imports.full = mode("full");
    imports.custom = mode("custom");
    const QString defaultWord = kitjson::text(object, "default", QStringLiteral("minimal"));
    imports.defaultMode = defaultWord == u"full"     ? LayoutKitImportMode::full
                          : defaultWord == u"custom" ? LayoutKitImportMode::custom
                                                     : LayoutKitImportMode::minimal;
    imports.notes = kitjson::optionalText(object, "notes");
    return imports;
}

const LayoutKitModeConfig &LayoutKitSupportedImports::config(LayoutKitImportMode mode) const
{
    switch (mode) {
    case LayoutKitImportMode::full: return full;
    case LayoutKitImportMode::custom: return custom;
    case LayoutKitImportMode::minimal: break;
    }
    return minimal;
}

LayoutKitInsertionDefaults LayoutKitInsertionDefaults::fromJson(const Json &object)
{
    LayoutKitInsertionDefaults defaults;
    const Json *cell = kitjson::member(object, "defaultCell");
    if (cell && !cell->is_null())
        defaults.defaultCell = parseLayoutKitCellType(kitjson::asText(*cell));
    return defaults;
}

} // namespace kelzo::layout
