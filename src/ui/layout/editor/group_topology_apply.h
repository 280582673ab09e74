#pragma once

// Resizing a row or grid group from the editor: refuses a shape it cannot
// make with a short message, asks before cells go, and writes the new shape
// into the open layout as one change.
#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace kelzo::layout {

class EditModeController;
class GroupTopologyIds;
class LayoutDocument;

// A row takes `rowCellCount`; a grid takes `gridColumns` and `gridRows`
// (used only when no cell count is given). A request with neither changes
// nothing and tells nothing.
struct GroupTopologyRequest
{
    QString groupId;
    std::optional<int> rowCellCount;
    std::optional<int> gridColumns;
    std::optional<int> gridRows;
};

// True when the layout changed. The removed cells go with their own
// variables, the cells are put in place (new ones with the variables they
// need) and the group replaced, all in one document change; the page's
// variable manager is then synced and, when cells changed, its scheduled
// macros rebuilt. Nothing changes when the screen or the document went away
// while the question was open, or when an outside write replaced the layout.
QCoro::Task<bool> applyGroupTopologyResizeInEditor(QWidget *screen, LayoutDocument *document, QString pageId,
                                                   EditModeController *controller, GroupTopologyRequest request,
                                                   GroupTopologyIds &ids, std::function<void()> rebuildScheduledMacros,
                                                   std::function<void()> syncVariableManager);

} // namespace kelzo::layout
