#include "core/tools/provisioning/device_registry_entry.h"

#include "core/tools/provisioning/provisioning_json.h"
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
    using J = ProvisioningJson;
    Json out = Json::object();
    out["id"] = id;
    out["endpointModel"] = enumName(endpointModel);
    out["role"] = enumName(role);
    out["port"] = port;
    out["defaultMac"] = J::textOrNull(defaultMac);
    out["defaultIp"] = J::textOrNull(defaultIp);
    out["assignedMac"] = J::textOrNull(assignedMac);
    out["assignedIp"] = J::textOrNull(assignedIp);
    out["vlanBefore"] = vlanBefore;
    out["vlanAfter"] = vlanAfter;
    out["encoderIndex"] = J::intOrNull(encoderIndex ? std::optional<qint64>(*encoderIndex) : std::nullopt);
    out["multicastGroup"] = J::intOrNull(multicastGroup ? std::optional<qint64>(*multicastGroup) : std::nullopt);
    out["status"] = enumName(status);
    out["lastError"] = J::textOrNull(lastError);
    out["updatedAt"] = updatedAt ? Json(ProvisioningTime::toText(*updatedAt)) : Json(nullptr);
    return out;
}

DeviceRegistryEntry DeviceRegistryEntry::fromJson(const Json &map)
{
    using J = ProvisioningJson;
    J::requireObject(map, "registry");
    DeviceRegistryEntry e;
    e.id = J::requireText(map, "id");
    e.port = int(J::requireInt(map, "port"));
    e.endpointModel = J::optEnum<EndpointModel>(map, "endpointModel").value_or(EndpointModel::kv627);
    e.role = J::optEnum<DeviceRole>(map, "role").value_or(DeviceRole::encoder);
    e.defaultMac = J::optText(map, "defaultMac");
    e.defaultIp = J::optText(map, "defaultIp");
    e.assignedMac = J::optText(map, "assignedMac");
    e.assignedIp = J::optText(map, "assignedIp");
    e.vlanBefore = int(J::optInt(map, "vlanBefore").value_or(1));
    e.vlanAfter = int(J::optInt(map, "vlanAfter").value_or(1));
    e.encoderIndex = toInt(J::optInt(map, "encoderIndex"));
    e.multicastGroup = toInt(J::optInt(map, "multicastGroup"));
    e.status = J::optEnum<ProvisioningStatus>(map, "status").value_or(ProvisioningStatus::pending);
    e.lastError = J::optText(map, "lastError");
    e.updatedAt = J::optDateTime(map, "updatedAt");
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
