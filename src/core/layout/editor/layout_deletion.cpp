#include "core/layout/editor/layout_deletion.h"

#include "core/layout/model/layout_model.h"
#include "core/layout/model/variable_manager.h"

#include <algorithm>
#include <functional>

namespace kelzo::layout {

namespace {

void removeVariable(const std::shared_ptr<LayoutVariable> &variable, LayoutModel &layout, VariableManager *manager)
{
    if (manager)
        manager->removeVariable(variable->id);
    const QString id = variable->id;
    layout.variables.removeIf([&](const std::shared_ptr<LayoutVariable> &v) { return v->id == id; });
    variable->dispose(); // a variable already disposed stays as it is
}

// A snapshot first: removal changes the list being read.
void removeVariablesWhere(LayoutModel &layout, VariableManager *manager,
                          const std::function<bool(const LayoutVariable &)> &matches)
{
    QList<std::shared_ptr<LayoutVariable>> found;
    for (const auto &variable : layout.variables)
        if (matches(*variable))
            found.append(variable);
    for (const auto &variable : found)
        removeVariable(variable, layout, manager);
}

void removeOwnVariables(const QString &componentId, LayoutModel &layout, VariableManager *manager)
{
    removeVariablesWhere(layout, manager,
                         [&](const LayoutVariable &v) { return v.componentId && *v.componentId == componentId; });
}

void removeFromPage(const QString &componentId, OperationPage &page)
{
    page.components.removeIf([&](const ComponentPtr &c) { return c->id == componentId; });
}

bool isOnPage(const QString &componentId, const OperationPage &page)
{
    return std::any_of(page.components.begin(), page.components.end(),
                       [&](const ComponentPtr &c) { return c->id == componentId; });
}

bool isOnOtherPage(const QString &componentId, const LayoutModel &layout, const OperationPage &page)
{
    for (const PagePtr &other : layout.pages)
        if (other.get() != &page && isOnPage(componentId, *other))
            return true;
    return false;
}

} // namespace

void deleteLayoutComponent(const QString &componentId, LayoutModel &layout, OperationPage &page,
                           VariableManager *manager)
{
    removeOwnVariables(componentId, layout, manager);
    removeFromPage(componentId, page);
    // Every occurrence: a member listed twice must not stay behind once.
    for (ButtonGroup &group : layout.buttonGroups)
        group.componentIds.removeAll(componentId);
    layout.buttonGroups.removeIf([](const ButtonGroup &group) { return group.componentIds.isEmpty(); });
    layout.invalidateComponentGroupIndex();
}

void deleteLayoutGroup(const QString &groupId, LayoutModel &layout, OperationPage &page, VariableManager *manager)
{
    const ButtonGroup *group = layout.getGroupById(groupId);
    if (!group)
        return;
    const QStringList members = group->componentIds;
    const std::optional<QString> sharedVariableId = group->sharedVariableId;
    for (const QString &memberId : members) {
        // Its component stays there, so it keeps the variables it is bound to.
        if (!isOnPage(memberId, page) && isOnOtherPage(memberId, layout, page))
            continue;
        removeOwnVariables(memberId, layout, manager);
        removeFromPage(memberId, page);
    }
    if (sharedVariableId)
        removeVariablesWhere(layout, manager, [&](const LayoutVariable &v) { return v.id == *sharedVariableId; });
    layout.removeGroup(groupId);
}

} // namespace kelzo::layout
