#include "core/devices/framework/device_record.h"

#include "core/data/device_data.h"
#include "core/devices/framework/device_endpoint.h"
#include "core/devices/framework/device_object.h"
#include "core/devices/framework/login_problem.h"

#include <QPointer>

namespace kelzo {

QString recordAddress(const DeviceItem &record)
{
    return record.ipaddr.isSet() ? record.ipaddr.get() : QString();
}

QString recordUrl(const DeviceItem &record, const QString &path)
{
    return DeviceEndpoint::of(recordAddress(record)).url(path);
}

QString addressProblem(const DeviceObject &device)
{
    const QString address = recordAddress(device.item);
    return matrixAddressProblem(address, device.transport().reachesIpv4(address));
}

QCoro::Task<bool> storeDeviceRecord(DeviceObject &device, bool refreshDeviceList)
{
    device.writeStateIntoRecord();
    return storeOwnRecord(device, refreshDeviceList);
}

QCoro::Task<bool> storeOwnRecord(DeviceObject &device, bool refreshDeviceList, StoredReadBack readBack)
{
    if (!device.recordInStore())
        co_return true;
    DeviceData &store = device.services().store;
    const DeviceItem written = device.item;
    // The store writes before its first wait: here the record is as stored.
    QCoro::Task<bool> storing = store.updateDevice(device.item, refreshDeviceList);
    const QString problem = store.lastWriteProblem();
    DeviceObject::StoredFields changed;
    changed.portnamelist = !(device.item.portnamelist == written.portnamelist);
    changed.modenamelist = !(device.item.modenamelist == written.modenamelist);
    changed.savemodelist = !(device.item.savemodelist == written.savemodelist);
    if (changed && readBack == StoredReadBack::changedFields)
        device.readStoredFields(changed);
    QPointer<DeviceObject> alive(&device);
    const bool stored = co_await std::move(storing);
    // A write that was stored but whose reload failed is not told as refused.
    if (!stored && alive && !problem.isEmpty())
        Q_EMIT alive->recordNotStored(problem);
    co_return stored;
}

} // namespace kelzo
