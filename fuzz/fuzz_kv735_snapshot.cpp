// What the provisioning engine makes of a KV-735/736 switch's port and VLAN
// tables (its switch.cgi replies, cut apart by a line "--"): the port
// snapshot the isolation controls show, and the device list seed of an
// exported job, which the matrix's own page then reads as its port views. A
// reply that is no object is refused; every snapshot port the switch listed
// is disabled exactly when its PVID is an isolation VLAN or it was isolated.
#include "core/devices/fabric/cgi_data.h"
#include "core/devices/fabric/parser.h"
#include "core/tools/provisioning/provision_job.h"
#include "core/tools/provisioning/provision_job_device_list_exporter.h"
#include "core/tools/provisioning/switch/kv735_switch_client.h"
#include "core/tools/provisioning/switch/switch_api_735736.h"
#include "platform/kelzo_exception.h"

#include <cstdint>
#include <cstdlib>

namespace {

using namespace kelzo;
using namespace kelzo::provisioning;

void silence(QtMsgType, const QMessageLogContext &, const QString &) {}

std::optional<Json> table(const QByteArray &body)
{
    try {
        const Json decoded = fabric::decodeCgiData(QString::fromUtf8(body));
        if (decoded.is_object())
            return decoded;
    } catch (const KelzoException &) {
    }
    return std::nullopt;
}

// A running job on a KV-735: ports 1 and 2 planned as encoder and decoder and
// verified on VLAN 20, port 3 isolated on its debug VLAN.
const ProvisionJob &job()
{
    static const ProvisionJob made = ProvisionJob::fromJson(parseJson(R"({
        "id": "1", "switchModel": "kv735", "endpointProductLine": "kv681", "endpointModel": "kv627",
        "switchIp": " 192.168.168.254 ", "switchUsername": "admin", "portCount": 48, "criticalPorts": [47, 48],
        "routingMode": "switchBasedRouting", "portIsolationMode": "switchAutomated", "usePortPlanTemplate": true,
        "portPlan": [{"port": 1, "role": "encoder", "installerLabel": "Lobby"},
                     {"port": 2, "role": "decoder", "installerLabel": "Bar"},
                     {"port": 3, "role": "decoder"}],
        "registry": [{"id": "a", "port": 1, "endpointModel": "kv627", "role": "encoder", "vlanBefore": 1,
                      "vlanAfter": 20, "status": "verified"},
                     {"id": "b", "port": 2, "endpointModel": "kv627", "role": "decoder", "vlanBefore": 1,
                      "vlanAfter": 20, "status": "verified"},
                     {"id": "c", "port": 3, "endpointModel": "kv627", "role": "decoder", "vlanBefore": 1,
                      "vlanAfter": 3803, "status": "verified"}],
        "phase": "running"})"));
    return made;
}

void snapshot(const Json &ports)
{
    const QSet<int> isolated{3, 60};
    const QMap<int, int> planned{{1, 20}, {2, 20}};
    for (const std::optional<int> count : {std::optional<int>(), std::optional<int>(48)}) {
        SwitchPortSnapshot shot;
        try {
            shot = SwitchApi735736::snapshotOf(ports, isolated, planned, count);
        } catch (const KelzoException &) {
            continue;
        }
        if (Kv735SwitchClient::portsList(ports).isEmpty())
            continue;
        for (const SwitchPortState &port : shot.ports) {
            const bool debugVlan = port.pvid >= SwitchApi::kIsolationVlanBase + SwitchApi::kFirstPort
                                   && port.pvid <= SwitchApi::kIsolationVlanBase + SwitchApi::kLastPort;
            if (port.enabled == (debugVlan || isolated.contains(port.portNumber)))
                std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = (qInstallMessageHandler(silence), true);
    Q_UNUSED(quiet);
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype cut = bytes.indexOf("\n--\n");
    const std::optional<Json> ports = table(cut < 0 ? bytes : bytes.left(cut));
    const std::optional<Json> vlans = cut < 0 ? std::nullopt : table(bytes.mid(cut + 4));
    if (ports)
        snapshot(*ports);

    try {
        const ProvisionJobDeviceListExporter::Kv735Seed seed = ProvisionJobDeviceListExporter::_buildKv735Seed(job(), ports, vlans);
        Json settings = seed.saveModeList;
        const Json views = fabric::portViews(settings, Json::object());
        fabric::writeViewsIntoSettings(settings, views);
    } catch (const KelzoException &) {
    }
    return 0;
}
