// The pages a KV-759 poll reads from one switch, cut apart by lines "--": the
// VLAN port page, the VLAN table and the port configuration page. They are
// scraped into the switch's settings as a poll stores them, and the device
// reads those settings into its port map. A bad page gives fewer or default
// ports, never a crash; each list has one entry per port it names.
#include "core/common/json_read.h"
#include "core/devices/kv759/device.h"
#include "core/devices/kv759/parser.h"
#include "platform/kelzo_exception.h"
#include "support/fuzz_services.h"
#include "support/input_parts.h"

#include <cstdint>
#include <cstdlib>

namespace {

void silence(QtMsgType, const QMessageLogContext &, const QString &) {}

Json pageOf(Json list)
{
    return Json{{"data", {{"ports", std::move(list)}}}};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kelzo;
    using namespace kelzo::kv759;
    static const bool quiet = (qInstallMessageHandler(silence), true);
    Q_UNUSED(quiet);
    const QList<QByteArray> pages = fuzz::inputParts(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), 3);

    Json perSwitch = Json::object();
    int matches = 0;
    const QMap<int, PortVlan> vlans = scrapePortVlans(QString::fromUtf8(pages[0]), &matches);
    if (vlans.size() > matches)
        std::abort();
    const Json vlanPorts = vlanPortList(vlans);
    if (!vlanPorts.is_array() || vlanPorts.empty())
        std::abort();
    perSwitch[kVlanPortKey] = pageOf(vlanPorts);
    const Json table = decodeSwitchReply(QString::fromUtf8(pages[1]));
    if (json::has(table, "data")) {
        try {
            const QStringList texts = vlanTexts(table, int(vlanPorts.size()));
            if (texts.size() != qsizetype(vlanPorts.size()))
                std::abort();
            perSwitch[kVlanTableKey] = pageOf(vlanTableList(texts));
        } catch (const KelzoException &) {
            // A VLAN without its number or membership refuses the table.
        }
    }
    const Json configs = portConfigList(QString::fromUtf8(pages[2]));
    for (qsizetype i = 0; i < qsizetype(configs.size()); ++i)
        if (json::memberInt(configs[i], "port", 0) != i + 1)
            std::abort();
    perSwitch[kPortConfigKey] = pageOf(configs);

    Device device(fuzz::FuzzServices::instance());
    try {
        device.settings["options"]["switches"] = Json::array({{{"switchId", 1}, {"ipaddr", "10.0.0.1"}, {"portCount", 24}}});
        device.settings["1"] = perSwitch;
        device.ports = device.parsePorts(device.settings);
        device.updateLists();
        for (const auto *list : {&device.inputList, &device.outputList})
            for (const vlanswitch::SwitchPortRow &port : *list)
                device.parseConnectedPorts(port.port);
    } catch (const KelzoException &) {
    }
    return 0;
}
