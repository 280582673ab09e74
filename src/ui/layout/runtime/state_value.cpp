/*
 * Picks a control's current state by comparing texts and tells light colours from dark ones,
 * without keeping state.
 */
#include "ui/layout/runtime/state_value.h"

#include "core/layout/model/layout_json.h"
#include "ui/layout/runtime/label_text_style.h"

namespace kelzo::layout {

int activeStateIndex(const Json &value, const QStringList &stateValues)
{
    const QString text = value.is_null() ? QString() : valueText(value).trimmed();
    for (int i = 0; i < stateValues.size(); ++i)
        if (stateValues.at(i).trimmed() == text)
            return i;
    return 0;
}

bool colorCountsAsLight(const QColor &color)
{
    const double shifted = relativeLuminance(color) + 0.05;
    // The limit lies at a luminance of about 0.337, as the root of 0.15 is about 0.387.
    return shifted * shifted > 0.15;
}

} // namespace kelzo::layout
