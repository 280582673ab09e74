#pragma once

// The pools of the variable picker: the variables offered for a scope (the
// whole layout, the shown page, the selected button group), narrowed to the
// allowed types, and the rows its sheet lists for a search.
#include "core/layout/model/button_group.h"
#include "core/layout/model/layout_variable.h"

#include <memory>
#include <optional>

namespace kelzo::layout {

enum class VariablePickerScope { all, thisPage, thisGroup };

using VariableList = QList<std::shared_ptr<LayoutVariable>>;

// "All", "This page", "This group".
QString variablePickerScopeText(VariablePickerScope scope);
// "string", "number", "boolean", "list".
QString variableTypeText(VariableType type);

struct VariablePickerPoolResult
{
    VariableList variables;
    // The scope matched nothing: the pool is the typed list instead.
    bool fellBack = false;
};

// The variables of the allowed types in list order; all of them when no type
// is given.
VariableList variablePickerTypedBase(const VariableList &variables, const QList<VariableType> &allowedTypes);

// "This page" offers the page's and the layout-wide variables; "This group"
// those owned by a member of the group. A scope without its page or group
// offers the typed list.
VariablePickerPoolResult variablePickerPoolForScope(const std::optional<QString> &pageId, VariablePickerScope scope,
                                                    const std::optional<ButtonGroup> &group,
                                                    const QList<VariableType> &allowedTypes,
                                                    const VariableList &variables);

// The name, with " (type)" after it when asked.
QString variablePickerDisplayName(const LayoutVariable &variable, bool showType);
// The search, not trimmed, in the lower-cased name, id or type name; an empty
// search matches all.
bool variablePickerMatches(const LayoutVariable &variable, const QString &search);
// The pool's matching variables; the bound one (looked up in all the
// variables) comes first when it matches and the pool left it out.
VariableList variablePickerVisibleRows(const VariableList &pool, const QString &search,
                                       const std::optional<QString> &selectedId, const VariableList &allVariables);
// The field's text for the bound id.
QString variablePickerSummary(const VariableList &variables, const std::optional<QString> &selectedId,
                              bool allowNone, bool showType);

} // namespace kelzo::layout
