#pragma once

// Where the property panel's edits hand their results: the page puts each
// reported component or group in place of the one with its id in the open
// layout. A report the layout can no longer take (its component or group left
// meanwhile, the layout cannot be edited) answers false and changes nothing,
// and the edit that made it stops there.
#include "core/layout/model/button_group.h"
#include "core/layout/model/layout_command.h"

namespace kelzo::layout {

class EditSink
{
public:
    virtual ~EditSink() = default;

    virtual bool componentUpdated(ComponentPtr component) = 0;
    // Taken in list order, as one change.
    virtual bool componentsUpdated(QList<ComponentPtr> components) = 0;
    virtual bool groupUpdated(ButtonGroup group) = 0;
    // The component or group together with commands the same edit rewrote,
    // each put in place of the command with its id, all as one change. A
    // sink that keeps no commands takes only a report that brings none.
    virtual bool componentUpdatedWithCommands(ComponentPtr component, QList<LayoutCommand> commands)
    {
        return commands.isEmpty() && componentUpdated(std::move(component));
    }
    virtual bool groupUpdatedWithCommands(ButtonGroup group, QList<LayoutCommand> commands)
    {
        return commands.isEmpty() && groupUpdated(std::move(group));
    }
};

} // namespace kelzo::layout
