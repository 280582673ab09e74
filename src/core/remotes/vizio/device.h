#pragma once

// The device object of a Vizio SmartCast TV: its record and a client over it.
// Logging in makes the client and sends nothing.
#include "core/devices/framework/device_object.h"

#include <memory>

namespace kelzo::vizio {

class VizioSmartCastClient;

class Device : public DeviceObject
{
    Q_OBJECT
public:
    using DeviceObject::DeviceObject;

    QCoro::Task<ConnResult> login(DeviceItem record) override;
    // Both nothing until the login. The client records what it learns (a
    // pinned certificate) in this record, which the page's controller shares.
    const std::shared_ptr<DeviceItem> &record() const { return m_record; }
    const std::shared_ptr<VizioSmartCastClient> &client() const { return m_client; }
    void writeStateIntoRecord() override {}

private:
    std::shared_ptr<DeviceItem> m_record;
    std::shared_ptr<VizioSmartCastClient> m_client;
};

} // namespace kelzo::vizio
