#pragma once

// What a brand controller does with the device record it works on: saves it
// where it is stored, and pins the certificate a set shows the first time.
#include "core/data/device_item.h"
#include "core/data/remote_pair_store.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>

namespace kelzo {

class DeviceData;

// A record of the device list (id 0 or more), not a placeholder, a record
// never saved or a demo sample.
bool isStoredRemoteRecord(const DeviceItem &record);
// Writes a stored record to `devices`; without `devices`, or for a record
// that is not stored, writes nothing. False only when the write failed: the
// values stay in memory and the next save writes them.
// The record comes back as stored, so the writer keeps it: a later save
// counts only what changed after this one.
QCoro::Task<bool> saveRemoteRecord(DeviceData *devices, DeviceItem &record);
// Pins the fingerprint in the record and, with `devices`, saves a stored record in the background.
void pinRemoteCertificate(DeviceData *devices, DeviceItem &record, const QString &fingerprint);
// What a client calls with the certificate it meets: pinned while the record lives.
std::function<void(const QString &fingerprint)> remoteCertificatePinner(const std::shared_ptr<DeviceItem> &record,
                                                                        DeviceData *devices);

// Forgets a token pairing the set refused, in the record and the client,
// and saves the record; the failure is still to be shown.
template <typename Client>
std::function<QCoro::Task<bool>()> forgetRefusedToken(std::shared_ptr<Client> client,
                                                      std::shared_ptr<DeviceItem> record, DeviceData *devices)
{
    return [client, record, devices]() -> QCoro::Task<bool> {
        RemotePairStore::clearPairing(*record);
        client->setToken(std::nullopt);
        co_await saveRemoteRecord(devices, *record);
        co_return true;
    };
}

} // namespace kelzo
