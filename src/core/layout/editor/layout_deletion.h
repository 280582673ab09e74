#pragma once

// Removing a component, or a button group with its members, from a layout in
// memory while keeping the layout's cross references whole: the removed
// components' own variables leave the layout (and the live manager when one
// is given) and are disposed once, and no group keeps a removed id. Nothing
// is asked, saved or rebuilt here; the page calls these inside one document
// edit.
#include "core/layout/model/button_group.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace kelzo::layout {

class LayoutModel;
class OperationPage;
class VariableManager;

// One component to remove; a null page (one the caller could not find) still
// takes the id out of the groups and its variables out of the layout.
struct ComponentRemovalTarget
{
    OperationPage *page = nullptr;
    QString componentId;
};

struct ComponentRemovalOptions
{
    // When set, asked once, after the components left their pages and groups
    // and before any variable goes: the variable ids the layout still uses.
    // A removed component's own variable among them stays.
    std::function<QStringList()> variablesStillUsed;
};

struct ComponentRemovalResult
{
    struct Removed
    {
        QString pageId;
        ComponentPtr component;
    };
    // Page by page in the order the pages were first named, each page's in
    // its own order.
    QList<Removed> removed;
    // The ids that left at least one group, in the order given.
    QStringList groupLeavers;
    // The groups that lost a member and kept others, as they now stand.
    QList<ButtonGroup> shrunkGroups;
    // The own variables that went, in the order they went.
    QStringList removedVariableIds;
    // The ids of the groups left empty (which went), in the layout's order.
    QStringList removedGroupIds;
};

// Takes the id out of every group that lists it, at every place it is listed;
// the positions in the layout's group list of the groups that lost it, in
// order. A group left empty stays; the group index is invalidated.
QList<qsizetype> removeFromGroups(const QString &componentId, LayoutModel &layout);

// Takes the components off their pages and out of every group (every place a
// member is listed), removes their own variables (from the manager too when
// one is given, each disposed once) and every group left empty.
ComponentRemovalResult removeLayoutComponents(const QList<ComponentRemovalTarget> &targets, LayoutModel &layout,
                                              VariableManager *manager, const ComponentRemovalOptions &options = {});

// An id that names no component on the page still takes its variables with
// it, drops groups left empty and invalidates the group index.
void deleteLayoutComponent(const QString &componentId, LayoutModel &layout, OperationPage &page,
                           VariableManager *manager);
// An unknown group id changes nothing. Members on another page of the layout
// keep their component and its variables; the group and its shared variable
// go in any case. A removed member leaves every other group too.
void deleteLayoutGroup(const QString &groupId, LayoutModel &layout, OperationPage &page, VariableManager *manager);

} // namespace kelzo::layout
