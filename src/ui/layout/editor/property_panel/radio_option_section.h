#pragma once

// The property panel's cards for the one option of a radio group tapped on
// the canvas: a header naming it with the way back to the group, and its
// label and value, each stored as typed.
class QWidget;

namespace kelzo::layout {

class PropertyPanel;

class RadioOptionSection
{
public:
    // nullptr while the panel's component is no radio group or the chosen
    // option is not one of its options.
    static QWidget *build(PropertyPanel &panel);
};

} // namespace kelzo::layout
