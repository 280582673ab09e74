#pragma once

// The device object of a Samsung Tizen TV: its record and a remote-channel
// client over it. Logging in makes the client and opens no connection.
#include "core/devices/framework/device_object.h"

#include <memory>

namespace kelzo::samsung {

class SamsungTizenClient;

class Device : public DeviceObject
{
    Q_OBJECT
public:
    using DeviceObject::DeviceObject;

    QCoro::Task<ConnResult> login(DeviceItem record) override;
    // Both nothing until the login. The client records what it learns (a
    // pinned certificate) in this record, which the page's controller shares.
    const std::shared_ptr<DeviceItem> &record() const { return m_record; }
    const std::shared_ptr<SamsungTizenClient> &client() const { return m_client; }
    void writeStateIntoRecord() override {}

private:
    std::shared_ptr<DeviceItem> m_record;
    std::shared_ptr<SamsungTizenClient> m_client;
};

} // namespace kelzo::samsung
