#pragma once

// The property panel's cards for the components that open something instead
// of sending a command of their own: the popup menu (its label, typography
// and action items), the page jump dropdown (its label, follow-up macro and
// the pages it offers), the page jump button (its target page) and the
// device panel button (the remote whose panel it opens). Every control
// applies its change at once through the kind's edit.
class QWidget;

namespace kelzo::layout {

class PropertyPanel;

class NavigationPropertiesSection
{
public:
    // nullptr while the panel's component is not of that kind.
    static QWidget *buildPopupMenu(PropertyPanel &panel);
    static QWidget *buildPageJumpDropdown(PropertyPanel &panel);
    static QWidget *buildPageJumpButton(PropertyPanel &panel);
    static QWidget *buildDevicePanelButton(PropertyPanel &panel);
};

} // namespace kelzo::layout
