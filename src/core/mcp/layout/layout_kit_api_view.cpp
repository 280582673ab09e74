/*
 * Turns a layout kit definition into a read-only JSON view that lists its commands together with
 * the places where slices use them. Slices are walked first to group placements by command id,
 * then commands are emitted in definition order and joined with their group. An optional text
 * query filters the finished entries, so it matches against the same payload and token values the
 * reader sees.
 */
#include "core/mcp/layout/layout_kit_api_view.h"

#include "core/layout/model/layout_command.h"

#include <QHash>
#include <QRegularExpression>

namespace kelzo {

namespace {

// Picks one text to represent the command, in fixed priority: line, then hex, then method and
// path. Blank values fall through to the next choice, and nullopt means none was filled in.
std::optional<QString> kitPayload(const layout::LayoutKitCommand &command)
{
    if (command.line && !command.line->trimmed().isEmpty())
        return command.line->trimmed();
    if (command.hex && !command.hex->trimmed().isEmpty())
        return command.hex->trimmed();
    if (!command.path || command.path->trimmed().isEmpty())
        return std::nullopt;
    QString method;
    if (command.method)
        method = layout::httpMethodName(*command.method).toUpper();
    else
        method = command.kind && command.kind->contains(QLatin1String("post")) ? QStringLiteral("POST") : QStringLiteral("GET");
    return method + QLatin1Char(' ') + command.path->trimmed();
}

QStringList kitTokens(const std::optional<QString> &payload)
{
    QStringList out;
    if (!payload || !payload->contains(QLatin1String("{{")))
        return out;
    // Static, so the pattern is compiled once. It skips spaces inside the braces: "{{ zone
    // }}-{{b}}-{{zone}}" yields zone and b, in order of first appearance and without the repeat.
    static const QRegularExpression pattern(QStringLiteral("\\{\\{\\s*([^{}]+?)\\s*\\}\\}"));
    QRegularExpressionMatchIterator it = pattern.globalMatch(*payload);
    while (it.hasNext()) {
        const QString name = it.next().captured(1);
        if (!name.isEmpty() && !out.contains(name))
            out << name;
    }
    return out;
}

Json kitAxis(const layout::IndexMapping &mapping)
{
    Json axis = Json::object();
    axis["token"] = mapping.placeholderName;
    axis["axis"] = mapping.indexName;
    axis["operation"] = layout::indexOperationTypeName(mapping.operationType);
    if (mapping.listValues && !mapping.listValues->isEmpty())
        axis["values"] = *mapping.listValues;
    // Offset and multiplier are written only for the operation that uses them. A mapping set to
    // offset that also holds a multiplier shows just its offset.
    if (mapping.operationType == layout::IndexOperationType::offset && mapping.offset)
        axis["offset"] = *mapping.offset;
    if (mapping.operationType == layout::IndexOperationType::multiply && mapping.multiplier)
        axis["multiplier"] = *mapping.multiplier;
    return axis;
}

Json kitPlacement(const layout::LayoutKitSlice &slice, qsizetype position)
{
    Json placement = Json::object();
    placement["sliceId"] = slice.id;
    placement["cell"] = layout::layoutKitCellTypeName(slice.cell);
    const bool grid = slice.expandSingleCommandToGrid;
    placement["placement"] = grid ? "grid" : "single";
    // The position within the slice's command list matters only when there are several. With two
    // commands the second gets edge 1; a lone command gets no edge key.
    if (slice.commandIds.size() >= 2)
        placement["edge"] = qint64(position);
    if (!slice.stateLabels.isEmpty())
        placement["stateLabels"] = slice.stateLabels;
    if (!slice.stateValues.isEmpty())
        placement["stateValues"] = slice.stateValues;
    // The first template wins whenever it is set, even if empty; in that case no label is written
    // and the button template is not consulted.
    const std::optional<QString> label = slice.labelTemplate ? slice.labelTemplate : slice.buttonLabelTemplate;
    if (label && !label->isEmpty())
        placement["label"] = *label;
    if (slice.dropdownOptions && !slice.dropdownOptions->isEmpty())
        placement["options"] = *slice.dropdownOptions;
    if (slice.initialValue && !slice.initialValue->isEmpty())
        placement["initialValue"] = *slice.initialValue;
    // Custom value defaults are left out for grid placements.
    if (!grid && slice.groupCustomValueMappings.is_object() && !slice.groupCustomValueMappings.empty())
        placement["defaults"] = slice.groupCustomValueMappings;
    if (!slice.indexMappings.isEmpty()) {
        Json axes = Json::array();
        for (const layout::IndexMapping &mapping : slice.indexMappings)
            axes.push_back(kitAxis(mapping));
        placement["axes"] = std::move(axes);
    }
    return placement;
}

// Expects the query already in lower case, because only the entry's text is lowered here. Kind,
// body and placements are not searched.
bool kitEntryMatches(const Json &entry, const QString &query)
{
    QStringList tokens;
    for (const Json &token : entry.value("tokens", Json::array()))
        tokens << token.get<QString>();
    const QString text = entry["id"].get<QString>() + QLatin1Char(' ') + entry["name"].get<QString>() + QLatin1Char(' ')
                         + entry.value("payload", Json("")).get<QString>() + QLatin1Char(' ') + tokens.join(QLatin1Char(' '));
    return text.toLower().contains(query);
}

} // namespace

Json layoutKitApiSurface(const layout::LayoutKitDefinition &definition, const std::optional<QString> &query)
{
    // The trimmed original is kept to be echoed back, while the lowered copy does the matching. A
    // missing or blank query leaves the needle empty and selects all commands.
    const QString given = query ? query->trimmed() : QString();
    const QString needle = given.toLower();
    QHash<QString, Json> placements;
    for (const layout::LayoutKitSlice &slice : definition.slices)
        for (qsizetype i = 0; i < slice.commandIds.size(); ++i) {
            const std::optional<QString> &id = slice.commandIds[i];
            // Empty positions are skipped but still counted by i, so the edge numbers of later
            // commands keep their true position.
            if (!id || id->isEmpty())
                continue;
            // operator[] inserts a null value for a new id, which the next lines turn into an
            // array. A slice that names the same command twice adds two placements.
            Json &list = placements[*id];
            if (list.is_null())
                list = Json::array();
            list.push_back(kitPlacement(slice, i));
        }

    Json commands = Json::array();
    for (const layout::LayoutKitCommand &command : definition.commands) {
        const std::optional<QString> payload = kitPayload(command);
        const QStringList tokens = kitTokens(payload);
        Json entry = Json::object();
        entry["id"] = command.id;
        entry["name"] = command.name;
        if (command.kind && !command.kind->isEmpty())
            entry["kind"] = *command.kind;
        if (payload)
            entry["payload"] = *payload;
        if (command.body && !command.body->isEmpty())
            entry["body"] = *command.body;
        if (!tokens.isEmpty())
            entry["tokens"] = tokens;
        // A command no slice uses still appears, with an empty array. Placements whose id matches
        // no command are never read and so drop out.
        entry["placements"] = placements.value(command.id, Json::array());
        if (needle.isEmpty() || kitEntryMatches(entry, needle))
            commands.push_back(std::move(entry));
    }

    Json view = Json::object();
    view["id"] = definition.id;
    view["title"] = definition.title;
    view["view"] = "api";
    if (!needle.isEmpty())
        view["query"] = given;
    // Counts before filtering, while matched counts after it: five commands of which two match
    // give 5 and 2.
    view["commandCount"] = qint64(definition.commands.size());
    // Must be read before commands is moved into the view on the next line.
    view["matched"] = qint64(commands.size());
    view["commands"] = std::move(commands);
    return view;
}

} // namespace kelzo
