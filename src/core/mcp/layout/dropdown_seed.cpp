#include "core/mcp/layout/dropdown_seed.h"

#include "core/mcp/layout/grid_builder.h"
#include "core/mcp/layout/group_values.h"
#include "core/mcp/layout/layout_access.h"
#include "core/mcp/mcp_protocol.h"

#include <QSet>

namespace kelzo {

namespace {

struct SeedTarget {
    std::optional<QString> componentId;
    QStringList options;
    std::optional<QString> pageId;
    QString variableId;
};

McpToolException seedFault(const QString &label, const QString &text)
{
    return McpToolException(label + QStringLiteral(": ") + text);
}

SeedTarget componentTarget(Json &tree, const QString &id, const QString &label)
{
    const std::optional<LayoutComponentLocation> found = layoutFindComponentAcrossPages(tree, id);
    if (!found)
        throw seedFault(label, QStringLiteral("component \"%1\" not found").arg(id));
    const QString pageId = found->pageId;
    const Json kind = layoutValueAt(*found->component, "type");
    if (kind != Json("dropdown") && kind != Json("dropdownWithLabel"))
        throw seedFault(label, QStringLiteral("component \"%1\" is %2, not a dropdown").arg(id, layoutValueText(kind)));
    const QStringList options = layoutEffectiveDropdownOptions(*found->component, layoutFindGroupContainingComponent(tree, id));
    const Json bound = layoutValueAt(*found->component, "variableId");
    std::optional<QString> variableId;
    if (bound.is_string() && !bound.get<QString>().isEmpty()) {
        variableId = bound.get<QString>();
    } else if (!bound.is_string()) {
        VariableSeed seed;
        seed.options = options;
        variableId = layoutEnsureVariableForComponent(*found->component, pageId, tree, seed);
    }
    if (!variableId || variableId->isEmpty())
        throw seedFault(label, QStringLiteral("component \"%1\" has no variableId").arg(id));
    return SeedTarget{id, options, pageId, *variableId};
}

SeedTarget variableTarget(Json &tree, const QString &variableId, const QString &label)
{
    const Json wanted(variableId);
    for (const Json &page : layoutArrayAt(tree, "pages")) {
        if (!page.is_object())
            continue;
        for (const Json &component : layoutArrayAt(page, "components")) {
            if (!component.is_object() || layoutValueAt(component, "variableId") != wanted)
                continue;
            const Json id = layoutValueAt(component, "id");
            const std::optional<QString> componentId = id.is_null() ? std::nullopt : std::optional(layoutValueText(id));
            const Json *group = componentId ? layoutFindGroupContainingComponent(tree, *componentId) : nullptr;
            const QStringList options = layoutEffectiveDropdownOptions(component, group);
            if (options.isEmpty())
                break;
            const Json pageId = layoutValueAt(page, "id");
            return SeedTarget{componentId, options, pageId.is_string() ? std::optional(pageId.get<QString>()) : std::nullopt,
                              variableId};
        }
    }
    throw seedFault(label, QStringLiteral("no dropdown options found for variable \"%1\"").arg(variableId));
}

} // namespace

Json layoutSeedDropdownSelection(Json &tree, const std::optional<QString> &groupId, const std::optional<qint64> &optionIndex,
                                 const QString &label, const std::optional<QStringList> &componentIds,
                                 const std::optional<QString> &option, const std::optional<QStringList> &variableIds)
{
    QList<SeedTarget> targets;
    if (groupId && !groupId->isEmpty()) {
        const Json *group = layoutFindGroupById(tree, *groupId);
        if (!group)
            throw seedFault(label, QStringLiteral("group \"%1\" not found").arg(*groupId));
        const Json members = layoutValueAt(*group, "componentIds");
        if (!members.is_array() || members.empty())
            throw seedFault(label, QStringLiteral("group \"%1\" has no components").arg(*groupId));
        for (const Json &member : members)
            if (member.is_string())
                targets << componentTarget(tree, member.get<QString>(), label);
    } else if (componentIds && !componentIds->isEmpty()) {
        for (const QString &id : *componentIds)
            targets << componentTarget(tree, id, label);
    } else if (variableIds && !variableIds->isEmpty()) {
        for (const QString &id : *variableIds)
            targets << variableTarget(tree, id, label);
    } else {
        throw seedFault(label, QStringLiteral("provide group_id, component_ids, or variable_ids"));
    }

    Json entries = Json::array();
    QSet<QString> seeded;
    for (const SeedTarget &target : std::as_const(targets)) {
        if (seeded.contains(target.variableId))
            continue;
        seeded.insert(target.variableId);
        const QString chosen = layoutResolveOptionWire(target.options, option, optionIndex, label);
        // Sliders and radio groups bound to the same variable compare it as
        // a number; a numeric option keeps it one.
        const Json *current = layoutFindVariable(tree, target.variableId);
        const bool number = current && layoutValueAt(*current, "type") == Json("number") && layoutOptionsLookNumeric({chosen});
        const QString type = number ? QStringLiteral("number") : QStringLiteral("string");
        const Json value = number ? layoutTypedOptionValue(chosen, type) : Json(chosen);
        const Json variable = layoutUpsertVariableSeed(tree, target.pageId, type, value, target.variableId, target.componentId);
        entries.push_back(Json{{"variableId", target.variableId},
                               {"option", chosen},
                               {"type", type},
                               {"value", value},
                               {"componentId", target.componentId ? Json(*target.componentId) : Json(nullptr)},
                               {"variable", variable}});
    }
    return entries;
}

} // namespace kelzo
