#pragma once

// The device object of an LG webOS TV: its record and a client over the
// record's address, key and pinned certificate. Logging in makes the client
// and sends nothing.
#include "core/devices/framework/device_object.h"

#include <memory>

namespace kelzo::lg {

class LgWebOsClient;

class Device : public DeviceObject
{
    Q_OBJECT
public:
    using DeviceObject::DeviceObject;

    QCoro::Task<ConnResult> login(DeviceItem record) override;
    // Nothing until the login.
    const std::shared_ptr<LgWebOsClient> &client() const { return m_client; }
    // Nothing of the device's state lives in the record's lists.
    void writeStateIntoRecord() override {}

private:
    std::shared_ptr<LgWebOsClient> m_client;
};

} // namespace kelzo::lg
