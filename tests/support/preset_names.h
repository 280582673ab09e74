#pragma once

// Every preset's name given at once, in preset order: presets 1 to n.
#include "core/devices/framework/matrix_capabilities.h"

namespace kelzo::test {

inline PresetNames presetNamesOf(const QStringList &names)
{
    PresetNames given;
    for (int i = 0; i < names.size(); ++i)
        given.insert(i + 1, names.at(i));
    return given;
}

} // namespace kelzo::test
