/*
 * Creates the components and the group of a row or grid of buttons, toggles or dropdowns from the
 * dialog's settings. createRowOrGrid checks the size, then picks a creator by child type and cell
 * control type. The creator walks the places that cellsOf computes, makes one component for each,
 * and sets the names and mappings its kind needs. It then hands both to finish, which draws the
 * group's id after those of the components, binds the command and stores the layouts. A refused
 * size throws, while dropdowns without options yield none.
 */
#include "core/layout/editor/presets/row_grid_creation.h"

#include "core/layout/editor/group_edits.h"
#include "core/layout/editor/presets/preset_support.h"
#include "core/layout/exec/templates/placeholder_resolution.h"
#include "core/layout/model/button_component.h"
#include "core/layout/model/dropdown_components.h"
#include "core/layout/model/toggle_button_component.h"

#include <stdexcept>

namespace kelzo::layout {

namespace {

// The text by which a template refers to the mapping: the placeholder "rowIndex" gives
// "{{rowIndex}}".
QString tokenOf(const IndexMapping &mapping)
{
    return QStringLiteral("{{") + mapping.placeholderName + QStringLiteral("}}");
}

// A later value of a name already present replaces it in its place.
void putIndexValue(GroupIndexValues &values, const QString &name, qint64 value)
{
    // The names come from the dialog's mappings and may coincide. If the rows used the name
    // "index", the linear index, which createButtons puts last, would take over that entry and the
    // list would still hold the name once.
    for (auto &entry : values) {
        if (entry.first == name) {
            entry.second = value;
            return;
        }
    }
    values.append({name, value});
}

// Gives the text a cell is created with. The group keeps a template instead, so its label mappings
// must read the same index names as the values passed here.
QString resolvedLabel(const QString &labelTemplate, const QList<IndexMapping> &mappings, const GroupIndexValues &values)
{
    ComponentIndexValues hash;
    for (const auto &[name, value] : values)
        hash.insert(name, value);
    return resolveLabelTemplatePreview(hash, Json::object(), mappings, labelTemplate);
}

// One place in the layout, worked out before a component exists. Row, column and index count from
// 0, and the position is relative to (0, 0).
struct Cell
{
    qint64 row = 0;
    qint64 column = 0;
    qint64 index = 0;
    double x = 0;
    double y = 0;
};

// Row by row, left to right; a row has only row 0.
QList<Cell> cellsOf(const RowGridDialogResult &r, bool grid)
{
    QList<Cell> cells;
    // Pitch is cell plus spacing: cells 100 wide with a spacing of 10 start at x = 0, 110 and 220.
    const double pitchX = r.cellWidth + r.horizontalSpacing;
    const double pitchY = r.cellHeight + r.verticalSpacing;
    if (grid) {
        // Runs on across the rows, so it equals row * columns + column: with 3 columns, row 1,
        // column 2 has index 5.
        qint64 i = 0;
        for (qint64 row = 0; row < r.rows; ++row)
            for (qint64 column = 0; column < r.columns; ++column, ++i)
                cells.append({row, column, i, column * pitchX, row * pitchY});
    } else {
        // Here the count decides and rows and columns are not read; in the grid branch it is the
        // other way round. Column and index are the same number in a row.
        for (qint64 i = 0; i < r.count; ++i)
            cells.append({0, i, i, i * pitchX, 0});
    }
    return cells;
}

// The last step of each creator. Drawing the group's id here, once the components have theirs,
// keeps the id order that IdGenerator describes.
RowGridCreation finish(const RowGridDialogResult &r, QList<ComponentPtr> components, ButtonGroup group,
                       const IdGenerator &ids)
{
    group.id = ids();
    group.componentIds = componentIdsOf(components);
    bindGroupCommand(group, r.command);
    // Must come before the return below, which moves the components away.
    group.storeOriginalLayouts(components);
    return {std::move(components), std::move(group),
            r.isGrid ? QStringLiteral("Button grid") : QStringLiteral("Button row")};
}

RowGridCreation createButtons(const RowGridDialogResult &r, const IdGenerator &ids)
{
    QString labelTemplate;
    // A template of blanks only counts as absent; one with text is kept as it is, untrimmed.
    if (r.labelTemplate && !r.labelTemplate->trimmed().isEmpty())
        labelTemplate = *r.labelTemplate;
    else
        labelTemplate = r.isGrid ? QStringLiteral("R{{rowIndex}} C{{colIndex}}") : QStringLiteral("Button {{index}}");

    // The grid branch dereferences both mappings, so both must be present to enter it.
    const bool grid = r.isGrid && r.rowIndexMapping && r.columnIndexMapping;
    QList<ComponentPtr> components;
    ButtonGroup group;
    // Used by both branches. The id is drawn as the button is made, so ids follow the order of the
    // cells.
    const auto makeButton = [&](const Cell &cell, const QString &label, const GroupIndexValues &values) {
        auto button = std::make_shared<ButtonComponent>(ids(), label, cell.x, cell.y, r.cellWidth, r.cellHeight);
        button->groupIndexValues = values;
        button->commandId = r.commandId();
        components << button;
    };

    if (grid) {
        const IndexMapping &rows = *r.rowIndexMapping;
        const IndexMapping &columns = *r.columnIndexMapping;
        QList<IndexMapping> mappings{rows, columns};
        if (r.linearIndexMapping)
            mappings << *r.linearIndexMapping;
        for (const Cell &cell : cellsOf(r, true)) {
            GroupIndexValues values;
            putIndexValue(values, rows.indexName, cell.row);
            putIndexValue(values, columns.indexName, cell.column);
            // Put on the cell even when there is no linear mapping; the mapping only decides
            // whether a template can refer to it.
            putIndexValue(values, QStringLiteral("index"), cell.index);
            makeButton(cell, resolvedLabel(labelTemplate, mappings, values), values);
        }
        group.name = QStringLiteral("Button Grid");
        for (const IndexMapping &mapping : std::as_const(mappings))
            group.indexMappings << mapping.copyWith(0);
        group.labelIndexMappings = {directIndexMapping(QStringLiteral("rowLabelIndex"), rows.indexName),
                                    directIndexMapping(QStringLiteral("colLabelIndex"), columns.indexName)};
        // The labels above were resolved with the dialog's own placeholders, but the group's label
        // mappings define others, so the stored template is rewritten to match: with the row
        // placeholder "rowIndex", "R{{rowIndex}}" becomes "R{{rowLabelIndex}}".
        QString stored = labelTemplate;
        stored.replace(tokenOf(rows), QStringLiteral("{{rowLabelIndex}}"));
        stored.replace(tokenOf(columns), QStringLiteral("{{colLabelIndex}}"));
        // The mapping and the replacement go together: a "{{linearLabelIndex}}" in the template
        // without its mapping would have nothing to read.
        if (r.linearIndexMapping) {
            group.labelIndexMappings << directIndexMapping(QStringLiteral("linearLabelIndex"), QStringLiteral("index"));
            stored.replace(tokenOf(*r.linearIndexMapping), QStringLiteral("{{linearLabelIndex}}"));
        }
        group.gridColumns = r.columns;
        group.labelTemplate = stored;
    } else {
        // A row from the row dialog always has its mapping; a record without
        // one counts its cells by "index".
        const IndexMapping mapping =
            r.indexMapping.value_or(directIndexMapping(QStringLiteral("index"), QStringLiteral("index")));
        for (const Cell &cell : cellsOf(r, false)) {
            // Stored under the mapping's own index name, which need not be "index"; the label
            // mapping below reads the same name.
            GroupIndexValues values{{mapping.indexName, cell.index}};
            makeButton(cell, resolvedLabel(labelTemplate, {mapping}, values), values);
        }
        group.name = QStringLiteral("Button Row");
        group.indexMappings = {mapping};
        group.labelIndexMappings = {directIndexMapping(QStringLiteral("labelIndex"), mapping.indexName)};
        group.labelTemplate = QString(labelTemplate).replace(tokenOf(mapping), QStringLiteral("{{labelIndex}}"));
    }
    group.childType = GroupChildType::button;
    return finish(r, std::move(components), std::move(group), ids);
}

RowGridCreation createToggleButtons(const RowGridDialogResult &r, const IdGenerator &ids)
{
    // A cycle needs two states, so with none or one given the pair "A" and "B" is used instead.
    const QStringList states =
        r.stateLabels.size() >= 2 ? r.stateLabels : QStringList{QStringLiteral("A"), QStringLiteral("B")};
    // Values belong to states by position. Missing ones are filled with their position as text and
    // surplus ones are cut off: three states with the single value "on" give "on", "1", "2".
    QStringList values = r.stateValues;
    while (values.size() < states.size())
        values << QString::number(values.size());
    values.resize(states.size());
    const std::optional<QString> edge = r.seedEdgeCommands ? r.commandId() : std::nullopt;
    // One entry per state, each with the same command, or each with none when seeding is off or
    // the record has no command.
    const OptionalTexts edges(states.size(), edge);

    QList<ComponentPtr> components;
    for (const Cell &cell : cellsOf(r, r.isGrid)) {
        auto toggle = std::make_shared<ToggleButtonComponent>(ids(), states, values, edges, cell.x, cell.y,
                                                              r.cellWidth, r.cellHeight);
        // The toggle's own id serves as its variable id, so each toggle in the group has a
        // variable to itself.
        toggle->variableId = toggle->id;
        components << toggle;
    }
    ButtonGroup group;
    group.childType = GroupChildType::toggleButton;
    if (r.isGrid) {
        group.name = QStringLiteral("Cycle Toggle Grid");
        group.indexMappings = {directIndexMapping(QStringLiteral("rowIndex"), QStringLiteral("rowIndex")),
                               directIndexMapping(QStringLiteral("colIndex"), QStringLiteral("colIndex"))};
        group.gridColumns = r.columns;
    } else {
        group.name = QStringLiteral("Cycle Toggle Row");
        group.indexMappings = {directIndexMapping(QStringLiteral("index"), QStringLiteral("index"))};
    }
    return finish(r, std::move(components), std::move(group), ids);
}

// The part both dropdown creators share. The mappings are left to the caller, and the id and
// component ids to finish.
ButtonGroup dropdownGroup(const RowGridDialogResult &r, const QString &gridName, const QString &rowName)
{
    ButtonGroup group;
    group.childType = r.childType;
    group.name = r.isGrid ? gridName : rowName;
    if (r.isGrid)
        group.gridColumns = r.columns;
    group.sharedVariableId = r.variableId();
    group.optionsList = r.options;
    group.optionsDisplayLabels = r.optionsDisplayLabels;
    return group;
}

// Dereferences the options without a check, as does createDropdownsWithLabel: createRowOrGrid
// returns before either when the list is absent or empty.
RowGridCreation createDropdowns(const RowGridDialogResult &r, const IdGenerator &ids)
{
    QList<ComponentPtr> components;
    for (const Cell &cell : cellsOf(r, r.isGrid)) {
        auto dropdown =
            std::make_shared<DropdownComponent>(ids(), *r.options, cell.x, cell.y, r.cellWidth, r.cellHeight);
        dropdown->variableId = r.variableId();
        dropdown->commandId = r.commandId();
        // The names must match those in the group's index mappings below, which differ between
        // grid and row in the same way.
        dropdown->groupIndexValues =
            r.isGrid ? GroupIndexValues{{QStringLiteral("rowIndex"), cell.row}, {QStringLiteral("colIndex"), cell.column}}
                     : GroupIndexValues{{QStringLiteral("index"), cell.index}};
        components << dropdown;
    }
    ButtonGroup group = dropdownGroup(r, QStringLiteral("Dropdown Grid"), QStringLiteral("Dropdown Row"));
    if (r.isGrid)
        group.indexMappings = {directIndexMapping(QStringLiteral("rowIndex"), QStringLiteral("rowIndex")),
                               directIndexMapping(QStringLiteral("colIndex"), QStringLiteral("colIndex"))};
    else
        group.indexMappings = {directIndexMapping(QStringLiteral("index"), QStringLiteral("index"))};
    return finish(r, std::move(components), std::move(group), ids);
}

RowGridCreation createDropdownsWithLabel(const RowGridDialogResult &r, const IdGenerator &ids)
{
    const QString labelTemplate = r.dropdownLabelTemplate.value_or(QStringLiteral("Input {{index}}"));
    QList<IndexMapping> indexMappings;
    QList<IndexMapping> labelMappings;
    if (r.isGrid) {
        IndexMapping linear = directIndexMapping(QStringLiteral("index"), QStringLiteral("index"));
        // With the flag set, the first cell's label counts it as 1 while its stored index value
        // stays 0: the offset belongs to the mapping, not to the cell.
        if (r.labelIndexStartAtOne.value_or(false)) {
            linear.operationType = IndexOperationType::offset;
            linear.offset = 1;
        }
        indexMappings = {directIndexMapping(QStringLiteral("rowIndex"), QStringLiteral("rowIndex")),
                         directIndexMapping(QStringLiteral("colIndex"), QStringLiteral("colIndex"))};
        // In a grid the labels may use "{{index}}" besides row and column, so the linear mapping
        // is added to the label mappings alone.
        labelMappings = indexMappings;
        labelMappings << linear;
    } else {
        indexMappings = {directIndexMapping(QStringLiteral("index"), QStringLiteral("index"))};
        labelMappings = indexMappings;
    }

    QList<ComponentPtr> components;
    for (const Cell &cell : cellsOf(r, r.isGrid)) {
        const GroupIndexValues values =
            r.isGrid ? GroupIndexValues{{QStringLiteral("rowIndex"), cell.row},
                                        {QStringLiteral("colIndex"), cell.column},
                                        {QStringLiteral("index"), cell.index}}
                     : GroupIndexValues{{QStringLiteral("index"), cell.index}};
        auto dropdown = std::make_shared<DropdownWithLabelComponent>(
            ids(), resolvedLabel(labelTemplate, labelMappings, values), *r.options, cell.x, cell.y, r.cellWidth,
            r.cellHeight);
        dropdown->variableId = r.variableId();
        dropdown->commandId = r.commandId();
        dropdown->groupIndexValues = values;
        components << dropdown;
    }
    ButtonGroup group =
        dropdownGroup(r, QStringLiteral("Dropdown Button Grid"), QStringLiteral("Dropdown Button Row"));
    group.indexMappings = indexMappings;
    // The same mappings that resolved the labels above. No placeholder is renamed here, so the
    // template is stored unchanged, unlike in createButtons.
    group.labelIndexMappings = labelMappings;
    group.labelTemplate = labelTemplate;
    return finish(r, std::move(components), std::move(group), ids);
}

} // namespace

// Returns the problem as text, or none when the size fits. The count has to be in range for a grid
// too.
std::optional<QString> rowGridSizeProblem(const RowGridDialogResult &r)
{
    bool fits = r.count >= 1 && r.count <= kRowGridCellLimit;
    // The && stops at a side that is out of range, so the product is only formed from numbers
    // within the limit and cannot overflow.
    if (r.isGrid)
        fits = fits && r.rows >= 1 && r.columns >= 1 && r.rows <= kRowGridCellLimit
               && r.columns <= kRowGridCellLimit && r.rows * r.columns <= kRowGridCellLimit;
    if (fits)
        return std::nullopt;
    return QStringLiteral("A row or grid needs at least 1 cell, 1 row and 1 column, and at most %1 cells.")
        .arg(kRowGridCellLimit);
}

std::optional<RowGridCreation> createRowOrGrid(const RowGridDialogResult &r, const IdGenerator &ids)
{
    if (const std::optional<QString> problem = rowGridSizeProblem(r))
        throw std::invalid_argument(problem->toStdString());
    // Tested first because a record with the child type button can still ask for toggle cells;
    // with the button test ahead of it, such a record would get standard buttons.
    if (r.childType == GroupChildType::toggleButton || r.cellControlType == RowGridCellControlType::toggleButton)
        return createToggleButtons(r, ids);
    if (r.childType == GroupChildType::button)
        return createButtons(r, ids);
    // Comes after the button and toggle branches, which need no options.
    if (!r.options || r.options->isEmpty())
        return std::nullopt;
    if (r.childType == GroupChildType::dropdownWithLabel)
        return createDropdownsWithLabel(r, ids);
    // A child type not matched above ends up here, as plain dropdowns.
    return createDropdowns(r, ids);
}

} // namespace kelzo::layout
