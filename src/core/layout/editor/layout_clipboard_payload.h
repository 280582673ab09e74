#pragma once

// What a copy takes and what a paste makes of it. The payload holds JSON
// snapshots, so later edits of the copied components do not change what is
// pasted; nothing of it is persisted.
#include "core/layout/model/button_group.h"

#include <QList>
#include <QPointF>
#include <QStringList>

namespace kelzo::layout {

class EditModeController;
class LayoutIds;
class LayoutModel;
class OperationPage;

struct LayoutClipboardPayload
{
    QList<Json> components; // in the order of the copied ids
    QList<Json> groups;     // in the layout's group order
    int pasteCount = 0;     // raised by the page before each paste
};

struct LayoutPasteResult
{
    QList<ComponentPtr> components;
    QList<ButtonGroup> groups;

    bool isEmpty() const { return components.isEmpty() && groups.isEmpty(); }
};

// The ids that copy and delete act on: the member chosen in a group, else
// the radio group whose options are edited, else the selected group's members
// on the page, else the selected ids on the page; always only ids of the page.
QStringList componentIdsForCopy(const EditModeController &controller, const OperationPage &page);

// Snapshots the page's components of the ids and every group lying wholly
// inside them. Throws std::invalid_argument for an empty id list.
LayoutClipboardPayload captureLayoutSelection(const QStringList &componentIds, const LayoutModel &layout,
                                              const OperationPage &page);

// New components and groups with fresh ids from the target layout's source,
// moved by the offset and unbound from their variables; groups keep only the
// pasted members and no shared variable. Changes neither payload nor layout.
LayoutPasteResult pasteLayoutClipboard(const LayoutClipboardPayload &payload, QPointF offset, LayoutIds &ids);

} // namespace kelzo::layout
