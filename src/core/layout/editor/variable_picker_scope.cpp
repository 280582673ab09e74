/*
 * Works out which variables a picker offers and how it labels them, from its arguments alone. The
 * list is filtered by type, then by scope, and the resulting pool is searched to give the visible
 * rows; the full list travels alongside so that a binding outside the pool can still be found.
 * Results share the input's variable objects through their pointers.
 */
#include "core/layout/editor/variable_picker_scope.h"

#include <QSet>

namespace kelzo::layout {

QString variablePickerScopeText(VariablePickerScope scope)
{
    switch (scope) {
    case VariablePickerScope::all:
        return QStringLiteral("All");
    case VariablePickerScope::thisPage:
        return QStringLiteral("This page");
    case VariablePickerScope::thisGroup:
        return QStringLiteral("This group");
    }
    return {};
}

QString variableTypeText(VariableType type)
{
    switch (type) {
    case VariableType::string:
        return QStringLiteral("string");
    case VariableType::number:
        return QStringLiteral("number");
    case VariableType::boolean:
        return QStringLiteral("boolean");
    case VariableType::list:
        return QStringLiteral("list");
    }
    return {};
}

VariableList variablePickerTypedBase(const VariableList &variables, const QList<VariableType> &allowedTypes)
{
    // Without a type filter the list goes back untouched, null entries included, which is why the
    // later loops test each pointer again.
    if (allowedTypes.isEmpty())
        return variables;
    VariableList typed;
    for (const auto &variable : variables)
        if (variable && allowedTypes.contains(variable->type))
            typed << variable;
    return typed;
}

VariablePickerPoolResult variablePickerPoolForScope(const std::optional<QString> &pageId, VariablePickerScope scope,
                                                    const std::optional<ButtonGroup> &group,
                                                    const QList<VariableType> &allowedTypes,
                                                    const VariableList &variables)
{
    const VariableList base = variablePickerTypedBase(variables, allowedTypes);
    VariableList scoped;
    if (scope == VariablePickerScope::thisGroup && group) {
        const QSet<QString> members(group->componentIds.begin(), group->componentIds.end());
        for (const auto &variable : base)
            if (variable && variable->componentId && members.contains(*variable->componentId))
                scoped << variable;
    } else if (scope == VariablePickerScope::thisPage && pageId) {
        for (const auto &variable : base)
            if (variable && (!variable->pageId || *variable->pageId == *pageId))
                scoped << variable;
    } else {
        // Also reached by a page or group scope that came without its page or group; no scope
        // filter ran, so no fallback is reported.
        return {base, false};
    }
    // Five typed variables of which none belongs to the group give all five back, with the flag
    // set so the caller can tell.
    if (scoped.isEmpty())
        return {base, true};
    return {scoped, false};
}

QString variablePickerDisplayName(const LayoutVariable &variable, bool showType)
{
    if (!showType)
        return variable.name;
    return variable.name + QStringLiteral(" (") + variableTypeText(variable.type) + u')';
}

bool variablePickerMatches(const LayoutVariable &variable, const QString &search)
{
    if (search.isEmpty())
        return true;
    // Type names are lower case already, so only name and id need lowering: "BOOL" finds the
    // boolean variables.
    const QString needle = search.toLower();
    return variable.name.toLower().contains(needle) || variable.id.toLower().contains(needle)
        || variableTypeText(variable.type).contains(needle);
}

VariableList variablePickerVisibleRows(const VariableList &pool, const QString &search,
                                       const std::optional<QString> &selectedId, const VariableList &allVariables)
{
    VariableList rows;
    for (const auto &variable : pool)
        if (variable && variablePickerMatches(*variable, search))
            rows << variable;
    if (!selectedId)
        return rows;
    // Looked up in the full list because the bound variable may have a type or page that the pool
    // excludes.
    std::shared_ptr<LayoutVariable> bound;
    for (const auto &variable : allVariables)
        if (variable && variable->id == *selectedId) {
            bound = variable;
            break;
        }
    if (!bound)
        return rows;
    // Already listed, so prepending it would show the same variable twice.
    for (const auto &row : rows)
        if (row->id == *selectedId)
            return rows;
    if (variablePickerMatches(*bound, search))
        rows.prepend(bound);
    return rows;
}

QString variablePickerSummary(const VariableList &variables, const std::optional<QString> &selectedId,
                              bool allowNone, bool showType)
{
    if (!selectedId)
        return allowNone ? QStringLiteral("None") : QStringLiteral("Select variable…");
    for (const auto &variable : variables)
        if (variable && variable->id == *selectedId)
            return variablePickerDisplayName(*variable, showType);
    // A bound id that matches no variable stays visible in the text instead of looking like an
    // empty selection.
    return QStringLiteral("Unknown variable (") + *selectedId + u')';
}

} // namespace kelzo::layout
