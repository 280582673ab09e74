/*
 * Builds each ready-made preset as a list of components plus one group, and turns a built preset
 * into the JSON handed to agents. The d-pads, number pads and volume describe their cells as
 * places and share gridCell and finishButtonGridGroup; transport, the TV mosaic and the matrix
 * assemble theirs directly. In each builder the components draw their ids before the group does,
 * and the group takes its component ids and layouts once the list is complete.
 * buildComponentPresetSync picks the builder by id; buildComponentPresetJson checks the arguments,
 * builds, applies the overrides and the origin, then serializes.
 */
#include "core/layout/editor/presets/component_presets.h"

#include "core/layout/editor/presets/preset_support.h"
#include "core/layout/editor/presets/component_preset_catalog_entry.h"
#include "core/layout/exec/templates/placeholder_resolution.h"
#include "core/layout/model/button_component.h"
#include "core/layout/model/dropdown_components.h"
#include "core/layout/model/rtsp_component.h"

#include <stdexcept>

namespace kelzo::layout {

namespace {

constexpr quint32 kBlack = 0xFF000000;
constexpr quint32 kWhite = 0xFFFFFFFF;

// Cells are 48 wide on a pitch of 51, and the row pitch follows the height, so the gap is 3 both
// ways: column 2, row 1 at height 48 lands at x = 102, y = 51. The index doubles as zIndex.
ComponentPtr gridCell(const IdGenerator &ids, int column, int row, int index, const QString &label, double height)
{
    auto cell = std::make_shared<ButtonComponent>(ids(), label, column * 51.0, row * (height + 3), 48, height);
    cell->zIndex = index;
    cell->backgroundColor = QColor::fromRgba(kBlack);
    // The group's index mappings read these names, so they must match the index names used in
    // finishButtonGridGroup.
    cell->groupIndexValues = GroupIndexValues{
        {QStringLiteral("rowIndex"), row}, {QStringLiteral("colIndex"), column}, {QStringLiteral("index"), index}};
    return cell;
}

// Takes the finished cells, since both the id list and the stored layouts are read from them. The
// group's id is drawn here, after those of the cells.
ButtonGroup finishButtonGridGroup(const QList<ComponentPtr> &cells, const IdGenerator &ids, const QString &name,
                                  qint64 gridColumns)
{
    const IndexMapping rows = directIndexMapping(QStringLiteral("rowIndex"), QStringLiteral("rowIndex"));
    const IndexMapping columns = directIndexMapping(QStringLiteral("colIndex"), QStringLiteral("colIndex"));
    // The placeholder is "linearIndex", but the value it reads is stored on the cells as "index".
    const IndexMapping linear = directIndexMapping(QStringLiteral("linearIndex"), QStringLiteral("index"));
    // The stored template must use the placeholders that labelIndexMappings defines below, so it
    // ends up as "R{{rowLabelIndex}} C{{colLabelIndex}}".
    QString stored = QStringLiteral("R{{rowIndex}} C{{colIndex}}");
    stored.replace(QStringLiteral("{{rowIndex}}"), QStringLiteral("{{rowLabelIndex}}"))
        .replace(QStringLiteral("{{colIndex}}"), QStringLiteral("{{colLabelIndex}}"))
        .replace(QStringLiteral("{{linearIndex}}"), QStringLiteral("{{linearLabelIndex}}"));

    ButtonGroup group;
    group.id = ids();
    group.name = name;
    group.componentIds = componentIdsOf(cells);
    group.childType = GroupChildType::button;
    group.indexMappings = {rows, columns, linear};
    group.labelIndexMappings = {directIndexMapping(QStringLiteral("rowLabelIndex"), rows.indexName),
                                directIndexMapping(QStringLiteral("colLabelIndex"), columns.indexName),
                                directIndexMapping(QStringLiteral("linearLabelIndex"), QStringLiteral("index"))};
    group.gridColumns = gridColumns;
    group.labelTemplate = stored;
    // Each cell is listed here: its caption, such as "OK", comes from the preset and not from the
    // template above.
    group.customLabelIds = group.componentIds;
    group.storeOriginalLayouts(cells);
    return group;
}

// Cells given as (label, column, row); the index is the position in the list.
struct CellPlace
{
    // Not owned; the callers pass string literals, which outlive the list.
    const char *label;
    int column;
    int row;
};

// Makes the cells in list order, so the order of the places fixes ids, index and zIndex, while
// column and row alone fix the position. That lets a preset leave holes: the d-pads have nothing
// at (0, 0).
ComponentPresetResult buttonGridPreset(const IdGenerator &ids, const QList<CellPlace> &places, const QString &name,
                                       double height = 48, qint64 gridColumns = 3)
{
    ComponentPresetResult result;
    for (int i = 0; i < places.size(); ++i)
        result.components << gridCell(ids, places[i].column, places[i].row, i, QString::fromUtf8(places[i].label),
                                      height);
    result.group = finishButtonGridGroup(result.components, ids, name, gridColumns);
    return result;
}

ComponentPresetResult buildDpad5(const IdGenerator &ids)
{
    return buttonGridPreset(ids, {{"↑", 1, 0}, {"←", 0, 1}, {"OK", 1, 1}, {"→", 2, 1}, {"↓", 1, 2}},
                            QStringLiteral("Preset: D-Pad (5)"));
}

// Without the "OK" cell the later indexes move down by one: "→" has index 2 here and 3 in the
// five-key pad.
ComponentPresetResult buildDpad4(const IdGenerator &ids)
{
    return buttonGridPreset(ids, {{"↑", 1, 0}, {"←", 0, 1}, {"→", 2, 1}, {"↓", 1, 2}},
                            QStringLiteral("Preset: D-Pad (4)"));
}

ComponentPresetResult buildNumpad12(const IdGenerator &ids)
{
    const char *labels[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "0", "#"};
    QList<CellPlace> places;
    // Fills three columns row by row: i = 10, the "0", gets column 1 and row 3.
    for (int i = 0; i < 12; ++i)
        places.append({labels[i], i % 3, i / 3});
    return buttonGridPreset(ids, places, QStringLiteral("Preset: Number Pad (12)"));
}

// The "0" has index 9, its place in the list, and not the 10 that row * 3 + column would give,
// because the cell to its left is left out.
ComponentPresetResult buildNumpad10(const IdGenerator &ids)
{
    // The "0" sits alone in the fourth row, under the "8".
    return buttonGridPreset(ids,
                            {{"1", 0, 0}, {"2", 1, 0}, {"3", 2, 0}, {"4", 0, 1}, {"5", 1, 1}, {"6", 2, 1}, {"7", 0, 2},
                             {"8", 1, 2}, {"9", 2, 2}, {"0", 1, 3}},
                            QStringLiteral("Preset: Number Pad (0-9)"));
}

// One column of cells 40 high, so the rows start at y = 0, 43 and 86.
ComponentPresetResult buildVolume(const IdGenerator &ids)
{
    return buttonGridPreset(ids, {{"🔊", 0, 0}, {"🔉", 0, 1}, {"🔇", 0, 2}}, QStringLiteral("Preset: Volume"), 40,
                            1);
}

// A single row of five buttons at x = 0, 51, 102, 153 and 204. They carry only "index", with no
// row or column value, so the group gets its own mappings here instead of going through
// finishButtonGridGroup.
ComponentPresetResult buildTransport(const IdGenerator &ids)
{
    // The middle three carry the emoji variation selector U+FE0F.
    const QString labels[] = {QStringLiteral("\u23EA"), QStringLiteral("\u25B6\uFE0F"),
                              QStringLiteral("\u23F8\uFE0F"), QStringLiteral("\u23F9\uFE0F"),
                              QStringLiteral("\u23E9")};
    ComponentPresetResult result;
    for (int i = 0; i < 5; ++i) {
        auto button = std::make_shared<ButtonComponent>(ids(), labels[i], i * 51.0, 0, 48, 40);
        button->zIndex = i;
        button->backgroundColor = QColor::fromRgba(kBlack);
        button->groupIndexValues = GroupIndexValues{{QStringLiteral("index"), i}};
        result.components << button;
    }
    ButtonGroup &group = result.group;
    group.id = ids();
    group.name = QStringLiteral("Preset: Transport");
    group.componentIds = componentIdsOf(result.components);
    group.childType = GroupChildType::button;
    group.indexMappings = {directIndexMapping(QStringLiteral("index"), QStringLiteral("index"))};
    group.labelIndexMappings = {directIndexMapping(QStringLiteral("labelIndex"), QStringLiteral("index"))};
    group.labelTemplate = QStringLiteral("Button {{labelIndex}}");
    group.customLabelIds = group.componentIds;
    group.storeOriginalLayouts(result.components);
    return result;
}

QStringList hdmiOptions()
{
    return {QStringLiteral("hdmi1"), QStringLiteral("hdmi2"), QStringLiteral("hdmi3"), QStringLiteral("hdmi4")};
}

// Places one large tile on the left and three small ones stacked at x = 652, which is 12 past the
// large tile's right edge. A tile is a stream with a dropdown 4 below it, and the two are tied by
// one variable id, so that they refer to the same variable.
ComponentPresetResult buildTvMosaic1Plus3(const IdGenerator &ids)
{
    ComponentPresetResult result;
    QList<ComponentPtr> dropdowns;
    const auto addTile = [&](double x, double y, double w, double h, qint64 z, const QString &label, qint64 index) {
        // Three ids per tile, in the order variable, stream, dropdown; four tiles use twelve and
        // the group takes the thirteenth. Reordering these lines changes which id lands where.
        const QString variable = ids();
        const QString streamId = ids();
        const QString dropdownId = ids();
        auto stream = std::make_shared<RTSPComponent>(streamId, StreamUrlMap{}, x, y, w, h);
        stream->zIndex = z;
        stream->variableId = variable;
        auto dropdown = std::make_shared<DropdownWithLabelComponent>(dropdownId, label, hdmiOptions(), x, y + h + 4, w,
                                                                     36);
        dropdown->zIndex = z + 1;
        dropdown->variableId = variable;
        dropdown->groupIndexValues = GroupIndexValues{{QStringLiteral("index"), index}};
        dropdown->backgroundColor = QColor::fromRgba(kBlack);
        dropdown->labelColor = QColor::fromRgba(kWhite);
        dropdown->valueColor = QColor::fromRgba(kWhite);
        result.components << stream << dropdown;
        dropdowns << dropdown;
    };
    addTile(0, 0, 640, 360, 0, QStringLiteral("Main"), 0);
    // The small tiles start at y = 0, 172 and 344. Each takes 112 + 4 + 36 = 152, which leaves a
    // gap of 20. Stepping z by 2 leaves room for the dropdown at z + 1: 10 and 11, 12 and 13, 14
    // and 15.
    for (int i = 0; i < 3; ++i)
        addTile(652, 172.0 * i, 200, 112, 10 + 2 * i, QStringLiteral("Tile ") + QString::number(i + 1), i + 1);

    ButtonGroup &group = result.group;
    group.id = ids();
    group.name = QStringLiteral("Preset: TV Mosaic (1+3)");
    // Taken from the dropdowns and not from result.components: the group's child type and options
    // describe dropdowns, so the streams stay outside it.
    group.componentIds = componentIdsOf(dropdowns);
    group.childType = GroupChildType::dropdownWithLabel;
    group.indexMappings = {directIndexMapping(QStringLiteral("index"), QStringLiteral("index"))};
    group.labelIndexMappings = {directIndexMapping(QStringLiteral("labelIndex"), QStringLiteral("index"))};
    group.optionsList = hdmiOptions();
    group.labelTemplate = QStringLiteral("Tile {{labelIndex}}");
    group.storeOriginalLayouts(dropdowns);
    return result;
}

// Marked noreturn so that callers can end on it without returning a value. Both entry points use
// it and so give the same message.
[[noreturn]] void refuseUnknown(const QString &presetId)
{
    throw std::invalid_argument((QStringLiteral("Unknown component preset \"") + presetId + QLatin1Char('"'))
                                    .toStdString());
}

} // namespace

// Lays out rows × columns dropdowns from (0, 0), taking the sizes as given; with no rows or no
// columns only the group is made. With the default settings the pitch is 148 by 64, so row 1,
// column 1 sits at (148, 64) with index 3.
ComponentPresetResult buildMatrixDropdownGridPreset(const MatrixPresetDialogResult &s, const IdGenerator &ids)
{
    const QStringList options = matrixOptionStrings(s.optionStyle);
    const IndexMapping rowMapping = directIndexMapping(QStringLiteral("rowIndex"), QStringLiteral("rowIndex"));
    const IndexMapping columnMapping = directIndexMapping(QStringLiteral("colIndex"), QStringLiteral("colIndex"));
    const IndexMapping linearMapping = directIndexMapping(QStringLiteral("index"), QStringLiteral("index"));
    const QList<IndexMapping> mappings{rowMapping, columnMapping, linearMapping};

    ComponentPresetResult result;
    // Advances with the inner loop and is not reset for a new row, so it counts across the whole
    // matrix.
    qint64 i = 0;
    for (qint64 r = 0; r < s.rows; ++r) {
        for (qint64 c = 0; c < s.columns; ++c, ++i) {
            const GroupIndexValues values{
                {QStringLiteral("rowIndex"), r}, {QStringLiteral("colIndex"), c}, {QStringLiteral("index"), i}};
            // Resolved from the same values the cell keeps and through the same mappings the group
            // gets as labelIndexMappings, so that label and group agree.
            const QString label = resolveLabelTemplatePreview(indexValueHash(values), Json::object(), mappings,
                                                              s.labelTemplate);
            auto cell = std::make_shared<DropdownWithLabelComponent>(
                ids(), label, options, c * (s.cellWidth + s.horizontalSpacing), r * (s.cellHeight + s.verticalSpacing),
                s.cellWidth, s.cellHeight);
            cell->zIndex = i;
            cell->groupIndexValues = values;
            cell->backgroundColor = QColor::fromRgba(kBlack);
            cell->labelColor = QColor::fromRgba(kWhite);
            cell->valueColor = QColor::fromRgba(kWhite);
            result.components << cell;
        }
    }

    ButtonGroup &group = result.group;
    group.id = ids();
    // The default settings give "Preset: Matrix 2×2 (1-8)".
    group.name = QStringLiteral("Preset: Matrix %1\u00D7%2 (%3)").arg(s.rows).arg(s.columns).arg(
        matrixOptionSuffix(s.optionStyle));
    group.componentIds = componentIdsOf(result.components);
    group.childType = GroupChildType::dropdownWithLabel;
    // The linear index is left out here but is among the label mappings, so a label template may
    // use "{{index}}" too.
    group.indexMappings = {rowMapping, columnMapping};
    group.labelIndexMappings = mappings;
    group.labelTemplate = s.labelTemplate;
    group.gridColumns = s.columns;
    group.optionsList = options;
    group.storeOriginalLayouts(result.components);
    return result;
}

// Ids are compared exactly, case included. The palette's sync entries pass their id to this chain,
// so an id listed there without a branch here throws when the preset is built, not when the list
// is made.
ComponentPresetResult buildComponentPresetSync(const QString &presetId, const IdGenerator &ids,
                                               const std::optional<MatrixPresetDialogResult> &matrixConfig)
{
    if (presetId == QLatin1String("dpad5"))
        return buildDpad5(ids);
    if (presetId == QLatin1String("dpad4"))
        return buildDpad4(ids);
    if (presetId == QLatin1String("numpad12"))
        return buildNumpad12(ids);
    if (presetId == QLatin1String("numpad10"))
        return buildNumpad10(ids);
    if (presetId == QLatin1String("transport"))
        return buildTransport(ids);
    if (presetId == QLatin1String("volume"))
        return buildVolume(ids);
    if (presetId == QLatin1String("matrix"))
        return buildMatrixDropdownGridPreset(matrixConfig.value_or(MatrixPresetDialogResult{}), ids);
    if (presetId == QLatin1String("tv_mosaic_1plus3"))
        return buildTvMosaic1Plus3(ids);
    refuseUnknown(presetId);
}

// Checks first, builds next, adjusts last. An unknown id or a bad matrix size is refused before an
// id is drawn. The options, command and origin are applied to the built preset, ahead of the JSON,
// so that the components and the group in it carry them.
Json buildComponentPresetJson(const IdGenerator &ids, const QString &presetId, const ComponentPresetJsonArgs &args)
{
    // The entry also supplies the kind and the command flag of the result, so a preset needs a
    // catalog row as well as a builder to work here.
    const std::optional<ComponentPresetCatalogEntry> entry = componentPresetCatalogEntry(presetId);
    if (!entry)
        refuseUnknown(presetId);
    std::optional<MatrixPresetDialogResult> matrix;
    if (presetId == QLatin1String("matrix")) {
        const qint64 rows = args.rows.value_or(2);
        const qint64 columns = args.columns.value_or(2);
        // Each side is held to the limit before the product is formed, so the product is at most
        // 65536 and huge arguments cannot overflow into a small one. 16 × 16 = 256 passes, 16 × 17
        // = 272 is refused.
        if (rows < 1 || columns < 1 || rows > kAgentMatrixCellLimit || columns > kAgentMatrixCellLimit
            || rows * columns > kAgentMatrixCellLimit)
            throw std::invalid_argument("matrix rows/columns invalid (need >=1 and rows*columns <= 256)");
        // Starts from the default settings; only the size comes from the arguments, while cell
        // size, spacing, option style and label template keep their defaults.
        matrix.emplace();
        matrix->rows = rows;
        matrix->columns = columns;
    }

    ComponentPresetResult preset = buildComponentPresetSync(presetId, ids, matrix);
    // The group and each dropdown hold their own option list, so both are replaced. The cast
    // passes over components that are not labelled dropdowns, such as the mosaic's streams.
    if (args.options && !args.options->isEmpty()) {
        preset.group.optionsList = *args.options;
        for (const ComponentPtr &component : std::as_const(preset.components))
            if (auto *dropdown = dynamic_cast<DropdownWithLabelComponent *>(component.get()))
                dropdown->options = *args.options;
    }
    if (args.sharedCommandId && !args.sharedCommandId->isEmpty())
        preset.group.sharedCommandId = *args.sharedCommandId;
    // Builders place everything relative to (0, 0), so adding the origin moves the preset as a
    // whole and keeps its spacing.
    for (const ComponentPtr &component : std::as_const(preset.components)) {
        component->x += args.originX;
        component->y += args.originY;
    }
    // The builder stored the layouts before the shift; without storing them again the group would
    // keep the positions around (0, 0).
    preset.group.storeOriginalLayouts(preset.components);

    Json result = Json::object();
    result["preset_id"] = presetId;
    result["kind"] = entry->kind;
    result["requiresCommandBind"] = entry->requiresCommandBind;
    result["group_id"] = preset.group.id;
    // In the same order as "components" below. For the mosaic this list includes the streams,
    // unlike the group's own component ids.
    result["component_ids"] = componentIdsOf(preset.components);
    Json components = Json::array();
    for (const ComponentPtr &component : std::as_const(preset.components))
        components.push_back(component->toJson());
    result["components"] = std::move(components);
    result["group"] = preset.group.toJson();
    // The key is left out, not null, when the group has no shared command.
    if (preset.group.sharedCommandId)
        result["sharedCommandId"] = *preset.group.sharedCommandId;
    return result;
}

} // namespace kelzo::layout
