/*
 * Brings four kinds of dialog result to one record. Button grids and button rows are copied field
 * by field, while both dropdown kinds go through one shared template, to which the labelled kind
 * adds its own two fields. Each conversion sets count, rows and columns together, and a row is
 * stored as one line of count columns. Fields that a source has no value for keep the record's
 * defaults.
 */
#include "core/layout/editor/presets/row_grid_dialog_result.h"

namespace kelzo::layout {

namespace {

GroupChildType buttonKindOf(RowGridCellControlType type)
{
    // Every cell type other than toggleButton ends as a plain button.
    return type == RowGridCellControlType::toggleButton ? GroupChildType::toggleButton : GroupChildType::button;
}

// The fields both dropdown conversions share; the cycle fields are the
// chooser's defaults, which dropdown creation ignores.
template <typename Dropdowns>
RowGridDialogResult fromDropdowns(const Dropdowns &d, bool isGrid, GroupChildType childType)
{
    RowGridDialogResult r;
    r.isGrid = isGrid;
    r.childType = childType;
    // A grid's count comes from its sides and d.count is not read: 3 rows and 4 columns give 12.
    // It must be set before columns, which for a row is taken from r.count, so a row of 5 gets 1
    // row and 5 columns.
    r.count = isGrid ? d.rows * d.columns : d.count;
    r.rows = isGrid ? d.rows : 1;
    r.columns = isGrid ? d.columns : r.count;
    r.cellWidth = d.cellWidth;
    r.cellHeight = d.cellHeight;
    r.horizontalSpacing = d.horizontalSpacing;
    r.verticalSpacing = d.verticalSpacing;
    r.command = d.command;
    r.cellControlType = RowGridCellControlType::button;
    r.stateLabels = {QStringLiteral("A"), QStringLiteral("B")};
    r.stateValues = {QStringLiteral("0"), QStringLiteral("1")};
    r.seedEdgeCommands = true;
    r.options = d.options;
    r.optionsDisplayLabels = d.optionsDisplayLabels;
    r.variable = d.variable;
    return r;
}

} // namespace

std::optional<QString> RowGridDialogResult::commandId() const
{
    return command ? std::optional<QString>(command->id) : std::nullopt;
}

std::optional<QString> RowGridDialogResult::variableId() const
{
    return variable ? std::optional<QString>(variable->id) : std::nullopt;
}

RowGridDialogResult RowGridDialogResult::fromButtonGrid(const ButtonGridDialogResult &g)
{
    RowGridDialogResult r;
    r.isGrid = true;
    r.childType = buttonKindOf(g.cellControlType);
    r.count = g.rows * g.columns;
    r.rows = g.rows;
    r.columns = g.columns;
    r.cellWidth = g.cellWidth;
    r.cellHeight = g.cellHeight;
    r.horizontalSpacing = g.horizontalSpacing;
    r.verticalSpacing = g.verticalSpacing;
    r.command = g.command;
    // A grid fills the row, column and linear mappings and leaves indexMapping unset; a row does
    // the opposite.
    r.rowIndexMapping = g.rowIndexMapping;
    r.columnIndexMapping = g.columnIndexMapping;
    r.linearIndexMapping = g.linearIndexMapping;
    r.labelTemplate = g.labelTemplate;
    r.cellControlType = g.cellControlType;
    r.stateLabels = g.stateLabels;
    r.stateValues = g.stateValues;
    r.seedEdgeCommands = g.seedEdgeCommands;
    return r;
}

RowGridDialogResult RowGridDialogResult::fromButtonRow(const ButtonRowDialogResult &row)
{
    RowGridDialogResult r;
    r.isGrid = false;
    r.childType = buttonKindOf(row.cellControlType);
    r.count = row.count;
    r.rows = 1;
    r.columns = row.count;
    r.cellWidth = row.cellWidth;
    r.cellHeight = row.cellHeight;
    // A row has one spacing, stored for both directions.
    r.horizontalSpacing = row.spacing;
    r.verticalSpacing = row.spacing;
    r.command = row.command;
    r.indexMapping = row.indexMapping;
    r.labelTemplate = row.labelTemplate;
    r.cellControlType = row.cellControlType;
    r.stateLabels = row.stateLabels;
    r.stateValues = row.stateValues;
    r.seedEdgeCommands = row.seedEdgeCommands;
    return r;
}

RowGridDialogResult RowGridDialogResult::fromDropdownResult(const DropdownGroupDialogResult &d, bool isGrid)
{
    return fromDropdowns(d, isGrid, GroupChildType::dropdown);
}

RowGridDialogResult RowGridDialogResult::fromDropdownWithLabelResult(const DropdownWithLabelGroupDialogResult &d,
                                                                     bool isGrid)
{
    RowGridDialogResult r = fromDropdowns(d, isGrid, GroupChildType::dropdownWithLabel);
    // The dropdown's template has a field of its own; labelTemplate stays unset for both dropdown
    // kinds.
    r.dropdownLabelTemplate = d.labelTemplate;
    r.labelIndexStartAtOne = d.labelIndexStartAtOne;
    return r;
}

std::shared_ptr<const LayoutVariable> copyVariableRecord(const LayoutVariable &variable)
{
    // The copy is made by a round trip through JSON, so it holds what that form carries.
    return LayoutVariable::fromJson(variable.toJson());
}

} // namespace kelzo::layout
