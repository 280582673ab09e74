#include "core/tools/provisioning/acknowledged_bench_host.h"

#include "core/tools/provisioning/provisioning_json.h"
#include "core/tools/provisioning/provisioning_time.h"

namespace kelzo::provisioning {

Json AcknowledgedBenchHost::toJson() const
{
    Json out = Json::object();
    out["ip"] = ip;
    if (mac)
        out["mac"] = *mac;
    if (role)
        out["role"] = enumName(*role);
    out["acknowledgedAt"] = ProvisioningTime::toText(acknowledgedAt);
    if (label)
        out["label"] = *label;
    return out;
}

AcknowledgedBenchHost AcknowledgedBenchHost::fromJson(const Json &map)
{
    using J = ProvisioningJson;
    J::requireObject(map, "acknowledgedBenchHosts");
    AcknowledgedBenchHost host;
    host.ip = J::requireText(map, "ip");
    host.mac = J::optText(map, "mac");
    host.role = J::optEnum<DeviceRole>(map, "role");
    host.acknowledgedAt = J::optDateTime(map, "acknowledgedAt").value_or(QDateTime::currentDateTime());
    host.label = J::optText(map, "label");
    return host;
}

} // namespace kelzo::provisioning
