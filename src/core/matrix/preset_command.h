#pragma once

// The one-line preset commands that matrices take over their generic HTTP
// post, and the preset names the dialogs show.
#include "core/common/json.h"

#include <QString>

namespace kelzo {

// prefix, row + 1, one space, suffix: ("#preset:", 2, "exe=0") gives "#preset:3 exe=0".
QString presetCommand(const QString &prefix, int row, const QString &suffix);

// The name of the preset on `row` (from 0); empty when the map has none.
QString presetName(const Json &modes, int row);

} // namespace kelzo
