/*
 * Computes new stacking orders and positions for components and hands the results to an EditSink.
 * Moved or restacked components are copies, so the ones passed in stay as they are until the sink
 * takes the new ones. The public functions are mostly thin wrappers that choose an axis and a rule
 * for restack, align or distribute. Each returns false when there is too little to work on, and
 * otherwise the sink's answer.
 */
#include "core/layout/editor/component_arrangement.h"

#include "core/layout/editor/layout_component_trim.h"

#include <QSet>
#include <algorithm>

namespace kelzo::layout {

namespace {

enum class Stack { front, back };

bool restack(const EditTarget &target, EditSink &sink, Stack stack)
{
    QList<ComponentPtr> targets = target.selectedComponents;
    // A list of fewer than two is set aside in favour of selectedComponent, so a list with one
    // entry and no selectedComponent does nothing.
    if (targets.size() < 2) {
        targets.clear();
        if (target.selectedComponent)
            targets << target.selectedComponent;
    }
    if (target.pageComponents.isEmpty() || targets.isEmpty())
        return false;
    QSet<QString> ids;
    for (const ComponentPtr &c : targets)
        ids.insert(c->id);
    // Seeded from a real component, so pages whose values are all negative or all positive work
    // alike.
    qint64 bound = target.pageComponents.first()->zIndex;
    for (const ComponentPtr &c : target.pageComponents)
        bound = stack == Stack::front ? std::max(bound, c->zIndex) : std::min(bound, c->zIndex);
    // The bound covers the whole page, targets included, and all targets get the same value. With
    // z-indices 1, 4 and 7, front gives 8 and back gives 0.
    const qint64 z = stack == Stack::front ? bound + 1 : bound - 1;
    QList<ComponentPtr> page;
    // Components outside the selection are passed on unchanged, so the sink receives the full page
    // in its existing order.
    for (const ComponentPtr &c : target.pageComponents)
        page << (ids.contains(c->id) ? copyComponent(c, ComponentCopyChanges{{}, {}, {}, {}, z}) : c);
    return sink.componentsUpdated(page);
}

enum class Axis { horizontal, vertical };

double start(const UIComponent &c, Axis axis) { return axis == Axis::horizontal ? c.x : c.y; }
double extent(const UIComponent &c, Axis axis) { return axis == Axis::horizontal ? c.width : c.height; }

// Sets the start on one axis only; the other coordinate is left out of the changes.
ComponentPtr placed(const ComponentPtr &c, Axis axis, double at)
{
    ComponentCopyChanges changes;
    (axis == Axis::horizontal ? changes.x : changes.y) = at;
    return copyComponent(c, changes);
}

// `where` gives the new start from the group's least start, its greatest
// end and the component's own extent.
template <typename Where>
bool align(const QList<ComponentPtr> &components, EditSink &sink, Axis axis, Where where)
{
    if (components.isEmpty())
        return false;
    // Components at 10 with width 20 and at 50 with width 40 give least 10 and greatest 90. Left
    // alignment puts both at 10, centre at 40 and 30, right at 70 and 50.
    double least = start(*components.first(), axis);
    double greatest = least + extent(*components.first(), axis);
    for (const ComponentPtr &c : components) {
        least = std::min(least, start(*c, axis));
        greatest = std::max(greatest, start(*c, axis) + extent(*c, axis));
    }
    QList<ComponentPtr> moved;
    for (const ComponentPtr &c : components)
        moved << placed(c, axis, where(least, greatest, extent(*c, axis)));
    return sink.componentsUpdated(moved);
}

bool distribute(const QList<ComponentPtr> &components, EditSink &sink, Axis axis)
{
    // The outer two define the span, so at least one component between them is needed for anything
    // to be spread.
    if (components.size() < 3)
        return false;
    // Sorting works on a copy, as the gaps follow the positions on the axis and not the order of
    // the list.
    QList<ComponentPtr> sorted = components;
    std::sort(sorted.begin(), sorted.end(),
              [axis](const ComponentPtr &a, const ComponentPtr &b) { return start(*a, axis) < start(*b, axis); });
    const double first = start(*sorted.first(), axis);
    const double end = start(*sorted.last(), axis) + extent(*sorted.last(), axis);
    double total = 0;
    for (const ComponentPtr &c : sorted)
        total += extent(*c, axis);
    // Starts 0, 30 and 90 with extents 10, 20 and 10 span 100, so the gap is (100 - 40) / 2 = 30
    // and the new starts are 0, 40 and 90. The gap turns negative when the extents exceed the
    // span, and the components then overlap evenly.
    const double gap = (end - first - total) / double(sorted.size() - 1);
    double cursor = first;
    QList<ComponentPtr> moved;
    for (const ComponentPtr &c : sorted) {
        moved << placed(c, axis, cursor);
        cursor += extent(*c, axis) + gap;
    }
    return sink.componentsUpdated(moved);
}

} // namespace

bool bringToFront(const EditTarget &target, EditSink &sink) { return restack(target, sink, Stack::front); }
bool sendToBack(const EditTarget &target, EditSink &sink) { return restack(target, sink, Stack::back); }

bool alignLeft(const QList<ComponentPtr> &components, EditSink &sink)
{
    return align(components, sink, Axis::horizontal, [](double least, double, double) { return least; });
}

bool alignCenter(const QList<ComponentPtr> &components, EditSink &sink)
{
    return align(components, sink, Axis::horizontal,
                 [](double least, double greatest, double own) { return (least + greatest) / 2 - own / 2; });
}

bool alignRight(const QList<ComponentPtr> &components, EditSink &sink)
{
    return align(components, sink, Axis::horizontal, [](double, double greatest, double own) { return greatest - own; });
}

bool alignTop(const QList<ComponentPtr> &components, EditSink &sink)
{
    return align(components, sink, Axis::vertical, [](double least, double, double) { return least; });
}

bool alignMiddle(const QList<ComponentPtr> &components, EditSink &sink)
{
    return align(components, sink, Axis::vertical,
                 [](double least, double greatest, double own) { return (least + greatest) / 2 - own / 2; });
}

bool alignBottom(const QList<ComponentPtr> &components, EditSink &sink)
{
    return align(components, sink, Axis::vertical, [](double, double greatest, double own) { return greatest - own; });
}

bool distributeHorizontal(const QList<ComponentPtr> &components, EditSink &sink)
{
    return distribute(components, sink, Axis::horizontal);
}

bool distributeVertical(const QList<ComponentPtr> &components, EditSink &sink)
{
    return distribute(components, sink, Axis::vertical);
}

bool trimSpace(const QList<ComponentPtr> &components, EditSink &sink)
{
    if (components.size() < 2)
        return false;
    // Positions come back keyed by component id; an empty result means there is nothing to report
    // to the sink.
    const QHash<QString, QPointF> positions = LayoutComponentTrim::computePositions(components);
    if (positions.isEmpty())
        return false;
    QList<ComponentPtr> moved;
    for (const ComponentPtr &c : components) {
        // A component without a computed position is still sent, unchanged, so the sink gets the
        // list complete and in the caller's order.
        const auto at = positions.constFind(c->id);
        moved << (at == positions.constEnd() ? c : copyComponent(c, ComponentCopyChanges{at->x(), at->y(), {}, {}, {}}));
    }
    return sink.componentsUpdated(moved);
}

} // namespace kelzo::layout
