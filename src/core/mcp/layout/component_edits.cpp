#include "core/mcp/layout/component_edits.h"

#include "core/mcp/layout/component_fields.h"
#include "core/mcp/layout/group_values.h"
#include "core/mcp/layout/layout_access.h"
#include "core/mcp/mcp_protocol.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace kelzo {

namespace {

// The ids of the entries of the layout's list of that name.
QSet<QString> listEntryIds(const Json &tree, const char *listName)
{
    QSet<QString> ids;
    for (const Json &entry : layoutArrayAt(tree, listName)) {
        const Json id = layoutValueAt(entry, "id");
        if (id.is_string() && !id.get<QString>().isEmpty())
            ids.insert(id.get<QString>());
    }
    return ids;
}

QStringList sortedTexts(QStringList texts)
{
    std::sort(texts.begin(), texts.end());
    return texts;
}

QStringList dropUnreferencedComponentVariables(Json &tree, const QString &componentId)
{
    if (!tree.contains("variables") || !tree["variables"].is_array())
        return {};
    const QStringList referenced = layoutReferences(tree).variableIds;
    Json kept = Json::array();
    QStringList dropped;
    for (const Json &variable : tree["variables"]) {
        const Json id = layoutValueAt(variable, "id");
        if (variable.is_object() && layoutValueAt(variable, "componentId") == Json(componentId) && id.is_string()
            && !id.get<QString>().isEmpty() && !referenced.contains(id.get<QString>())) {
            dropped << id.get<QString>();
            continue;
        }
        kept.push_back(variable);
    }
    if (!dropped.isEmpty())
        tree["variables"] = kept;
    return dropped;
}

} // namespace

void applyComponentPatch(Json &component, const Json &patch)
{
    for (const auto &[key, value] : patch.items()) {
        if (key == "customValueMappings" || key == "style") {
            if (value.is_null()) {
                component.erase(key);
            } else if (value.is_object()) {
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

void replaceComponent(Json &page, const QString &componentId, const Json &component)
{
    if (Json *found = layoutFindComponent(page, componentId))
        *found = component;
}

QStringList dropEmptyButtonGroups(Json &tree)
{
    if (!tree.contains("buttonGroups") || !tree["buttonGroups"].is_array())
        return {};
    Json kept = Json::array();
    QStringList dropped;
    for (const Json &group : tree["buttonGroups"]) {
        const Json members = layoutValueAt(group, "componentIds");
        if (group.is_object() && members.is_array() && members.empty()) {
            const Json id = layoutValueAt(group, "id");
            const QString text = id.is_null() ? QString() : layoutValueText(id);
            if (!text.isEmpty())
                dropped << text;
            continue;
        }
        kept.push_back(group);
    }
    if (!dropped.isEmpty())
        tree["buttonGroups"] = kept;
    return sortedTexts(dropped);
}

Json purgeResolvedComponents(Json &tree, const QList<RemovalPair> &pairs)
{
    const LayoutReferences before = layoutReferences(tree);
    QStringList pageOrder;
    QHash<QString, QStringList> idsByPage;
    for (const auto &[componentId, pageId] : pairs) {
        if (!pageOrder.contains(pageId))
            pageOrder << pageId;
        idsByPage[pageId] << componentId;
    }
    Json removed = Json::array();
    for (const QString &pageId : pageOrder) {
        Json *page = layoutFindPage(tree, pageId);
        if (!page)
            continue;
        Json kept = Json::array();
        for (const Json &component : layoutArrayAt(*page, "components")) {
            const Json id = layoutValueAt(component, "id");
            if (component.is_object() && !id.is_null() && idsByPage[pageId].contains(layoutValueText(id))) {
                Json report{{"page_id", pageId}, {"component_id", layoutValueText(id)}};
                if (component.contains("type") && !component["type"].is_null())
                    report["type"] = component["type"];
                removed.push_back(report);
                continue;
            }
            kept.push_back(component);
        }
        (*page)["components"] = kept;
    }
    QStringList leftGroups, removedVariables;
    for (const auto &[componentId, pageId] : pairs) {
        if (layoutRemoveComponentFromGroups(tree, componentId) && !leftGroups.contains(componentId))
            leftGroups << componentId;
        removedVariables << dropUnreferencedComponentVariables(tree, componentId);
    }
    const QStringList emptyGroups = dropEmptyButtonGroups(tree);
    const LayoutReferences after = layoutReferences(tree);
    Json dangling = Json::object();
    auto orphans = [&](const char *kind, const QStringList &was, const QStringList &now) {
        const QSet<QString> existing = listEntryIds(tree, kind);
        QStringList lost;
        for (const QString &id : was)
            if (!now.contains(id) && existing.contains(id))
                lost << id;
        if (!lost.isEmpty())
            dangling[kind] = sortedTexts(lost);
    };
    orphans("commands", before.commandIds, after.commandIds);
    orphans("macros", before.macroIds, after.macroIds);
    orphans("variables", before.variableIds, after.variableIds);

    Json report{{"removed", removed}, {"leftComponentIds", leftGroups}, {"removedVariableIds", sortedTexts(removedVariables)}};
    if (!emptyGroups.isEmpty())
        report["removedEmptyGroupIds"] = emptyGroups;
    report["danglingReferences"] = dangling;
    if (!dangling.empty())
        report["note"] = "These entries still exist but nothing references them any more — reuse them or delete them "
                         "(delete_command, delete_macro, delete_variable) to finish the cleanup.";
    return report;
}

} // namespace kelzo
