#pragma once

// The device object of a Roku: its record and an ECP client over the
// record's address. Logging in makes the client and sends nothing.
#include "core/devices/framework/device_object.h"

#include <memory>

namespace kelzo::roku {

class RokuEcpClient;

class Device : public DeviceObject
{
    Q_OBJECT
public:
    using DeviceObject::DeviceObject;

    QCoro::Task<ConnResult> login(DeviceItem record) override;
    // Nothing until the login.
    const std::shared_ptr<RokuEcpClient> &client() const { return m_client; }
    // Nothing of the device's state lives in the record's lists.
    void writeStateIntoRecord() override {}

private:
    std::shared_ptr<RokuEcpClient> m_client;
};

} // namespace kelzo::roku
