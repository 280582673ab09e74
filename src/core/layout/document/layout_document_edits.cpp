/*
 * Carries out the edits of an open layout on the model held in m_layout. An editing method first
 * passes requireEditable, then changes the model, and finally hands commit one LayoutChange naming
 * the kinds of parts touched and, where they are known, the ids. An edit that finds no target
 * returns false, null or zero before commit, so listeners hear nothing of it. The group lookup at
 * the end is the exception: it may repair a group while answering, and it announces that itself
 * instead of going through commit.
 */
#include "core/layout/document/layout_document.h"

#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/layout/document/layout_documents.h"
#include "core/layout/exec/reauth_runners.h"
#include "core/layout/model/layout_errors.h"
#include "core/layout/model/variable_provisioning.h"
#include "core/layout/storage/layout_serializer.h"

#include <QDebug>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace kelzo::layout {

// --- pages, components and the layout's tables ---

PagePtr LayoutDocument::addPage(const QString &name, qsizetype index)
{
    requireEditable();
    auto page = std::make_shared<OperationPage>(m_layout->ids().next(), name);
    // A new page starts with the layout's canvas size; insertPage then does the insertion and the
    // commit, so adding a page gives one notice.
    page->canvasWidth = m_layout->canvasWidth;
    page->canvasHeight = m_layout->canvasHeight;
    insertPage(page, index);
    return page;
}

void LayoutDocument::insertPage(PagePtr page, qsizetype index)
{
    requireEditable();
    // The id is copied first because the pointer is moved into the model on the next line and is
    // empty afterwards.
    const QString id = page->id;
    m_layout->insertPage(index, std::move(page));
    LayoutChange change;
    change.parts = LayoutChange::pages;
    change.pageId = id;
    commit(change);
}

bool LayoutDocument::removePage(const QString &pageId)
{
    requireEditable();
    // Removing a page can take variables and button groups along. The model does not report that
    // here, so the list sizes before and after tell whether those parts belong in the notice.
    const qsizetype variablesBefore = m_layout->variables.size();
    const qsizetype groupsBefore = m_layout->buttonGroups.size();
    if (!m_layout->removePage(pageId))
        return false;
    LayoutChange change;
    change.parts = LayoutChange::pages;
    change.pageId = pageId;
    if (m_layout->variables.size() != variablesBefore)
        change.parts |= LayoutChange::variables;
    if (m_layout->buttonGroups.size() != groupsBefore)
        change.parts |= LayoutChange::groups;
    commit(change);
    return true;
}

// False means either that the page is unknown or that it already has this name; neither case
// commits.
bool LayoutDocument::renamePage(const QString &pageId, const QString &name)
{
    requireEditable();
    const PagePtr page = m_layout->getPageById(pageId);
    if (!page || page->name == name)
        return false;
    page->name = name;
    LayoutChange change;
    change.parts = LayoutChange::pages;
    change.pageId = pageId;
    commit(change);
    return true;
}

bool LayoutDocument::reorderPages(const QStringList &pageIds)
{
    requireEditable();
    // The order is compared by page ids before and after, so a request that leaves the pages as
    // they were, say a, b, c again, returns false and commits nothing.
    QStringList before;
    for (const PagePtr &page : std::as_const(m_layout->pages))
        before << page->id;
    m_layout->reorderPagesById(pageIds);
    QStringList after;
    for (const PagePtr &page : std::as_const(m_layout->pages))
        after << page->id;
    if (before == after)
        return false;
    LayoutChange change;
    change.parts = LayoutChange::pages;
    commit(change);
    return true;
}

PagePtr LayoutDocument::duplicatePage(const QString &pageId)
{
    requireEditable();
    const PagePtr source = m_layout->getPageById(pageId);
    if (!source)
        return nullptr;
    // Both sizes are taken before the copy is made, since duplicating can add groups and the
    // provisioning below can add variables. With 2 groups before and 3 after, the notice also
    // carries the groups part.
    const qsizetype groupsBefore = m_layout->buttonGroups.size();
    const qsizetype variablesBefore = m_layout->variables.size();
    PagePtr copy = m_layout->duplicateOperationPage(*source);
    // The copy goes directly behind its source: a source at index 2 puts it at index 3.
    const qsizetype at = m_layout->pages.indexOf(source) + 1;
    m_layout->insertPage(at, copy);
    // Runs once the copy is part of the layout, and before the sizes are compared, so that
    // variables created for its components are counted.
    ensureVariablesForPage(*copy, *m_layout);
    LayoutChange change;
    change.parts = LayoutChange::pages | LayoutChange::components;
    if (m_layout->variables.size() != variablesBefore)
        change.parts |= LayoutChange::variables;
    if (m_layout->buttonGroups.size() != groupsBefore)
        change.parts |= LayoutChange::groups;
    change.pageId = copy->id;
    // Every component of the copy is new to listeners, so all their ids are listed.
    for (const ComponentPtr &component : std::as_const(copy->components))
        change.componentIds << component->id;
    commit(change);
    return copy;
}

// Applies the dialog's result and merges the draft's library when there is one, then decides
// whether anything really changed. The reported flag alone is not enough, because the merge
// returns nothing; a comparison of the serialized layout covers it.
bool LayoutDocument::applyPageConfiguration(const ConfigurePagesDialogResult &result)
{
    requireEditable();
    const qint64 epochBefore = m_layout->lastModifiedEpochMs;
    const Json before = m_layout->toJson();
    bool changed = applyConfigurePagesResult(*m_layout, result);
    if (result.draftLayout)
        mergeDraftLibraryIntoLive(*m_layout, *result.draftLayout);
    // The cached index from component to group may no longer match after the steps above, so it is
    // dropped before anything looks a group up.
    m_layout->invalidateComponentGroupIndex();
    const qint64 epochAfter = m_layout->lastModifiedEpochMs;
    // The old modification time is put back for the comparison. Otherwise a mere bump of the
    // timestamp, with all content equal, would make the two JSON values differ and count as an
    // edit.
    m_layout->lastModifiedEpochMs = epochBefore;
    changed = changed || m_layout->toJson() != before;
    // Without a change the old timestamp stays in place and nothing is committed, but the
    // variables are still synchronized.
    if (!changed) {
        syncVariables();
        return false;
    }
    // A real change gets back the timestamp that the steps above left.
    m_layout->lastModifiedEpochMs = epochAfter;
    LayoutChange change;
    // It is not known which of these parts the dialog or the merge touched, so all of them are
    // named.
    change.parts = LayoutChange::pages | LayoutChange::components | LayoutChange::variables | LayoutChange::groups
                   | LayoutChange::commands | LayoutChange::macros | LayoutChange::folders;
    commit(change);
    return true;
}

bool LayoutDocument::addComponent(const QString &pageId, ComponentPtr component)
{
    requireEditable();
    const PagePtr page = m_layout->getPageById(pageId);
    if (!page || !component)
        return false;
    // Read before the move below leaves the pointer empty.
    const QString id = component->id;
    page->components.append(std::move(component));
    LayoutChange change;
    change.parts = LayoutChange::components;
    change.pageId = pageId;
    change.componentIds << id;
    commit(change);
    return true;
}

// Runs the callback on the component in place and commits after it returns. The callback is called
// at most once, and not at all when the page or component is unknown. If it throws, no commit
// follows.
bool LayoutDocument::updateComponent(const QString &pageId, const QString &componentId,
                                     const std::function<void(UIComponent &)> &edit)
{
    requireEditable();
    const PagePtr page = m_layout->getPageById(pageId);
    if (!page)
        return false;
    for (const ComponentPtr &component : std::as_const(page->components)) {
        if (component->id != componentId)
            continue;
        edit(*component);
        LayoutChange change;
        change.parts = LayoutChange::components;
        change.pageId = pageId;
        change.componentIds << componentId;
        commit(change);
        return true;
    }
    return false;
}

// Sets all four values in one callback, so a move combined with a resize is a single commit.
bool LayoutDocument::setComponentGeometry(const QString &pageId, const QString &componentId, double x, double y,
                                          double width, double height)
{
    return updateComponent(pageId, componentId, [&](UIComponent &component) {
        component.x = x;
        component.y = y;
        component.width = width;
        component.height = height;
    });
}

int LayoutDocument::removeComponents(const QString &pageId, const QStringList &componentIds)
{
    requireEditable();
    const PagePtr page = m_layout->getPageById(pageId);
    if (!page)
        return 0;
    // A set makes each lookup cheap and lets the caller's list hold repeated ids. The result
    // counts components removed from the page, not ids asked for: three ids with one unknown give
    // 2.
    const QSet<QString> ids(componentIds.begin(), componentIds.end());
    const qsizetype removed = page->components.removeIf([&](const ComponentPtr &c) { return ids.contains(c->id); });
    if (removed == 0)
        return 0;
    LayoutChange change;
    change.parts = LayoutChange::components;
    change.pageId = pageId;
    change.componentIds = componentIds;
    // Groups refer to their members by id, so the removed ids must leave the groups too, or a
    // group would still name components that are gone.
    bool groupsChanged = false;
    for (ButtonGroup &group : m_layout->buttonGroups) {
        // The compound assignment does not short-circuit, so the members of every group are purged
        // even after an earlier group has set the flag.
        groupsChanged |= group.componentIds.removeIf([&](const QString &id) { return ids.contains(id); }) > 0;
        group.customLabelIds.removeIf([&](const QString &id) { return ids.contains(id); });
    }
    if (groupsChanged) {
        // The index was built from the old member lists and is dropped before commit lets
        // listeners look groups up.
        m_layout->invalidateComponentGroupIndex();
        change.parts |= LayoutChange::groups;
    }
    commit(change);
    return int(removed);
}

bool LayoutDocument::addVariable(std::shared_ptr<LayoutVariable> variable)
{
    requireEditable();
    if (!variable)
        return false;
    // Ids are unique among the variables: a second one with the same id is refused and the
    // existing one stays untouched.
    for (const auto &existing : std::as_const(m_layout->variables))
        if (existing->id == variable->id)
            return false;
    LayoutChange change;
    change.parts = LayoutChange::variables;
    // The id is noted while the pointer still holds the variable; the append below moves it away.
    change.variableIds << variable->id;
    m_layout->variables.append(std::move(variable));
    commit(change);
    return true;
}

bool LayoutDocument::removeVariable(const QString &variableId)
{
    requireEditable();
    // The variable leaves the layout here, but this pointer keeps it alive through the commit
    // until it is disposed.
    const std::shared_ptr<LayoutVariable> gone = m_layout->takeVariable(variableId);
    if (!gone)
        return false;
    LayoutChange change;
    change.parts = LayoutChange::variables;
    change.variableIds << variableId;
    commit(change); // listeners let go of it before it is disposed
    gone->dispose();
    return true;
}

bool LayoutDocument::renameVariable(const QString &variableId, const QString &name)
{
    requireEditable();
    for (const auto &variable : std::as_const(m_layout->variables)) {
        if (variable->id != variableId)
            continue;
        variable->name = name;
        LayoutChange change;
        change.parts = LayoutChange::variables;
        change.variableIds << variableId;
        commit(change);
        return true;
    }
    return false;
}

void LayoutDocument::putCommand(LayoutCommand command)
{
    requireEditable();
    LayoutChange change;
    change.parts = LayoutChange::commands;
    // Taken before the command is moved into the model.
    change.commandIds << command.id;
    m_layout->putCommand(std::move(command));
    commit(change);
}

bool LayoutDocument::removeCommand(const QString &commandId)
{
    requireEditable();
    if (!m_layout->removeCommand(commandId))
        return false;
    LayoutChange change;
    change.parts = LayoutChange::commands;
    change.commandIds << commandId;
    commit(change);
    return true;
}

void LayoutDocument::putMacro(LayoutMacro macro)
{
    requireEditable();
    m_layout->putMacro(std::move(macro));
    LayoutChange change;
    change.parts = LayoutChange::macros;
    commit(change);
}

bool LayoutDocument::removeMacro(const QString &macroId)
{
    requireEditable();
    if (!m_layout->removeMacro(macroId))
        return false;
    LayoutChange change;
    change.parts = LayoutChange::macros;
    commit(change);
    return true;
}

void LayoutDocument::putGroup(ButtonGroup group)
{
    requireEditable();
    LayoutChange change;
    change.parts = LayoutChange::groups;
    // The notice names the members of the new group and, when it replaces one, those of the old
    // group too, so components that leave the group are also told. Old members a, b and new
    // members b, c give b, c, a once repeats are removed.
    change.componentIds = group.componentIds;
    if (ButtonGroup *existing = m_layout->getGroupById(group.id)) {
        change.componentIds += existing->componentIds;
        *existing = std::move(group);
        // The group was overwritten in place, past the model's own methods, so the index has to be
        // dropped by hand.
        m_layout->invalidateComponentGroupIndex();
    } else {
        m_layout->addGroup(std::move(group));
    }
    change.componentIds.removeDuplicates();
    commit(change);
}

bool LayoutDocument::removeGroup(const QString &groupId)
{
    requireEditable();
    const ButtonGroup *group = m_layout->getGroupById(groupId);
    if (!group)
        return false;
    LayoutChange change;
    change.parts = LayoutChange::groups;
    // The members are copied before the removal, as the pointer must not be used once the group is
    // gone.
    change.componentIds = group->componentIds;
    m_layout->removeGroup(groupId);
    commit(change);
    return true;
}

void LayoutDocument::setCommandFolders(QList<CommandFolder> folders, QStringList commandOrder)
{
    requireEditable();
    // Folders and order are replaced as a whole and announced together, so listeners do not see
    // new folders with the old order.
    m_layout->commandFolders = std::move(folders);
    m_layout->commandOrder = std::move(commandOrder);
    LayoutChange change;
    change.parts = LayoutChange::folders;
    commit(change);
}

void LayoutDocument::setMetadataValue(const QString &key, const Json &value)
{
    requireEditable();
    // Works on a copy. Metadata that is absent or not a JSON object is replaced by an empty
    // object, since keys can only be set on an object. A null value removes the key instead of
    // storing null.
    Json metadata = m_layout->metadata && m_layout->metadata->is_object() ? *m_layout->metadata : Json::object();
    if (value.is_null())
        metadata.erase(key.toStdString());
    else
        metadata[key.toStdString()] = value;
    m_layout->metadata = std::move(metadata);
    LayoutChange change;
    change.parts = LayoutChange::metadata;
    commit(change);
}

void LayoutDocument::setName(const std::optional<QString> &name)
{
    requireEditable();
    m_layout->name = name;
    LayoutChange change;
    change.parts = LayoutChange::metadata;
    commit(change);
}

// Finds the group of a component and, if its member list holds repeated ids, rebuilds that list
// first. It is a lookup, so it does not call requireEditable, yet it can change the model and emit
// a notice.
const ButtonGroup *LayoutDocument::groupOfComponent(const QString &componentId)
{
    ButtonGroup *group = m_layout->getGroupByComponentId(componentId);
    if (!group || !group->hasDuplicateComponentIds())
        return group;
    // The rebuild works from the components of the first page that holds this component. If no
    // page does, the list stays empty.
    QList<ComponentPtr> pageComponents;
    for (const PagePtr &page : std::as_const(m_layout->pages))
        if (std::any_of(page->components.cbegin(), page->components.cend(),
                        [&](const ComponentPtr &c) { return c->id == componentId; })) {
            pageComponents = page->components;
            break;
        }
    LayoutChange change;
    change.parts = LayoutChange::groups;
    // The old members are noted before the rebuild overwrites them, so the notice covers both the
    // old and the new ones.
    change.componentIds = group->componentIds;
    const bool repaired = group->rebuildComponentIds(pageComponents);
    m_layout->invalidateComponentGroupIndex();
    if (repaired) {
        change.componentIds += group->componentIds;
        change.componentIds.removeDuplicates();
        m_layout->bumpModificationEpoch();
        qInfo().noquote() << QStringLiteral("LayoutDocument: device %1: repaired the members of group %2")
                                 .arg(m_deviceId)
                                 .arg(group->id);
        // A repair is no user edit: it is saved with the runtime state, or
        // with the edits when a session holds some.
        Q_EMIT changed(change);
        scheduleRuntimeSave();
    }
    // Looked up afresh, because the rebuilt group may no longer contain the component; the result
    // can then be another group or null.
    return m_layout->getGroupByComponentId(componentId);
}

} // namespace kelzo::layout
