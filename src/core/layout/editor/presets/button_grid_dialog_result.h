#pragma once

// What the button grid dialog returns: the grid's size and cells, its
// command (a copy, taken when the dialog closed), the axis mappings and the
// cycle states.
#include "core/layout/editor/presets/row_grid_cell_control_type.h"
#include "core/layout/model/button_group.h"

namespace kelzo::layout {

struct ButtonGridDialogResult
{
    qint64 rows = 0;
    qint64 columns = 0;
    double cellWidth = 0;
    double cellHeight = 0;
    double horizontalSpacing = 0;
    double verticalSpacing = 0;
    std::optional<LayoutCommand> command;
    IndexMapping rowIndexMapping;
    IndexMapping columnIndexMapping;
    std::optional<IndexMapping> linearIndexMapping;
    QString labelTemplate;
    RowGridCellControlType cellControlType = RowGridCellControlType::button;
    QStringList stateLabels;
    QStringList stateValues;
    bool seedEdgeCommands = false;
};

} // namespace kelzo::layout
