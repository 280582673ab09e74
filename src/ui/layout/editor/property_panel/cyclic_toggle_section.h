#pragma once

// The property panel's cards for one cyclic toggle: its state lines with the
// bound variable and the press-and-hold mode, the default and per-state
// colours with the label typography, the custom value mappings, and one
// command list per edge. The state line fields show the model's lines: every
// build writes them again from the toggle, except while lines are typed.
#include <QColor>

#include <qglobal.h>

class QWidget;

namespace kelzo::layout {

class PropertyPanel;
class ToggleButtonComponent;

class CyclicToggleSection
{
public:
    // nullptr while the panel's component is no cyclic toggle.
    static QWidget *build(PropertyPanel &panel);

    // The colours the toggle shows where nothing overrides them: the default
    // background falls back on the theme's primary colour, a label on white
    // over a dark background and black at 87 % over a light one.
    static QColor defaultLabelPreview(const ToggleButtonComponent &toggle);
    static QColor resolvedBackground(const ToggleButtonComponent &toggle, qsizetype index);
    static QColor resolvedForeground(const ToggleButtonComponent &toggle, qsizetype index);
};

} // namespace kelzo::layout
