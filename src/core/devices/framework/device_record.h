#pragma once

// The record of a device as the device object keeps it: its address, whether
// the device can be asked anything at it, and storing the object's state in it.
#include "core/data/device_item.h"
#include "core/devices/framework/store_record.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace kelzo {

class DeviceObject;

// The record's address as it stands; empty when it has none.
QString recordAddress(const DeviceItem &record);

// The URL of `path` (which starts with "/") at the record's address, however
// the address is written ("host", "host:port", "http://host").
QString recordUrl(const DeviceItem &record, const QString &path);

// Why the device of `device`'s record cannot be asked anything yet (see
// matrixAddressProblem), or empty when it can.
QString addressProblem(const DeviceObject &device);

} // namespace kelzo
