/*
 * Tells records of the stored device list from all others and routes saves and certificate pins by
 * that test. A record that fails it is not handed to the device store from here: a save reports
 * success without writing, and a pin goes into the record alone.
 */
#include "core/remotes/remote_record.h"

#include "core/data/device_data.h"
#include "core/remotes/hub/remote_hub_store.h"

namespace kelzo {

bool isStoredRemoteRecord(const DeviceItem &record)
{
    return !record.isDemo() && record.id.isSet() && record.id.get() >= 0;
}

QCoro::Task<bool> saveRemoteRecord(DeviceData *devices, DeviceItem &record)
{
    if (!devices || !isStoredRemoteRecord(record))
        co_return true;
    // The record is written before the store's first wait, and not used after.
    co_return co_await devices->updateDevice(record);
}

void pinRemoteCertificate(DeviceData *devices, DeviceItem &record, const QString &fingerprint)
{
    if (devices && isStoredRemoteRecord(record))
        hub::RemoteHubStore::persistTlsCertFpBestEffort(*devices, record, fingerprint);
    else
        RemotePairStore::writeTlsCertFp(record, fingerprint);
}

std::function<void(const QString &fingerprint)> remoteCertificatePinner(const std::shared_ptr<DeviceItem> &record,
                                                                        DeviceData *devices)
{
    // Held weakly so that a client keeping the callback does not keep the record alive. The bare
    // `devices` pointer is captured as it is, so a non-null one must still be valid whenever the
    // callback runs with a live record.
    const std::weak_ptr<DeviceItem> weak = record;
    return [weak, devices](const QString &fingerprint) {
        if (const std::shared_ptr<DeviceItem> live = weak.lock())
            pinRemoteCertificate(devices, *live, fingerprint);
    };
}

} // namespace kelzo
