#pragma once

// The editor of a custom value mapping table, one row per mapping: the name
// field (committed on Enter or focus loss, refused names put back with a
// short message), the value field (stored per keystroke) and the remove
// button. A table is known by the key prefix of its fields; the component
// kinds and the groups give theirs through `Table`. A committed rename brings
// the bound commands along when nothing else uses them.
#include "core/common/json.h"
#include "core/layout/editor/edit_sink.h"

#include <QList>
#include <functional>
#include <optional>

class QPushButton;
class QVBoxLayout;
class QWidget;

namespace kelzo::layout {

class PropertyPanel;

enum class CustomValueMappingKind { button, toggleGroup, cyclicToggle, radioGroup, slider, dropdownWithLabel, dropdown };

class CustomValueMappingRows
{
public:
    struct Table
    {
        QString prefix;
        bool allowRuntimeInjectedNames = false;
        // The table as it now stands in the layout.
        std::function<Json()> current;
        // Stores a whole table (add, value, removal).
        std::function<void(const Json &)> store;
        // Stores the table after `from` was renamed to `to`.
        std::function<void(const Json &, const QString &from, const QString &to)> replace;
    };

    static QList<QWidget *> buildRows(PropertyPanel &panel, const Table &table);

    // The block a kind's section shows: title, help text, the rows and
    // "Add Value Mapping"; nullptr while the selection is not of that kind.
    static QWidget *buildComponentBlock(PropertyPanel &panel, CustomValueMappingKind kind);
    static Table componentTable(PropertyPanel &panel, CustomValueMappingKind kind);
    static void addComponentMapping(PropertyPanel &panel, CustomValueMappingKind kind);
    static void updateComponentMapping(PropertyPanel &panel, CustomValueMappingKind kind, const QString &key,
                                       const QString &value);
    static void removeComponentMapping(PropertyPanel &panel, CustomValueMappingKind kind, const QString &key);
    // Stores the component's table through `store`; after a rename the
    // commands it rewrote go with it in the same edit.
    static void applyComponentCustomValueMappings(PropertyPanel &panel, const Json &table,
                                                  const std::function<bool(const Json &, EditSink &)> &store,
                                                  const std::optional<QString> &renamedFrom,
                                                  const std::optional<QString> &renamedTo);

    // The selected group's table ("group_custom_" + id + "_").
    static Table groupTable(PropertyPanel &panel);
    static void addGroupMapping(PropertyPanel &panel);

    // A short message while the panel is shown.
    static void showMessage(PropertyPanel &panel, const QString &text);
    // The help above a table; `selectedValueIsLive` for sliders and dropdowns.
    static QString helpText(bool selectedValueIsLive);
    // "Add Value Mapping" at the end of `column`, running `add` while the
    // panel lives.
    static QPushButton *addAddButton(PropertyPanel &panel, QVBoxLayout *column,
                                     std::function<void(PropertyPanel &)> add);
};

} // namespace kelzo::layout
