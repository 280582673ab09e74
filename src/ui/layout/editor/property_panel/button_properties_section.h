#pragma once

// The property panel's card for one button, free or a member of the selected
// group: its command, override, macro and variable bindings, label and look,
// selection and active states, and its custom value mappings. Every control
// applies its change at once through the button edit.
class QWidget;

namespace kelzo::layout {

class PropertyPanel;

class ButtonPropertiesSection
{
public:
    // nullptr while the panel's component is no button.
    static QWidget *build(PropertyPanel &panel);
};

} // namespace kelzo::layout
