#pragma once

// The device object of a remote hub: it only holds the record; its members
// are reached through the hub's controller pool, so logging in sends nothing.
#include "core/devices/framework/device_object.h"

namespace kelzo::hub {

class Device : public DeviceObject
{
    Q_OBJECT
public:
    using DeviceObject::DeviceObject;

    QCoro::Task<ConnResult> login(DeviceItem record) override;
    void writeStateIntoRecord() override {}
};

} // namespace kelzo::hub
