#pragma once

// The property panel's cards for the plain dropdown and the labelled one:
// the options and display labels (hidden for a member of the selected
// group), the variable, the commands (the labelled one's own, and a member's
// override of the group's), and for the labelled one its caption, colours,
// typography, shape and macro; then the custom value mappings. Every control
// applies its change at once through the kind's edit.
class QWidget;

namespace kelzo::layout {

class PropertyPanel;

class DropdownPropertiesSection
{
public:
    // nullptr while the panel's component is not of that kind.
    static QWidget *buildPlain(PropertyPanel &panel);
    static QWidget *buildWithLabel(PropertyPanel &panel);
};

} // namespace kelzo::layout
