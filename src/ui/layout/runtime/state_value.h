#pragma once

// How the stepping controls (toggle button, toggle group) find their current
// state: the value's text, trimmed, against the trimmed state values.
#include "core/common/json.h"

#include <QColor>
#include <QStringList>

namespace kelzo::layout {

// The first state whose trimmed value equals the trimmed text of `value`
// (a missing value has the empty text); 0 when none does.
int activeStateIndex(const Json &value, const QStringList &stateValues);

// A colour counts as light when (L + 0.05)² > 0.15, L its relative luminance.
bool colorCountsAsLight(const QColor &color);

} // namespace kelzo::layout
