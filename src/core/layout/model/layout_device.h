#pragma once

// The device object of a user-designed layout (kind "-2"): nothing to log in
// to and no commands of its own (a layout's commands go to their own targets);
// it keeps the polling fields the shared helpers expect and names the layout
// page's functions that an installer can lock.
#include "core/devices/framework/device_object.h"
#include "core/devices/framework/capabilities.h"

namespace kelzo::layout {

class Device : public DeviceObject, public PolledDevice, public UserLockable
{
    Q_OBJECT
public:
    explicit Device(const FamilyServices &context);
    // Success at once, without network traffic; the record is not kept.
    QCoro::Task<ConnResult> login(DeviceItem record) override;
    Json userLockableMap() const override;
    // One poll: never fails; a demo device raises its refresh counter.
    QCoro::Task<> getAllSettings() override;
    Json parsePorts(const Json &settings) override;
    // No presets: the kind keeps none, so it serves no preset source.
    Json parsePresets(const Json &settings);

    // Checks that the record's stored names decode; a text that decodes to
    // something other than an object is an error.
    void initSettings();
    Json parseSettings() const { return settings; }

    // The device's own command maps: none for this kind.
    Json tcp = Json::object();
    Json rs232 = Json::object();
};

} // namespace kelzo::layout
