#pragma once

// The new shape of a row or grid group: members that stay are rebuilt on a
// regular pitch with fresh index values and labels, missing cells are cloned
// from a template member, and the members beyond the new size are listed for
// removal. Pure: the page components and the group are only read.
#include "core/layout/model/button_group.h"

#include <optional>

namespace kelzo::layout {

class GroupTopologyIds;

struct GroupTopologyResizeResult
{
    QStringList removedIds;   // in x order for a row, member order for a grid
    QList<ComponentPtr> cells; // every member of the resized group, in its new order
    ButtonGroup group;
};

// None when the group is a grid, the count is outside 1..2000, no member is
// on the page, or a cell would be cloned from a kind that cannot be.
std::optional<GroupTopologyResizeResult> resizeRowTopology(const QList<ComponentPtr> &pageComponents,
                                                           const ButtonGroup &group, int cellCount,
                                                           GroupTopologyIds &ids);
// None when the group is a row, a side is below 1, more than 2000 cells are
// asked for, no member is on the page, or a clone's kind cannot be cloned.
std::optional<GroupTopologyResizeResult> resizeGridTopology(const QList<ComponentPtr> &pageComponents,
                                                            const ButtonGroup &group, int columns, int rows,
                                                            GroupTopologyIds &ids);
// The rows a grid's members stand in: by their row index values when those
// give each member a cell of its own and fill no more rows than the members
// can, else by their places in the list. A gridColumns of 0 or below counts
// as 1.
int inferGridRowCount(const ButtonGroup &group, const QList<ComponentPtr> &components);

} // namespace kelzo::layout
