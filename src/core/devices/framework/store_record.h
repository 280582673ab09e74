#pragma once

// Storing a device object's record: the object keeps the record as stored.
#include <QCoro/QCoroTask>

#include <functional>

namespace kelzo {

class DeviceItem;
class DeviceObject;

// What a save of the record takes back into the device object's state.
enum class StoredReadBack {
    // The fields another writer changed meanwhile (a save of the user's change).
    changedFields,
    // Nothing: the state is what the device itself just reported (a poll's
    // save), which no peer's stored value may cover; its next save writes it.
    // Only for a family whose codec fields hold nothing but what the device
    // reports: a field the program also keeps data in must be read back, or
    // the next save puts a peer's change of it back.
    keepState,
};

// Keeps `device`'s state in its record and stores the record, unless the
// store does not keep it (a demo's): storeOwnRecord after the codec.
QCoro::Task<bool> storeDeviceRecord(DeviceObject &device, bool refreshDeviceList = false);
// Stores `device.item` as it stands, unless the store does not keep it (true
// then). The record comes back as stored, so the next save counts only what
// changed after this one; fields another writer changed meanwhile are read
// into the state (readStoredFields) unless `readBack` keeps it. A refusal is told by recordNotStored,
// with why. `device` is not used after the store's write, so it may go
// while the list reloads.
QCoro::Task<bool> storeOwnRecord(DeviceObject &device, bool refreshDeviceList = false,
                                 StoredReadBack readBack = StoredReadBack::changedFields);

// One change (names the user gave) applied to the record as stored at the
// write, read and written with no wait in between, so that what another
// writer stored meanwhile in the same field stays: `device`'s state goes into
// its record first, the change is made on the stored record, the record
// comes back as stored and the fields the write changed are read into the
// state. A record the store does not keep (a demo's) takes the change in
// memory only. A refusal is told by recordNotStored, with why.
using RecordEdit = std::function<void(DeviceItem &stored)>;
QCoro::Task<bool> storeDeviceRecordEdit(DeviceObject &device, RecordEdit edit, bool refreshDeviceList = false);

} // namespace kelzo
