#pragma once

// What the button row dialog returns; `spacing` is the gap between
// neighbouring cells.
#include "core/layout/editor/presets/row_grid_cell_control_type.h"
#include "core/layout/model/button_group.h"

namespace kelzo::layout {

struct ButtonRowDialogResult
{
    qint64 count = 0;
    double cellWidth = 0;
    double cellHeight = 0;
    double spacing = 0;
    std::optional<LayoutCommand> command;
    IndexMapping indexMapping;
    QString labelTemplate;
    RowGridCellControlType cellControlType = RowGridCellControlType::button;
    QStringList stateLabels;
    QStringList stateValues;
    bool seedEdgeCommands = false;
};

} // namespace kelzo::layout
