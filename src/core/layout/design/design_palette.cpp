/*
 * Holds the two colour maps and a separate flat list that the membership test searches. The list
 * is not derived from the maps, so a colour changed in a map must be changed there too.
 */
#include "core/layout/design/design_palette.h"

#include <algorithm>
#include <array>

namespace kelzo::layout {

const Json kDesignRuntimeTheme = {
    {"mode", "dark"},
    {"note", "Live canvas palette. Author fg/bg for this theme — do not copy light colorScale "
             "background/onBackground or labels will be dark-on-dark."},
    {"background", 0xFF000000},
    {"surface", 0xDE000000},
    {"primary", 0xFF2196F3},
    {"secondary", 0xFF9E9E9E},
    {"error", 0xFFF44336},
    {"onBackground", 0xFFFFFFFF},
    {"onSurface", 0xFFFFFFFF},
    {"onPrimary", 0xFFFFFFFF},
    {"onSecondary", 0xFFFFFFFF},
    {"onError", 0xFFFFFFFF},
};

const Json kDesignColorScale = {
    {"primary", 0xFF2196F3},
    {"secondary", 0xFF9E9E9E},
    {"background", 0xFFFFFFFF},
    {"surface", 0xFFF5F5F5},
    {"error", 0xFFF44336},
    {"onPrimary", 0xFFFFFFFF},
    {"onSecondary", 0xFFFFFFFF},
    {"onBackground", 0xFF212121},
    {"onSurface", 0xFF212121},
    {"onError", 0xFFFFFFFF},
};

// Compares the whole value, alpha included: 0xDE000000 passes, but the same black with another
// alpha fails unless listed. A colour sign-extended from 32 bits, such as -1 for white, does not
// match.
bool isDesignPaletteColor(qint64 argb)
{
    constexpr std::array<qint64, 9> allowed{0x00000000, 0xFF000000, 0xFFFFFFFF, 0xDE000000, 0xFF2196F3,
                                            0xFF9E9E9E, 0xFFF5F5F5, 0xFFF44336, 0xFF212121};
    return std::find(allowed.begin(), allowed.end(), argb) != allowed.end();
}

} // namespace kelzo::layout
