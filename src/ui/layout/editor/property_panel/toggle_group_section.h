#pragma once

// The property panel's cards for one toggle group: its segment labels and
// values as two line lists, kept as typed while the model holds the parsed
// lines, the bound variable, the custom value mappings and one command list
// per segment.
class QWidget;

namespace kelzo::layout {

class PropertyPanel;

class ToggleGroupSection
{
public:
    // nullptr while the panel's component is no toggle group.
    static QWidget *build(PropertyPanel &panel);
};

} // namespace kelzo::layout
