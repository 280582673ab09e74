// One switch's replies as a poll stores them (a map from page to reply),
// for two switches, through the KV-758 device's reading of its pages; the
// bytes also as one raw reply and the VLAN texts in them. A bad reply may be
// refused, never crash; a VLAN text always reads as some VLAN.
#include "core/devices/framework/family_services.h"
#include "support/fuzz_services.h"

#include "core/devices/kv758/device.h"
#include "core/common/json_read.h"
#include "core/devices/kv758/switch_pages.h"
#include "platform/kelzo_exception.h"

#include <cstdint>
#include <cstdlib>

namespace {
void silence(QtMsgType, const QMessageLogContext &, const QString &) {}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kelzo;
    using namespace kelzo::kv758;
    static const bool quiet = (qInstallMessageHandler(silence), true);
    Q_UNUSED(quiet);
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const Json replies = decodeSwitchReply(bytes);
    if (!replies.is_object())
        std::abort();
    const Json &ports = json::arrayAt(replies, {key(kMembershipPath), "data", "ports"});
    for (const Json &port : ports) {
        const Json &admin = json::at(port, {"adminVlans"});
        if (admin.is_string())
            parseVlanString(QString::fromStdString(admin.get<std::string>()));
        portTypeOfMode(json::at(port, {"mode"}));
        switchIdFrom(json::at(port, {"switchId"}));
    }

    Device device(fuzz::FuzzServices::instance());
    try {
        device.settings = Json::object();
        device.settings["options"]["switches"] = Json::array({{{"switchId", 1}, {"ipaddr", "10.0.0.1"}, {"portCount", 8}},
                                                              {{"switchId", 2}, {"ipaddr", "10.0.0.2"}}});
        device.settings["1"] = replies;
        device.settings["2"] = replies;
        device.parseSettings();
        device.updateLists();
        switchOffset(device.settings["options"]["switches"], 2);
    } catch (const KelzoException &) {
    }
    return 0;
}
