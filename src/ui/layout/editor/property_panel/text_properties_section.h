#pragma once

// The property panel's card for one text component: its text (read-only
// while it shows another component's variable), font size, colours,
// alignment, style and variable. Every change goes through the text edit.
class QWidget;

namespace kelzo::layout {

class PropertyPanel;

class TextPropertiesSection
{
public:
    // nullptr while the panel's component is no text.
    static QWidget *build(PropertyPanel &panel);
};

} // namespace kelzo::layout
