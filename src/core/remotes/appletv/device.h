#pragma once

// The device object of an Apple TV: its record and a Companion client for
// the record's address, stored port and pairing. Logging in makes the client
// and sends nothing.
#include "core/devices/framework/device_object.h"

#include <memory>

namespace kelzo::appletv {

class CompanionClient;

class Device : public DeviceObject
{
    Q_OBJECT
public:
    using DeviceObject::DeviceObject;

    QCoro::Task<ConnResult> login(DeviceItem record) override;
    // Nothing until the login.
    const std::shared_ptr<CompanionClient> &client() const { return m_client; }
    // Nothing of the device's state lives in the record's lists.
    void writeStateIntoRecord() override {}

private:
    std::shared_ptr<CompanionClient> m_client;
};

} // namespace kelzo::appletv
