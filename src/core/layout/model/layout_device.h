#pragma once

// The device object of a user-designed layout (kind "-2"): nothing to log in
// to; it names the layout page's functions that an installer can lock.
#include "core/common/device_object.h"
#include "core/devices/framework/capabilities.h"

namespace kelzo::layout {

class Device : public DeviceObject, public UserLockable
{
    Q_OBJECT
public:
    explicit Device(AppContext &context);
    QCoro::Task<ConnResult> login(DeviceItem record) override;
    Json userLockableMap() const override;
};

} // namespace kelzo::layout
