#pragma once

// Removing a component, or a button group with its members, from a layout in
// memory while keeping the layout's cross references whole: the removed
// components' own variables leave the layout (and the live manager when one
// is given) and are disposed once, and no group keeps a removed id. Nothing
// is asked, saved or rebuilt here; the page calls these inside one document
// edit.
#include <QString>

namespace kelzo::layout {

class LayoutModel;
class OperationPage;
class VariableManager;

// An id that names no component on the page still takes its variables with
// it, drops groups left empty and invalidates the group index.
void deleteLayoutComponent(const QString &componentId, LayoutModel &layout, OperationPage &page,
                           VariableManager *manager);
// An unknown group id changes nothing. Members on another page of the layout
// keep their component and its variables; the group and its shared variable
// go in any case.
void deleteLayoutGroup(const QString &groupId, LayoutModel &layout, OperationPage &page, VariableManager *manager);

} // namespace kelzo::layout
