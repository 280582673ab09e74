/*
 * Passes the editor's edits on to a LayoutEditSession, bound to one page. Components and commands
 * go through the session's own operations, which note themselves, while a group is written
 * straight into the draft and noted here. Targets are checked before anything is changed, so a
 * refused edit leaves no commands behind.
 */
#include "core/layout/document/layout_session_sink.h"

namespace kelzo::layout {

bool LayoutSessionSink::componentUpdated(ComponentPtr component)
{
    return component && m_session.replaceComponent(m_pageId, std::move(component));
}

bool LayoutSessionSink::componentsUpdated(QList<ComponentPtr> components)
{
    // All or nothing: a list with one the page lacks changes none.
    for (const ComponentPtr &component : std::as_const(components))
        if (!component || !m_session.component(m_pageId, component->id))
            return false;
    for (ComponentPtr &component : components)
        m_session.replaceComponent(m_pageId, std::move(component));
    // An empty list passes the check above without a refusal, yet answers false because nothing
    // was changed.
    return !components.isEmpty();
}

bool LayoutSessionSink::groupUpdated(ButtonGroup group)
{
    ButtonGroup *slot = m_session.draft().getGroupById(group.id);
    if (!slot)
        return false;
    *slot = std::move(group);
    // The group was overwritten through its slot, so an index built from its former contents must
    // not be used again.
    m_session.draft().invalidateComponentGroupIndex();
    LayoutChange change;
    change.parts = LayoutChange::groups;
    m_session.note(change);
    return true;
}

bool LayoutSessionSink::componentUpdatedWithCommands(ComponentPtr component, QList<LayoutCommand> commands)
{
    if (!component || !m_session.component(m_pageId, component->id))
        return false;
    m_session.replaceComponent(m_pageId, std::move(component));
    putCommands(std::move(commands));
    return true;
}

bool LayoutSessionSink::groupUpdatedWithCommands(ButtonGroup group, QList<LayoutCommand> commands)
{
    // The group goes first: when the draft lacks it, the commands are not put either.
    if (!groupUpdated(std::move(group)))
        return false;
    putCommands(std::move(commands));
    return true;
}

void LayoutSessionSink::putCommands(QList<LayoutCommand> commands)
{
    for (LayoutCommand &command : commands)
        m_session.putCommand(std::move(command));
}

} // namespace kelzo::layout
