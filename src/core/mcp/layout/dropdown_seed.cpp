/*
 * Sets the variables behind a choice of dropdowns to one option each and reports what was written.
 * A request is first turned into a list of targets, each pairing a variable with the options of a
 * dropdown bound to it; only then is the option resolved per target and written through the
 * session. Both steps work on the session's draft, and looking up a target by component may itself
 * add a variable there. Refusals start with the caller's label.
 */
#include "core/mcp/layout/dropdown_seed.h"

#include "core/layout/document/layout_edit_session.h"
#include "core/layout/model/layout_variable.h"
#include "core/mcp/layout/grid_builder.h"
#include "core/mcp/layout/group_values.h"
#include "core/mcp/layout/layout_access.h"
#include "core/mcp/mcp_protocol.h"

#include <QSet>

namespace kelzo {

namespace {

// One variable to set, with the dropdown it was reached through. Both functions that build a
// target fill in the component and page, though the fields are optional to suit the upsert call.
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

// The first group listing the component, as JSON; null when none does.
Json groupJsonHolding(const layout::LayoutModel &draft, const QString &componentId)
{
    for (const layout::ButtonGroup &group : draft.buttonGroups)
        if (group.componentIds.contains(componentId))
            return group.toJson();
    return Json();
}

SeedTarget componentTarget(layout::LayoutEditSession &session, const QString &id, const QString &label)
{
    // The location gives both the component and its page, and the page id later goes into the
    // variable's record.
    const std::optional<DraftComponentLocation> found = layoutFindDraftComponent(session.draft(), id);
    if (!found)
        throw seedFault(label, QStringLiteral("component \"%1\" not found").arg(id));
    const QString pageId = found->pageId;
    const Json component = found->component->toJson();
    const QString kind = found->component->type;
    if (kind != QLatin1String("dropdown") && kind != QLatin1String("dropdownWithLabel"))
        throw seedFault(label, QStringLiteral("component \"%1\" is %2, not a dropdown").arg(id, kind));
    const Json group = groupJsonHolding(session.draft(), id);
    // The group is passed along because the options in effect may come from it and not from the
    // component alone; a null pointer stands for no group.
    const QStringList options = layoutEffectiveDropdownOptions(component, group.is_null() ? nullptr : &group);
    const Json bound = layoutValueAt(component, "variableId");
    std::optional<QString> variableId;
    if (bound.is_string() && !bound.get<QString>().isEmpty()) {
        // A bound id is used as it is. With no string there, a variable is made for the dropdown,
        // seeded with its options. An empty string takes neither branch and is refused below.
        variableId = bound.get<QString>();
    } else if (!bound.is_string()) {
        VariableSeed seed;
        seed.options = options;
        variableId = layoutEnsureDraftVariable(session, *found, seed);
    }
    if (!variableId || variableId->isEmpty())
        throw seedFault(label, QStringLiteral("component \"%1\" has no variableId").arg(id));
    return SeedTarget{id, options, pageId, *variableId};
}

SeedTarget variableTarget(const layout::LayoutModel &draft, const QString &variableId, const QString &label)
{
    // Compared as JSON, so a component whose variableId is missing or not a string cannot match.
    // The component's type is not tested here, unlike in componentTarget: having options is what
    // counts.
    const Json wanted(variableId);
    for (const layout::PagePtr &page : draft.pages) {
        for (const layout::ComponentPtr &typed : std::as_const(page->components)) {
            const Json component = typed->toJson();
            if (layoutValueAt(component, "variableId") != wanted)
                continue;
            const Json group = groupJsonHolding(draft, typed->id);
            const QStringList options = layoutEffectiveDropdownOptions(component, group.is_null() ? nullptr : &group);
            if (options.isEmpty())
                break;
            return SeedTarget{typed->id, options, page->id, variableId};
        }
    }
    throw seedFault(label, QStringLiteral("no dropdown options found for variable \"%1\"").arg(variableId));
}

} // namespace

Json layoutSeedDropdownSelection(layout::LayoutEditSession &session, const std::optional<QString> &groupId, const std::optional<qint64> &optionIndex,
                                 const QString &label, const std::optional<QStringList> &componentIds,
                                 const std::optional<QString> &option, const std::optional<QStringList> &variableIds)
{
    QList<SeedTarget> targets;
    // The first selector that is not empty wins and the others are not read: group, then
    // components, then variables. An empty id or list counts as not given.
    if (groupId && !groupId->isEmpty()) {
        const layout::ButtonGroup *group = session.draft().getGroupById(*groupId);
        if (!group)
            throw seedFault(label, QStringLiteral("group \"%1\" not found").arg(*groupId));
        if (group->componentIds.isEmpty())
            throw seedFault(label, QStringLiteral("group \"%1\" has no components").arg(*groupId));
        // A copy of the ids, because componentTarget can change the draft through the session
        // while the loop runs.
        const QStringList members = group->componentIds;
        for (const QString &member : members)
            targets << componentTarget(session, member, label);
    } else if (componentIds && !componentIds->isEmpty()) {
        for (const QString &id : *componentIds)
            targets << componentTarget(session, id, label);
    } else if (variableIds && !variableIds->isEmpty()) {
        for (const QString &id : *variableIds)
            targets << variableTarget(session.draft(), id, label);
    } else {
        throw seedFault(label, QStringLiteral("provide group_id, component_ids, or variable_ids"));
    }

    Json entries = Json::array();
    QSet<QString> seeded;
    for (const SeedTarget &target : std::as_const(targets)) {
        // Two dropdowns bound to one variable give one write and one entry, and the first one's
        // options and page decide.
        if (seeded.contains(target.variableId))
            continue;
        seeded.insert(target.variableId);
        // Resolved against each target's own options: index 1 means "B" for A, B and "2" for 1, 2.
        const QString chosen = layoutResolveOptionWire(target.options, option, optionIndex, label);
        // Sliders and radio groups bound to the same variable compare it as
        // a number; a numeric option keeps it one.
        const std::shared_ptr<layout::LayoutVariable> current = layoutFindDraftVariable(session.draft(), target.variableId);
        // The chosen text alone is tested, not the whole list. A variable that does not exist yet
        // is written as a string.
        const bool number = current && current->type == layout::VariableType::number && layoutOptionsLookNumeric({chosen});
        const QString type = number ? QStringLiteral("number") : QStringLiteral("string");
        const Json value = number ? layoutTypedOptionValue(chosen, type) : Json(chosen);
        const Json variable = layoutUpsertDraftVariableSeed(session, target.pageId, type, value, target.variableId, target.componentId);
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
