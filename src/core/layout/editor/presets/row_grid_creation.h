#pragma once

// Turns a row or grid description into its components (ids, places, labels,
// per-cell index values) and the group that binds them, with the command's
// transport settings copied into the group.
#include "core/layout/editor/presets/component_preset_result.h"
#include "core/layout/editor/presets/row_grid_dialog_result.h"

namespace kelzo::layout {

struct RowGridCreation
{
    QList<ComponentPtr> components;
    ButtonGroup group;
    QString placementLabel; // "Button grid" or "Button row", whatever the cells are
};

// The largest row or grid, as for a group resize.
constexpr qint64 kRowGridCellLimit = 2000;

// Why the record cannot be built (fewer than 1 cell, row or column, or more
// than kRowGridCellLimit cells), or none.
std::optional<QString> rowGridSizeProblem(const RowGridDialogResult &result);

// None for dropdown kinds without options. Throws std::invalid_argument with
// rowGridSizeProblem's text before anything is built.
std::optional<RowGridCreation> createRowOrGrid(const RowGridDialogResult &result, const IdGenerator &ids);

} // namespace kelzo::layout
