/*
 * Puts one control per command onto a page, as a uniform run or cell by cell when the cell types
 * differ. insertCommandGrid() checks its input, then hands dropdowns and grouped buttons to
 * helpers that build the whole set plus one group, while toggles and loose buttons are placed one
 * at a time. The mixed path gives each dropdown a group of its own. Positions and z-order come
 * from a GridGeometry computed before the page gains its first new control. Page and result share
 * the same control objects, and the kit theme is applied last, over the result's list.
 */
#include "core/layout/kits/layout_command_grid_inserter.h"

#include "core/layout/model/dropdown_components.h"
#include "core/layout/model/layout_errors.h"
#include "core/layout/model/variable_provisioning.h"

#include <cmath>

namespace kelzo::layout {

namespace {

// Cell positions for one insert, where k is the zero-based command index, running left to right
// and then down. columns must stay at least 1, because both methods divide by it. With 3 columns,
// k = 4 lies in column 1 of row 1; with originX 10, cellWidth 100 and hGap 5, xOf() gives 10 + 1 *
// 105 = 115.
struct GridGeometry
{
    qint64 columns = 1;
    qint64 rows = 0;
    qint64 baseZ = 1;
    LayoutKitBounds bounds;

    double xOf(const InsertGridParams &p, qint64 k) const { return p.originX + double(k % columns) * (p.hGap + p.cellWidth); }
    double yOf(const InsertGridParams &p, qint64 k) const { return p.originY + double(k / columns) * (p.vGap + p.cellHeight); }
};

// Turns a missing page into an exception, so callers can dereference the result without a check.
// Both insert functions call it before they place anything.
PagePtr requirePage(const LayoutModel &model, const QString &pageId)
{
    PagePtr page = model.getPageById(pageId);
    if (!page)
        throw LayoutArgumentError(QStringLiteral("No page with id \"%1\"").arg(pageId));
    return page;
}

GridGeometry geometryOf(const InsertGridParams &params, const OperationPage &page)
{
    GridGeometry g;
    const qint64 n = params.commands.size();
    // A column count of 0 or less becomes 1. Rows are then rounded up: 7 commands in 3 columns
    // give (7 + 3 - 1) / 3 = 3.
    g.columns = std::max<qint64>(params.columns, 1);
    g.rows = (n + g.columns - 1) / g.columns;
    // New cells go above everything already on the page, so this must run before the first of them
    // is appended. A highest zIndex of 7 gives baseZ 8, and cell k gets 8 + k. Starting from 0
    // means an empty page, or one with only negative values, gives 1.
    qint64 top = 0;
    for (const ComponentPtr &control : page.components)
        top = std::max(top, control->zIndex);
    g.baseZ = top + 1;
    const double c = double(g.columns);
    const double r = double(g.rows);
    // The far edge counts one gap fewer than there are columns or rows: 3 columns of 100 with gaps
    // of 5 from originX 10 end at 10 + 300 + 10 = 320. The whole grid counts, so 2 commands in 3
    // columns still span all three.
    g.bounds = {params.originX, params.originY, params.originX + c * params.cellWidth + (c - 1) * params.hGap,
                params.originY + r * params.cellHeight + (r - 1) * params.vGap};
    return g;
}

// Must come before seedDropdownInitialValues() for the same control, because seeding sets only
// variables it finds in the model and creates none.
void place(LayoutModel &model, OperationPage &page, const ComponentPtr &control)
{
    page.components.append(control);
    ensureVariablesForComponent(*control, page.id, model);
}

// A requested value counts only if it is among the options; otherwise the first option is used.
// With options A and B, a request for C gives A.
QString initialValueOf(const InsertGridParams &params, const QStringList &options)
{
    if (params.initialValue && options.contains(*params.initialValue))
        return *params.initialValue;
    return options.isEmpty() ? QString() : options.first();
}

// Takes the first that applies: the trimmed template from params, a numbered default when grid
// axes are synthesized, or the first command's name. In the last case every labelled cell starts
// from that one name, not from its own command's.
QString dropdownLabelTemplate(const InsertGridParams &params)
{
    const QString label = params.labelTemplate.value_or(QString()).trimmed();
    if (!label.isEmpty())
        return label;
    if (params.synthesizeGridAxes())
        return QStringLiteral("Button {{index}}");
    return params.commands.isEmpty() ? QString() : params.commands.first().name;
}

// A group has room for one set of transport fields, so they come from a single command: the first
// one in a uniform insert, the cell's own in a mixed one.
void copyTransport(ButtonGroup &group, const LayoutCommand &command)
{
    group.protocol = command.protocol;
    group.connectionStrategy = command.connectionStrategy;
    group.httpMethod = command.httpMethod;
    group.target = command.target;
    group.port = command.port;
    group.appendCrlf = command.appendCrlf;
    group.udpFrame = command.udpFrame;
}

ComponentPtr makeDropdown(bool withLabel, const QString &id, const InsertGridParams &params, const QStringList &options,
                          const QString &labelTemplate, const QList<IndexMapping> &labelMappings,
                          const std::optional<QString> &commandOverride, qint64 row, qint64 column, qint64 k,
                          double x, double y, qint64 z)
{
    if (withLabel) {
        // The label is resolved here and stored in the control as finished text, while
        // dropdownGroup() keeps the template it came from.
        const QString label = _resolveLabel(labelTemplate, labelMappings, _kitGroupCustomValueMappings(params),
                                            _cellIndexValues(row, column, k));
        auto control = std::make_shared<DropdownWithLabelComponent>(id, label, options, x, y, params.cellWidth,
                                                                     params.cellHeight);
        control->zIndex = z;
        // Every cell gets the same id, so when it is set all dropdowns of the insert are bound to
        // one variable. When it is not, the cell reaches place() without a variable id.
        control->variableId = params.sharedVariableId;
        control->groupIndexValues = _cellGroupIndexValues(row, column, k);
        control->overrideCommandId = commandOverride;
        return control;
    }
    auto control = std::make_shared<DropdownComponent>(id, options, x, y, params.cellWidth, params.cellHeight);
    control->type = QStringLiteral("dropdown");
    control->zIndex = z;
    control->variableId = params.sharedVariableId;
    control->groupIndexValues = _cellGroupIndexValues(row, column, k);
    control->overrideCommandId = commandOverride;
    return control;
}

ButtonGroup dropdownGroup(bool withLabel, const QString &id, const InsertGridParams &params, const QStringList &memberIds,
                          const KitGroupCommandBinding &binding, const QList<IndexMapping> &labelMappings,
                          const QString &labelTemplate, const QStringList &options, qint64 gridColumns,
                          const LayoutCommand &transport)
{
    ButtonGroup group;
    group.id = id;
    group.name = QString::fromLatin1(kCommandGridGroupName);
    group.componentIds = memberIds;
    // Only a labelled group carries the label template and its zeroed mappings; a plain one gets
    // both empty. Options and display labels are stored for both kinds.
    group.childType = withLabel ? GroupChildType::dropdownWithLabel : GroupChildType::dropdown;
    group.commandTemplate = binding.commandTemplate;
    group.sharedCommandId = binding.sharedCommandId;
    group.indexMappings = _dropdownCommandIndexMappings(params, !withLabel);
    group.labelIndexMappings = withLabel ? _zeroedIndexMappings(labelMappings) : QList<IndexMapping>();
    group.sharedVariableId = params.sharedVariableId;
    group.sharedVariableShowSelected = true;
    // Comes from the caller because a one-cell group of a mixed insert uses 1, whatever the page
    // grid has.
    group.gridColumns = gridColumns;
    group.labelTemplate = withLabel ? labelTemplate : QString();
    group.optionsList = options;
    group.optionsDisplayLabels = params.dropdownDisplayLabels;
    copyTransport(group, transport);
    group.customValueMappings = _kitGroupCustomValueMappings(params);
    return group;
}

// Renames the axis placeholders to the names that insertGroupedButtons() gives its synthesized
// label mappings: "R{{rowIndex}} C{{colIndex}}" becomes "R{{rowLabelIndex}} C{{colLabelIndex}}".
// Others, such as {{index}}, stay as they are. The text is taken by value because replace() edits
// in place.
QString replacedAxes(QString text)
{
    return text.replace(QStringLiteral("{{rowIndex}}"), QStringLiteral("{{rowLabelIndex}}"))
        .replace(QStringLiteral("{{colIndex}}"), QStringLiteral("{{colLabelIndex}}"))
        .replace(QStringLiteral("{{linearIndex}}"), QStringLiteral("{{linearLabelIndex}}"));
}

// Builds all controls before the page changes, because the group needs every member's id and
// layout. commands must not be empty, since the transport is read from its first entry;
// insertCommandGrid() returns early in that case.
void insertDropdowns(LayoutModel &model, OperationPage &page, const LayoutKitIdSource &nextId,
                     const InsertGridParams &params, const GridGeometry &g, bool withLabel,
                     LayoutCommandGridInsertResult &result)
{
    const QStringList options = params.dropdownOptions.value_or(QStringList());
    const QString initial = initialValueOf(params, options);
    const QString labelTemplate = dropdownLabelTemplate(params);
    const QList<IndexMapping> labelMappings =
        _dropdownLabelIndexMappings(params.labelIndexStartAtOne, params.kitIndexMappings, withLabel);
    // One binding is derived from the full command list, and each cell's override is worked out
    // against it in the loop.
    const KitGroupCommandBinding binding = _kitGroupCommandBinding(params, params.commands);
    QList<ComponentPtr> controls;
    QStringList ids;
    for (qint64 k = 0; k < params.commands.size(); ++k) {
        // One draw per cell here and the group's after the loop keep the id order stable: 3 cells
        // take draws 1 to 3 and their group takes draw 4.
        const QString id = nextId();
        controls.append(makeDropdown(withLabel, id, params, options, labelTemplate, labelMappings,
                                     _commandOverride(params, binding, params.commands[k]), k / g.columns,
                                     k % g.columns, k, g.xOf(params, k), g.yOf(params, k), g.baseZ + k));
        ids.append(id);
    }
    ButtonGroup group = dropdownGroup(withLabel, nextId(), params, ids, binding, labelMappings, labelTemplate, options,
                                      g.columns, params.commands.first());
    group.storeOriginalLayouts(controls);
    for (const ComponentPtr &control : controls)
        place(model, page, control);
    seedDropdownInitialValues(model, params.sharedVariableId, initial, controls);
    // The result takes its copy first, because the next line moves the group into the model and
    // leaves this one without dependable contents.
    result.groups.append(group);
    model.addGroup(std::move(group));
    result.components += controls;
}

void insertGroupedButtons(LayoutModel &model, OperationPage &page, const LayoutKitIdSource &nextId,
                          const InsertGridParams &params, const GridGeometry &g, LayoutCommandGridInsertResult &result)
{
    const bool kitMappings = params.hasKitIndexMappings();
    const bool axes = params.synthesizeGridAxes();
    QList<IndexMapping> groupMappings;
    QList<IndexMapping> labelMappings;
    // The kit's own mappings win over synthesized axes. The axes case lists the same row, column
    // and linear values twice, under separate names for commands and for labels. With neither,
    // both lists stay empty and each button carries only its linear index.
    if (kitMappings) {
        groupMappings = _zeroedIndexMappings(*params.kitIndexMappings);
        labelMappings = groupMappings;
    } else if (axes) {
        groupMappings = {_directIndexMapping(QStringLiteral("rowIndex"), QStringLiteral("rowIndex")),
                         _directIndexMapping(QStringLiteral("colIndex"), QStringLiteral("colIndex")),
                         _directIndexMapping(QStringLiteral("linearIndex"), QStringLiteral("index"))};
        labelMappings = {_directIndexMapping(QStringLiteral("rowLabelIndex"), QStringLiteral("rowIndex")),
                         _directIndexMapping(QStringLiteral("colLabelIndex"), QStringLiteral("colIndex")),
                         _directIndexMapping(QStringLiteral("linearLabelIndex"), QStringLiteral("index"))};
    }
    QString buttonTemplate = params.buttonLabelTemplate.value_or(QString()).trimmed();
    // The row and column default needs axes; without them a blank template stays blank and the
    // buttons show their command names.
    if (buttonTemplate.isEmpty() && axes)
        buttonTemplate = QStringLiteral("R{{rowIndex}} C{{colIndex}}");
    // The buttons' own texts are resolved from buttonTemplate, while the group stores the renamed
    // form that fits the synthesized label mappings.
    const QString groupTemplate = axes ? replacedAxes(buttonTemplate) : buttonTemplate;
    const KitGroupCommandBinding binding = _kitGroupCommandBinding(params, params.commands);
    // Indexed cells without kit mappings keep their command names even when a template is given.
    const bool resolveLabels = !buttonTemplate.isEmpty() && (kitMappings || !params.indexedCells);
    const Json customValues = _kitGroupCustomValueMappings(params);

    QList<ComponentPtr> buttons;
    QStringList ids;
    for (qint64 k = 0; k < params.commands.size(); ++k) {
        const LayoutCommand &command = params.commands[k];
        const qint64 row = k / g.columns;
        const qint64 column = k % g.columns;
        const QString id = nextId();
        const bool allAxes = kitMappings || axes;
        // The same position in two forms: stored stays on the button, resolving only feeds the
        // label text. In 3 columns, k = 4 is passed on as row 1, column 1 and index 4; without
        // axes or kit mappings only index 4 remains.
        const GroupIndexValues stored =
            allAxes ? _cellGroupIndexValues(row, column, k) : GroupIndexValues{{QStringLiteral("index"), k}};
        const ComponentIndexValues resolving =
            allAxes ? _cellIndexValues(row, column, k) : ComponentIndexValues{{QStringLiteral("index"), k}};
        const QString text =
            resolveLabels ? _resolveLabel(buttonTemplate, labelMappings, customValues, resolving) : command.name;
        auto button = std::make_shared<ButtonComponent>(id, text, g.xOf(params, k), g.yOf(params, k), params.cellWidth,
                                                        params.cellHeight);
        button->zIndex = g.baseZ + k;
        button->overrideCommandId = _commandOverride(params, binding, command);
        button->groupIndexValues = stored;
        buttons.append(button);
        ids.append(id);
    }
    ButtonGroup group;
    group.id = nextId();
    group.name = QString::fromLatin1(kCommandGridGroupName);
    group.componentIds = ids;
    group.childType = GroupChildType::button;
    group.commandTemplate = binding.commandTemplate;
    group.sharedCommandId = binding.sharedCommandId;
    group.indexMappings = groupMappings;
    group.labelIndexMappings = labelMappings;
    group.sharedVariableShowSelected = true;
    group.gridColumns = g.columns;
    group.labelTemplate = groupTemplate;
    copyTransport(group, params.commands.first());
    group.customValueMappings = customValues;
    group.customLabelIds = ids;
    group.storeOriginalLayouts(buttons);
    for (const ComponentPtr &button : buttons)
        place(model, page, button);
    result.groups.append(group);
    model.addGroup(std::move(group));
    result.components += buttons;
}

// Sets commandId only when params marks the commands as being in the library; otherwise the field
// stays as the constructor left it.
ComponentPtr standaloneButton(const QString &id, const LayoutCommand &command, const InsertGridParams &params,
                              double x, double y, qint64 z)
{
    auto button = std::make_shared<ButtonComponent>(id, command.name, x, y, params.cellWidth, params.cellHeight);
    button->zIndex = z;
    if (params.commandsInLibrary)
        button->commandId = command.id;
    return button;
}

} // namespace

LayoutCommandGridInsertResult insertCommandGrid(LayoutModel &model, const LayoutKitIdSource &nextId,
                                                const InsertGridParams &params)
{
    LayoutCommandGridInsertResult result;
    // Ends before the page lookup, so an unknown page id raises nothing when there is nothing to
    // insert. The code below relies on this check when it calls commands.first().
    if (params.commands.isEmpty())
        return result;
    const PagePtr page = requirePage(model, params.pageId);
    const QList<InsertCommandCellType> types = _effectiveCellTypes(params);
    // One type that differs from the first sends the whole insert down the mixed path, which looks
    // up the page and computes the geometry itself. Past this point the first type stands for
    // every cell.
    if (std::any_of(types.begin(), types.end(), [&types](InsertCommandCellType t) { return t != types.first(); }))
        return _insertMixedCommandGrid(model, nextId, params, types);

    const GridGeometry g = geometryOf(params, *page);
    result.bounds = g.bounds;
    const InsertCommandCellType type = types.first();
    if (type == InsertCommandCellType::dropdown || type == InsertCommandCellType::dropdownWithLabel) {
        // Has to precede insertDropdowns(), which changes the page; a throw here leaves the page
        // untouched.
        if (params.dropdownOptions.value_or(QStringList()).isEmpty())
            throw LayoutArgumentError(QStringLiteral("dropdownOptions must not be empty for dropdown insert."));
        insertDropdowns(model, *page, nextId, params, g, type == InsertCommandCellType::dropdownWithLabel, result);
    } else if (type == InsertCommandCellType::button && params.groupButtons) {
        insertGroupedButtons(model, *page, nextId, params, g, result);
    } else {
        // Toggles, and buttons when groupButtons is off, belong to no group, so each can be placed
        // as soon as it is built.
        for (qint64 k = 0; k < params.commands.size(); ++k) {
            const QString id = nextId();
            const LayoutCommand &command = params.commands[k];
            const ComponentPtr control =
                type == InsertCommandCellType::toggle
                    ? ComponentPtr(_toggleCell(command, k % g.columns, id, k, params, k / g.columns, params.cellHeight,
                                               params.cellWidth, g.xOf(params, k), g.yOf(params, k), g.baseZ + k))
                    : standaloneButton(id, command, params, g.xOf(params, k), g.yOf(params, k), g.baseZ + k);
            place(model, *page, control);
            result.components.append(control);
        }
    }
    _applyKitInsertTheme(params, result.components);
    return result;
}

LayoutCommandGridInsertResult _insertMixedCommandGrid(LayoutModel &model, const LayoutKitIdSource &nextId,
                                                      const InsertGridParams &params,
                                                      const QList<InsertCommandCellType> &cellTypes)
{
    const PagePtr page = requirePage(model, params.pageId);
    const GridGeometry g = geometryOf(params, *page);
    const auto isDropdown = [](InsertCommandCellType t) {
        return t == InsertCommandCellType::dropdown || t == InsertCommandCellType::dropdownWithLabel;
    };
    const bool anyDropdown = std::any_of(cellTypes.begin(), cellTypes.end(), isDropdown);
    const QStringList options = params.dropdownOptions.value_or(QStringList());
    // Checked for the whole list up front, so that a dropdown late in the grid cannot fail after
    // earlier cells were placed.
    if (anyDropdown && options.isEmpty())
        throw LayoutArgumentError(QStringLiteral("dropdownOptions must not be empty when inserting dropdown cells."));
    const QString initial = anyDropdown ? initialValueOf(params, options) : QString();
    const QString labelTemplate = dropdownLabelTemplate(params);

    LayoutCommandGridInsertResult result;
    result.bounds = g.bounds;
    for (qint64 k = 0; k < params.commands.size(); ++k) {
        const LayoutCommand &command = params.commands[k];
        // A type list shorter than the commands falls back to params.cellType: with 2 types and 3
        // commands, the cell at k = 2 uses it.
        const InsertCommandCellType type = cellTypes.value(k, params.cellType);
        const qint64 row = k / g.columns;
        const qint64 column = k % g.columns;
        const double x = g.xOf(params, k);
        const double y = g.yOf(params, k);
        const qint64 z = g.baseZ + k;
        if (isDropdown(type)) {
            const bool withLabel = type == InsertCommandCellType::dropdownWithLabel;
            const QList<IndexMapping> labelMappings =
                _dropdownLabelIndexMappings(params.labelIndexStartAtOne, params.kitIndexMappings, withLabel);
            // Derived from this command alone, so neighbouring dropdowns do not share a binding as
            // they do in a uniform insert.
            const KitGroupCommandBinding binding = _kitGroupCommandBinding(params, {command});
            // Drawn in a statement of its own, ahead of the group's id. As two arguments of one
            // call, the draws would have no fixed order in C++.
            const QString id = nextId();
            const ComponentPtr control = makeDropdown(withLabel, id, params, options, labelTemplate, labelMappings,
                                                      _commandOverride(params, binding, command), row, column, k, x, y, z);
            ButtonGroup group =
                dropdownGroup(withLabel, nextId(), params, {id}, binding, labelMappings, labelTemplate, options, 1, command);
            group.storeOriginalLayouts({control});
            place(model, *page, control);
            // With a shared variable this repeats for each dropdown cell, each time with the same
            // value.
            seedDropdownInitialValues(model, params.sharedVariableId, initial, {control});
            result.groups.append(group);
            model.addGroup(std::move(group));
            result.components.append(control);
        } else if (type == InsertCommandCellType::toggle) {
            const ComponentPtr control(
                _toggleCell(command, column, nextId(), k, params, row, params.cellHeight, params.cellWidth, x, y, z));
            place(model, *page, control);
            result.components.append(control);
        } else {
            // Buttons stay ungrouped in a mixed grid; groupButtons is not consulted here.
            const ComponentPtr control = standaloneButton(nextId(), command, params, x, y, z);
            place(model, *page, control);
            result.components.append(control);
        }
    }
    _applyKitInsertTheme(params, result.components);
    return result;
}

void seedDropdownInitialValues(LayoutModel &model, const std::optional<QString> &sharedVariableId, const QString &value,
                               const QList<ComponentPtr> &controls)
{
    // Finds the first variable with the id, or null. The shared pointer refers to the model's own
    // object, so setValue() on it changes the layout.
    const auto variableById = [&model](const QString &id) -> std::shared_ptr<LayoutVariable> {
        for (const auto &variable : std::as_const(model.variables))
            if (variable->id == id)
                return variable;
        return nullptr;
    };
    // Set on its own, so the shared variable gets the value even if none of the controls refers to
    // it.
    if (sharedVariableId)
        if (const auto variable = variableById(*sharedVariableId))
            variable->setValue(Json(value));
    for (const ComponentPtr &control : controls) {
        std::optional<QString> variableId;
        if (const auto *dropdown = dynamic_cast<const DropdownComponent *>(control.get()))
            variableId = dropdown->variableId;
        else if (const auto *labelled = dynamic_cast<const DropdownWithLabelComponent *>(control.get()))
            variableId = labelled->variableId;
        // Controls other than the two dropdown kinds leave the id empty and are passed over, as
        // are ids without a variable in the model.
        if (variableId)
            if (const auto variable = variableById(*variableId))
                variable->setValue(Json(value));
    }
}

} // namespace kelzo::layout
