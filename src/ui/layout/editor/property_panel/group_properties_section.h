#pragma once

// The body the property panel shows for a whole selected group: its position
// and size, alignment of its members, the row or grid size, the default
// background, name and cell statistics, then the template, command, variable
// and mapping cards (GroupBindingCards, GroupIndexMappingEditor), and the
// group's actions with their confirmations.
#include "core/layout/model/button_group.h"

class QDialog;
class QWidget;

namespace kelzo::layout {

class PropertyPanel;

class GroupPropertiesSection
{
public:
    // nullptr without a selected group or an open layout.
    static QWidget *build(PropertyPanel &panel);

    // "Save changes": the pending mapping edit, then the trimmed name.
    static void saveGroupEdits(PropertyPanel &panel, const ButtonGroup &group);
    // The confirmations; the accepting button reports the group id.
    static QDialog *showUngroupDialog(PropertyPanel &panel, const ButtonGroup &group);
    static QDialog *showDeleteGroupDialog(PropertyPanel &panel, const ButtonGroup &group);
};

} // namespace kelzo::layout
