#pragma once

// The KV-638 of the demo: takes any login, answers both state requests from
// the state it keeps and takes the routing and audio commands, so the next
// poll reads them back. Its presets are read only.
#include "core/common/json.h"
#include "core/devices/framework/demo_http_device.h"

#include <memory>

namespace kelzo {
class DeviceItem;
}

namespace kelzo::kv638 {

class DemoMatrix : public DemoHttpDevice
{
public:
    explicit DemoMatrix(const QString &account = QString());

    static std::unique_ptr<DemoEndpoint> make(const DeviceItem &record);

    // Applies the "#video_d" or "#audio_d" lines of one body to a state of
    // both paths; false when a line is not one the unit takes.
    static bool applyBody(Json &settings, const QString &body);

private:
    Json m_settings;
};

} // namespace kelzo::kv638
