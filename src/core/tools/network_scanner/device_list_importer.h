#pragma once

// Validates scanned hosts and inserts them into the device store as new
// device records. Also used by the provisioning export and the agent's scan
// import tool.
#include "core/data/device_item.h"
#include "core/tools/network_scanner/device_import.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <memory>
#include <optional>

namespace kelzo {
class DeviceData;
}

namespace kelzo::scanner {

class ScanAbort;

class DeviceListImporter
{
public:
    // Drafts written per store write; the loop runs between two batches.
    static constexpr int kBatchHosts = 100;

    explicit DeviceListImporter(DeviceData &devices) : m_devices(devices) {}

    // Each draft is imported, skipped (not importable, or its address stored
    // meanwhile by another writer) or failed (its tag or address taken, or
    // the store refused it), in order; a failure never stops the batch.
    // Checked before each batch: once `stop` has fired the
    // import ends there, keeping what it stored, with `stopped` set.
    QCoro::Task<DeviceImportResult> importDrafts(QList<DeviceImportDraft> drafts,
                                                 std::shared_ptr<const ScanAbort> stop = {});

    static DeviceItem buildDeviceItem(const ScannedHost &host, qint64 listOrder, const ProductItem &product);
    // "Tag is required", "Tag \"x\" already exists", or none.
    static std::optional<QString> validateTag(const QString &tag, const QList<DeviceItem> &devices);
    // "IP a is already in your device list (tag)", or none.
    static std::optional<QString> validateIp(const QString &ip, const QList<DeviceItem> &devices);

private:
    DeviceData &m_devices;
};

} // namespace kelzo::scanner
