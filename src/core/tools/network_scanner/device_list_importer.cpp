#include "core/tools/network_scanner/device_list_importer.h"

#include "core/data/device_data.h"
#include "core/data/device_list_order.h"

namespace kelzo::scanner {

QCoro::Task<DeviceImportResult> DeviceListImporter::importDrafts(QList<DeviceImportDraft> drafts)
{
    DeviceData &store = m_devices;
    co_await store.getAllDevice();
    QList<DeviceItem> known = store.allDevices;
    qint64 order = DeviceListOrder::nextListOrder(known);
    DeviceImportResult result;
    for (const DeviceImportDraft &draft : std::as_const(drafts)) {
        if (!draft.host || !draft.host->canImport()) {
            ++result.skipped;
            continue;
        }
        const ScannedHost &host = *draft.host;
        const std::optional<QString> tagError = validateTag(host.tag, known);
        const std::optional<QString> ipError = tagError ? std::nullopt : validateIp(host.ip, known);
        if (tagError || ipError) {
            ++result.failed;
            result.errors.append(host.ip + QStringLiteral(": ") + (tagError ? *tagError : *ipError));
            continue;
        }
        DeviceItem item = buildDeviceItem(host, order, draft.product);
        if (co_await store.insertDevice(item)) {
            known.append(item);
            ++result.imported;
        } else {
            ++result.failed;
            result.errors.append(host.ip + QStringLiteral(": failed to save device"));
        }
        ++order;
    }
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
            return QStringLiteral("Tag \"%1\" already exists").arg(trimmed);
    return std::nullopt;
}

std::optional<QString> DeviceListImporter::validateIp(const QString &ip, const QList<DeviceItem> &devices)
{
    for (const DeviceItem &device : devices)
        if (device.ipaddr.isSet() && device.ipaddr.get() == ip)
            return QStringLiteral("IP %1 is already in your device list (%2)")
                .arg(ip, device.tag.isSet() ? device.tag.get() : QString());
    return std::nullopt;
}

} // namespace kelzo::scanner
