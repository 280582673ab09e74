// The device store's records: writes, catalog check and demo list.

#include "core/data/device_data.h"

#include "core/common/error_text.h"
#include "core/common/host_address_key.h"
#include "core/services/service_provider.h"
#include "core/common/value_helpers.h"
#include "core/data/device_data_state.h"
#include "core/data/device_list_order.h"
#include "core/data/device_store_hooks.h"
#include "core/data/store_log.h"
#include "platform/app_paths.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QFile>
#include <QPromise>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <utility>
#include <vector>

namespace kelzo {

namespace {
QString what(const std::exception &e) { return errorText(e); }

// A demo sample's record is never written: its id is the sample list's and
// would land on the user's record of that id. What its page saves stays in
// the page's own copy for the visit.
bool staysInMemory(const DeviceItem &item)
{
    if (!item.demoSample)
        return false;
    storeLog(QStringLiteral("A demo sample is kept in memory only; nothing is stored"));
    return true;
}

// The search stops at the first sample, so a batch logs the message once. One sample is enough to
// keep the whole batch out of the store.
bool anyStaysInMemory(const QList<DeviceItem> &items)
{
    return std::any_of(items.cbegin(), items.cend(), [](const DeviceItem &item) { return staysInMemory(item); });
}

} // namespace

DeviceData::DeviceData(ServiceProvider &context) : m_context(context), m_state(std::make_unique<device_store::State>()) {}

// Either box may be null here, when the store has not been opened.
DeviceData::~DeviceData()
{
    if (m_state->devices)
        m_state->devices->close();
    if (m_state->settings)
        m_state->settings->close();
}

KvStore &DeviceData::kv() { return m_context.kv(); }

// Only a refusal because of a stale record leaves a text in m_lastWriteProblem. For other errors
// the text is emptied, so a caller does not show the reason of an earlier write.
void DeviceData::noteWriteProblem(const QString &context, const std::exception &e)
{
    if (const auto *stale = dynamic_cast<const StaleDeviceWriteError *>(&e)) {
        m_lastWriteProblem = stale->message();
        storeWarn(context + stale->detail() + QStringLiteral(": ") + stale->message());
        return;
    }
    // Any other failure has no words of the store's: the caller tells its own.
    m_lastWriteProblem.clear();
    storeWarn(context + what(e));
}

// The record is changed in place: it may get another list order, and after the write it holds what
// was stored, with its new id. False can also mean that the write went through but the reload
// after it failed.
QCoro::Task<bool> DeviceData::insertDevice(DeviceItem &item)
{
    if (staysInMemory(item))
        co_return true;
    // A record with a negative id has no listed entry of its own, so any equal order is a
    // collision. One with an id may keep the order that its own entry holds.
    const bool taken = item.id.get() < 0 ? DeviceListOrder::listOrderTaken(allDevices, item.listorder)
                                         : DeviceListOrder::listOrderTakenByOther(allDevices, item.listorder, item.id);
    if (taken)
        item.listorder = DeviceListOrder::nextListOrder(allDevices);
    if (!hasDevicesBox()) {
        m_lastWriteProblem.clear();
        storeWarn(QStringLiteral("Device store not available; the device cannot be persisted (in-memory mode)"));
        co_return false;
    }
    // Noted before the write, which replaces the id -1 in the copy.
    const bool fresh = item.id.get() == -1;
    // The write works on a copy, so a failure leaves the caller's id as it was.
    QList<DeviceItem> records{item};
    try {
        storeRecords(records, StoredKey::refuse);
    } catch (const std::exception &e) {
        noteWriteProblem(QStringLiteral("Failed to insert device: "), e);
        co_return false;
    }
    m_lastWriteProblem.clear();
    item = records.first();
    if (fresh)
        storeLog(QStringLiteral("Assigned new ID: %1").arg(item.id.get()));
    co_return co_await getAllDevice();
}

// Has three ways to end without a full insert: a batch holding a demo sample comes back unstored,
// a missing store gives an empty list, and a failed write is noted and thrown on to the caller.
QCoro::Task<QList<DeviceItem>> DeviceData::insertDevices(QList<DeviceItem> items)
{
    if (anyStaysInMemory(items))
        co_return items;
    if (items.isEmpty())
        co_return items;
    // Items join this working copy as they are given their order, so two items of one batch that
    // ask for the same order do not both get it.
    QList<DeviceItem> working = allDevices;
    for (DeviceItem &item : items) {
        const bool taken = item.id.get() < 0 ? DeviceListOrder::listOrderTaken(working, item.listorder)
                                             : DeviceListOrder::listOrderTakenByOther(working, item.listorder, item.id);
        if (taken)
            item.listorder = DeviceListOrder::nextListOrder(working);
        working.append(item);
    }
    if (!hasDevicesBox()) {
        m_lastWriteProblem.clear();
        storeWarn(QStringLiteral("Device store not available; the batch cannot be inserted (in-memory mode)"));
        co_return QList<DeviceItem>();
    }
    try {
        storeRecords(items, StoredKey::refuse);
    } catch (const std::exception &e) {
        noteWriteProblem(QStringLiteral("Failed to insert devices: "), e);
        throw;
    }
    m_lastWriteProblem.clear();
    // The result of the reload is not looked at: the items are written by now and are returned
    // either way.
    co_await getAllDevice();
    co_return items;
}

// Gives the addresses, with the kinds found at each, and the tags of the stored records. The scan
// over all entries is repeated only when the write count or the box differs from those of the last
// scan, so a write that is not counted would leave the answer out of date. The device box must be
// open.
const device_store::StoredIdentities &DeviceData::storedAddresses()
{
    auto &s = state();
    auto &kept = s.storedAddresses;
    // The box is compared as well as the count, because a reopened store may have another box
    // whose count happens to match.
    if (kept.writes == s.writes && kept.box.lock() == s.devices)
        return kept;
    QHash<QString, QSet<QString>> addresses;
    QSet<QString> tags;
    for (const KvEntry &entry : s.devices->entries()) {
        // A record that cannot be read holds no address anyone can see.
        if (!entry.value)
            continue;
        const auto address = entry.value->find("ipaddr");
        if (address != entry.value->end() && address->is_string())
            if (const QString key = hostAddressKey(address->get<QString>()); !key.isEmpty()) {
                // A record without a kind is noted under the empty kind, so its address is still
                // known as used.
                const auto kind = entry.value->find("kvId");
                addresses[key].insert(kind != entry.value->end() && kind->is_string() ? kind->get<QString>() : QString());
            }
        const auto tag = entry.value->find("tag");
        if (tag != entry.value->end() && tag->is_string())
            tags.insert(tag->get<QString>());
    }
    // The kept result is replaced only after the scan is through; if reading throws, the old one
    // stays with its old count and is not mistaken for a new one.
    kept.box = s.devices;
    kept.writes = s.writes;
    kept.addresses = std::move(addresses);
    kept.tags = std::move(tags);
    return kept;
}

// Sorts the batch into three lists: stored, skipped for a used address, and left out for a used
// tag. It is a plain function, not a coroutine, so no other write can come between the check and
// the insert. A missing store throws here, where insertDevices returns an empty list.
DeviceData::BatchInsert DeviceData::insertDevicesSkippingStoredAddresses(QList<DeviceItem> items, StoredTag tags,
                                                                          AddressKinds kinds)
{
    BatchInsert result;
    if (anyStaysInMemory(items)) {
        result.stored = std::move(items);
        return result;
    }
    if (items.isEmpty())
        return result;
    if (!hasDevicesBox()) {
        m_lastWriteProblem.clear();
        storeWarn(QStringLiteral("Device store not available; the batch cannot be inserted (in-memory mode)"));
        throw KvStoreError(QStringLiteral("The device store is not available"));
    }
    // From here to the write nothing waits: what is checked is what the write lands on.
    const device_store::StoredIdentities &stored = storedAddresses();
    QHash<QString, QSet<QString>> batchAddresses;
    QSet<QString> batchTags;
    // With AddressKinds::any a known address is enough. Otherwise the kind must match too: an
    // address held by kind "12" blocks another "12" but lets a "15" through.
    const auto taken = [kinds](const QHash<QString, QSet<QString>> &known, const QString &address, const QString &kind) {
        const auto it = known.constFind(address);
        return it != known.cend() && (kinds == AddressKinds::any || it->contains(kind));
    };
    // The orders in use are gathered once, so that each item needs a lookup instead of a pass over
    // the whole list.
    QSet<qint64> orders;
    for (const DeviceItem &device : std::as_const(allDevices))
        if (device.listorder.isSet())
            orders.insert(device.listorder.get());
    qint64 nextOrder = DeviceListOrder::nextListOrder(allDevices);
    QList<DeviceItem> writes;
    writes.reserve(items.size());
    for (DeviceItem &item : items) {
        const QString tag = item.tag.isSet() ? item.tag.get() : QString();
        if (tags == StoredTag::leaveOut && (stored.tags.contains(tag) || batchTags.contains(tag))) {
            result.tagTaken.append(std::move(item));
            continue;
        }
        // An item whose address gives no key is not compared by address, so several of them can be
        // stored from one batch.
        const QString address = hostAddressKey(item.ipaddr.isSet() ? item.ipaddr.get() : QString());
        const QString kind = item.kvId.isSet() ? item.kvId.get() : QString();
        if (!address.isEmpty() && (taken(stored.addresses, address, kind) || taken(batchAddresses, address, kind))) {
            result.skipped.append(std::move(item));
            continue;
        }
        if (!address.isEmpty())
            batchAddresses[address].insert(kind);
        // Reached only by items that will be written; one that was skipped or left out reserves no
        // address, tag or order.
        batchTags.insert(tag);
        // Takes the next free order when the item has none or asks for a used one. Say 4 is used
        // and nextOrder is 5, and three items ask for 4, 9 and 9. The first gets 5, the second
        // keeps 9 and moves nextOrder to 10, and the third gets 10.
        if (!item.listorder.isSet() || orders.contains(item.listorder.get()))
            item.listorder = nextOrder;
        orders.insert(item.listorder.get());
        nextOrder = std::max(nextOrder, item.listorder.get() + 1);
        writes.append(std::move(item));
    }
    // With nothing to write, the list and its version stay as they are, so nothing is told of a
    // change.
    if (writes.isEmpty())
        return result;
    try {
        storeRecords(writes, StoredKey::refuse);
    } catch (const std::exception &e) {
        noteWriteProblem(QStringLiteral("Failed to insert devices: "), e);
        throw;
    }
    m_lastWriteProblem.clear();
    // The batch is added to the kept identities, which were current before the write, and the new
    // write count is taken over. The next call then needs no scan of the store. Both must happen
    // after the write has succeeded, or a failed batch would count as stored.
    auto &kept = state().storedAddresses;
    for (auto it = batchAddresses.cbegin(); it != batchAddresses.cend(); ++it)
        kept.addresses[it.key()].unite(it.value());
    kept.tags.unite(batchTags);
    kept.writes = state().writes;
    // The written records join the list directly, without a reload. This has to come before they
    // are moved into the result.
    allDevices.append(writes);
    deviceListVersion.increment();
    result.stored = std::move(writes);
    return result;
}

QCoro::Task<bool> DeviceData::updateDevice(DeviceItem &record, bool refreshDeviceList)
{
    return writeRecord(record, nullptr, refreshDeviceList);
}

QCoro::Task<bool> DeviceData::editDevice(DeviceItem &record, DeviceEdit edit, bool refreshDeviceList)
{
    // The pointer to the edit is valid only until this function returns. That is enough because a
    // QCoro task starts at once and writeRecord has finished with the edit before it first waits.
    return writeRecord(record, &edit, refreshDeviceList);
}

QCoro::Task<bool> DeviceData::writeRecord(DeviceItem &item, const DeviceEdit *edit, bool refreshDeviceList)
{
    // Everything up to the write runs before the first wait: the caller's
    // record and edit are not used after it.
    if (staysInMemory(item)) {
        if (edit)
            (*edit)(item);
        co_return true;
    }
    // Tells after the wait whether this object still exists; its members may be used only while
    // the token has not expired.
    const auto alive = lifetime();
    try {
        if (!hasDevicesBox()) {
            m_lastWriteProblem.clear();
            storeWarn(QStringLiteral("Device store not available; the device cannot be updated (in-memory mode)"));
            co_return false;
        }
        // The id from before the write is kept, because the record has its final one afterwards
        // and the log line below depends on the difference.
        const qint64 id = item.id.get();
        QList<DeviceItem> records;
        if (edit) {
            // The edit is applied to the record that storedForEdit returns, not to the caller's.
            // The caller's record is rebased onto the result only after the write, so a failed
            // edit or write leaves it unchanged.
            DeviceItem edited = storedForEdit(item);
            (*edit)(edited);
            _preserveListOrderOnCollision(id, edited);
            records.append(std::move(edited));
            storeRecords(records);
            item.rebaseOnto(records.first());
        } else {
            _preserveListOrderOnCollision(id, item);
            records.append(item);
            storeRecords(records);
            item = records.first();
        }
        m_lastWriteProblem.clear();
        const qint64 key = item.id.get();
        if (id == -1)
            storeLog(QStringLiteral("Assigned new ID: %1").arg(key));
        // With a refresh the whole list is read again and its version goes up. Without one, the
        // listed record is only patched below and the version stays, so whoever watches the
        // version is not told.
        if (refreshDeviceList) {
            const bool ok = co_await getAllDevice();
            if (ok && !alive.expired())
                deviceListVersion.increment();
            co_return ok;
        }
        const DeviceItem &written = records.first();
        auto it = std::find_if(allDevices.begin(), allDevices.end(),
                               [key](const DeviceItem &d) { return d.id.get() == key; });
        if (it == allDevices.end()) {
            // A record that is not yet listed is added whole.
            allDevices.append(written);
        } else if (&*it != &item) {
            // When the caller's record is the listed one itself, it is up to date by now and this
            // branch is passed over. For any other, just these five fields are taken over; the
            // remaining listed fields wait for the next reload.
            const auto takePageFields = [&written](DeviceItem &listed) {
                listed.modenamelist = written.modenamelist;
                listed.portnamelist = written.portnamelist;
                listed.savemodelist = written.savemodelist;
                listed.data = written.data;
                listed.layoutData = written.layoutData;
            };
            takePageFields(*it);
            // Its read holds them as stored too, so that a write from it does
            // not count them as changes of its own.
            if (it->storeRead) {
                // The read is shared by pointer, so a changed copy takes its place and other
                // holders of the old read see no difference.
                auto read = std::make_shared<DeviceItemRead>(*it->storeRead);
                takePageFields(read->record);
                it->storeRead = std::move(read);
            }
        }
        co_return true;
    } catch (const std::exception &e) {
        noteWriteProblem(QStringLiteral("Failed to update device: "), e);
        co_return false;
    }
}

// Tells two cases apart: nothing at all when the store is unavailable or holds no such record, and
// an empty text when the record exists without a layout. An error while reading passes to the
// caller.
std::optional<QString> DeviceData::storedLayoutText(qint64 id) const
{
    if (!hasDevicesBox())
        return std::nullopt;
    const std::optional<Json> stored = state().devices->get(id);
    if (!stored || !stored->is_object())
        return std::nullopt;
    const auto text = stored->find("layoutData");
    return text != stored->end() && text->is_string() ? text->get<QString>() : QString();
}

QCoro::Task<bool> DeviceData::updateDeviceKeepingLayout(DeviceItem &item, bool refreshDeviceList)
{
    if (staysInMemory(item))
        co_return true;
    // Read and written with no wait between, so no layout write lands in between.
    try {
        // A record with id -1 has nothing stored yet and keeps its own layout, as does one that is
        // not found. For a stored record the stored layout wins, even when it is empty.
        if (item.id.get() != -1)
            if (const std::optional<QString> layout = storedLayoutText(item.id.get()))
                item.layoutData = *layout;
    } catch (const std::exception &e) {
        noteWriteProblem(QStringLiteral("Failed to read the stored layout of the device: "), e);
        co_return false;
    }
    co_return co_await updateDevice(item, refreshDeviceList);
}

// Merges three states of the record: as the list read it, as the store holds it now, and as the
// map wants it. Without a listed record that remembers its read there is nothing to compare with,
// and the map is stored as it stands. A record deleted in the meantime is refused, not created
// again.
QCoro::Task<bool> DeviceData::updateDeviceFromMap(qint64 id, Json map)
{
    if (!hasDevicesBox()) {
        m_lastWriteProblem.clear();
        storeWarn(QStringLiteral("Device store not available; the device cannot be updated from the map (in-memory mode)"));
        co_return false;
    }
    try {
        const auto alive = lifetime();
        auto &s = state();
        const std::optional<Json> stored = s.devices->get(id);
        if (!stored)
            throw StaleDeviceWriteError(kDeletedSinceRead, QStringLiteral("device %1 is no longer stored").arg(id));
        // The map is the listed record with the writer's changes: the keys it
        // leaves as listed keep what is stored now, which may be newer.
        Json toStore = map;
        const auto listed = std::find_if(allDevices.cbegin(), allDevices.cend(),
                                         [id](const DeviceItem &d) { return d.id.get() == id; });
        if (listed != allDevices.cend() && listed->storeRead && stored->is_object() && map.is_object()) {
            // Compares write counts: an identity change at write 7 refuses a map based on a read
            // at write 5 and lets one from write 9 pass. An id without a recorded change counts as
            // 0 and passes.
            if (s.identityChanged.value(id, 0) > listed->storeRead->storeWrites)
                throw StaleDeviceWriteError(kReplacedSinceRead,
                                            QStringLiteral("another device is stored under id %1 since it was read").arg(id));
            const Json base = listed->storeRead->record.toMap();
            // Starting from the stored record keeps the keys that the map does not mention, apart
            // from address and login, which are settled further down.
            toStore = *stored;
            for (auto it = map.begin(); it != map.end(); ++it) {
                // Suppose the read held 3 and the store now holds 5. A map with 3 changes nothing
                // and 5 stays; a map with 4 is a change and replaces the 5.
                const auto was = base.find(it.key());
                if (was != base.end() && *was == *it)
                    continue;
                const auto kept = toStore.find(it.key());
                // Such a field is merged inside its text, so changes to different parts can both
                // survive. This needs a text in all three states; otherwise the writer's value
                // replaces the stored one.
                if (mergesKeyByKey(it.key()) && was != base.end() && kept != toStore.end() && it->is_string()
                    && was->is_string() && kept->is_string())
                    toStore[it.key()] = mergedRecordText(it.key(), kept->get<QString>(), it->get<QString>(), was->get<QString>());
                else
                    toStore[it.key()] = *it;
            }
            // A login is one value, and with its address too when the two
            // were changed together, as a record's write takes them
            // (DeviceItem::takeChangesOf).
            const auto changedFromRead = [&base](const Json &object, const char *key) {
                const auto was = base.find(key);
                const auto now = object.find(key);
                if (was == base.end() || now == object.end())
                    return (was == base.end()) != (now == object.end());
                return *was != *now;
            };
            // Either half of the login marks the whole login as changed, so a new password also
            // carries the user name along.
            const auto changesOf = [&changedFromRead](const Json &object) {
                return AddressAndLogin{changedFromRead(object, "ipaddr"),
                                       changedFromRead(object, "username") || changedFromRead(object, "password")};
            };
            // What the map holds as the store does now is no change of the
            // writer's: it takes no other writer's login or address with it.
            const auto asStored = [&stored, &map](std::initializer_list<const char *> keys) {
                for (const char *key : keys) {
                    const auto held = stored->find(key);
                    const auto now = map.find(key);
                    if ((held == stored->end()) != (now == map.end()) || (now != map.end() && *held != *now))
                        return false;
                }
                return true;
            };
            // Say the read had user "a", and both the store and the map now have "b". Against the
            // read that is a change, but the map already agrees with the store, so the login is
            // dropped from the writer's changes if the password agrees too.
            AddressAndLogin writer = changesOf(map);
            writer.address = writer.address && !asStored({"ipaddr"});
            writer.login = writer.login && !asStored({"username", "password"});
            const AddressAndLogin taken = addressAndLoginTaken(writer, changesOf(*stored));
            // Overrides what the loop above decided key by key. The keys of a group come from the
            // map together, and one that the map lacks is erased, so a user name of one writer is
            // not paired with the password of another.
            const auto takeFromMap = [&map, &toStore](std::initializer_list<const char *> keys) {
                for (const char *key : keys) {
                    if (const auto now = map.find(key); now != map.end())
                        toStore[key] = *now;
                    else
                        toStore.erase(key);
                }
            };
            if (taken.address)
                takeFromMap({"ipaddr"});
            if (taken.login)
                takeFromMap({"username", "password"});
        }
        s.devices->put(id, toStore);
        // Counted after the write has succeeded; storedAddresses relies on the count to notice
        // that its kept result is out of date.
        countWrite();
        m_lastWriteProblem.clear();
        const bool ok = co_await getAllDevice();
        if (ok && !alive.expired())
            deviceListVersion.increment();
        co_return ok;
    } catch (const std::exception &e) {
        noteWriteProblem(QStringLiteral("Failed to update device from map: "), e);
        co_return false;
    }
}

// The hook before deletion runs only for a listed device, while the removal itself is tried for
// any id. Nothing is caught here, so an error of the removal reaches the caller that awaits it.
QCoro::Task<bool> DeviceData::deleteDevice(qint64 id)
{
    auto it = std::find_if(allDevices.cbegin(), allDevices.cend(), [id](const DeviceItem &d) { return d.id.get() == id; });
    if (it != allDevices.cend()) {
        const auto alive = lifetime();
        co_await m_context.storeHooks().beforeDeviceDeleted(*it);
        // The object may have gone while the hook ran. The iterator is not used from here on
        // either, since the list may have changed during the wait.
        if (alive.expired())
            co_return false;
    }
    if (!hasDevicesBox()) {
        storeWarn(QStringLiteral("Device store not available; the device cannot be deleted (in-memory mode)"));
        co_return false;
    }
    state().devices->remove(id);
    countWrite({id});
    // Dropped with the record, so that a later one under the same id does not inherit the mark.
    catalogMismatches.remove(id);
    co_return co_await getAllDevice();
}

// Records the catalog cannot vouch for are kept and marked, never deleted: a
// peer or a newer version may know their model. The check runs at every
// reload of the home list, so a sound record costs no log line of its own:
// one summary line says what was found. Repairs are written in one batch and
// one reload, however many records need them.
QCoro::Task<void> DeviceData::checkDbEntries(QList<DeviceItem> devices, QList<ProductItem> products)
{
    const auto alive = lifetime();
    // Each model id's first catalog entry, and whether the catalog has it more than once.
    QHash<qint64, std::pair<qsizetype, bool>> productOfModel;
    productOfModel.reserve(products.size());
    for (qsizetype i = 0; i < products.size(); ++i) {
        const auto found = productOfModel.find(products.at(i).id);
        if (found == productOfModel.end())
            productOfModel.insert(products.at(i).id, {i, false});
        else
            found->second = true;
    }
    // Holds a copy of the device with the catalog's values and the log lines for it, which are
    // written only once the repair is stored.
    struct Repair {
        DeviceItem device;
        QStringList lines;
    };
    std::vector<Repair> repairs;
    QList<qint64> unknownModel;
    QSet<qint64> duplicateModelsSaid;
    qsizetype correct = 0;
    for (DeviceItem device : devices) {
        const qint64 modelId = device.modelid;
        const auto found = productOfModel.constFind(modelId);
        if (found == productOfModel.constEnd()) {
            unknownModel.append(device.id.get());
            catalogMismatches.insert(device.id, QStringLiteral("model not in catalog"));
            continue;
        }
        // Said once for each model in a run, however many devices share it.
        if (found->second && !duplicateModelsSaid.contains(modelId)) {
            duplicateModelsSaid.insert(modelId);
            storeWarn(QStringLiteral("checkDbEntries - duplicate catalog entries for modelId %1; using the first").arg(modelId));
        }
        const ProductItem &product = products.at(found->first);
        QStringList lines;
        // A former kind is replaced first, then compared with the catalog. If the new kind
        // matches, the migration line is the only one; if not, the catalog's kind wins and a
        // second line is added.
        const auto former = m_formerKinds.constFind(device.kvId.get());
        if (former != m_formerKinds.constEnd()) {
            lines << QStringLiteral("checkDbEntries - Migrated kvId from %1 to %2 for device %3")
                         .arg(device.kvId.get(), former.value())
                         .arg(device.id.get());
            device.kvId = former.value();
        }
        if (device.kvId.get() != product.kvId) {
            device.kvId = product.kvId;
            lines << QStringLiteral("checkDbEntries - Missing kvId has been added");
        }
        if (device.kvIdAlt.get() != product.kvIdAlt) {
            device.kvIdAlt = product.kvIdAlt;
            lines << QStringLiteral("checkDbEntries - Missing kvIdAlt has been added");
        }
        if (device.displayName.get() != product.displayName) {
            device.displayName = product.displayName;
            lines << QStringLiteral("checkDbEntries - Missing displayName has been added");
        }
        if (lines.isEmpty()) {
            ++correct;
            // Clears a mark that an earlier check may have left.
            catalogMismatches.remove(device.id);
        } else {
            // The mark of a device under repair is left alone until the outcome of the write is
            // known.
            repairs.push_back({std::move(device), std::move(lines)});
        }
    }

    QList<qint64> repairFailed;
    // The repairs share one write and one reload, so they share their outcome: a single failure
    // marks all of them as failed.
    if (!repairs.empty()) {
        QString failure;
        try {
            if (!hasDevicesBox())
                throw KelzoException(QStringLiteral("the record could not be saved"));
            // The list was read before: only the catalog's fields are written,
            // onto each record as it is stored now, so what a page or a layout
            // saved since stays, and a record deleted since is not brought back.
            // Read and written with no wait in between.
            QList<DeviceItem> records;
            for (const Repair &repair : repairs) {
                std::optional<DeviceItem> current = storedRecordOf(repair.device);
                if (!current)
                    continue;
                current->kvId = repair.device.kvId;
                current->kvIdAlt = repair.device.kvIdAlt;
                current->displayName = repair.device.displayName;
                // The current record is checked against the list once more, as its order may clash
                // with another device's by now.
                _preserveListOrderOnCollision(current->id.get(), *current);
                records.append(std::move(*current));
            }
            storeRecords(records);
            const bool loaded = co_await getAllDevice();
            if (alive.expired())
                co_return;
            if (!loaded)
                throw KelzoException(QStringLiteral("the record could not be saved"));
            deviceListVersion.increment();
        } catch (const std::exception &e) {
            failure = what(e);
        }
        // Needed besides the check inside the block, because a reload that throws skips that one,
        // and the marks below are members.
        if (alive.expired())
            co_return;
        if (!failure.isEmpty())
            storeWarn(QStringLiteral("checkDbEntries - unable to update device: ") + failure);
        for (const Repair &repair : repairs) {
            if (!failure.isEmpty()) {
                repairFailed.append(repair.device.id.get());
                catalogMismatches.insert(repair.device.id, QStringLiteral("update failed: ") + failure);
                continue;
            }
            for (const QString &line : repair.lines)
                storeLog(line);
            catalogMismatches.remove(repair.device.id);
        }
    }

    // The three groups add up: of 10 devices with 1 unknown model and 2 failed repairs, the line
    // reports 7 correct and 0 repaired and then lists the kept ids.
    QString summary = QStringLiteral("checkDbEntries - checked %1 devices: %2 correct, %3 repaired")
                          .arg(devices.size())
                          .arg(correct)
                          .arg(qsizetype(repairs.size()) - repairFailed.size());
    if (!unknownModel.isEmpty())
        summary += QStringLiteral("; kept %1 whose model is not in this catalog (ids %2)")
                       .arg(unknownModel.size())
                       .arg(boundedIdList(unknownModel));
    if (!repairFailed.isEmpty())
        summary += QStringLiteral("; kept %1 unchanged that could not be repaired (ids %2)")
                       .arg(repairFailed.size())
                       .arg(boundedIdList(repairFailed));
    if (unknownModel.isEmpty() && repairFailed.isEmpty())
        storeLog(summary);
    else
        storeWarn(summary);
}

QCoro::Task<QList<DeviceItem>> DeviceData::getAllDemoDevice(QList<ProductItem> products)
{
    // Emptied first, so a list that cannot be read leaves no samples of an earlier call behind.
    allDemoDevices = QList<DeviceItem>();
    QFile file(m_context.paths().dataFile(QStringLiteral("source/json/deviceList.json")));
    if (!file.open(QIODevice::ReadOnly))
        throw KelzoException(QStringLiteral("Cannot read the demo device list: ") + file.errorString());
    const Json list = jsonDecode(QString::fromUtf8(file.readAll()));
    if (!list.is_array())
        throw KelzoException(QStringLiteral("The demo device list is not a list"));
    QList<DeviceItem> demos;
    for (const Json &map : list) {
        demos.append(DeviceItem::fromMap(map));
        // This mark is what makes the write functions keep the sample out of the store, where its
        // id could belong to a user's record.
        demos.last().demoSample = true;
    }
    // The pointers lead into the task's own copy of the products, which stays unchanged during the
    // sort.
    auto productOf = [&products](const DeviceItem &d) -> const ProductItem * {
        for (const ProductItem &p : products)
            if (p.kvId == d.kvId.get())
                return &p;
        return nullptr;
    };
    // Records without a catalog entry compare equal to all; a stable merge
    // sort stays well-defined with such a comparison.
    std::stable_sort(demos.begin(), demos.end(), [&](const DeviceItem &a, const DeviceItem &b) {
        const ProductItem *pa = productOf(a);
        const ProductItem *pb = productOf(b);
        return pa && pb && pa->modelName < pb->modelName;
    });
    // Set only after the whole list has been read and sorted, so a bad entry does not leave half a
    // list.
    allDemoDevices = demos;
    // Not the member: the task's promise moves from an lvalue it is given.
    co_return demos;
}

} // namespace kelzo
