#pragma once

// The device object of a TCL or Google TV set: its record and a LAN client
// for the record's address and phone id. Logging in makes the client, stores
// a phone id the first time, and connects nothing.
#include "core/devices/framework/device_object.h"
#include "core/remotes/tcl/family.h"

#include <memory>

namespace kelzo::tcl {

class TclLanClient;

class Device : public DeviceObject
{
    Q_OBJECT
public:
    using DeviceObject::DeviceObject;
    ~Device() override;

    QCoro::Task<ConnResult> login(DeviceItem record) override;
    // Both kinds are driven alike.
    QString kind() const { return QString(kTclKind); }
    // Nothing until the login.
    const std::shared_ptr<TclLanClient> &lanClient() const { return m_lan; }
    // Nothing of the set's state lives in the record's lists.
    void writeStateIntoRecord() override {}

private:
    std::shared_ptr<TclLanClient> m_lan;
};

} // namespace kelzo::tcl
