#include "core/tools/network_scanner/device_list_importer.h"

#include "core/add_edit/device_form_rules.h"
#include "core/common/host_address_key.h"
#include "core/data/device_data.h"
#include "core/data/device_list_order.h"
#include "core/tools/network_scanner/scan_abort.h"

#include <QCoro/QCoroTimer>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <chrono>
#include <utility>

namespace kelzo::scanner {

namespace {

QString tagTaken(const QString &trimmed)
{
    return QStringLiteral("Tag \"%1\" already exists").arg(trimmed);
}

QString addressTaken(const QString &ip, const QString &tag)
{
    return QStringLiteral("IP %1 is already in your device list (%2)").arg(ip, tag);
}

// The tags and addresses validation runs against: the list as the import
// found it, and what the import itself stored since. What another writer
// stored meanwhile the store's batch write leaves out.
struct KnownDevices {
    QSet<QString> tags;
    // Address (its hostAddressKey) to the tag of the first device that has it.
    QHash<QString, QString> addresses;

    explicit KnownDevices(const QList<DeviceItem> &devices)
    {
        for (const DeviceItem &device : devices) {
            const QString tag = device.tag.isSet() ? device.tag.get() : QString();
            if (device.tag.isSet())
                tags.insert(tag);
            if (!device.ipaddr.isSet())
                continue;
            const QString key = hostAddressKey(device.ipaddr.get());
            if (!key.isEmpty() && !addresses.contains(key))
                addresses.insert(key, tag);
        }
    }
};

// A draft that passed validation, waiting for its batch's write.
struct Pending {
    qsizetype draft;
    DeviceItem item;
};

} // namespace

QCoro::Task<DeviceImportResult> DeviceListImporter::importDrafts(QList<DeviceImportDraft> drafts,
                                                                 std::shared_ptr<const ScanAbort> stop)
{
    DeviceData &store = m_devices;
    const auto stopped = [&stop] { return stop && stop->fired(); };
    co_await store.getAllDevice();
    KnownDevices known(store.allDevices);
    qint64 order = DeviceListOrder::nextListOrder(store.allDevices);
    DeviceImportResult result;
    qsizetype next = 0;
    while (next < drafts.size()) {
        // The loop runs between two batches: a caller that went meanwhile is heard here.
        if (next > 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        // The drafts' checks below wait for nothing: the stop can only have
        // come before the batch begins.
        if (stopped()) {
            result.stopped = true;
            break;
        }
        QList<Pending> batch;
        // Errors of this batch's drafts by position, put in draft order once it is written.
        QList<std::pair<qsizetype, QString>> errors;
        while (next < drafts.size() && batch.size() < kBatchHosts) {
            const qsizetype index = next++;
            const DeviceImportDraft &draft = drafts.at(index);
            if (!draft.host || !draft.host->canImport()) {
                ++result.skipped;
                continue;
            }
            const ScannedHost &host = *draft.host;
            const QString tag = host.tag.trimmed();
            const QString address = hostAddressKey(host.ip);
            std::optional<QString> problem;
            if (const QString bad = ipAddressError(host.ip); !bad.isEmpty())
                problem = bad;
            else if (tag.isEmpty())
                problem = QStringLiteral("Tag is required");
            else if (known.tags.contains(tag))
                problem = tagTaken(tag);
            else if (const auto taken = known.addresses.constFind(address); taken != known.addresses.cend())
                problem = addressTaken(host.ip, *taken);
            if (problem) {
                ++result.failed;
                errors.append({index, host.ip + QStringLiteral(": ") + *problem});
                continue;
            }
            known.tags.insert(tag);
            known.addresses.insert(address, tag);
            batch.append(Pending{index, buildDeviceItem(host, order++, draft.product)});
        }
        QList<DeviceItem> items;
        items.reserve(batch.size());
        for (const Pending &pending : std::as_const(batch))
            items.append(pending.item);
        const auto forget = [&known](const DeviceItem &item) {
            known.tags.remove(item.tag.get());
            known.addresses.remove(hostAddressKey(item.ipaddr.get()));
        };
        try {
            const DeviceData::BatchInsert written =
                store.insertDevicesSkippingStoredAddresses(std::move(items), DeviceData::StoredTag::leaveOut);
            result.imported += int(written.stored.size());
            result.skipped += int(written.skipped.size());
            for (const DeviceItem &item : written.skipped) {
                result.storedMeanwhile.append(item.ipaddr.get());
                forget(item);
            }
            // A tag another window or agent stored meanwhile is taken as one
            // the list held: that draft fails with the tag's words.
            for (const DeviceItem &item : written.tagTaken) {
                ++result.failed;
                const auto pending = std::find_if(batch.cbegin(), batch.cend(), [&item](const Pending &p) {
                    return p.item.ipaddr.get() == item.ipaddr.get() && p.item.tag.get() == item.tag.get();
                });
                errors.append({pending == batch.cend() ? qsizetype(0) : pending->draft,
                               item.ipaddr.get() + QStringLiteral(": ") + tagTaken(item.tag.get())});
                known.addresses.remove(hostAddressKey(item.ipaddr.get()));
            }
        } catch (const std::exception &) {
            for (const Pending &pending : std::as_const(batch)) {
                ++result.failed;
                errors.append({pending.draft, pending.item.ipaddr.get() + QStringLiteral(": failed to save device")});
                forget(pending.item);
            }
        }
        std::sort(errors.begin(), errors.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        for (const auto &error : std::as_const(errors))
            result.errors.append(error.second);
    }
    // One load for the whole import: the list then is the store's, whatever
    // loaded while it ran.
    if (result.imported > 0)
        co_await store.getAllDevice();
    co_return result;
}

DeviceItem DeviceListImporter::buildDeviceItem(const ScannedHost &host, qint64 listOrder, const ProductItem &product)
{
    DeviceItem item;
    item.id = -1;
    item.modelid = product.id;
    item.kvId = product.kvId;
    item.kvIdAlt = product.kvIdAlt;
    item.displayName = product.displayName;
    item.tag = host.tag.trimmed();
    item.ipaddr = host.ip;
    item.username = host.username;
    item.password = host.password;
    item.modenamelist = QString();
    item.portnamelist = QString();
    item.savemodelist = QString();
    item.data = QString();
    item.layoutData = QString();
    item.listorder = listOrder;
    return item;
}

std::optional<QString> DeviceListImporter::validateTag(const QString &tag, const QList<DeviceItem> &devices)
{
    const QString trimmed = tag.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Tag is required");
    for (const DeviceItem &device : devices)
        if (device.tag.isSet() && device.tag.get() == trimmed)
            return tagTaken(trimmed);
    return std::nullopt;
}

std::optional<QString> DeviceListImporter::validateIp(const QString &ip, const QList<DeviceItem> &devices)
{
    const QString key = hostAddressKey(ip);
    for (const DeviceItem &device : devices)
        if (device.ipaddr.isSet() && !key.isEmpty() && hostAddressKey(device.ipaddr.get()) == key)
            return addressTaken(ip, device.tag.isSet() ? device.tag.get() : QString());
    return std::nullopt;
}

} // namespace kelzo::scanner
