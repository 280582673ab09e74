#pragma once

// The property panel's card for a slider: label and colours, the value
// mapping with its range, levels and curve, the presets, the value display,
// the variable, command and macro, when commands go out, the orientation and
// the custom value mappings. Every control applies its change at once through
// the slider edit, after which the card's text fields follow the new slider.
class QWidget;

namespace kelzo::layout {

class PropertyPanel;

class SliderPropertiesSection
{
public:
    // nullptr while the panel's component is no slider.
    static QWidget *build(PropertyPanel &panel);
};

} // namespace kelzo::layout
