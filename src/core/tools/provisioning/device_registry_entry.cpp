#include "core/tools/provisioning/device_registry_entry.h"

#include "core/tools/provisioning/provisioning_record.h"
#include "core/tools/provisioning/provisioning_time.h"

namespace kelzo::provisioning {

namespace {

std::optional<int> toInt(const std::optional<qint64> &v)
{
    return v ? std::optional<int>(int(*v)) : std::nullopt;
}

} // namespace

Json DeviceRegistryEntry::toJson() const
{
    Json out = Json::object();
    out["id"] = id;
    out["endpointModel"] = enumName(endpointModel);
    out["role"] = enumName(role);
    out["port"] = port;
    out["defaultMac"] = json::textOrNull(defaultMac);
    out["defaultIp"] = json::textOrNull(defaultIp);
    out["assignedMac"] = json::textOrNull(assignedMac);
    out["assignedIp"] = json::textOrNull(assignedIp);
    out["vlanBefore"] = vlanBefore;
    out["vlanAfter"] = vlanAfter;
    out["encoderIndex"] = json::intOrNull(encoderIndex ? std::optional<qint64>(*encoderIndex) : std::nullopt);
    out["multicastGroup"] = json::intOrNull(multicastGroup ? std::optional<qint64>(*multicastGroup) : std::nullopt);
    out["status"] = enumName(status);
    out["lastError"] = json::textOrNull(lastError);
    out["updatedAt"] = updatedAt ? Json(ProvisioningTime::toText(*updatedAt)) : Json(nullptr);
    return out;
}

DeviceRegistryEntry DeviceRegistryEntry::fromJson(const Json &map)
{
    const json::StoredRecord &record = kProvisioningRecord;
    record.requireObject(map, "registry");
    DeviceRegistryEntry e;
    e.id = record.requireText(map, "id");
    e.port = int(record.requireInt(map, "port"));
    e.endpointModel = recordEnum<EndpointModel>(map, "endpointModel").value_or(EndpointModel::kv627);
    e.role = recordEnum<DeviceRole>(map, "role").value_or(DeviceRole::encoder);
    e.defaultMac = record.optText(map, "defaultMac");
    e.defaultIp = record.optText(map, "defaultIp");
    e.assignedMac = record.optText(map, "assignedMac");
    e.assignedIp = record.optText(map, "assignedIp");
    e.vlanBefore = int(record.optInt(map, "vlanBefore").value_or(1));
    e.vlanAfter = int(record.optInt(map, "vlanAfter").value_or(1));
    e.encoderIndex = toInt(record.optInt(map, "encoderIndex"));
    e.multicastGroup = toInt(record.optInt(map, "multicastGroup"));
    e.status = recordEnum<ProvisioningStatus>(map, "status").value_or(ProvisioningStatus::pending);
    e.lastError = record.optText(map, "lastError");
    e.updatedAt = recordDateTime(map, "updatedAt");
    return e;
}

DeviceRegistryEntry DeviceRegistryEntry::copyWith(const Changes &c) const
{
    DeviceRegistryEntry copy = *this;
    if (c.assignedIp)
        copy.assignedIp = c.assignedIp;
    if (c.assignedMac)
        copy.assignedMac = c.assignedMac;
    if (c.vlanAfter)
        copy.vlanAfter = *c.vlanAfter;
    if (c.multicastGroup)
        copy.multicastGroup = c.multicastGroup;
    if (c.status)
        copy.status = *c.status;
    if (c.updatedAt)
        copy.updatedAt = c.updatedAt;
    copy.lastError = c.lastError;
    return copy;
}

} // namespace kelzo::provisioning
