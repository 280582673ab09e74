/*
 * Sorts, checks and renumbers lists of device records by listorder, touching only the lists passed
 * in. The renumbering goes by position, so a list has to stand in the wanted order before
 * densifyListOrder runs. Reading a listorder that was never assigned throws KelzoException.
 */
#include "core/data/device_list_order.h"

#include <QSet>
#include <algorithm>

namespace kelzo {

void DeviceListOrder::sortByListOrder(QList<DeviceItem> &list)
{
    const auto before = [](const DeviceItem &a, const DeviceItem &b) {
        if (a.listorder.get() != b.listorder.get())
            return a.listorder.get() < b.listorder.get();
        // Without the id, std::sort could leave records of equal order either way round.
        return a.id.get() < b.id.get();
    };
    // Mostly the list is in order already (it is sorted at every reload and
    // every store change): then it is neither copied out of the lists that
    // share it nor rewritten.
    if (std::is_sorted(list.cbegin(), list.cend(), before))
        return;
    std::sort(list.begin(), list.end(), before);
}

void DeviceListOrder::sortByListOrderPreservingTies(QList<DeviceItem> &list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const DeviceItem &a, const DeviceItem &b) { return a.listorder.get() < b.listorder.get(); });
}

bool DeviceListOrder::hasDuplicateListOrders(const QList<DeviceItem> &list)
{
    QSet<qint64> seen;
    for (const DeviceItem &d : list) {
        if (seen.contains(d.listorder))
            return true;
        seen.insert(d.listorder);
    }
    return false;
}

bool DeviceListOrder::isContiguousDense(const QList<DeviceItem> &list)
{
    // As many distinct orders as records, all within 0..n-1, must fill that range: 2, 0, 1 passes,
    // 0, 2 fails at the 2 and 0, 0 at the second 0. The range test comes first because it guards
    // the index.
    QList<bool> seen(list.size(), false);
    for (const DeviceItem &d : list) {
        const qint64 order = d.listorder;
        if (order < 0 || order >= list.size() || seen[order])
            return false;
        seen[order] = true;
    }
    return true;
}

bool DeviceListOrder::densifyListOrder(QList<DeviceItem> &list)
{
    bool changed = false;
    for (qsizetype i = 0; i < list.size(); ++i) {
        // Old orders don't decide who comes first: 5, 2 becomes 0, 1.
        if (list[i].listorder.get() != i) {
            list[i].listorder = qint64(i);
            changed = true;
        }
    }
    return changed;
}

qint64 DeviceListOrder::nextListOrder(const QList<DeviceItem> &list)
{
    if (list.isEmpty())
        return 0;
    // Starting from 0 instead would give 1 for a list of only negative orders, where 0 is still
    // free. Gaps are not filled: 0, 4 gives 5.
    qint64 highest = list.first().listorder;
    for (const DeviceItem &d : list)
        highest = std::max(highest, d.listorder.get());
    return highest < 0 ? 0 : highest + 1;
}

bool DeviceListOrder::listOrderTaken(const QList<DeviceItem> &list, qint64 order)
{
    return std::any_of(list.begin(), list.end(), [order](const DeviceItem &d) { return d.listorder.get() == order; });
}

bool DeviceListOrder::listOrderTakenByOther(const QList<DeviceItem> &list, qint64 order, qint64 id)
{
    return std::any_of(list.begin(), list.end(),
                       [order, id](const DeviceItem &d) { return d.listorder.get() == order && d.id.get() != id; });
}

qint64 DeviceListOrder::resolveUpdateListOrder(const QList<DeviceItem> &list, qint64 id, qint64 requested,
                                               std::optional<qint64> previous)
{
    // A record moving from 3 to a taken 0 stays at 3. Any other number is returned as requested,
    // even when it is taken.
    if (requested == 0 && previous && *previous != 0 && listOrderTakenByOther(list, 0, id))
        return *previous;
    return requested;
}

void DeviceListOrder::applyManualHomeOrderNumbers(QList<DeviceItem> &hidden, QList<DeviceItem> &ordered)
{
    qint64 next = 0;
    for (DeviceItem &d : ordered)
        d.listorder = next++;
    for (DeviceItem &d : hidden)
        d.listorder = next++;
}

} // namespace kelzo
