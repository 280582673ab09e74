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

namespace {

DeviceObject::StoredFields fieldsChanged(const DeviceItem &now, const DeviceItem &before)
{
    DeviceObject::StoredFields changed;
    changed.portnamelist = !(now.portnamelist == before.portnamelist);
    changed.modenamelist = !(now.modenamelist == before.modenamelist);
    changed.savemodelist = !(now.savemodelist == before.savemodelist);
    return changed;
}

} // namespace

QCoro::Task<bool> storeDeviceRecordEdit(DeviceObject &device, RecordEdit edit, bool refreshDeviceList)
{
    device.writeStateIntoRecord();
    const DeviceItem written = device.item;
    if (!device.recordInStore()) {
        edit(device.item);
        if (const DeviceObject::StoredFields changed = fieldsChanged(device.item, written))
            device.readStoredFields(changed);
        co_return true;
    }
    DeviceData &store = device.services().store;
    // A record never read from the store has no stored state to edit: it is
    // written whole, as the store takes a new record.
    if (!device.item.storeRead) {
        edit(device.item);
        if (const DeviceObject::StoredFields changed = fieldsChanged(device.item, written))
            device.readStoredFields(changed);
        co_return co_await storeOwnRecord(device, refreshDeviceList, StoredReadBack::keepState);
    }
    // A field that neither the store nor this object's read of it holds yet
    // has no stored state to edit: it takes this object's whole value first,
    // as a whole write would store it, so that the change is made to what
    // the object holds and not to an empty field.
    const DeviceItem read = device.item.storeRead->record;
    RecordEdit onStored = [edit, written, read](DeviceItem &stored) {
        const auto unset = [](const RequiredField<QString> &field) { return !field.isSet() || field.get().isEmpty(); };
        for (auto field : {&DeviceItem::portnamelist, &DeviceItem::modenamelist, &DeviceItem::savemodelist})
            if (unset(stored.*field) && unset(read.*field))
                stored.*field = written.*field;
        edit(stored);
    };
    // The store applies the edit and writes before its first wait.
    QCoro::Task<bool> storing = store.editDevice(device.item, std::move(onStored), refreshDeviceList);
    const QString problem = store.lastWriteProblem();
    // Where this object's own change of a field was taken whole over the
    // stored one (a field its read did not hold), the edit goes into it too.
    if (problem.isEmpty())
        edit(device.item);
    if (const DeviceObject::StoredFields changed = fieldsChanged(device.item, written))
        device.readStoredFields(changed);
    QPointer<DeviceObject> alive(&device);
    const bool stored = co_await std::move(storing);
    if (!stored && alive && !problem.isEmpty())
        Q_EMIT alive->recordNotStored(problem);
    co_return stored;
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
    const DeviceObject::StoredFields changed = fieldsChanged(device.item, written);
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
