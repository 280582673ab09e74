// The device store's account of its writes: what each record was read from,
// the fields a write changed since, and the batch writes built on them, so
// that no write puts back what another writer stored after it read.
#include "core/data/device_data.h"

#include "core/data/device_data_state.h"

namespace kelzo {

namespace {

QString labelOf(const DeviceItem &item)
{
    return item.tag.isSet() ? item.tag.get() : QString();
}

// The read the record carries of this key, if any.
const DeviceItemRead *readOf(qint64 key, const DeviceItem &item)
{
    const DeviceItemRead *read = item.storeRead.get();
    return read && read->record.id.isSet() && read->record.id.get() == key ? read : nullptr;
}

std::shared_ptr<const DeviceItemRead> readAs(const DeviceItem &record, quint64 storeWrites)
{
    auto read = std::make_shared<DeviceItemRead>();
    read->record = record;
    read->record.storeRead.reset();
    read->storeWrites = storeWrites;
    return read;
}

} // namespace

quint64 DeviceData::storedListVersion() const
{
    return state().writes;
}

void DeviceData::markWritten(DeviceItem &record) const
{
    record.storeRead = readAs(record, state().writes);
}

void DeviceData::markStoreReads(QList<DeviceItem> &records, quint64 readAt) const
{
    for (DeviceItem &record : records)
        record.storeRead = readAs(record, readAt);
}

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

DeviceData::RecordWrite DeviceData::recordToWrite(qint64 key, const DeviceItem &item) const
{
    const auto &s = state();
    const DeviceItemRead *read = readOf(key, item);
    std::optional<Json> stored;
    std::optional<DeviceItem> current;
    try {
        stored = s.devices->get(key);
        if (stored)
            current = DeviceItem::fromMap(*stored);
    } catch (const std::exception &) {
        // An entry that cannot be read is replaced by the record as the writer has it.
    }
    RecordWrite write;
    if (!stored) {
        // A key the store removed in this run is never written again by a
        // writer that cannot show it read the key afterwards.
        if (read || s.identityChanged.contains(key))
            throw StaleDeviceWriteError(QStringLiteral("Device %1 (%2) was deleted after it was read; it is not stored again")
                                            .arg(key)
                                            .arg(labelOf(item)));
        write.record = item;
        write.newDevice = true;
        return write;
    }
    if (read && s.identityChanged.value(key, 0) > read->storeWrites)
        throw StaleDeviceWriteError(
            QStringLiteral("Another device is stored under id %1 since %2 was read; it is not stored over it")
                .arg(key)
                .arg(labelOf(read->record)));
    if (read && current) {
        write.record = *current;
        write.record.takeChangesOf(item, read->record);
        write.record.id = key;
    } else {
        write.record = item;
    }
    write.unchanged = current && *current == write.record;
    return write;
}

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

void DeviceData::storeRecords(QList<DeviceItem> &records)
{
    if (!hasDevicesBox())
        throw KvStoreError(QStringLiteral("The device store is not available"));
    auto &s = state();
    qint64 next = newId();
    QList<DeviceItem> written;
    written.reserve(records.size());
    QList<qint64> newDevices;
    std::vector<std::pair<KvKey, Json>> batch;
    for (const DeviceItem &record : std::as_const(records)) {
        RecordWrite write;
        if (record.id.get() == -1) {
            write.record = record;
            write.record.id = next++;
            write.newDevice = true;
        } else {
            write = recordToWrite(record.id.get(), record);
            next = std::max(next, record.id.get() + 1);
        }
        const qint64 key = write.record.id.get();
        if (write.newDevice)
            newDevices.append(key);
        if (!write.unchanged)
            batch.emplace_back(key, write.record.toMap());
        written.append(std::move(write.record));
    }
    if (!batch.empty()) {
        s.devices->putAll(batch);
        ++s.writes;
        for (const qint64 key : std::as_const(newDevices))
            s.identityChanged.insert(key, s.writes);
    }
    for (DeviceItem &record : written)
        markWritten(record);
    records = std::move(written);
}

void DeviceData::replaceAllRecords(QList<DeviceItem> &records, const QSet<qint64> &sameDevices)
{
    if (!hasDevicesBox())
        throw KvStoreError(QStringLiteral("The device store is not available"));
    auto &s = state();
    QSet<qint64> before;
    for (const KvKey &key : s.devices->keys())
        if (const qint64 *id = std::get_if<qint64>(&key))
            before.insert(*id);
    std::vector<std::pair<KvKey, Json>> entries;
    entries.reserve(size_t(records.size()));
    for (const DeviceItem &record : std::as_const(records))
        entries.emplace_back(record.id.get(), record.toMap());
    s.devices->replaceAll(entries);
    const QHash<qint64, quint64> previous = s.identityChanged;
    ++s.writes;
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
