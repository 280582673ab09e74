#pragma once

// The device object of a web shortcut: its record and nothing to talk to.
#include "core/devices/framework/device_object.h"

#include <QUrl>
#include <optional>

namespace kelzo::web_shortcut {

class Device : public DeviceObject
{
    Q_OBJECT
public:
    using DeviceObject::DeviceObject;

    // Keeps the record; there is no network traffic.
    QCoro::Task<ConnResult> login(DeviceItem record) override;
    // The address the record opens, when it holds a usable one.
    std::optional<QUrl> address() const;
    // Nothing of the device's state lives in the record's lists.
    void writeStateIntoRecord() override {}
};

} // namespace kelzo::web_shortcut
