#pragma once

// Pure rules of the home-list order of device records: sorting, density,
// the next free number and the collision rules of inserts and updates.
#include "core/data/device_item.h"

#include <QList>
#include <optional>

namespace kelzo {

class DeviceListOrder
{
public:
    // By listorder, equal orders by id.
    static void sortByListOrder(QList<DeviceItem> &list);
    // By listorder, equal orders keep their relative order.
    static void sortByListOrderPreservingTies(QList<DeviceItem> &list);
    static bool hasDuplicateListOrders(const QList<DeviceItem> &list);
    static bool isContiguousDense(const QList<DeviceItem> &list);
    // Gives the record at position i the order i; true when any order changed.
    static bool densifyListOrder(QList<DeviceItem> &list);
    static qint64 nextListOrder(const QList<DeviceItem> &list);
    static bool listOrderTaken(const QList<DeviceItem> &list, qint64 order);
    static bool listOrderTakenByOther(const QList<DeviceItem> &list, qint64 order, qint64 id);
    // An update asking for 0 while another record holds 0 keeps its previous order.
    static qint64 resolveUpdateListOrder(const QList<DeviceItem> &list, qint64 id, qint64 requested,
                                         std::optional<qint64> previous);
    // ordered get 0..k-1, then hidden get k, k+1, ...
    static void applyManualHomeOrderNumbers(QList<DeviceItem> &hidden, QList<DeviceItem> &ordered);
};

} // namespace kelzo
