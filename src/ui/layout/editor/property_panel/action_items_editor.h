#pragma once

// The editor of a list of action items (a popup menu's entries, a stream
// preview's tap actions): one bordered card per item with its label, what it
// does and the fields of that, a delete button, and a button adding an item.
// It never writes the component: every edit hands the whole new list to the
// caller. Label and value texts live in the panel's field map, the action type
// the user picked in the panel's kind choices, both keyed by the component's
// id and the item's position.
#include "core/data/device_item.h"
#include "core/layout/model/layout_action_item.h"

#include <QHash>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace kelzo::layout {

class PropertyPanel;

class ActionItemsEditor
{
public:
    // In the order the "Action type" field offers them.
    enum class Kind { variableOnly, command, macro, pageJump, openDevice };

    struct Options
    {
        QString addButtonLabel = QStringLiteral("Add action");
        // Counts only when not empty after trimming.
        std::optional<QString> preferredVariableId{};
        QString variableOnlyTypeLabel = QStringLiteral("Set variable");
        QStringList variableValueChoices{};
        QString variableValueFieldLabel = QStringLiteral("Variable value");
    };

    static QWidget *build(PropertyPanel &panel, const QList<LayoutActionItem> &items,
                          std::function<void(const QList<LayoutActionItem> &)> onChanged, const Options &options);

    // The kind an item's fields say, when none was picked.
    static Kind kindForItem(const LayoutActionItem &item);
    // The item doing `kind`: the kind's own field kept, the others cleared.
    static LayoutActionItem itemWithKind(const LayoutActionItem &item, Kind kind);
    static LayoutActionItem withPreferredVariable(const LayoutActionItem &item,
                                                  const std::optional<QString> &preferredVariableId);
    // After item `removed` of `componentId` went: the picks of the later
    // items move down with them, the removed item's goes.
    static void shiftKindChoicesAfterRemoval(QHash<QString, int> &choices, const QString &componentId,
                                             qsizetype removed);
};

} // namespace kelzo::layout
