#pragma once

// The device object of a kind still in development: one input, one output,
// no presets and nothing to talk to. Its state lives in the record only.
#include "core/devices/framework/capabilities.h"
#include "core/devices/framework/device_object.h"

namespace kelzo::in_development {

// The kind, as the record holds it. The device store moves stored records of
// this kind to layouts; the page is reached by its route.
inline constexpr QLatin1String kInDevelopment("10000");

class Device : public DeviceObject, public PolledDevice, public PresetSource
{
    Q_OBJECT
public:
    explicit Device(const FamilyServices &context);

    // Keeps the record; there is no network traffic.
    QCoro::Task<ConnResult> login(DeviceItem record) override;
    // Reads the record's stored settings while there are none yet; the demo
    // counts a refresh on each pass.
    QCoro::Task<> getAllSettings() override;
    Json parsePorts(const Json &) override { return ports; }
    Json parsePresets(const Json &) override { return modes; }

    // Takes over what the record kept, where it is usable: the port map, the
    // presets and the settings. The page calls it when it opens.
    void restoreFromRecord();

    // One input and one output, named and with silent volumes.
    static Json startingPorts();

private:
    void initSettings();
};

} // namespace kelzo::in_development
