/*
 * Changes the number of cells of a row or grid group in an open layout. resizeNow() works out the
 * new cells, the removed ids and the new group. applyGroupTopologyResizeInEditor() asks when cells
 * would go, works the shape out again after the answer, and passes it to writeResult() inside a
 * single edit() of the document. Selection, variable manager and macros follow only once that edit
 * has succeeded.
 */
#include "ui/layout/editor/group_topology_apply.h"

#include "core/layout/document/layout_document.h"
#include "core/layout/editor/edit_mode_controller.h"
#include "core/layout/editor/row_grid_group_resize.h"
#include "core/layout/model/variable_provisioning.h"
#include "ui/layout/shared/layout_page_dialogs.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/message_bars.h"

#include <QDebug>
#include <QPointer>
#include <QWidget>
#include <algorithm>

namespace kelzo::layout {

namespace {

constexpr int refusedMessageSeconds = 4;

// The result points into layout.buttonGroups and holds only until that list changes; an unknown id
// gives null.
const ButtonGroup *findGroup(const LayoutModel &layout, const QString &groupId)
{
    for (const ButtonGroup &group : layout.buttonGroups)
        if (group.id == groupId)
            return &group;
    return nullptr;
}

// Read afresh each time from what the document holds now; nothing of the
// model is kept from one call to the next.
std::optional<GroupTopologyResizeResult> resizeNow(const LayoutDocument &document, const QString &pageId,
                                                   const GroupTopologyRequest &request, GroupTopologyIds &ids)
{
    const PagePtr page = document.layout().getPageById(pageId);
    const ButtonGroup *group = findGroup(document.layout(), request.groupId);
    // A vanished page or group gives the same empty answer as a shape that cannot be made.
    if (!page || !group)
        return std::nullopt;
    if (request.rowCellCount)
        return resizeRowTopology(page->components, *group, *request.rowCellCount, ids);
    if (request.gridColumns && request.gridRows)
        return resizeGridTopology(page->components, *group, *request.gridColumns, *request.gridRows, ids);
    return std::nullopt;
}

// Collects the ids of variables bound to the given components, each id once; variables without a
// component are passed over.
QStringList ownVariableIds(const LayoutModel &layout, const QStringList &componentIds)
{
    QStringList ids;
    for (const auto &variable : layout.variables)
        if (variable->componentId && componentIds.contains(*variable->componentId) && !ids.contains(variable->id))
            ids << variable->id;
    return ids;
}

void writeResult(LayoutModel &layout, const QString &pageId, const GroupTopologyResizeResult &result)
{
    const PagePtr page = layout.getPageById(pageId);
    for (const QString &removedId : result.removedIds) {
        // The variables are gathered first because the loop below removes entries from
        // layout.variables, which must not happen while iterating over it.
        QList<std::shared_ptr<LayoutVariable>> own;
        for (const auto &variable : layout.variables)
            if (variable->componentId && *variable->componentId == removedId)
                own.append(variable);
        for (const auto &variable : own) {
            // The shared pointer in the gathered list keeps the variable alive after its removal,
            // so dispose() can still run on it.
            const QString variableId = variable->id;
            layout.variables.removeIf([&](const std::shared_ptr<LayoutVariable> &v) { return v->id == variableId; });
            variable->dispose(); // once: a disposed variable stays as it is
        }
        page->components.removeIf([&](const ComponentPtr &c) { return c->id == removedId; });
    }
    for (const ComponentPtr &cell : result.cells) {
        // A known cell is replaced at its place in the list, which keeps the page order; an
        // unknown one goes to the end.
        const auto at = std::find_if(page->components.begin(), page->components.end(),
                                     [&](const ComponentPtr &c) { return c->id == cell->id; });
        if (at != page->components.end())
            *at = cell;
        else
            page->components.append(cell);
        ensureVariablesForComponent(*cell, pageId, layout);
    }
    for (ButtonGroup &group : layout.buttonGroups) {
        if (group.id == result.group.id) {
            group = result.group;
            break;
        }
    }
    // Cells may have joined or left the group, so lookups from component to group must not use the
    // old index.
    layout.invalidateComponentGroupIndex();
}

} // namespace

QCoro::Task<bool> applyGroupTopologyResizeInEditor(QWidget *screen, LayoutDocument *document, QString pageId,
                                                   EditModeController *controller, GroupTopologyRequest request,
                                                   GroupTopologyIds &ids, std::function<void()> rebuildScheduledMacros,
                                                   std::function<void()> syncVariableManager)
{
    // The objects can go away while the question is open, so they are held through guards. `ids`
    // is a plain reference used again after the wait: the caller must keep it alive until the task
    // ends.
    QPointer<QWidget> screenGuard(screen);
    QPointer<LayoutDocument> documentGuard(document);
    QPointer<EditModeController> controllerGuard(controller);
    // A request naming no shape asks for nothing.
    if (!documentGuard || !(request.rowCellCount || (request.gridColumns && request.gridRows)))
        co_return false;

    std::optional<GroupTopologyResizeResult> result = resizeNow(*documentGuard, pageId, request, ids);
    if (!result) {
        if (screenGuard)
            showRSnackbar(QStringLiteral("Could not resize this group. Use at least 1 row/column and at most 2000 cells."),
                          refusedMessageSeconds);
        co_return false;
    }

    if (!result->removedIds.isEmpty()) {
        if (!screenGuard)
            co_return false;
        const QStringList confirmed = result->removedIds;
        // The cells computed now may hold the page's own component objects:
        // none is kept while the question is open.
        result.reset();
        bool replaced = false;
        // Context object of the connection below. It is destroyed at the end of this block, before
        // the flag the lambda writes to, so the connection is gone by the time this function makes
        // its own edit.
        QObject watcher;
        const auto onChanged = [&replaced](const LayoutChange &change) {
            if (change.replacesContents())
                replaced = true;
        };
        QObject::connect(documentGuard.data(), &LayoutDocument::changed, &watcher, onChanged);
        QDialog *dialog = layoutQuestionDialog(
            screenGuard->window(), QStringLiteral("removeCellsDialog"), QStringLiteral("Remove cells?"),
            QStringLiteral("This removes ") + QString::number(confirmed.size())
                + QStringLiteral(" cell(s) from the canvas and deletes their variables."),
            QStringLiteral("Remove"), QStringLiteral("Cancel"), DialogTone::destructive);
        const int answer = co_await execAsync(dialog);
        if (answer != QDialog::Accepted || !screenGuard || !documentGuard || replaced)
            co_return false;
        // Edits made meanwhile count: the shape is made again from the
        // layout as it is now, and only if it still removes what was asked.
        result = resizeNow(*documentGuard, pageId, request, ids);
        // The lists must match in content and order. If removing c and d was confirmed and only d
        // would go now, nothing is written.
        if (!result || result->removedIds != confirmed)
            co_return false;
    }

    LayoutChange change;
    change.parts = LayoutChange::components | LayoutChange::variables | LayoutChange::groups;
    change.pageId = pageId;
    // The change names the removed cells and the placed ones, so listeners can limit their work to
    // these.
    change.componentIds = result->removedIds;
    for (const ComponentPtr &cell : result->cells)
        change.componentIds << cell->id;
    // Read before the edit, because writeResult() deletes these variables and they could not be
    // found afterwards.
    change.variableIds = ownVariableIds(documentGuard->layout(), result->removedIds);
    const GroupTopologyResizeResult &resized = *result;
    // A failed edit ends as false with a log line, before selection, variable manager or macros
    // are touched.
    try {
        documentGuard->edit(change, [&](LayoutModel &layout) { writeResult(layout, pageId, resized); });
    } catch (const std::exception &error) {
        qWarning().noquote() << QStringLiteral("Layout editor: group resize not written: ") + QString::fromUtf8(error.what());
        co_return false;
    }

    // The layout is already written here, so a controller that has gone only means there is no
    // selection to clear.
    if (controllerGuard)
        for (const QString &removedId : resized.removedIds)
            controllerGuard->deselectComponent(removedId);
    if (syncVariableManager)
        syncVariableManager();
    if (rebuildScheduledMacros && (!resized.removedIds.isEmpty() || !resized.cells.isEmpty()))
        rebuildScheduledMacros();
    co_return true;
}

} // namespace kelzo::layout
