// The device store's list-order operations: repair at load, stored orders,
// the update rule and the user's manual home order.
#include "core/data/device_data.h"
#include "core/common/error_text.h"
#include "core/data/device_data_state.h"
#include "core/data/device_list_order.h"
#include "core/services/service_provider.h"
#include "core/data/device_store_hooks.h"
#include "core/data/store_log.h"

#include <QDebug>
#include <QSet>

namespace kelzo {

namespace {
// Both the read and the write of the flag use this key; under another string the one-time
// renumbering would run again.
const QString kDensifiedKey = QStringLiteral("listorder_densified_v1");
} // namespace

void DeviceData::sortAllDevicesByListOrder() { DeviceListOrder::sortByListOrder(allDevices); }

// Only a yes is remembered. With the settings box closed, or after a failed read, the answer is no
// and the next call looks again.
bool DeviceData::_getListOrderDensifiedFlag()
{
    auto &s = state();
    if (s.densifiedKnown)
        return true;
    if (!s.settings || !s.settings->isOpen())
        return false;
    try {
        const auto value = s.settings->get(kDensifiedKey);
        if (value && ((value->is_string() && value->get<std::string>() == "true") || (value->is_boolean() && value->get<bool>()))) {
            s.densifiedKnown = true;
            return true;
        }
    } catch (const std::exception &e) {
        storeWarn(QStringLiteral("Cannot read the list-order flag: ") + errorText(e));
    }
    return false;
}

void DeviceData::_setListOrderDensifiedFlag()
{
    auto &s = state();
    // Set before the write, so a closed settings box or a throwing put still leaves the flag on
    // for as long as this state lives.
    s.densifiedKnown = true;
    if (s.settings && s.settings->isOpen())
        s.settings->put(kDensifiedKey, Json("true"));
}

QCoro::Task<void> DeviceData::ensureListOrderDensified()
{
    // An empty list has nothing to renumber, so the flag is set at once and devices added later
    // only get the duplicate check below.
    if (allDevices.isEmpty()) {
        if (!_getListOrderDensifiedFlag()) {
            try {
                _setListOrderDensifiedFlag();
            } catch (const std::exception &e) {
                storeWarn(QStringLiteral("Cannot store the list-order flag: ") + errorText(e));
            }
        }
        co_return;
    }
    if (_getListOrderDensifiedFlag()) {
        // Once the flag is set, gaps are accepted and only duplicates lead to renumbering: 0, 2, 5
        // stays as it is, while 0, 2, 2 is sorted, renumbered and stored.
        if (DeviceListOrder::hasDuplicateListOrders(allDevices)) {
            DeviceListOrder::sortByListOrder(allDevices);
            DeviceListOrder::densifyListOrder(allDevices);
            try {
                updateListOrder(allDevices);
            } catch (const std::exception &e) {
                storeWarn(QStringLiteral("ensureListOrderDensified (self-heal) persist failed: ") + errorText(e));
            }
        }
        co_return;
    }
    // Sorted before the check and the renumbering, so that both see the devices in their list
    // order and equal numbers keep their present sequence.
    DeviceListOrder::sortByListOrderPreservingTies(allDevices);
    if (!DeviceListOrder::isContiguousDense(allDevices)) {
        DeviceListOrder::densifyListOrder(allDevices);
        try {
            updateListOrder(allDevices);
        } catch (const std::exception &e) {
            storeWarn(QStringLiteral("ensureListOrderDensified (oneshot) persist failed: ") + errorText(e));
        }
    }
    try {
        _setListOrderDensifiedFlag();
    } catch (const std::exception &e) {
        storeWarn(QStringLiteral("Cannot store the list-order flag: ") + errorText(e));
    }
}

// Writes each device's list number into its stored record and returns the ids the box no longer
// holds, for the caller to drop. An empty list returns before the box is asked for; otherwise a
// missing box throws.
QSet<qint64> DeviceData::updateListOrder(const QList<DeviceItem> &list)
{
    QSet<qint64> notStored;
    if (list.isEmpty())
        return notStored;
    if (!hasDevicesBox())
        throw KelzoException(QStringLiteral("updateListOrder: no persistence backend available"));
    auto box = state().devices;
    std::vector<std::pair<KvKey, Json>> batch;
    batch.reserve(size_t(list.size()));
    for (const DeviceItem &d : list) {
        std::optional<Json> stored;
        // Keeps a failed read apart from an absent key, which would count as a deleted device.
        bool unreadable = false;
        try {
            stored = box->get(d.id.get());
        } catch (const KvStoreError &) {
            unreadable = true;
        }
        // Only the number is replaced; the other fields stay as the box has them, so an older list
        // does not overwrite them.
        if (stored && stored->is_object()) {
            (*stored)["listorder"] = d.listorder.get();
            batch.emplace_back(d.id.get(), *stored);
        } else if (stored || unreadable) {
            // An entry that cannot be read is replaced by the record as the list knows it.
            batch.emplace_back(d.id.get(), d.toMap());
        } else {
            // Deleted after the list was read: writing it would bring it back.
            notStored.insert(d.id.get());
        }
    }
    // Counted only once the batch is stored, and without new devices, since each id keeps its
    // device and earlier reads of it stay valid.
    if (!batch.empty()) {
        box->putAll(batch);
        countWrite();
    }
    return notStored;
}

// Looks up the number the list now holds for this id, none if the id is not listed, and lets it
// help settle the item's number. Nothing is stored here.
void DeviceData::_preserveListOrderOnCollision(qint64 id, DeviceItem &item)
{
    std::optional<qint64> previous;
    for (const DeviceItem &d : allDevices) {
        if (d.id.get() == id) {
            previous = d.listorder.get();
            break;
        }
    }
    item.listorder = DeviceListOrder::resolveUpdateListOrder(allDevices, id, item.listorder, previous);
}

QCoro::Task<void> DeviceData::applyManualHomeOrder(QList<DeviceItem> rows)
{
    const auto alive = lifetime();
    auto &s = state();
    // Nothing suspends between taking the predecessor and setting this run in its place, so calls
    // form a queue: with A, B and C, B waits for A and C for B.
    auto previous = s.lastManualOrder;
    auto mine = std::make_shared<SharedRun<bool>>();
    s.lastManualOrder = mine;
    if (previous)
        co_await previous->wait();
    if (alive.expired()) {
        // Every way out must finish this run, or the next call in the queue would wait forever.
        mine->finish(true);
        co_return;
    }

    QString failure;
    bool reload = false;
    try {
        // The order is built from the device list, so a load under way has to end first. The store
        // may be gone after the wait, hence the second lifetime check.
        if (auto running = state().load) {
            try {
                co_await running->wait();
            } catch (const std::exception &) {
                // The load's own callers hear of its error.
            }
            if (alive.expired()) {
                mine->finish(true);
                co_return;
            }
        }
        // The rows give only the sequence; the records come from the current list. Rows 7, 3, 7, 9
        // with no device 9 listed yield 7, 3.
        QList<DeviceItem> ordered;
        QSet<qint64> orderedIds;
        for (const DeviceItem &row : rows) {
            if (orderedIds.contains(row.id))
                continue;
            for (const DeviceItem &d : allDevices) {
                if (d.id.get() == row.id.get()) {
                    ordered.append(d);
                    orderedIds.insert(d.id);
                    break;
                }
            }
        }
        const QSet<qint64> claimed = m_context.storeHooks().claimedRemoteIds(allDevices);
        QList<DeviceItem> hidden;
        QList<DeviceItem> others;
        for (const DeviceItem &d : allDevices) {
            if (orderedIds.contains(d.id))
                continue;
            (claimed.contains(d.id) ? hidden : others).append(d);
        }
        DeviceListOrder::sortByListOrder(hidden);
        DeviceListOrder::sortByListOrder(others);
        DeviceListOrder::applyManualHomeOrderNumbers(hidden, ordered);
        // The remaining devices follow the other two groups: with 3 ordered and 2 hidden ones they
        // start at 5, in their former sequence.
        qint64 next = ordered.size() + hidden.size();
        for (DeviceItem &d : others)
            d.listorder = next++;
        QList<DeviceItem> result;
        QSet<qint64> seen;
        for (const QList<DeviceItem> *part : {&ordered, &hidden, &others})
            for (const DeviceItem &d : *part)
                if (!seen.contains(d.id)) {
                    seen.insert(d.id);
                    result.append(d);
                }
        DeviceListOrder::sortByListOrder(result);
        allDevices = result;
        try {
            const QSet<qint64> gone = updateListOrder(allDevices);
            // Devices deleted from the box meanwhile leave the list too, so it does not show what
            // is no longer stored.
            allDevices.removeIf([&gone](const DeviceItem &d) { return gone.contains(d.id.get()); });
            // Without this a later save would take the new number for an unsaved edit and could
            // write it over a newer order.
            markListOrderStored(allDevices);
            deviceListVersion.increment();
        } catch (const std::exception &e) {
            storeWarn(QStringLiteral("applyManualHomeOrder persist failed: ") + errorText(e));
            failure = errorText(e);
            reload = true;
        }
        // Done out here because a catch handler cannot contain co_await. The list already has the
        // new order that failed to store, so it is loaded again.
        if (reload)
            co_await getAllDevice();
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    if (!failure.isEmpty())
        storeWarn(QStringLiteral("applyManualHomeOrder failed: ") + failure);
    mine->finish(true);
}

} // namespace kelzo
