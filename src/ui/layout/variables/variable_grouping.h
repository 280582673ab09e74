#pragma once

// How the Variables tab sorts a layout's variables: by page, by the button
// group that holds the component, then by component, each level in the order
// first met; what belongs to no component of a page is ungrouped. Also the
// labels and value texts its sections show.
#include "core/layout/model/layout_model.h"

#include <QList>
#include <QString>
#include <memory>

namespace kelzo::layout {

inline constexpr const char *kUngroupedKey = "_ungrouped";

using VariableList = QList<std::shared_ptr<LayoutVariable>>;

struct VariableComponentColumn
{
    QString componentId;
    VariableList variables;
};

struct VariableGroupBlock
{
    // A button group's id or "_ungrouped".
    QString key;
    QList<VariableComponentColumn> columns;
    VariableList variables() const;
};

struct VariablePageBlock
{
    QString pageId;
    // In map order; orderedGroupKeys gives the order shown.
    QList<VariableGroupBlock> groups;
    VariableList variables() const;
    const VariableGroupBlock *group(const QString &key) const;
};

struct VariableGrouping
{
    QList<VariablePageBlock> pages;
    VariableList ungrouped;

    static VariableGrouping of(const LayoutModel &layout);
};

// The layout's group order first, then "_ungrouped", then the rest.
QStringList orderedGroupKeys(const LayoutModel &layout, const VariablePageBlock &page);
QString variablePageName(const LayoutModel &layout, const QString &pageId);
// "Row: Name", "Grid: Name" or "Ungrouped".
QString variableGroupTitle(const LayoutModel &layout, const QString &key);
QString componentDisplayLabel(const LayoutModel &layout, const QString &pageId, const QString &componentId);
QString variableDisplayName(const LayoutVariable &variable);
// "—" for none, "[a, b]" for a list.
QString variableValueText(const Json &value);
// The value in the detail dialog's field: a list as "a, b".
QString variableValueFieldText(const Json &value);
// The detail dialog's reading of its field by type; null for no value.
Json coerceVariableValue(const QString &text, VariableType type);

} // namespace kelzo::layout
