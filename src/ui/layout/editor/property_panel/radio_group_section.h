#pragma once

// The property panel's cards for a whole radio group: its option count, its
// variable, the option labels as one pipe-separated text, its command and
// selection macro, the custom value mappings, and its look (shape, colour,
// corner radius, orientation).
class QWidget;

namespace kelzo::layout {

class PropertyPanel;

class RadioGroupSection
{
public:
    // nullptr while the panel's component is no radio group.
    static QWidget *build(PropertyPanel &panel);
};

} // namespace kelzo::layout
