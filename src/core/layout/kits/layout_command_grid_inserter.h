#pragma once

// Places a list of layout commands on one page as a grid of controls, one
// control per command, row by row: position and z-order, the control's
// variable, its binding, the group of like controls and the kit styling.
// Changes the layout in place; the caller bumps its epoch.
#include "core/layout/kits/command_grid_params.h"
#include "core/layout/model/layout_model.h"

#include <functional>

namespace kelzo::layout {

using LayoutKitIdSource = std::function<QString()>;

// The name of every group the inserter makes.
inline constexpr const char *kCommandGridGroupName = "Command grid (library)";

// Ids are drawn one per cell in cell order, a group's after its members'.
// Throws LayoutArgumentError for dropdown cells without options and for a
// page the layout does not have, before anything changes.
LayoutCommandGridInsertResult insertCommandGrid(LayoutModel &model, const LayoutKitIdSource &nextId,
                                                const InsertGridParams &params);
LayoutCommandGridInsertResult _insertMixedCommandGrid(LayoutModel &model, const LayoutKitIdSource &nextId,
                                                      const InsertGridParams &params,
                                                      const QList<InsertCommandCellType> &cellTypes);
void seedDropdownInitialValues(LayoutModel &model, const std::optional<QString> &sharedVariableId,
                               const QString &value, const QList<ComponentPtr> &controls);

} // namespace kelzo::layout
