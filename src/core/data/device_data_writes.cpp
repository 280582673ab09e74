// The device store's account of its writes: what each record was read from,
// the fields a write changed since, and the batch writes built on them, so
// that no write puts back what another writer stored after it read.
#include "core/data/device_data.h"

#include "core/data/device_data_state.h"

#include <algorithm>

namespace kelzo {

namespace {

QString labelOf(const DeviceItem &item)
{
    return item.tag.isSet() ? item.tag.get() : QString();
}

// The read the record carries of this key, if any.
const DeviceItemRead *readOf(qint64 key, const DeviceItem &item)
{
    // A read of another key counts as none: an item read as 3 and then given id 8 has no read of
    // 8. The pointer is owned by the item's storeRead and must not outlive it.
    const DeviceItemRead *read = item.storeRead.get();
    return read && read->record.id.isSet() && read->record.id.get() == key ? read : nullptr;
}

std::shared_ptr<const DeviceItemRead> readAs(const DeviceItem &record, quint64 storeWrites)
{
    auto read = std::make_shared<DeviceItemRead>();
    read->record = record;
    // The copy drops its own read, or each snapshot would keep the one before it alive in a
    // growing chain.
    read->record.storeRead.reset();
    read->storeWrites = storeWrites;
    return read;
}

} // namespace

// Call after the box has taken the write. The count rises first, so new keys get this write's
// number: from 4, a new device 9 is noted at 5, and a read of key 9 made at 4 is then stale.
void DeviceData::countWrite(const QList<qint64> &newDevices)
{
    auto &s = state();
    ++s.writes;
    for (const qint64 key : newDevices)
        s.identityChanged.insert(key, s.writes);
}

// Takes the record as it stands for the stored state at the present count. After a write it must
// follow countWrite, or a new device's record would look older than its own key.
void DeviceData::markWritten(DeviceItem &record) const
{
    record.storeRead = readAs(record, state().writes);
}

// The count passed in is that of the moment the box was read, so that replacements made since then
// still show the records as stale.
void DeviceData::markStoreReads(QList<DeviceItem> &records, quint64 readAt) const
{
    for (DeviceItem &record : records)
        record.storeRead = readAs(record, readAt);
}

// Moves only the number in the remembered read. With A and 4 read and B and 2 in the record, the
// base becomes A and 2, so the change to B still counts as unsaved. The old write count stays, as
// the box was not read again.
void DeviceData::markListOrderStored(QList<DeviceItem> &records)
{
    for (DeviceItem &record : records) {
        if (!record.storeRead || record.storeRead->record.listorder == record.listorder)
            continue;
        DeviceItem base = record.storeRead->record;
        base.listorder = record.listorder;
        record.storeRead = readAs(base, record.storeRead->storeWrites);
    }
}

// Throws if the item's device was deleted or replaced since its read. An absent key passes only if
// the item has no read of it and the key's device never changed in this run.
void DeviceData::refuseStale(qint64 key, const DeviceItemRead *read, bool stored, const DeviceItem &item) const
{
    const auto &s = state();
    // A key the store removed in this run is never written again by a
    // writer that cannot show it read the key afterwards.
    if (!stored && (read || s.identityChanged.contains(key)))
        throw StaleDeviceWriteError(kDeletedSinceRead,
                                    QStringLiteral("device %1 (%2) was deleted after it was read").arg(key).arg(labelOf(item)));
    // A key noted at write 5 refuses a read made at 4 and accepts one made at 5. Keys never noted
    // count as 0 and pass.
    if (stored && read && s.identityChanged.value(key, 0) > read->storeWrites)
        throw StaleDeviceWriteError(kReplacedSinceRead,
                                    QStringLiteral("another device is stored under id %1 since %2 was read")
                                        .arg(key)
                                        .arg(labelOf(read->record)));
}

// Works out what to store for one key without writing: the item itself for a free key, a merge if
// it was read before, or the whole item over a stored record if the caller allows that.
DeviceData::RecordWrite DeviceData::recordToWrite(qint64 key, const DeviceItem &item, StoredKey storedKey) const
{
    const DeviceItemRead *read = readOf(key, item);
    // A row that cannot be read fails the write: it is not taken for a free key.
    const std::optional<Json> stored = state().devices->get(key);
    refuseStale(key, read, stored.has_value(), item);
    RecordWrite write;
    if (!stored) {
        write.record = item;
        write.newDevice = true;
        return write;
    }
    if (!read && storedKey == StoredKey::refuse)
        throw StaleDeviceWriteError(kIdTaken.arg(key), QStringLiteral("id %1 holds a stored device").arg(key));
    const DeviceItem current = DeviceItem::fromMap(*stored);
    if (read) {
        // Starts from the stored record and takes over only what the item changed since its read.
        // If A and order 1 were read, another writer stored order 3 and the item now says B, the
        // result is B with order 3.
        write.record = current;
        write.record.takeChangesOf(item, read->record);
        write.record.id = key;
    } else {
        write.record = item;
    }
    write.unchanged = current == write.record;
    return write;
}

// Gives the record as stored now, for a caller about to edit it, and throws if its device is gone
// or replaced.
DeviceItem DeviceData::storedForEdit(const DeviceItem &record) const
{
    const qint64 key = record.id.get();
    const std::optional<Json> stored = state().devices->get(key);
    refuseStale(key, readOf(key, record), stored.has_value(), record);
    // Still needed after refuseStale, which lets an absent key pass when the record has no read
    // and the key never changed.
    if (!stored)
        throw StaleDeviceWriteError(kDeletedSinceRead, QStringLiteral("device %1 is not stored").arg(key));
    DeviceItem current = DeviceItem::fromMap(*stored);
    markWritten(current);
    return current;
}

// Returns nothing, where storedForEdit throws, for a device that is gone, replaced or cannot be
// decoded. An error from the box read itself still reaches the caller.
std::optional<DeviceItem> DeviceData::storedRecordOf(const DeviceItem &read) const
{
    if (!hasDevicesBox() || !read.id.isSet())
        return std::nullopt;
    const auto &s = state();
    const qint64 key = read.id.get();
    if (const DeviceItemRead *was = readOf(key, read); was && s.identityChanged.value(key, 0) > was->storeWrites)
        return std::nullopt;
    const std::optional<Json> stored = s.devices->get(key);
    if (!stored)
        return std::nullopt;
    std::optional<DeviceItem> current;
    try {
        current = DeviceItem::fromMap(*stored);
    } catch (const std::exception &) {
        return std::nullopt;
    }
    markWritten(*current);
    return current;
}

QList<DeviceItem> DeviceData::storedRecords() const
{
    QList<DeviceItem> records;
    if (!hasDevicesBox())
        return records;
    for (const KvEntry &entry : state().devices->entries()) {
        if (!entry.value)
            continue;
        try {
            DeviceItem record = DeviceItem::fromMap(*entry.value);
            markWritten(record);
            records.append(std::move(record));
        } catch (const std::exception &) {
            // Unreadable for the list too: no writer sees it.
        }
    }
    // Stable, so records with equal numbers keep the sequence in which the box lists them.
    std::stable_sort(records.begin(), records.end(), [](const DeviceItem &a, const DeviceItem &b) {
        return a.listorder.get() < b.listorder.get();
    });
    return records;
}

// Each record is checked before the single batch write, so one refusal throws with nothing stored
// and the caller's list untouched. On success the list holds the merged records in the same
// sequence, with their ids. An id of -1 asks for a new one.
void DeviceData::storeRecords(QList<DeviceItem> &records, StoredKey storedKey)
{
    if (!hasDevicesBox())
        throw KvStoreError(QStringLiteral("The device store is not available"));
    // New ids come after every id the box ever gave and the explicit ids
    // before them in the batch, and are none of the batch's explicit ids.
    const std::optional<qint64> highest = state().devices->highestIntKeyEver();
    // With 7 as the highest id ever and a batch of new, 8, new, the first new device skips the
    // named 8 and gets 9, the last gets 10.
    qint64 next = highest ? *highest + 1 : 0;
    QSet<qint64> named;
    for (const DeviceItem &record : std::as_const(records))
        if (record.id.get() != -1)
            named.insert(record.id.get());
    QList<DeviceItem> written;
    written.reserve(records.size());
    QList<qint64> newDevices;
    std::vector<std::pair<KvKey, Json>> batch;
    for (const DeviceItem &record : std::as_const(records)) {
        RecordWrite write;
        if (record.id.get() == -1) {
            while (named.contains(next))
                ++next;
            write.record = record;
            write.record.id = next++;
            write.newDevice = true;
        } else {
            write = recordToWrite(record.id.get(), record, storedKey);
            next = std::max(next, record.id.get() + 1);
        }
        const qint64 key = write.record.id.get();
        if (write.newDevice)
            newDevices.append(key);
        // An unchanged record is not written, yet it is still returned and marked below.
        if (!write.unchanged)
            batch.emplace_back(key, write.record.toMap());
        written.append(std::move(write.record));
    }
    if (!batch.empty()) {
        state().devices->putAll(batch);
        countWrite(newDevices);
    }
    for (DeviceItem &record : written)
        markWritten(record);
    records = std::move(written);
}

// Makes the given records the box's whole content under the ids they carry, with no check for
// stale reads. Keys count as holding another device afterwards unless the caller names them as the
// same and they were stored before.
void DeviceData::replaceAllRecords(QList<DeviceItem> &records, const QSet<qint64> &sameDevices)
{
    if (!hasDevicesBox())
        throw KvStoreError(QStringLiteral("The device store is not available"));
    auto &s = state();
    // Collected before the replacement, since the box can no longer name the dropped keys
    // afterwards.
    QSet<qint64> before;
    for (const KvKey &key : s.devices->keys())
        if (const qint64 *id = std::get_if<qint64>(&key))
            before.insert(*id);
    std::vector<std::pair<KvKey, Json>> entries;
    entries.reserve(size_t(records.size()));
    for (const DeviceItem &record : std::as_const(records))
        entries.emplace_back(record.id.get(), record.toMap());
    s.devices->replaceAll(entries);
    // Copied before the loop below overwrites the entries that devices staying the same need back.
    const QHash<qint64, quint64> previous = s.identityChanged;
    countWrite();
    // Marks dropped keys too, so an old read cannot bring them back. If 1, 2, 3 become 1, 2, 4
    // with only 1 the same, then 2, 3 and 4 get this write's number and 1 regains its former
    // entry.
    for (const qint64 id : std::as_const(before))
        s.identityChanged.insert(id, s.writes);
    for (DeviceItem &record : records) {
        const qint64 id = record.id.get();
        if (sameDevices.contains(id) && before.contains(id)) {
            if (previous.contains(id))
                s.identityChanged.insert(id, previous.value(id));
            else
                s.identityChanged.remove(id);
        } else
            s.identityChanged.insert(id, s.writes);
        markWritten(record);
    }
}

} // namespace kelzo
