#include "core/devices/framework/device_record.h"

#include "core/data/device_data.h"
#include "core/devices/framework/device_endpoint.h"
#include "core/devices/framework/device_object.h"
#include "core/devices/framework/login_problem.h"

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

QCoro::Task<void> storeDeviceRecord(DeviceObject &device)
{
    device.writeStateIntoRecord();
    if (!device.recordInStore())
        co_return;
    // Written as the device's own record, which comes back as stored, so a
    // later save counts only what changed after this one.
    co_await device.services().store.updateDevice(device.item.id.get(), device.item, false);
}

} // namespace kelzo
