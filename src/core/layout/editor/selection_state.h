#pragma once

// A snapshot of an editor's selection (ids in their order, the group and the
// member chosen in it), taken when a press begins so that its decisions hold
// even after the press itself changed the selection. The radio state is not
// part of it.
#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo::layout {

class EditModeController;

struct SelectionState
{
    QStringList selectedIds;
    std::optional<QString> selectedGroupId;
    std::optional<QString> singleSelectedInGroupId;

    static SelectionState fromController(const EditModeController &controller);

    // A selected group counts even without members.
    bool hasSelection() const { return !selectedIds.isEmpty() || selectedGroupId.has_value(); }
    // A selected group is neither single nor multiple, whatever its size.
    bool isSingle() const { return selectedIds.size() == 1 && !selectedGroupId; }
    bool isMultiselect() const { return selectedIds.size() > 1 && !selectedGroupId; }

    bool operator==(const SelectionState &other) const = default;
};

} // namespace kelzo::layout
