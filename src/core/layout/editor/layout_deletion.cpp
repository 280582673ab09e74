/*
 * Removes components, and whole button groups, from a layout through one central routine,
 * removeLayoutComponents. deleteLayoutComponent hands it a single target; deleteLayoutGroup picks
 * the members to hand over, then deals with the shared variable and the group itself. The steps
 * run in a fixed order on the shared layout: pages, group memberships, variables, then empty
 * groups. Later steps depend on what earlier ones have already taken out.
 */
#include "core/layout/editor/layout_deletion.h"

#include "core/layout/model/layout_model.h"
#include "core/layout/model/variable_manager.h"

#include <algorithm>
#include <functional>

namespace kelzo::layout {

namespace {

// The callers hold the variable in a list of their own, so it outlives its removal from the
// layout's list and can still be disposed at the end.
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

// A variable without a component id belongs to no component and never matches.
bool ownedBy(const LayoutVariable &variable, const QString &componentId)
{
    return variable.componentId && *variable.componentId == componentId;
}

// The targets grouped by page, pages in the order first named.
QList<std::pair<OperationPage *, QStringList>> targetsByPage(const QList<ComponentRemovalTarget> &targets)
{
    QList<std::pair<OperationPage *, QStringList>> pages;
    for (const ComponentRemovalTarget &target : targets) {
        // A null page is skipped for the page step only; the group and variable steps walk the
        // original targets and still handle its id.
        if (!target.page)
            continue;
        // Targets (A, x), (B, y), (A, z) become A with x and z, then B with y, so each page's
        // component list is filtered once.
        auto page = std::find_if(pages.begin(), pages.end(), [&](const auto &entry) { return entry.first == target.page; });
        if (page == pages.end())
            pages.append({target.page, {target.componentId}});
        else
            page->second << target.componentId;
    }
    return pages;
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

QList<qsizetype> removeFromGroups(const QString &componentId, LayoutModel &layout)
{
    QList<qsizetype> lost;
    for (qsizetype g = 0; g < layout.buttonGroups.size(); ++g)
        // Every occurrence: a member listed twice must not stay behind once.
        if (layout.buttonGroups[g].componentIds.removeAll(componentId) > 0)
            lost.append(g);
    // The member lists were edited directly, so an index built from them earlier could be stale.
    // This runs even if no group listed the id.
    layout.invalidateComponentGroupIndex();
    return lost;
}

ComponentRemovalResult removeLayoutComponents(const QList<ComponentRemovalTarget> &targets, LayoutModel &layout,
                                              VariableManager *manager, const ComponentRemovalOptions &options)
{
    ComponentRemovalResult result;
    for (const auto &[page, ids] : targetsByPage(targets)) {
        page->components.removeIf([&](const ComponentPtr &component) {
            if (!ids.contains(component->id))
                return false;
            result.removed.append({page->id, component});
            return true;
        });
    }
    // Positions in the group list, collected over all targets. They stay valid because no group is
    // erased until the end of this function, even one that has just become empty.
    QList<qsizetype> shrunk;
    for (const ComponentRemovalTarget &target : targets) {
        const QList<qsizetype> lost = removeFromGroups(target.componentId, layout);
        for (const qsizetype g : lost)
            if (!shrunk.contains(g))
                shrunk.append(g);
        if (!lost.isEmpty() && !result.groupLeavers.contains(target.componentId))
            result.groupLeavers << target.componentId;
    }
    std::sort(shrunk.begin(), shrunk.end());
    // If a is removed from groups [a, b] and [a], both positions are in the list, but only the
    // first group is reported as shrunk; the second is empty and is reported as removed below.
    for (const qsizetype g : std::as_const(shrunk))
        if (!layout.buttonGroups[g].componentIds.isEmpty())
            result.shrunkGroups.append(layout.buttonGroups[g]);

    std::optional<QStringList> stillUsed;
    for (const ComponentRemovalTarget &target : targets) {
        // Collected before anything is removed, since removeVariable changes the list that this
        // loop reads.
        QList<std::shared_ptr<LayoutVariable>> own;
        for (const auto &variable : std::as_const(layout.variables))
            if (ownedBy(*variable, target.componentId))
                own.append(variable);
        if (own.isEmpty())
            continue;
        // Asked only on reaching the first target that owns a variable, and the answer is kept for
        // later targets. If no target owns one, the callback is never called.
        if (options.variablesStillUsed && !stillUsed)
            stillUsed = options.variablesStillUsed();
        for (const auto &variable : std::as_const(own)) {
            // Without a callback there is no answer to consult, so every own variable goes.
            if (stillUsed && stillUsed->contains(variable->id))
                continue;
            result.removedVariableIds << variable->id;
            removeVariable(variable, layout, manager);
        }
    }

    // This tests for emptiness rather than for a lost member, so a group that was already empty
    // before the call goes too. One without an id is dropped but not reported.
    layout.buttonGroups.removeIf([&result](const ButtonGroup &group) {
        if (!group.componentIds.isEmpty())
            return false;
        if (!group.id.isEmpty())
            result.removedGroupIds << group.id;
        return true;
    });
    layout.invalidateComponentGroupIndex();
    return result;
}

void deleteLayoutComponent(const QString &componentId, LayoutModel &layout, OperationPage &page,
                           VariableManager *manager)
{
    // No options are passed, so the component's own variables go without any check for remaining
    // uses.
    removeLayoutComponents({ComponentRemovalTarget{&page, componentId}}, layout, manager);
}

void deleteLayoutGroup(const QString &groupId, LayoutModel &layout, OperationPage &page, VariableManager *manager)
{
    const ButtonGroup *group = layout.getGroupById(groupId);
    if (!group)
        return;
    // Copied because the removal below can erase the group, after which the pointer must not be
    // used.
    const QStringList members = group->componentIds;
    const std::optional<QString> sharedVariableId = group->sharedVariableId;
    QList<ComponentRemovalTarget> removed;
    // Only a member found solely on another page is spared. One on both pages leaves this page and
    // loses its own variables; one on no page is still passed on, so that its variables and
    // memberships go.
    for (const QString &memberId : members)
        // Its component stays there, so it keeps the variables it is bound to.
        if (isOnPage(memberId, page) || !isOnOtherPage(memberId, layout, page))
            removed.append({&page, memberId});
    // A member the group shares with another group leaves that one too.
    removeLayoutComponents(removed, layout, manager);
    // Looked up by id because a shared variable need not belong to a member. If it already went as
    // a member's own variable, nothing matches here.
    if (sharedVariableId)
        removeVariablesWhere(layout, manager, [&](const LayoutVariable &v) { return v.id == *sharedVariableId; });
    // The group still stands at this point when a member was spared above, since it was then not
    // empty.
    layout.removeGroup(groupId);
}

} // namespace kelzo::layout
