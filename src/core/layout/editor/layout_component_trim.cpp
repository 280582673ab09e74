/*
 * Computes where the components of a selection go when packed, without writing to any of them; the
 * caller applies the returned positions. computePositions gets its rows from clusterIntoRows,
 * which in turn asks componentsShareRow about pairs of components.
 */
#include "core/layout/editor/layout_component_trim.h"

#include <algorithm>
#include <cmath>

namespace kelzo::layout {

bool LayoutComponentTrim::componentsShareRow(const UIComponent &a, const UIComponent &b)
{
    const double centreA = a.y + a.height / 2;
    const double centreB = b.y + b.height / 2;
    // A quarter of the summed heights is half their mean. With heights 40 and 20 the limit is 15,
    // so centres at 20 and 35 still share a row.
    return std::abs(centreA - centreB) <= (a.height + b.height) / 4;
}

QList<QList<ComponentPtr>> LayoutComponentTrim::clusterIntoRows(const QList<ComponentPtr> &components)
{
    QList<ComponentPtr> ordered;
    // Null entries are dropped here, so the code after this can dereference every pointer.
    for (const ComponentPtr &component : components)
        if (component)
            ordered.append(component);
    std::stable_sort(ordered.begin(), ordered.end(), [](const ComponentPtr &a, const ComponentPtr &b) {
        return a->y != b->y ? a->y < b->y : a->x < b->x;
    });
    QList<QList<ComponentPtr>> rows;
    for (const ComponentPtr &component : std::as_const(ordered)) {
        // One matching member is enough, so rows can chain. With height 40 at y 0, 15 and 30, the
        // first and third centres are 30 apart, over the limit of 20, yet both join through the
        // second.
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const QList<ComponentPtr> &members) {
            return std::any_of(members.cbegin(), members.cend(),
                               [&](const ComponentPtr &member) { return componentsShareRow(*member, *component); });
        });
        if (row != rows.end())
            row->append(component);
        else
            rows.append({component});
    }
    return rows;
}

QHash<QString, QPointF> LayoutComponentTrim::computePositions(const QList<ComponentPtr> &components)
{
    QHash<QString, QPointF> positions;
    QList<QList<ComponentPtr>> rows = clusterIntoRows(components);
    qsizetype count = 0;
    for (const QList<ComponentPtr> &row : std::as_const(rows))
        count += row.size();
    // Counted after nulls are dropped. Past this point there is at least one row, and no row is
    // empty, which the first() calls below rely on.
    if (count < 2)
        return positions;

    const auto topOf = [](const QList<ComponentPtr> &row) {
        double top = row.first()->y;
        for (const ComponentPtr &member : row)
            top = std::min(top, member->y);
        return top;
    };
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const QList<ComponentPtr> &a, const QList<ComponentPtr> &b) { return topOf(a) < topOf(b); });

    double left = rows.first().first()->x;
    for (const QList<ComponentPtr> &row : std::as_const(rows))
        for (const ComponentPtr &member : row)
            left = std::min(left, member->x);

    double rowY = topOf(rows.first());
    for (QList<ComponentPtr> &row : rows) {
        std::stable_sort(row.begin(), row.end(), [](const ComponentPtr &a, const ComponentPtr &b) { return a->x < b->x; });
        double x = left;
        double rowHeight = row.first()->height;
        // With left 10 and widths 50 and 30, the members land at x 10 and 60; the tallest member
        // then sets how far down the next row starts.
        for (const ComponentPtr &member : std::as_const(row)) {
            positions.insert(member->id, QPointF(x, rowY));
            x += member->width;
            rowHeight = std::max(rowHeight, member->height);
        }
        rowY += rowHeight;
    }
    return positions;
}

} // namespace kelzo::layout
