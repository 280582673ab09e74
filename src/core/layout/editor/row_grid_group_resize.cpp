/*
 * Both resizes take the same path: check the limits, find the group's members on the page, give
 * each a position and choose the last one as template. They then walk the target positions in
 * order, rebuilding the member that stands there or cloning the template. Origin and pitch are
 * measured from the members as they stand, not read from the group. The new group is made last,
 * from the finished cells, so that its id lists match them. New ids are drawn only for clones,
 * after every refusal has been passed.
 */
#include "core/layout/editor/row_grid_group_resize.h"

#include "core/layout/editor/group_label_template.h"
#include "core/layout/editor/group_topology_ids.h"
#include "core/layout/model/button_component.h"
#include "core/layout/model/component_factory.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace kelzo::layout {

namespace {

constexpr int maximumCells = 2000;
// Used where the members give no gap to measure, such as a group of one.
constexpr double defaultGap = 10;

// The name under which a cell's linear position is stored. Clones that store index values always
// get it, kept members only if the group maps it.
const QString indexKey = QStringLiteral("index");

bool isKind(const UIComponent &component, const char *kind) { return component.type == QLatin1String(kind); }

// The kinds a resize rebuilds and clones; others stay as they are.
bool isCellKind(const UIComponent &component)
{
    return isKind(component, "button") || isKind(component, "dropdown") || isKind(component, "dropdownWithLabel")
           || isKind(component, "toggleButton");
}

// Toggle buttons are moved and cloned without index values being written into their JSON.
bool storesIndexValues(const UIComponent &component) { return !isKind(component, "toggleButton"); }

// Goes through JSON so that it works for any component kind without a cast. Absent or unreadable
// values give an empty list, which the callers treat as no values set.
GroupIndexValues ownIndexValues(const UIComponent &component)
{
    const Json object = component.toJson();
    if (!object.contains("groupIndexValues"))
        return {};
    return groupIndexValuesFromJson(object["groupIndexValues"]).value_or(GroupIndexValues{});
}

std::optional<qint64> indexValue(const GroupIndexValues &values, const QString &name)
{
    for (const auto &entry : values)
        if (entry.first == name)
            return entry.second;
    return std::nullopt;
}

// Overwrites the first entry of that name in place or appends a new one, so values under other
// names and their order survive. Setting the same name twice, as happens when the mapped name is
// itself "index", leaves one entry.
void setIndexValue(GroupIndexValues &values, const QString &name, qint64 value)
{
    for (auto &entry : values) {
        if (entry.first == name) {
            entry.second = value;
            return;
        }
    }
    values.append({name, value});
}

bool mapsIndexName(const ButtonGroup &group)
{
    return std::any_of(group.indexMappings.begin(), group.indexMappings.end(),
                       [](const IndexMapping &m) { return m.indexName == indexKey; });
}

// The result follows the order of the group's id list, not the page's, and ids without a component
// on the page are skipped. The grid's list-order placement depends on this.
QList<ComponentPtr> membersOnPage(const QList<ComponentPtr> &pageComponents, const ButtonGroup &group)
{
    QHash<QString, ComponentPtr> byId;
    for (const ComponentPtr &component : pageComponents)
        byId.insert(component->id, component);
    QList<ComponentPtr> members;
    for (const QString &id : group.componentIds)
        if (const ComponentPtr member = byId.value(id))
            members.append(member);
    return members;
}

// Measures between the two leftmost members of the top row: x 0 and 110 with a width of 100 give
// 10. Takes the list by value because it sorts it.
double inferHorizontalGap(QList<ComponentPtr> members)
{
    std::stable_sort(members.begin(), members.end(), [](const ComponentPtr &a, const ComponentPtr &b) {
        return a->y != b->y ? a->y < b->y : a->x < b->x;
    });
    if (members.size() < 2)
        return defaultGap;
    QList<ComponentPtr> firstRow;
    for (const ComponentPtr &m : members)
        if (std::abs(m->y - members[0]->y) < 1)
            firstRow.append(m);
    // Members less than 1 apart in y count as one row, but the first sort put them in y order.
    // With members at (200, 0) and (0, 0.4) the right one comes first until this sort by x.
    std::stable_sort(firstRow.begin(), firstRow.end(),
                     [](const ComponentPtr &a, const ComponentPtr &b) { return a->x < b->x; });
    if (firstRow.size() >= 2) {
        const double gap = firstRow[1]->x - firstRow[0]->x - firstRow[0]->width;
        if (gap > 0)
            return gap;
    }
    // Reached when the top row has one member or its first two leave no space. In a single column
    // the x values are equal, so the result is minus the width and the default is used.
    const double gap = members[1]->x - members[0]->x - members[0]->width;
    return gap > 0 ? gap : defaultGap;
}

// Measures from the bottom of the top row to the next distinct top: tops 0 and 50 with a height of
// 40 give 10. A single row, or rows that touch or overlap, give the default.
double inferVerticalGap(const QList<ComponentPtr> &members)
{
    if (members.size() < 2)
        return defaultGap;
    QList<double> tops;
    for (const ComponentPtr &m : members)
        if (!tops.contains(m->y))
            tops.append(m->y);
    std::sort(tops.begin(), tops.end());
    if (tops.size() < 2)
        return defaultGap;
    const auto firstNear = [&](double top) -> ComponentPtr {
        for (const ComponentPtr &m : members)
            if (std::abs(m->y - top) < 1)
                return m;
        return nullptr;
    };
    const ComponentPtr a = firstNear(tops[0]);
    const ComponentPtr b = firstNear(tops[1]);
    if (a && b && b->y - a->y - a->height > 0)
        return b->y - a->y - a->height;
    return defaultGap;
}

using GridCell = std::pair<qint64, qint64>;

// A grid's row and column index names: the first two index mappings', else "rowIndex" and "colIndex".
std::pair<QString, QString> gridIndexNames(const ButtonGroup &group)
{
    return {group.indexMappings.isEmpty() ? QStringLiteral("rowIndex") : group.indexMappings[0].indexName,
            group.indexMappings.size() < 2 ? QStringLiteral("colIndex") : group.indexMappings[1].indexName};
}

// Each member's (row, column) from its values under the grid's index names,
// when they give every member a cell of its own inside the grid's columns
// and take no more rows than the members fill; else none, and the members
// stand in list order. A grid that maps only the linear index, or names its
// column first, holds values that would lay its one row out as a diagonal or
// a column.
std::optional<QList<GridCell>> namedGridCells(const ButtonGroup &group, const QList<ComponentPtr> &members)
{
    const qint64 columns = group.gridColumns.value_or(1);
    if (columns < 1 || members.isEmpty())
        return std::nullopt;
    const auto [rowName, colName] = gridIndexNames(group);
    QList<GridCell> cells;
    std::set<GridCell> taken;
    qint64 lastRow = 0;
    for (const ComponentPtr &member : members) {
        const GroupIndexValues values = ownIndexValues(*member);
        const std::optional<qint64> row = indexValue(values, rowName);
        const std::optional<qint64> column = indexValue(values, colName);
        // One bad member refuses the whole set: a missing value, a negative one, a column outside
        // the grid, or a cell already taken, which the failed insert reveals.
        if (!row || !column || *row < 0 || *column < 0 || *column >= columns || !taken.insert({*row, *column}).second)
            return std::nullopt;
        lastRow = std::max(lastRow, *row);
        cells << GridCell{*row, *column};
    }
    // Rounds up: 7 members in 3 columns fill (7 + 2) / 3 = 3 rows, so a row index of 3 is refused.
    // Three members at (0,0), (1,1) and (2,2) in 3 columns fill 1 row but claim 3, and are refused
    // too.
    const qint64 filledRows = (qint64(members.size()) + columns - 1) / columns;
    if (lastRow + 1 > filledRows)
        return std::nullopt;
    return cells;
}

// The whole member's JSON is kept, so its styling survives; only the place,
// the index values and the label change.
ComponentPtr rebuildCell(const ComponentPtr &member, const ButtonGroup &group, const GroupIndexValues &values,
                         double x, double y)
{
    // Other kinds come back as the same object, so they keep their old place as well.
    if (!isCellKind(*member))
        return member;
    Json object = member->toJson();
    object["x"] = x;
    object["y"] = y;
    if (storesIndexValues(*member))
        object["groupIndexValues"] = groupIndexValuesJson(values);
    const bool customLabel = group.customLabelIds.contains(member->id);
    if (isKind(*member, "button") && !customLabel) {
        // An empty label leaves a button's text as it was, whereas a labelled dropdown below takes
        // the resolved label even when it is empty. Members listed in customLabelIds keep their
        // own label in both cases.
        const QString label = resolveGroupLabelForChild(group, values);
        if (!label.isEmpty())
            object["text"] = label;
    } else if (isKind(*member, "dropdownWithLabel") && !customLabel) {
        object["label"] = resolveGroupLabelForChild(group, values);
    }
    return createComponentFromJson(object);
}

// Starts from the template's whole JSON, so a clone has its styling and size, then replaces what
// must differ per cell. The template must be a cell kind, which both callers check beforehand. A
// custom label on the template is not carried over to buttons and labelled dropdowns: their label
// is resolved from the group.
ComponentPtr cloneCell(const ComponentPtr &templateMember, const ButtonGroup &group, const GroupIndexValues &values,
                       qint64 linearIndex, double x, double y, GroupTopologyIds &ids)
{
    Json object = templateMember->toJson();
    object["id"] = ids.next();
    object["x"] = x;
    object["y"] = y;
    if (storesIndexValues(*templateMember))
        object["groupIndexValues"] = groupIndexValuesJson(values);
    if (isKind(*templateMember, "button")) {
        object["text"] = resolveGroupLabelForChild(group, values);
        // The clone must not stay bound to the template's variable. Its selection value is its
        // linear position as text, "5" for the sixth cell.
        object["variableId"] = nullptr;
        object["selectionValue"] = QString::number(linearIndex);
    } else if (isKind(*templateMember, "dropdownWithLabel")) {
        object["label"] = resolveGroupLabelForChild(group, values);
    } else if (isKind(*templateMember, "toggleButton")) {
        object["variableId"] = nullptr;
    }
    return createComponentFromJson(object);
}

ButtonGroup resizedGroup(const ButtonGroup &group, const QList<ComponentPtr> &cells)
{
    ButtonGroup resized = group;
    resized.componentIds.clear();
    for (const ComponentPtr &cell : cells)
        resized.componentIds << cell->id;
    const QSet<QString> cellIds(resized.componentIds.begin(), resized.componentIds.end());
    // Ids of removed members must not linger among the custom labels.
    resized.customLabelIds.removeIf([&](const QString &id) { return !cellIds.contains(id); });
    resized.storeOriginalLayouts(cells);
    return resized;
}

} // namespace

std::optional<GroupTopologyResizeResult> resizeRowTopology(const QList<ComponentPtr> &pageComponents,
                                                           const ButtonGroup &group, int cellCount,
                                                           GroupTopologyIds &ids)
{
    if (group.gridColumns || cellCount < 1 || cellCount > maximumCells)
        return std::nullopt;
    QList<ComponentPtr> members = membersOnPage(pageComponents, group);
    if (members.isEmpty())
        return std::nullopt;
    // A row's order is where its members stand, not how the group lists them; members at the same
    // x keep their list order. The new group's id list takes this order, and the rightmost member
    // becomes the template.
    std::stable_sort(members.begin(), members.end(),
                     [](const ComponentPtr &a, const ComponentPtr &b) { return a->x < b->x; });
    const ComponentPtr templateMember = members.last();
    // Checked first, so that a refused resize has made nothing.
    if (cellCount > members.size() && !isCellKind(*templateMember))
        return std::nullopt;
    double left = members[0]->x;
    double top = members[0]->y;
    for (const ComponentPtr &m : members) {
        left = std::min(left, m->x);
        top = std::min(top, m->y);
    }
    // Taken from the first two members as it stands, even at zero or below, so a row whose members
    // overlap keeps overlapping.
    const double gap = members.size() < 2 ? defaultGap : members[1]->x - members[0]->x - members[0]->width;
    const QString indexName = group.indexMappings.isEmpty() ? indexKey : group.indexMappings[0].indexName;
    const bool setIndex = mapsIndexName(group);

    GroupTopologyResizeResult result;
    for (int i = 0; i < cellCount; ++i) {
        // The pitch uses the template's width for every cell: from left 20 with width 100 and gap
        // 10, cell 2 lands at 240.
        const double x = left + i * (templateMember->width + gap);
        if (i < members.size()) {
            // A kept member starts from its own values so that names the resize does not know
            // survive; a clone starts from none.
            GroupIndexValues values = ownIndexValues(*members[i]);
            setIndexValue(values, indexName, i);
            if (setIndex)
                setIndexValue(values, indexKey, i);
            result.cells.append(rebuildCell(members[i], group, values, x, top));
        } else {
            GroupIndexValues values;
            setIndexValue(values, indexName, i);
            setIndexValue(values, indexKey, i);
            result.cells.append(cloneCell(templateMember, group, values, i, x, top, ids));
        }
    }
    // Runs only when the row shrinks; the members dropped are the rightmost ones.
    for (qsizetype i = cellCount; i < members.size(); ++i)
        result.removedIds << members[i]->id;
    result.group = resizedGroup(group, result.cells);
    return result;
}

std::optional<GroupTopologyResizeResult> resizeGridTopology(const QList<ComponentPtr> &pageComponents,
                                                            const ButtonGroup &group, int columns, int rows,
                                                            GroupTopologyIds &ids)
{
    // The product is widened first, since two large int sides could overflow before the
    // comparison.
    if (!group.gridColumns || rows < 1 || columns < 1 || qint64(rows) * columns > maximumCells)
        return std::nullopt;
    const QList<ComponentPtr> members = membersOnPage(pageComponents, group);
    if (members.isEmpty())
        return std::nullopt;
    const auto [rowName, colName] = gridIndexNames(group);
    const std::optional<QList<GridCell>> named = namedGridCells(group, members);
    const qint64 listColumns = *group.gridColumns;
    std::map<GridCell, ComponentPtr> placed;
    for (qsizetype i = 0; i < members.size(); ++i) {
        // Without usable index values the list position decides: in 3 columns, member 4 goes to
        // row 1, column 1. A column count below 1 puts all members in row 0, which also avoids
        // dividing by zero.
        const GridCell cell = named          ? named->at(i)
                              : listColumns < 1 ? GridCell{0, i}
                                                : GridCell{i / listColumns, i % listColumns};
        placed[cell] = members[i];
    }
    // The map is ordered by row, then column, so its last entry is the rightmost member of the
    // lowest occupied row. It cannot be empty, as members is not.
    const ComponentPtr templateMember = placed.rbegin()->second;
    // A template that cannot be cloned is no obstacle when every target cell already has a member,
    // as in a plain shrink. One empty cell refuses the resize before any id is drawn.
    if (!isCellKind(*templateMember)) {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                if (!placed.count({r, c}))
                    return std::nullopt;
    }
    // The smallest x and y over all members, including those about to be removed, keep the grid's
    // top left corner in place.
    double left = members[0]->x;
    double top = members[0]->y;
    for (const ComponentPtr &m : members) {
        left = std::min(left, m->x);
        top = std::min(top, m->y);
    }
    const double hgap = inferHorizontalGap(members);
    const double vgap = inferVerticalGap(members);
    const bool setIndex = mapsIndexName(group);

    GroupTopologyResizeResult result;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const double x = left + c * (templateMember->width + hgap);
            const double y = top + r * (templateMember->height + vgap);
            // Counted with the new column count, so a change of width renumbers the cells: row 1,
            // column 2 is 5 in 3 columns and 6 in 4.
            const qint64 linear = qint64(columns) * r + c;
            // Members keep their row and column rather than flowing on. Going from 3 columns to 2
            // drops the third column and does not move its members to the next row.
            const auto at = placed.find({r, c});
            if (at != placed.end()) {
                GroupIndexValues values = ownIndexValues(*at->second);
                setIndexValue(values, rowName, r);
                setIndexValue(values, colName, c);
                if (setIndex)
                    setIndexValue(values, indexKey, linear);
                result.cells.append(rebuildCell(at->second, group, values, x, y));
            } else {
                GroupIndexValues values;
                setIndexValue(values, rowName, r);
                setIndexValue(values, colName, c);
                setIndexValue(values, indexKey, linear);
                result.cells.append(cloneCell(templateMember, group, values, linear, x, y, ids));
            }
        }
    }
    QSet<QString> cellIds;
    for (const ComponentPtr &cell : result.cells)
        cellIds.insert(cell->id);
    // Rebuilding keeps a member's id, so a member whose id is not among the cells fell outside the
    // new size.
    for (const ComponentPtr &m : members)
        if (!cellIds.contains(m->id))
            result.removedIds << m->id;
    result.group = resizedGroup(group, result.cells);
    // The copied group still holds the old column count.
    result.group.gridColumns = columns;
    return result;
}

// Uses the same placement rule as the grid resize, so both agree on where members stand. The
// components are taken as given, without matching them to the group's ids. Seven components in 3
// columns give 3 rows by list order.
int inferGridRowCount(const ButtonGroup &group, const QList<ComponentPtr> &components)
{
    if (components.isEmpty())
        return 0;
    if (const std::optional<QList<GridCell>> named = namedGridCells(group, components)) {
        qint64 lastRow = 0;
        for (const GridCell &cell : *named)
            lastRow = std::max(lastRow, cell.first);
        return int(lastRow + 1);
    }
    const qint64 columns = std::max<qint64>(1, group.gridColumns.value_or(1));
    return int((components.size() + columns - 1) / columns);
}

} // namespace kelzo::layout
