#include "core/tools/provisioning/acknowledged_bench_host.h"

#include "core/tools/provisioning/provisioning_record.h"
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
    const json::StoredRecord &record = kProvisioningRecord;
    record.requireObject(map, "acknowledgedBenchHosts");
    AcknowledgedBenchHost host;
    host.ip = record.requireText(map, "ip");
    host.mac = record.optText(map, "mac");
    host.role = recordEnum<DeviceRole>(map, "role");
    host.acknowledgedAt = recordDateTime(map, "acknowledgedAt").value_or(QDateTime::currentDateTime());
    host.label = record.optText(map, "label");
    return host;
}

} // namespace kelzo::provisioning
