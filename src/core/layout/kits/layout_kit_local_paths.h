#pragma once

// The names of local kits: their catalog URI ("local://" and the id), the
// ids a local kit file may bear, and the catalog row of a local kit.
#include "core/layout/kits/layout_kit_definition.h"
#include "core/layout/kits/layout_kit_index_entry.h"

#include <QString>
#include <optional>

namespace kelzo::layout {

class LayoutKitLocalPaths
{
public:
    static QString assetUriFor(const QString &id);
    // "local://" and a non-empty rest without "/" or "\".
    static bool isLocalAsset(const QString &text);
    static std::optional<QString> kitIdFromAsset(const QString &text);
    // Throws LayoutFormatError for an id that cannot name a file of its own
    // in the local folder on every system (blanks around it, a leading ".",
    // separators, reserved characters and device names).
    static void validateKitId(const QString &id);
    static LayoutKitIndexEntry entryFromDefinition(const LayoutKitDefinition &definition);
};

} // namespace kelzo::layout
