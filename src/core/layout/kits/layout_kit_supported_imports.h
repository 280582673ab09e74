#pragma once

// The import modes a kit offers and its insertion defaults.
#include "core/common/json.h"
#include "core/layout/kits/layout_kit_slice.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo::layout {

enum class LayoutKitImportMode { minimal, full, custom };

// "minimal", "full", "custom".
QString layoutKitImportModeName(LayoutKitImportMode mode);
// The three modes in their order.
QList<LayoutKitImportMode> layoutKitImportModes();

class LayoutKitModeConfig
{
public:
    bool enabled = false;
    std::optional<QStringList> sliceIds; // none and empty both mean every slice
    bool allowSliceSelection = false;
    bool allowGridOverrides = false;
    bool allowCellTypeOverrides = false;

    bool operator==(const LayoutKitModeConfig &other) const = default;
    // Offered, with every slice and no overrides.
    static LayoutKitModeConfig offered()
    {
        LayoutKitModeConfig config;
        config.enabled = true;
        return config;
    }
    // Anything but an object gives a mode that is not offered.
    static LayoutKitModeConfig fromJson(const Json &object);
};

class LayoutKitSupportedImports
{
public:
    LayoutKitImportMode defaultMode = LayoutKitImportMode::minimal;
    LayoutKitModeConfig minimal = LayoutKitModeConfig::offered();
    LayoutKitModeConfig full;
    LayoutKitModeConfig custom;
    std::optional<QString> notes;

    bool operator==(const LayoutKitSupportedImports &other) const = default;

    // Absent (or not an object): minimal only. Present: only the modes that
    // its "modes" object enables.
    static LayoutKitSupportedImports fromJson(const Json &object);
    const LayoutKitModeConfig &config(LayoutKitImportMode mode) const;
};

class LayoutKitInsertionDefaults
{
public:
    std::optional<LayoutKitCellType> defaultCell;

    bool operator==(const LayoutKitInsertionDefaults &other) const = default;
    static LayoutKitInsertionDefaults fromJson(const Json &object);
};

} // namespace kelzo::layout
