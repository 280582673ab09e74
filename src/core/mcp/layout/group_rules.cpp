/*
 * Checks the fields of a button group and rewrites them into the one shape the rest of the code
 * expects, then carries a dropdown group's options over to its members. The field checks look at
 * keys that are present, so they serve a full record and a partial patch alike, while the options
 * rule needs the complete group. A fault leaves by exception with the tool's name in front,
 * possibly after some fields were rewritten, so a caller drops the fields it passed in. The
 * functions keep no state of their own; the last one edits the draft of the session it is given.
 */
#include "core/mcp/layout/group_rules.h"

#include "core/common/error_text.h"
#include "core/common/json_read.h"
#include "core/layout/document/layout_edit_session.h"
#include "core/layout/model/button_group.h"
#include "core/layout/model/dropdown_components.h"
#include "core/mcp/layout/group_values.h"
#include "core/mcp/layout/layout_access.h"
#include "core/mcp/mcp_protocol.h"

#include <QStringList>
#include <cmath>

namespace kelzo {

namespace {

McpToolException groupFault(const QString &toolName, const QString &text)
{
    return McpToolException(toolName + QStringLiteral(": ") + text);
}

// A whole number in the 64-bit range, given as an integer or a whole real.
std::optional<qint64> wholeInteger(const Json &value)
{
    // An unsigned value also answers true to is_number_integer(), so it has to be handled first;
    // read as qint64, one above 2^63-1 would turn negative.
    if (value.is_number_unsigned()) {
        const json::IntReading read = json::readInt(value);
        return read.kind == json::IntReading::Whole ? std::optional<qint64>(read.whole) : std::nullopt;
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        // 3.0 counts as 3, while 3.5, NaN and the infinities count as no whole number.
        const double real = value.get<double>();
        if (!std::isfinite(real) || std::trunc(real) != real)
            return std::nullopt;
        return json::wholeNumber(real);
    }
    return std::nullopt;
}

// The table's text form has "|" between its entries: ["a", "b", "c"] becomes "a|b|c".
QString joinedTexts(const Json &list)
{
    QStringList parts;
    for (const Json &item : list)
        parts << layoutValueText(item);
    return parts.join(u'|');
}

// An absent key and a null both pass, null standing for no column count. What passes as a number
// is left as a signed integer above zero, so 4.0 is stored as 4. The value is a copy, because the
// field itself may be overwritten at the end.
void checkColumns(Json &fields, const QString &toolName)
{
    if (!fields.contains("gridColumns"))
        return;
    const Json value = fields["gridColumns"];
    if (value.is_null())
        return;
    const std::optional<qint64> whole = value.is_number() ? wholeInteger(value) : std::nullopt;
    if (!whole)
        throw groupFault(toolName, QStringLiteral("\"gridColumns\" must be an integer or null (got: %1)").arg(layoutValueText(value)));
    if (*whole <= 0)
        throw groupFault(toolName, QStringLiteral("\"gridColumns\" must be > 0 (got: %1)").arg(layoutValueText(value)));
    if (!value.is_number_integer() || value.is_number_unsigned())
        fields["gridColumns"] = *whole;
}

// The lookup table an entry names under one of its aliases, when it gave
// none itself; the alias that served is removed.
std::optional<QString> aliasTable(Json &entry)
{
    // The names are tried in this order, and a null one is passed over like an absent one. The
    // search ends at the first that has a value, even when that value gives no table; aliases
    // after it stay in the entry.
    for (const char *alias : {"list", "listLookup", "values"}) {
        if (!entry.contains(alias) || entry[alias].is_null())
            continue;
        // Copied before the erase, which would destroy the value a reference points to.
        const Json value = entry[alias];
        entry.erase(alias);
        if (value.is_array())
            return joinedTexts(value);
        if (value.is_string())
            return value.get<QString>();
        // Only "list" takes nothing but a list or a text.
        if (QLatin1String(alias) == QLatin1String("list"))
            return std::nullopt;
        return layoutValueText(value);
    }
    return std::nullopt;
}

// Brings a comma table to the "|" form: "a, b,,c" becomes "a|b|c", with blank parts dropped. A
// table that already has a "|" is kept whole, so a comma in "a,b|c" remains part of its entry.
QString commaTableAsPipes(const QString &table)
{
    if (!table.contains(u',') || table.contains(u'|'))
        return table;
    QStringList parts;
    for (const QString &part : table.split(u','))
        if (!part.trimmed().isEmpty())
            parts << part.trimmed();
    return parts.join(u'|');
}

// Returns a checked copy of one mapping. The index is the mapping's place in the list, counted
// from 0, and names the mapping in the messages until its indexName is known to be a text.
Json validatedMapping(const Json &given, size_t index, const QString &toolName)
{
    Json entry = given;
    const Json placeholder = layoutValueAt(entry, "placeholderName");
    if (!placeholder.is_string() || placeholder.get<QString>().isEmpty())
        throw groupFault(toolName, QStringLiteral("indexMapping #%1 needs a non-empty \"placeholderName\" (the {{token}} in "
                                                  "commandTemplate that this index feeds)")
                                       .arg(index));
    const Json indexName = layoutValueAt(entry, "indexName");
    if (!indexName.is_string() || indexName.get<QString>().isEmpty())
        throw groupFault(toolName, QStringLiteral("indexMapping #%1 needs a non-empty \"indexName\" (got: %2)")
                                       .arg(index)
                                       .arg(layoutValueText(indexName)));
    const QString name = indexName.get<QString>();

    const Json indexValue = layoutValueAt(entry, "indexValue");
    // A mapping without an indexValue starts at 0. Otherwise the value is stored back as an
    // integer, so 2.0 becomes 2.
    if (indexValue.is_null()) {
        entry["indexValue"] = 0;
    } else {
        const std::optional<qint64> whole = indexValue.is_number() ? wholeInteger(indexValue) : std::nullopt;
        if (!whole)
            throw groupFault(toolName, QStringLiteral("indexMapping \"%1\" needs an integer \"indexValue\" (got: %2)")
                                           .arg(name, layoutValueText(indexValue)));
        entry["indexValue"] = *whole;
    }

    // Made canonical before the checks below, which compare it with "listLookup" and "direct" by
    // exact spelling.
    const QString operation = layoutCanonicalIndexOperationType(layoutValueAt(entry, "operationType"));
    entry["operationType"] = operation;

    // A table under "listValues" wins over the aliases, which are then left untouched. Its text is
    // stored as given, without the comma rewriting that an alias table gets; a list is joined and
    // a number becomes its text.
    const Json ownTable = layoutValueAt(entry, "listValues");
    if (ownTable.is_null()) {
        if (const std::optional<QString> table = aliasTable(entry)) {
            const QString rewritten = commaTableAsPipes(*table);
            if (!rewritten.isEmpty())
                entry["listValues"] = rewritten;
        }
    } else if (ownTable.is_array()) {
        entry["listValues"] = joinedTexts(ownTable);
    } else if (ownTable.is_number()) {
        entry["listValues"] = layoutValueText(ownTable);
    } else if (!ownTable.is_string()) {
        // The layout reads the table only as text.
        throw groupFault(toolName, QStringLiteral("indexMapping \"%1\" needs a text \"listValues\"").arg(name));
    }

    // Runs after the aliases were taken in, so a table given as "list" satisfies it. A table of
    // blanks counts as none.
    if (operation == QLatin1String("listLookup")) {
        const Json table = layoutValueAt(entry, "listValues");
        if (!table.is_string() || table.get<QString>().trimmed().isEmpty())
            throw groupFault(toolName, QStringLiteral("indexMapping \"%1\" has operationType:\"listLookup\" but no \"listValues\" "
                                                      "table. Provide list (array), listLookup, or values (pipe- or "
                                                      "comma-separated string).")
                                           .arg(name));
    }
    // A missing operationType has become "direct" by now, so a mapping with just an offset of 1 is
    // refused here instead of having the offset ignored. Even an offset of 0 is refused; null
    // passes.
    if (operation == QLatin1String("direct")) {
        const Json offset = layoutValueAt(entry, "offset");
        if (!offset.is_null())
            throw groupFault(toolName, QStringLiteral("indexMapping \"%1\" has operationType:\"direct\" but also sets offset (%2) — "
                                                      "offset is ignored for direct. Use operationType:\"offset\" (or remove "
                                                      "offset).")
                                           .arg(name, layoutValueText(offset)));
        if (!layoutValueAt(entry, "multiplier").is_null())
            throw groupFault(toolName, QStringLiteral("indexMapping \"%1\" has operationType:\"direct\" but also sets multiplier — "
                                                      "use operationType:\"multiply\" (or remove multiplier).")
                                           .arg(name));
    }
    return entry;
}

} // namespace

QString layoutCanonicalIndexOperationType(const Json &operationType)
{
    const QString text = operationType.is_null() ? QString() : layoutValueText(operationType).trimmed();
    if (text.isEmpty())
        return QStringLiteral("direct");
    // A name the parser does not know is kept and not refused; groupApplyIndexMappingOperation
    // then gives the plain index for it.
    if (const std::optional<layout::IndexOperationType> known = layout::IndexMapping::tryParseIndexOperationType(Json(text)))
        return layout::indexOperationTypeName(*known);
    return text;
}

void layoutValidateGroupFields(Json &fields, const QString &toolName)
{
    if (fields.contains("componentIds")) {
        // A value that is no list is swapped for an empty one in the loop, since iterating a JSON
        // object would walk its values. An empty member list passes here.
        const Json &members = fields["componentIds"];
        bool texts = members.is_array();
        for (const Json &member : texts ? members : Json::array())
            texts = texts && member.is_string();
        if (!texts)
            throw groupFault(toolName, QStringLiteral("\"componentIds\" must be a list of strings"));
    }
    checkColumns(fields, toolName);
    if (!fields.contains("indexMappings"))
        return;
    const Json &mappings = fields["indexMappings"];
    bool objects = mappings.is_array();
    for (const Json &mapping : objects ? mappings : Json::array())
        objects = objects && mapping.is_object();
    if (!objects)
        throw groupFault(toolName, QStringLiteral("\"indexMappings\" must be a list of objects"));
    // The new list is built apart and moved in at the end, because the mappings being read are a
    // reference into the very field it replaces.
    Json rewritten = Json::array();
    for (size_t i = 0; i < mappings.size(); ++i)
        rewritten.push_back(validatedMapping(mappings[i], i, toolName));
    fields["indexMappings"] = std::move(rewritten);
}

bool layoutIsDropdownGroupChildType(const Json &childType)
{
    return childType == Json("dropdown") || childType == Json("dropdownWithLabel");
}

// Expects the whole group, not a patch: childType, options and labels are judged together. Other
// child types pass without a look at their options. With options ["1", "2"], absent or null labels
// pass, and three labels are refused.
void layoutRequireDropdownGroupOptions(const Json &group, const QString &toolName)
{
    if (!layoutIsDropdownGroupChildType(layoutValueAt(group, "childType")))
        return;
    const Json options = layoutValueAt(group, "optionsList");
    if (!options.is_array() || options.empty())
        throw groupFault(toolName, QStringLiteral("dropdown / dropdownWithLabel groups require a non-empty \"optionsList\" "
                                                  "(wire/command values). Prefer \"optionsDisplayLabels\" of the same length "
                                                  "for friendly UI text."));
    const Json labels = layoutValueAt(group, "optionsDisplayLabels");
    if (labels.is_null())
        return;
    if (!labels.is_array())
        throw groupFault(toolName, QStringLiteral("\"optionsDisplayLabels\" must be an array parallel to optionsList"));
    if (labels.size() != options.size())
        throw groupFault(toolName, QStringLiteral("\"optionsDisplayLabels\" length (%1) must match optionsList (%2)")
                                       .arg(labels.size())
                                       .arg(options.size()));
}

layout::ButtonGroup layoutReadGroupRecord(const Json &record)
{
    // Whatever the reader throws becomes one kind of refusal that carries the reader's own text.
    try {
        return layout::ButtonGroup::fromJson(record);
    } catch (const std::exception &error) {
        throw layoutRejectedRefusal(errorText(error));
    }
}

void layoutSyncDropdownOptionsOntoDraftMembers(layout::LayoutEditSession &session, const layout::ButtonGroup &group)
{
    const bool dropdownGroup =
        group.childType == layout::GroupChildType::dropdown || group.childType == layout::GroupChildType::dropdownWithLabel;
    // A group without an options list leaves the options of its dropdowns as they are.
    if (!dropdownGroup || !group.optionsList)
        return;
    for (const QString &member : group.componentIds) {
        const std::optional<DraftComponentLocation> found = layoutFindDraftComponent(session.draft(), member);
        if (!found)
            continue;
        // The two dropdown kinds are separate classes with the same two fields, so each needs its
        // own cast. Members of another kind, or not found on a page, are skipped and not noted as
        // changed.
        if (auto *dropdown = dynamic_cast<layout::DropdownComponent *>(found->component.get())) {
            dropdown->options = *group.optionsList;
            dropdown->displayLabels = group.optionsDisplayLabels;
        } else if (auto *labelled = dynamic_cast<layout::DropdownWithLabelComponent *>(found->component.get())) {
            labelled->options = *group.optionsList;
            labelled->displayLabels = group.optionsDisplayLabels;
        } else {
            continue;
        }
        layoutNoteDraftComponentChanged(session, *found);
    }
}

} // namespace kelzo
