#pragma once

// What a family's device object can do beyond logging in. A family derives
// from the interfaces it serves; shared code asks with `capability<T>()` and
// leaves out what the family does not have, so a missing feature is a
// compile-time fact of the family rather than an error at run time.
#include "core/devices/framework/device_object.h"

#include <QCoro/QCoroTask>

namespace kelzo {

// Reads its whole state from the device and lists the ports in it.
class PolledDevice
{
public:
    virtual ~PolledDevice() = default;
    // Refreshes `settings` from the device.
    virtual QCoro::Task<> getAllSettings() = 0;
    // {"inputs": {"1": {...}}, "outputs": {...}} from `settings`.
    virtual Json parsePorts(const Json &settings) = 0;
};

// Keeps presets in its state.
class PresetSource
{
public:
    virtual ~PresetSource() = default;
    // {"1": {"name": ..., "data": {...}}, ...} from `settings`.
    virtual Json parsePresets(const Json &settings) = 0;
};

// Names the functions of its page that an installer can lock.
class UserLockable
{
public:
    virtual ~UserLockable() = default;
    virtual Json userLockableMap() const = 0;
};

template <typename Capability>
Capability *capability(DeviceObject *device)
{
    return dynamic_cast<Capability *>(device);
}

template <typename Capability>
Capability *capability(DeviceObject &device)
{
    return dynamic_cast<Capability *>(&device);
}

} // namespace kelzo
