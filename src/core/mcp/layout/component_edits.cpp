/*
 * Patches a component's JSON in place, and removes components from a session's draft with a report
 * of what the removal left behind. The removal reads the draft's references before and after and
 * compares the two, so the first reading has to come before the draft is touched. In between,
 * component, group and variable changes are noted on the session in turn. The report is built
 * last, from the draft as the removal left it.
 */
#include "core/mcp/layout/component_edits.h"

#include "core/mcp/layout/component_fields.h"
#include "core/mcp/layout/group_values.h"
#include "core/mcp/layout/layout_access.h"
#include "core/mcp/mcp_protocol.h"

#include "core/layout/document/layout_edit_session.h"
#include "core/layout/editor/layout_deletion.h"

#include <QSet>
#include <algorithm>
#include <functional>

namespace kelzo {

namespace {

QStringList sortedTexts(QStringList texts)
{
    std::sort(texts.begin(), texts.end());
    return texts;
}

} // namespace

// Edits in place, key by key, so when a key is refused with an exception the keys handled before
// it are already applied.
void applyComponentPatch(Json &component, const Json &patch)
{
    for (const auto &[key, value] : patch.items()) {
        if (key == "customValueMappings" || key == "style") {
            if (value.is_null()) {
                component.erase(key);
            } else if (value.is_object()) {
                // The merge starts from the present object, or from an empty one when the key is
                // absent or holds something else. A present {"a":1,"b":2} patched with {"b":3}
                // becomes {"a":1,"b":3}.
                Json merged = component.contains(key) && component[key].is_object() ? component[key] : Json::object();
                for (const auto &[inner, innerValue] : value.items())
                    merged[inner] = innerValue;
                component[key] = merged;
            } else {
                throw McpToolException(QStringLiteral("Component patch \"%1\" must be an object or null (got: %2)")
                                           .arg(QString::fromStdString(key), fieldKindName(value)));
            }
        } else if (value.is_null()) {
            component.erase(key);
        } else {
            component[key] = value;
        }
    }
}

namespace {

// Gathers the removal's results for the report. leftGroups holds the ids of components that left a
// group, not ids of groups, and goes out as leftComponentIds.
struct RemovalOutcome {
    Json removed = Json::array();
    QStringList leftGroups;
    QStringList removedVariables;
    QStringList emptyGroups;
};

// The report of a removal: what went, and the commands, macros and variables
// that something used before and nothing uses now while they still exist.
Json removalReport(const RemovalOutcome &outcome, const LayoutReferences &before, const LayoutReferences &after,
                   const std::function<QSet<QString>(const char *)> &existingIds)
{
    Json dangling = Json::object();
    // With c1 and c2 used before, only c2 used after and both still in the draft, c1 is listed.
    // Had c1 been deleted as well, it would not be.
    auto orphans = [&](const char *kind, const QStringList &was, const QStringList &now) {
        const QSet<QString> existing = existingIds(kind);
        QStringList lost;
        for (const QString &id : was)
            if (!now.contains(id) && existing.contains(id))
                lost << id;
        // A kind that lost nothing gets no key, so an empty object means that the note can be left
        // out.
        if (!lost.isEmpty())
            dangling[kind] = sortedTexts(lost);
    };
    orphans("commands", before.commandIds, after.commandIds);
    orphans("macros", before.macroIds, after.macroIds);
    orphans("variables", before.variableIds, after.variableIds);

    Json report{{"removed", outcome.removed},
                {"leftComponentIds", outcome.leftGroups},
                {"removedVariableIds", sortedTexts(outcome.removedVariables)}};
    if (!outcome.emptyGroups.isEmpty())
        report["removedEmptyGroupIds"] = outcome.emptyGroups;
    report["danglingReferences"] = dangling;
    if (!dangling.empty())
        report["note"] = "These entries still exist but nothing references them any more — reuse them or delete them "
                         "(delete_command, delete_macro, delete_variable) to finish the cleanup.";
    return report;
}

} // namespace

Json purgeDraftComponents(layout::LayoutEditSession &session, const QList<RemovalPair> &pairs)
{
    layout::LayoutModel &draft = session.draft();
    const LayoutReferences before = layoutReferences(draft.toJson());
    QList<layout::ComponentRemovalTarget> targets;
    // The target carries a raw page pointer, so the page has to stay alive in the draft until the
    // removal call returns.
    for (const auto &[componentId, pageId] : pairs)
        targets.append({draft.getPageById(pageId).get(), componentId});
    // The agent keeps a removed control's variable that something else still
    // uses, and reports it among the dangling references instead.
    layout::ComponentRemovalOptions options;
    // Counts the references at the moment of the call, not from the reading taken above, so
    // components already gone from the draft no longer count as users.
    options.variablesStillUsed = [&draft] { return layoutReferences(draft.toJson()).variableIds; };
    const layout::ComponentRemovalResult removal = layout::removeLayoutComponents(targets, draft, nullptr, options);

    RemovalOutcome outcome;
    QList<layout::LayoutChange> pageChanges;
    for (const layout::ComponentRemovalResult::Removed &removed : removal.removed) {
        outcome.removed.push_back(
            Json{{"page_id", removed.pageId}, {"component_id", removed.component->id}, {"type", removed.component->type}});
        // Only the last change is compared, so neighbouring removals on one page share a change.
        // Pages p1, p1, p2, p1 give three changes, the first with two component ids.
        if (pageChanges.isEmpty() || pageChanges.last().pageId != removed.pageId) {
            layout::LayoutChange change;
            change.parts = layout::LayoutChange::components;
            change.pageId = removed.pageId;
            pageChanges.append(change);
        }
        pageChanges.last().componentIds << removed.component->id;
    }
    for (const layout::LayoutChange &change : std::as_const(pageChanges))
        session.note(change);
    if (!removal.groupLeavers.isEmpty() || !removal.removedGroupIds.isEmpty())
        layoutNoteGroupsChanged(session);
    // A control of the same id left elsewhere holds no group place any more;
    // the groups that lost a member count their members afresh.
    for (const auto &[componentId, pageId] : pairs)
        if (const std::optional<DraftComponentLocation> found = layoutFindDraftComponent(draft, componentId))
            layoutSetDraftIndexValues(session, *found, std::nullopt);
    for (const layout::ButtonGroup &group : removal.shrunkGroups)
        layoutRebakeDraftGroupMembers(session, group);
    outcome.leftGroups = removal.groupLeavers;
    for (const QString &id : removal.removedVariableIds)
        if (!id.isEmpty())
            outcome.removedVariables << id;
    if (!outcome.removedVariables.isEmpty()) {
        layout::LayoutChange change;
        change.parts = layout::LayoutChange::variables;
        change.variableIds = outcome.removedVariables;
        session.note(change);
    }
    outcome.emptyGroups = sortedTexts(removal.removedGroupIds);
    // Called from within the report, after the removal, so a variable that was dropped is no
    // longer in the set and cannot be listed as dangling. Any kind other than commands and macros
    // is answered with the variables.
    return removalReport(outcome, before, layoutReferences(draft.toJson()), [&draft](const char *kind) {
        QSet<QString> ids;
        if (qstrcmp(kind, "commands") == 0)
            for (const layout::LayoutCommand &command : draft.commands)
                ids.insert(command.id);
        else if (qstrcmp(kind, "macros") == 0)
            for (const layout::LayoutMacro &macro : draft.macros)
                ids.insert(macro.id);
        else
            for (const auto &variable : draft.variables)
                ids.insert(variable->id);
        // A blank id is not an entry that could be reused or deleted, so it must not count as
        // existing.
        ids.remove(QString());
        return ids;
    });
}

} // namespace kelzo
