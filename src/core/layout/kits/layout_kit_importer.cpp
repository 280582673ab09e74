/*
 * Imports a kit into a layout in two steps. prepare does all the work on a separate copy of the
 * layout: it adds the kit's commands to the library, remembers which template became which
 * command, and then lays out slices that refer to those commands. commit swaps the finished copy
 * into the live layout, so a failure during preparation leaves the live one as it was. The
 * template-to-command pairs link the two halves, which is why the library part has to run before
 * the placing.
 */
#include "core/layout/kits/layout_kit_importer.h"

#include "core/layout/commands/insert_generated_commands.h"
#include "core/layout/document/layout_document.h"
#include "core/layout/kits/layout_command_grid_inserter.h"
#include "core/layout/kits/layout_kit_errors.h"
#include "core/layout/kits/layout_kit_provenance.h"
#include "core/layout/model/dropdown_components.h"
#include "core/layout/model/layout_errors.h"

#include <QHash>
#include <QSet>
#include <cmath>

namespace kelzo::layout {

namespace {

void failImport(const QString &message)
{
    throw LayoutKitValidationException(message);
}

InsertCommandCellType cellTypeOf(LayoutKitCellType cell)
{
    switch (cell) {
    case LayoutKitCellType::toggle: return InsertCommandCellType::toggle;
    case LayoutKitCellType::dropdown: return InsertCommandCellType::dropdown;
    case LayoutKitCellType::dropdownWithLabel: return InsertCommandCellType::dropdownWithLabel;
    case LayoutKitCellType::button: break;
    }
    return InsertCommandCellType::button;
}

// A stand-in command of a canvas-only import: it never enters the library.
LayoutCommand shellCommand(const LayoutKitCommand &kitCommand)
{
    // Carries over only the template's name and a prefixed id. The payload stays empty, as the
    // template is never expanded for such an import.
    LayoutCommand command;
    command.id = QStringLiteral("shell_") + kitCommand.id;
    command.name = kitCommand.name;
    command.type = CommandType::custom;
    command.protocol = Protocol::tcp;
    command.payloadFormat = PayloadFormat::string;
    return command;
}

// Three rows of four columns give 12 cells. A column count below 1 counts as 1, and without a
// usable row count the caller's fallback decides.
qint64 gridCells(const LayoutKitGridSpec &grid, qint64 whenNoRows)
{
    if (!grid.rows || *grid.rows < 1)
        return whenNoRows;
    return *grid.rows * std::max<qint64>(grid.columns, 1);
}

// The first pair for a template wins. An empty result means that there is none, which
// resolveKitSliceCommands turns into an error.
QString renameOf(const LayoutKitRenames &renames, const QString &templateId)
{
    for (const auto &[from, to] : renames)
        if (from == templateId)
            return to;
    return QString();
}

bool hasRename(const LayoutKitRenames &renames, const QString &templateId)
{
    return std::any_of(renames.begin(), renames.end(), [&templateId](const auto &r) { return r.first == templateId; });
}

// The pointer leads into the model's command list, so use it or copy from it before anything is
// added to that list.
const LayoutCommand *commandById(const LayoutModel &model, const QString &id)
{
    for (const LayoutCommand &command : model.commands)
        if (command.id == id)
            return &command;
    return nullptr;
}

} // namespace

LayoutKitPreflightOutcome LayoutKitImporter::preflight(const LayoutKitDefinition &definition)
{
    // Repeated ids are renamed before validation because validateOrThrow refuses them. The flag in
    // the outcome tells the caller that the definition returned differs from the one passed in.
    const bool conflicts = !definition.detectTemplateCommandIdConflicts().isEmpty();
    LayoutKitPreflightOutcome outcome{conflicts ? definition.autoRenameTemplateCommandIds() : definition, conflicts};
    outcome.definition.validateOrThrow();
    return outcome;
}

QString LayoutKitImporter::_nextId(LayoutModel &model)
{
    return model.ids().next();
}

QString LayoutKitImporter::_suggestDuplicateFolderName(const LayoutCommandLibrary &model, const QString &name)
{
    const auto taken = [&model](const QString &candidate) {
        return std::any_of(model.commandFolders.begin(), model.commandFolders.end(),
                           [&candidate](const CommandFolder &f) { return f.name == candidate; });
    };
    if (!taken(name))
        return name;
    // Numbering starts at 2, as the plain name counts as the first: with "Kit" and "Kit (2)"
    // taken, the result is "Kit (3)". The loop ends because the folders are finite in number.
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)").arg(name).arg(n);
        if (!taken(candidate))
            return candidate;
    }
}

// Looks for a free spot from left to right, then downwards, for a rectangle large enough for all
// cells. Each blocked try jumps past the obstacles it met instead of moving in small steps.
LayoutKitOrigin LayoutKitImporter::_autoPlaceOrigin(qint64 cellCount, const QList<LayoutKitBounds> &placedRects,
                                                    const LayoutKitGridSpec &grid, const OperationPage &page)
{
    const qint64 columns = std::max<qint64>(grid.columns, 1);
    // Division rounded up: 7 cells in 3 columns give (7 + 2) / 3 = 3 rows.
    const qint64 rows = (cellCount + columns - 1) / columns;
    // There is one gap fewer than there are columns: three columns of 100 with a gap of 10 need
    // 320.
    const double width = double(columns) * grid.width + double(columns - 1) * grid.hGap;
    const double height = double(rows) * grid.height + double(rows - 1) * grid.vGap;
    QList<LayoutKitBounds> obstacles;
    for (const ComponentPtr &control : page.components)
        obstacles.append({control->x, control->y, control->x + control->width, control->y + control->height});
    obstacles += placedRects;
    // Without a finite, positive canvas width the wrap test below would have no usable limit.
    const double pageWidth = std::isfinite(page.canvasWidth) && page.canvasWidth > 0 ? page.canvasWidth : 1920;

    double x = 12;
    double y = kAutoStartY;
    // The cap keeps a crowded page from holding up the import. After 500 blocked tries the
    // position reached is returned without having been tested.
    for (int attempt = 0; attempt < 500; ++attempt) {
        const LayoutKitBounds candidate{x, y, x + width, y + height};
        bool blocked = false;
        double right = 0;
        // The comparisons are strict, so rectangles that merely share an edge do not block each
        // other.
        for (const LayoutKitBounds &o : std::as_const(obstacles))
            if (o.right > candidate.left && candidate.right > o.left && o.bottom > candidate.top
                && candidate.bottom > o.top) {
                // The first hit sets the value and later hits can only raise it, so one jump
                // clears all obstacles found: with right edges at 200 and 350, the next try starts
                // at 382.
                right = blocked ? std::max(right, o.right) : o.right;
                blocked = true;
            }
        if (!blocked)
            break;
        x = right + 32;
        // Checked only after a blocked try, so a block wider than the page can still be accepted
        // at x = 12. The step down uses the block's own height: with a height of 100, y grows by
        // 124.
        if (x + width > pageWidth) {
            y = y + height + 24;
            x = 12;
        }
    }
    return {x, y};
}

namespace {

// Renames of an earlier import whose commands the layout still holds.
LayoutKitRenames keptKitRenames(const LayoutModel &copy, const std::optional<LayoutKitRenames> &existingRenames)
{
    LayoutKitRenames renames;
    // A pair whose command has since been deleted is dropped, so its template counts as new and is
    // imported again. For a repeated template id the first surviving pair is kept.
    for (const auto &[templateId, commandId] : existingRenames.value_or(LayoutKitRenames()))
        if (commandById(copy, commandId) && !hasRename(renames, templateId))
            renames.append({templateId, commandId});
    return renames;
}

// The folder an earlier import of the kit put its commands in, if any.
std::optional<QString> earlierKitFolder(const LayoutModel &copy, const LayoutKitRenames &renames,
                                        const LayoutKitDefinition &definition, LayoutKitImportOutcome &outcome)
{
    for (const auto &[templateId, commandId] : renames) {
        const LayoutCommand *command = commandById(copy, commandId);
        // The first command that sits in a folder decides for the whole kit, even if others have
        // been moved elsewhere.
        if (command && command->folderId && !command->folderId->isEmpty()) {
            const std::optional<QString> folderId = command->folderId;
            const auto folder = std::find_if(copy.commandFolders.cbegin(), copy.commandFolders.cend(),
                                             [&folderId](const CommandFolder &f) { return f.id == *folderId; });
            // The folder id is used even when no folder entry bears it; only the name shown then
            // falls back to the kit's.
            outcome.folderName = folder != copy.commandFolders.cend() ? folder->name : definition.folderName;
            return folderId;
        }
    }
    return std::nullopt;
}

// Adds the kit's commands that no earlier import brought, in one folder.
void importKitCommandsIntoLibrary(LayoutModel &copy, const LayoutKitDefinition &definition,
                                  const QString &deviceAddress, LayoutKitRenames &renames,
                                  LayoutKitImportOutcome &outcome)
{
    // Commands from an earlier import are left as they are, including edits made to them since.
    // The pointers lead into definition.commands, which must not change while they are in use.
    QList<const LayoutKitCommand *> fresh;
    for (const LayoutKitCommand &kitCommand : definition.commands)
        if (!hasRename(renames, kitCommand.id))
            fresh.append(&kitCommand);
    std::optional<QString> folderId = earlierKitFolder(copy, renames, definition, outcome);
    // A folder is created only when there is something to put in it, so repeating a complete
    // import leaves no empty folder behind.
    if (!fresh.isEmpty() && !folderId) {
        folderId = LayoutKitImporter::_nextId(copy);
        outcome.folderName = LayoutKitImporter::_suggestDuplicateFolderName(copy, definition.folderName);
        copy.commandFolders.append({*folderId, outcome.folderName});
        if (!copy.commandOrder.contains(QStringLiteral("f:") + *folderId))
            copy.commandOrder.append(QStringLiteral("f:") + *folderId);
    }
    QList<LayoutCommand> added;
    for (const LayoutKitCommand *kitCommand : std::as_const(fresh)) {
        const QString commandId = LayoutKitImporter::_nextId(copy);
        // placeKitSlices resolves slice entries through these pairs, so each new command must be
        // recorded here under its template id.
        renames.append({kitCommand->id, commandId});
        LayoutCommand command = kitCommand->expand(definition.commandDefaults, commandId, deviceAddress);
        command.folderId = folderId;
        command.layoutKitId = definition.id;
        command.layoutKitTemplateId = kitCommand->id;
        // Taken last, with the folder and kit fields already set; computed earlier, it would
        // describe a different record.
        command.layoutKitFingerprint = LayoutKitProvenance::fingerprintCommand(command);
        added.append(command);
    }
    // The commands have to be in the copy before slices are placed, since those look them up
    // there. The empty folder id can occur only with an empty list, because any fresh command
    // forces a folder above.
    insertGeneratedCommandsInOrder(copy, folderId.value_or(QString()), added);
    // Counts new commands only: repeating a complete import reports 0.
    outcome.commandCount = added.size();
}

// The mode's slices; a custom import keeps those chosen, in the kit's order.
QList<LayoutKitSlice> chosenKitSlices(const LayoutKitDefinition &definition, LayoutKitImportMode mode,
                                      const std::optional<QStringList> &selectedSliceIds)
{
    QList<LayoutKitSlice> slices = definition.slicesForMode(mode);
    if (mode != LayoutKitImportMode::custom || !selectedSliceIds)
        return slices;
    // A selected slice must also be offered by the mode; other ids are ignored without an error.
    // With kit order A, B, C and the selection C, A the result is A, C, and an empty selection
    // gives no slices.
    QSet<QString> offered;
    for (const LayoutKitSlice &slice : std::as_const(slices))
        offered.insert(slice.id);
    QList<LayoutKitSlice> chosen;
    for (const LayoutKitSlice &slice : definition.slices)
        if (selectedSliceIds->contains(slice.id) && offered.contains(slice.id))
            chosen.append(slice);
    return chosen;
}

// The two lists can differ in length. For a toggle with entries null and "on", resolved holds one
// command while toggleIds holds two positions, since the position ties an id to its state.
struct KitSliceCommands
{
    QList<LayoutCommand> resolved;
    OptionalTexts toggleIds;
};

// The commands a slice's entries stand for: the imported ones, or stand-ins
// when nothing enters the library.
KitSliceCommands resolveKitSliceCommands(const LayoutKitSlice &slice, bool library, const LayoutKitRenames &renames,
                                         const LayoutModel &copy, const LayoutKitDefinition &definition)
{
    const bool toggle = slice.cell == LayoutKitCellType::toggle;
    KitSliceCommands out;
    for (const std::optional<QString> &entry : slice.commandIds) {
        if (!entry) {
            if (toggle)
                out.toggleIds.append(std::nullopt);
            continue;
        }
        if (library) {
            const QString commandId = renameOf(renames, *entry);
            // Two separate failures: here the template has no command id at all, below it has one
            // that the layout's library does not contain.
            if (commandId.isEmpty())
                failImport(QStringLiteral("Slice \"%1\" references missing command \"%2\" after remap.").arg(slice.id, *entry));
            const LayoutCommand *command = commandById(copy, commandId);
            if (!command)
                failImport(QStringLiteral("Missing imported command \"%1\" for slice \"%2\".").arg(commandId, slice.id));
            out.resolved.append(*command);
            if (toggle)
                out.toggleIds.append(commandId);
        } else {
            const LayoutKitCommand *kitCommand = definition.findCommand(*entry);
            if (!kitCommand)
                failImport(QStringLiteral("Slice \"%1\" references missing kit command \"%2\".").arg(slice.id, *entry));
            out.resolved.append(shellCommand(*kitCommand));
            if (toggle)
                out.toggleIds.append(std::nullopt);
        }
    }
    return out;
}

// One command per cell: a slice that expands one command repeats it over its grid.
QList<LayoutCommand> kitSliceCells(const LayoutKitSlice &slice, const QList<LayoutCommand> &resolved)
{
    if (slice.cell == LayoutKitCellType::toggle) {
        // Validation lets a toggle without expansion have nothing but null entries, yet a cell
        // needs a command to be built from, so such a slice stops here.
        if (resolved.isEmpty())
            failImport(QStringLiteral("Toggle slice \"%1\" needs at least one command.").arg(slice.id));
        // A toggle's cells count controls, not states: it gives one control, or 2 x 4 = 8 when
        // expanded over that grid. The commands of the states travel separately in toggleIds.
        const qint64 n = slice.expandSingleCommandToGrid ? gridCells(slice.grid, 1) : 1;
        return QList<LayoutCommand>(n, resolved.first());
    }
    if (!slice.expandSingleCommandToGrid)
        return resolved;
    qint64 n = gridCells(slice.grid, slice.commandIds.size());
    if (resolved.size() != 1)
        failImport(QStringLiteral("Slice \"%1\" expandSingleCommandToGrid requires one resolved command.").arg(slice.id));
    // A lookup list on the cell index limits the number of cells, so that none is left without a
    // value: a 2 x 4 grid with the list "a|b|c|d|e" gives 5 cells. With several such mappings the
    // shortest list decides.
    for (const IndexMapping &mapping : slice.indexMappings)
        if (mapping.operationType == IndexOperationType::listLookup
            && (mapping.indexName == u"index" || mapping.indexName == u"linearIndex")) {
            const QStringList values = mapping.listValues ? mapping.listValues->split(u'|') : QStringList();
            if (!values.isEmpty())
                n = std::min<qint64>(n, values.size());
        }
    return QList<LayoutCommand>(n, resolved.first());
}

InsertGridParams kitSliceGridParams(const LayoutKitSlice &slice, const QString &pageId, const QList<LayoutCommand> &cells,
                                    const LayoutKitOrigin &origin, bool library, const OptionalTexts &toggleIds)
{
    const bool toggle = slice.cell == LayoutKitCellType::toggle;
    InsertGridParams params;
    params.pageId = pageId;
    params.commands = cells;
    // Raised to at least 1 just as in _autoPlaceOrigin and gridCells, so the space reserved
    // matches the grid that is laid out.
    params.columns = std::max<qint64>(slice.grid.columns, 1);
    params.cellWidth = slice.grid.width;
    params.cellHeight = slice.grid.height;
    params.hGap = slice.grid.hGap;
    params.vGap = slice.grid.vGap;
    params.originX = origin.x;
    params.originY = origin.y;
    params.cellType = cellTypeOf(slice.cell);
    // One entry for each cell, so this list must stay as long as params.commands.
    params.cellTypes = QList<InsertCommandCellType>(cells.size(), params.cellType);
    params.groupButtons = true;
    params.commandsInLibrary = library;
    params.dropdownOptions = slice.dropdownOptions;
    params.dropdownDisplayLabels = slice.dropdownDisplayLabels;
    params.initialValue = slice.initialValue;
    params.labelIndexStartAtOne = slice.labelIndexStartAtOne;
    params.sharedVariableId = slice.sharedVariableId;
    params.buttonLabelTemplate = slice.buttonLabelTemplate;
    // The slice's label template goes to exactly one of two fields: this one, or
    // toggleLabelTemplate for a toggle.
    if (!toggle)
        params.labelTemplate = slice.labelTemplate;
    if (!slice.indexMappings.isEmpty())
        params.kitIndexMappings = slice.indexMappings;
    if (!slice.groupCustomValueMappings.empty())
        params.groupCustomValueMappings = slice.groupCustomValueMappings;
    // Index mappings make the cells indexed even when the slice lists several commands rather than
    // expanding one.
    params.indexedCells = slice.expandSingleCommandToGrid || !slice.indexMappings.isEmpty();
    params.applyKitTheme = !slice.skipStyle;
    if (toggle) {
        params.toggleStateLabels = slice.stateLabels;
        params.toggleStateValues = slice.stateValues;
        params.toggleCommandIds = toggleIds;
        params.togglePressAndHold = slice.pressAndHold;
        params.toggleLabelTemplate = slice.labelTemplate;
    }
    return params;
}

// Lays the slices out on the page, each clear of what is already there.
void placeKitSlices(LayoutModel &copy, const LayoutKitDefinition &definition, LayoutKitImportMode mode,
                    const std::optional<QStringList> &selectedSliceIds, const QString &pageId,
                    const OperationPage &page, bool library, const LayoutKitRenames &renames,
                    LayoutKitImportOutcome &outcome)
{
    // Collects the bounds of each slice laid out in this run, so that those placed after it keep
    // clear of it.
    QList<LayoutKitBounds> placed;
    const LayoutKitIdSource nextId = [&copy] { return LayoutKitImporter::_nextId(copy); };
    for (const LayoutKitSlice &slice : chosenKitSlices(definition, mode, selectedSliceIds)) {
        // Holds copies of the commands, not pointers, so they stay valid while insertCommandGrid
        // changes the layout.
        const KitSliceCommands commands = resolveKitSliceCommands(slice, library, renames, copy, definition);
        const QList<LayoutCommand> cells = kitSliceCells(slice, commands.resolved);
        const LayoutKitOrigin origin =
            slice.origin ? *slice.origin : LayoutKitImporter::_autoPlaceOrigin(cells.size(), placed, slice.grid, page);
        const InsertGridParams params = kitSliceGridParams(slice, pageId, cells, origin, library, commands.toggleIds);
        const LayoutCommandGridInsertResult inserted = insertCommandGrid(copy, nextId, params);
        placed.append(inserted.bounds);
        outcome.componentCount += inserted.components.size();
        outcome.groupCount += inserted.groups.size();
    }
}

} // namespace

LayoutKitPreparedImport LayoutKitImporter::prepare(const std::optional<QStringList> &selectedSliceIds,
                                                   LayoutKitImportDestination destination,
                                                   const QString &deviceAddress, const LayoutKitDefinition &definition,
                                                   const LayoutModel &model, LayoutKitImportMode mode,
                                                   const QString &pageId,
                                                   const std::optional<LayoutKitRenames> &existingRenames)
{
    LayoutKitPreparedImport prepared;
    // Going through JSON gives the copy components of its own, where copying pointers would share
    // them with the live layout. The live layout's id source is passed along for the ids drawn
    // during the import.
    prepared.copy = std::make_unique<LayoutModel>(LayoutModel::fromJson(model.toJson(), model.idSource()));
    LayoutModel &copy = *prepared.copy;
    LayoutKitImportOutcome &outcome = prepared.outcome;
    // Both flags are defined by exclusion, so a destination that is neither of the two "only"
    // values sets both.
    const bool canvas = destination != LayoutKitImportDestination::libraryOnly;
    const bool library = destination != LayoutKitImportDestination::canvasOnly;
    prepared.libraryChanged = library;

    PagePtr page;
    if (canvas) {
        // Looked up in the copy, as that is where components are added, and before any other
        // change. A library-only import does not look at pageId.
        page = copy.getPageById(pageId);
        if (!page)
            throw LayoutArgumentError(QStringLiteral("No page with id \"%1\"").arg(pageId));
    }

    LayoutKitRenames renames = keptKitRenames(copy, existingRenames);
    outcome.folderName = definition.folderName;
    if (library)
        importKitCommandsIntoLibrary(copy, definition, deviceAddress, renames, outcome);
    if (canvas)
        placeKitSlices(copy, definition, mode, selectedSliceIds, pageId, *page, library, renames, outcome);
    return prepared;
}

void LayoutKitImporter::commit(LayoutModel &live, LayoutKitPreparedImport &&prepared)
{
    LayoutModel &copy = *prepared.copy;
    // A canvas-only import takes the library lists as they are now, so changes made to them since
    // prepare are kept. For a library import the copy's lists stand, built from the state at
    // prepare time.
    if (!prepared.libraryChanged) {
        copy.commands = live.commands;
        copy.commandFolders = live.commandFolders;
        copy.commandOrder = live.commandOrder;
    }
    // The live layout keeps its own stamp, moved on once.
    copy.lastModifiedEpochMs = live.lastModifiedEpochMs;
    live.replaceContentsFrom(std::move(copy));
}

LayoutKitImportOutcome LayoutKitImporter::importAtomically(const std::optional<QStringList> &selectedSliceIds,
                                                           LayoutKitImportDestination destination,
                                                           const QString &deviceAddress,
                                                           const LayoutKitDefinition &definition, LayoutModel &model,
                                                           LayoutKitImportMode mode, const QString &pageId,
                                                           const std::optional<LayoutKitRenames> &existingRenames)
{
    // Everything that can reject the kit, the page or an override happens in here, before the
    // model is touched.
    LayoutKitPreparedImport prepared =
        prepare(selectedSliceIds, destination, deviceAddress, definition, model, mode, pageId, existingRenames);
    commit(model, std::move(prepared));
    // commit moves only from the layout copy that prepared points to, so the outcome can still be
    // read afterwards.
    return prepared.outcome;
}

LayoutKitImportOutcome LayoutKitImporter::importIntoDocument(const std::optional<QStringList> &selectedSliceIds,
                                                             LayoutKitImportDestination destination,
                                                             const QString &deviceAddress,
                                                             const LayoutKitDefinition &definition,
                                                             LayoutDocument &document, LayoutKitImportMode mode,
                                                             const QString &pageId,
                                                             const std::optional<LayoutKitRenames> &existingRenames)
{
    // Runs ahead of document.edit, so a failing import throws before any edit has begun.
    LayoutKitPreparedImport prepared = prepare(selectedSliceIds, destination, deviceAddress, definition,
                                               *document.model(), mode, pageId, existingRenames);
    // The callback holds prepared by reference and the outcome is read right after, so this relies
    // on edit running the callback before it returns.
    document.edit(LayoutChange::replacement(),
                  [&prepared](LayoutModel &live) { commit(live, std::move(prepared)); });
    return prepared.outcome;
}

} // namespace kelzo::layout
