/*
 * These helpers turn the grid parameters and a cell's position into that cell's command binding,
 * index mappings, label texts and toggle control. Group mappings are built with zero as their
 * index value, while a cell's row, column and linear index travel separately as index values. The
 * names "rowIndex", "colIndex" and "index" tie the two together, so they must be spelled alike in
 * both. A toggle differs in that its mapped placeholders are resolved for its cell at once and
 * stored in the control. The kit theme is applied to controls that already exist and overwrites
 * their styling.
 */
#include "core/layout/kits/command_grid_params.h"

#include "core/layout/model/dropdown_components.h"
#include "core/layout/model/layout_errors.h"

namespace kelzo::layout {

QList<InsertCommandCellType> _effectiveCellTypes(const InsertGridParams &params)
{
    // The list counts only when it has exactly one type per command. Four commands with three
    // types, or with none, give four times `cellType`.
    if (params.cellTypes.size() == params.commands.size())
        return params.cellTypes;
    return QList<InsertCommandCellType>(params.commands.size(), params.cellType);
}

ComponentIndexValues _cellIndexValues(qint64 row, qint64 column, qint64 k)
{
    return {{QStringLiteral("rowIndex"), row}, {QStringLiteral("colIndex"), column}, {QStringLiteral("index"), k}};
}

GroupIndexValues _cellGroupIndexValues(qint64 row, qint64 column, qint64 k)
{
    return {{QStringLiteral("rowIndex"), row}, {QStringLiteral("colIndex"), column}, {QStringLiteral("index"), k}};
}

QList<IndexMapping> _zeroedIndexMappings(const QList<IndexMapping> &mappings)
{
    QList<IndexMapping> zeroed;
    zeroed.reserve(mappings.size());
    for (const IndexMapping &mapping : mappings)
        zeroed.append(mapping.copyWith(0));
    return zeroed;
}

IndexMapping _directIndexMapping(const QString &placeholder, const QString &indexName)
{
    IndexMapping mapping;
    mapping.placeholderName = placeholder;
    mapping.indexName = indexName;
    mapping.indexValue = 0;
    mapping.operationType = IndexOperationType::direct;
    return mapping;
}

// Only the linear index can be shifted to start at one; row and column stay direct. The command
// mappings are not shifted, so a cell at index 0 shows 1 on its label while its command still gets
// 0.
QList<IndexMapping> _dropdownLabelIndexMappings(bool labelIndexStartAtOne,
                                                const std::optional<QList<IndexMapping>> &kitMappings, bool withLabel)
{
    IndexMapping index = _directIndexMapping(QStringLiteral("index"), QStringLiteral("index"));
    if (withLabel && labelIndexStartAtOne) {
        index.operationType = IndexOperationType::offset;
        index.offset = 1;
    }
    if (kitMappings && !kitMappings->isEmpty()) {
        QList<IndexMapping> mappings = _zeroedIndexMappings(*kitMappings);
        // The test looks at the index a mapping reads, not at its placeholder name. When the kit
        // already maps "index" in its own way, that mapping wins and `labelIndexStartAtOne` has no
        // effect.
        const bool hasIndex = std::any_of(kitMappings->begin(), kitMappings->end(),
                                          [](const IndexMapping &m) { return m.indexName == u"index"; });
        if (!hasIndex)
            mappings.append(index);
        return mappings;
    }
    return {_directIndexMapping(QStringLiteral("rowIndex"), QStringLiteral("rowIndex")),
            _directIndexMapping(QStringLiteral("colIndex"), QStringLiteral("colIndex")), index};
}

QList<IndexMapping> _dropdownCommandIndexMappings(const InsertGridParams &params, bool includeLinear)
{
    // Kit mappings replace the grid's own ones entirely, so `includeLinear` does not matter here.
    if (params.hasKitIndexMappings())
        return _zeroedIndexMappings(*params.kitIndexMappings);
    if (!params.indexedCells)
        return {};
    QList<IndexMapping> mappings{_directIndexMapping(QStringLiteral("rowIndex"), QStringLiteral("rowIndex")),
                                 _directIndexMapping(QStringLiteral("colIndex"), QStringLiteral("colIndex"))};
    // In commands the linear index goes by the placeholder "linearIndex", whereas the dropdown
    // labels call it "index".
    if (includeLinear)
        mappings.append(_directIndexMapping(QStringLiteral("linearIndex"), QStringLiteral("index")));
    return mappings;
}

// The answer is an object in every case, also for missing, null or array input, so that a caller
// can add keys to it.
Json _kitGroupCustomValueMappings(const InsertGridParams &params)
{
    if (params.groupCustomValueMappings && params.groupCustomValueMappings->is_object()
        && !params.groupCustomValueMappings->empty())
        return *params.groupCustomValueMappings;
    return Json::object();
}

// False for an empty list, on which the group binding relies before it takes the first command.
bool _commandsShareSingleId(const QList<LayoutCommand> &commands)
{
    if (commands.isEmpty())
        return false;
    return std::all_of(commands.begin(), commands.end(),
                       [&first = commands.first().id](const LayoutCommand &c) { return c.id == first; });
}

// The first source with any text wins: the payload string, then the decoded hex payload, then the
// HTTP request. An empty result means that none had any.
QString _commandTemplateString(const LayoutCommand &command)
{
    if (command.payloadString && !command.payloadString->isEmpty())
        return *command.payloadString;
    // A payload that cannot be decoded is no failure here; the search goes on with the HTTP
    // request.
    try {
        const QString decoded = LayoutCommand::hexToString(command.payload);
        if (!decoded.isEmpty())
            return decoded;
    } catch (const LayoutFormatError &) {
    }
    if (command.httpAdvancedRequest && !command.httpAdvancedRequest->isEmpty())
        return *command.httpAdvancedRequest;
    return QString();
}

KitGroupCommandBinding _kitGroupCommandBinding(const InsertGridParams &params, const QList<LayoutCommand> &commands)
{
    // Only the ids are compared, and the first command then supplies the template for the whole
    // group. Three library commands with id "c1" bind the group to "c1"; one differing id leaves
    // it unbound, and each control names its own command.
    if (!params.commandsInLibrary || !_commandsShareSingleId(commands))
        return {};
    return {commands.first().id, _commandTemplateString(commands.first()), true};
}

std::optional<QString> _commandOverride(const InsertGridParams &params, const KitGroupCommandBinding &binding,
                                        const LayoutCommand &command)
{
    if (params.commandsInLibrary && !binding.bound)
        return command.id;
    return std::nullopt;
}

QString _resolveLabel(const QString &templateText, const QList<IndexMapping> &mappings, const Json &customValues,
                      const ComponentIndexValues &indexValues)
{
    const CommandTemplateResolver resolver;
    return resolver.resolveTemplate(mappings, templateText, customValues, indexValues);
}

QString _resolveToggleAxisCaption(const InsertGridParams &params, qint64 row, qint64 column, qint64 k)
{
    const QString caption = params.toggleLabelTemplate.value_or(QString()).trimmed();
    if (caption.isEmpty())
        return QString();
    // The kit mappings are passed on as they are, not zeroed; the position of the cell goes in
    // with the index values.
    const QList<IndexMapping> mappings = params.hasKitIndexMappings() ? *params.kitIndexMappings : QList<IndexMapping>();
    return _resolveLabel(caption, mappings, _kitGroupCustomValueMappings(params), _cellIndexValues(row, column, k));
}

QStringList _toggleFaceLabels(const InsertGridParams &params, qint64 row, qint64 column, qint64 k)
{
    const QStringList base = params.toggleStateLabels.value_or(QStringList{QStringLiteral("A"), QStringLiteral("B")});
    // Trimmed once more after resolving, since a placeholder can turn into nothing. The caption
    // "Zone 2" over the labels "A" and "B" gives "Zone 2 A" and "Zone 2 B".
    const QString caption = _resolveToggleAxisCaption(params, row, column, k).trimmed();
    if (caption.isEmpty())
        return base;
    QStringList labels;
    for (const QString &label : base)
        labels.append(caption + u' ' + label);
    return labels;
}

// The group's custom values with the kit's placeholders filled in for this one cell. A mapping
// overwrites a custom value of the same name.
Json _toggleCellValues(const InsertGridParams &params, qint64 row, qint64 column, qint64 k)
{
    Json values = _kitGroupCustomValueMappings(params);
    if (!params.hasKitIndexMappings())
        return values;
    const ComponentIndexValues cell = _cellIndexValues(row, column, k);
    for (const IndexMapping &mapping : *params.kitIndexMappings) {
        // An index name other than the three of a cell falls back to the linear index.
        const qint64 i = cell.value(mapping.indexName, k);
        const QString placeholder = QStringLiteral("{{") + mapping.placeholderName + QStringLiteral("}}");
        // Each placeholder is resolved by itself with its own mapping, so that the mapping's
        // operation is applied: with an offset of 1 on "rowIndex", row 2 is stored as "3".
        values[mapping.placeholderName.toStdString()] =
            _resolveLabel(placeholder, {mapping}, Json::object(), ComponentIndexValues{{mapping.indexName, i}});
    }
    return values;
}

std::shared_ptr<ToggleButtonComponent> _toggleCell(const LayoutCommand &command, qint64 column, const QString &id,
                                                   qint64 k, const InsertGridParams &params, qint64 row,
                                                   double height, double width, double x, double y, qint64 z)
{
    const QStringList labels = _toggleFaceLabels(params, row, column, k);
    const QStringList values = params.toggleStateValues.value_or(QStringList{QStringLiteral("0"), QStringLiteral("1")});
    // Without explicit ids the cell's command goes on the first edge and the second has none.
    // Outside the library both are empty, as there is no id to refer to. Explicit ids replace the
    // cell's command altogether.
    const OptionalTexts edges = params.toggleCommandIds.value_or(
        OptionalTexts{params.commandsInLibrary ? std::optional<QString>(command.id) : std::nullopt, std::nullopt});
    auto toggle = std::make_shared<ToggleButtonComponent>(id, labels, values, edges, x, y, width, height);
    toggle->zIndex = z;
    toggle->customValueMappings = _toggleCellValues(params, row, column, k);
    // Press and hold needs exactly two values, one for pressed and one for released; with three
    // the flag is dropped.
    toggle->pressAndHold = params.togglePressAndHold && values.size() == 2;
    return toggle;
}

void _applyKitInsertTheme(const InsertGridParams &params, const QList<ComponentPtr> &controls)
{
    if (!params.applyKitTheme)
        return;
    // fromRgba keeps the alpha byte, which the QColor constructor would ignore.
    const QColor background = QColor::fromRgba(kKitThemeBackgroundArgb);
    const QColor text = QColor::fromRgba(kKitThemeTextArgb);
    for (const ComponentPtr &control : controls) {
        if (control->type == u"image" || control->type == u"rtsp")
            continue;
        if (auto *button = dynamic_cast<ButtonComponent *>(control.get())) {
            button->backgroundColor = background;
            button->textColor = text;
            button->borderRadius = kKitThemeCornerRadius;
            button->fontSize = kKitThemeFontSize;
        } else if (auto *labelled = dynamic_cast<DropdownWithLabelComponent *>(control.get())) {
            labelled->backgroundColor = background;
            labelled->labelColor = text;
            labelled->valueColor = text;
            labelled->borderRadius = kKitThemeCornerRadius;
            labelled->fontSize = kKitThemeFontSize;
        } else if (auto *toggle = dynamic_cast<ToggleButtonComponent *>(control.get())) {
            // A single state with a background of its own is enough to keep the toggle's colours
            // and font size as they are. Toggles get no corner radius in either case.
            const bool perState = std::any_of(toggle->stateBackgroundArgb.begin(), toggle->stateBackgroundArgb.end(),
                                              [](const std::optional<qint64> &argb) { return argb.has_value(); });
            if (!perState) {
                toggle->backgroundColor = background;
                toggle->foregroundColor = text;
                toggle->fontSize = kKitThemeFontSize;
            }
        }
    }
}

} // namespace kelzo::layout
