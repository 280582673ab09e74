// One switch's stored replies, as a poll would store them, through the parsers
// of the KV-719 model: a bad reply may be refused, never crash.
#include "core/devices/framework/family_services.h"
#include "core/common/value_helpers.h"
#include "core/devices/kv719/device.h"
#include "platform/kelzo_exception.h"
#include "support/fuzz_services.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kelzo;
    Json replies;
    try {
        replies = jsonDecode(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const KelzoException &) {
        return 0;
    }
    kv719::Device device(fuzz::FuzzServices::instance());
    device.settings["1"] = replies;
    device.settings["options"]["switches"].push_back({{"switchId", 2}, {"ipaddr", "10.0.0.2"}});
    device.settings["2"] = replies;
    try {
        device.parsePorts(device.settings);
        device.updateLists();
        for (const Json &port : device.inputList)
            device.parseConnectedPorts(port);
        device.setLinkupGraphic();
        device.filterDevice(QStringLiteral("Mgmt"));
        device.setPostStringForSwitch(1, 1);
        device.setPostString(1, 2);
        device.parseSettings(device.ports);
        device.parsePresets(device.settings);
    } catch (const KelzoException &) {
    }
    return 0;
}
