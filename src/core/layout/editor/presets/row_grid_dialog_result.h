#pragma once

// The one description of a row or grid of like components that every group
// dialog ends in and that row and grid creation reads.
#include "core/layout/editor/presets/button_grid_dialog_result.h"
#include "core/layout/editor/presets/button_row_dialog_result.h"
#include "core/layout/editor/presets/dropdown_group_dialog_result.h"
#include "core/layout/editor/presets/dropdown_with_label_group_dialog_result.h"

namespace kelzo::layout {

struct RowGridDialogResult
{
    bool isGrid = false;
    GroupChildType childType = GroupChildType::button;
    qint64 count = 0;
    qint64 rows = 0;
    qint64 columns = 0;
    double cellWidth = 0;
    double cellHeight = 0;
    double horizontalSpacing = 0;
    double verticalSpacing = 0;
    // Copies taken when the dialog closed; creation uses their ids.
    std::optional<LayoutCommand> command;
    std::optional<IndexMapping> indexMapping;
    std::optional<IndexMapping> rowIndexMapping;
    std::optional<IndexMapping> columnIndexMapping;
    std::optional<IndexMapping> linearIndexMapping;
    std::optional<QString> labelTemplate;
    RowGridCellControlType cellControlType = RowGridCellControlType::button;
    QStringList stateLabels;
    QStringList stateValues;
    bool seedEdgeCommands = false;
    std::optional<QStringList> options;
    std::optional<QStringList> optionsDisplayLabels;
    std::shared_ptr<const LayoutVariable> variable;
    std::optional<QString> dropdownLabelTemplate;
    std::optional<bool> labelIndexStartAtOne;

    std::optional<QString> commandId() const;
    std::optional<QString> variableId() const;

    static RowGridDialogResult fromButtonGrid(const ButtonGridDialogResult &grid);
    static RowGridDialogResult fromButtonRow(const ButtonRowDialogResult &row);
    static RowGridDialogResult fromDropdownResult(const DropdownGroupDialogResult &dropdowns, bool isGrid);
    static RowGridDialogResult fromDropdownWithLabelResult(const DropdownWithLabelGroupDialogResult &dropdowns,
                                                           bool isGrid);
};

// A copy of the variable's record, apart from the document's own object.
std::shared_ptr<const LayoutVariable> copyVariableRecord(const LayoutVariable &variable);

} // namespace kelzo::layout
