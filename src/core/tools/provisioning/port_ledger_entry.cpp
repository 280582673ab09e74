#include "core/tools/provisioning/port_ledger_entry.h"

#include "core/tools/provisioning/provisioning_record.h"
#include "core/tools/provisioning/provisioning_time.h"

namespace kelzo::provisioning {

namespace {

std::optional<QString> nonEmptyTrimmed(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString t = text->trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

bool setAndNotEmpty(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

} // namespace

bool PortLedgerEntry::isDone(PortLedgerStatus status)
{
    return status == PortLedgerStatus::provisioned || status == PortLedgerStatus::verified ||
           status == PortLedgerStatus::skipped;
}

std::optional<QString> PortLedgerEntry::expectedIp() const
{
    if (status == PortLedgerStatus::skipped)
        return std::nullopt;
    if (auto assigned = nonEmptyTrimmed(assignedIp))
        return assigned;
    return nonEmptyTrimmed(factoryIp);
}

Json PortLedgerEntry::toJson() const
{
    Json out = Json::object();
    out["port"] = port;
    if (plannedRole)
        out["plannedRole"] = enumName(*plannedRole);
    if (setAndNotEmpty(factoryIp))
        out["factoryIp"] = *factoryIp;
    if (setAndNotEmpty(factoryMac))
        out["factoryMac"] = *factoryMac;
    if (seenRole)
        out["seenRole"] = enumName(*seenRole);
    if (seenAt)
        out["seenAt"] = ProvisioningTime::toText(*seenAt);
    if (setAndNotEmpty(assignedIp))
        out["assignedIp"] = *assignedIp;
    if (setAndNotEmpty(assignedMac))
        out["assignedMac"] = *assignedMac;
    if (vlanAfter)
        out["vlanAfter"] = *vlanAfter;
    out["status"] = enumName(status);
    if (lastProbedAt)
        out["lastProbedAt"] = ProvisioningTime::toText(*lastProbedAt);
    if (lastProbeReachable)
        out["lastProbeReachable"] = *lastProbeReachable;
    if (updatedAt)
        out["updatedAt"] = ProvisioningTime::toText(*updatedAt);
    return out;
}

PortLedgerEntry PortLedgerEntry::fromJson(const Json &map)
{
    const json::StoredRecord &record = kProvisioningRecord;
    PortLedgerEntry e;
    e.port = int(record.requireInt(map, "port"));
    e.plannedRole = recordEnum<DeviceRole>(map, "plannedRole");
    e.factoryIp = record.optText(map, "factoryIp");
    e.factoryMac = record.has(map, "factoryMac") ? record.optText(map, "factoryMac") : record.optText(map, "mac");
    e.seenRole = recordEnum<DeviceRole>(map, "seenRole");
    if (!e.seenRole)
        e.seenRole = recordEnum<DeviceRole>(map, "role");
    e.seenAt = recordDateTime(map, "seenAt");
    e.assignedIp = record.optText(map, "assignedIp");
    e.assignedMac = record.optText(map, "assignedMac");
    if (const auto vlan = record.optInt(map, "vlanAfter"))
        e.vlanAfter = int(*vlan);
    e.status = recordEnum<PortLedgerStatus>(map, "status").value_or(PortLedgerStatus::seen);
    e.lastProbedAt = recordDateTime(map, "lastProbedAt");
    e.lastProbeReachable = record.optBool(map, "lastProbeReachable");
    e.updatedAt = recordDateTime(map, "updatedAt");
    return e;
}

PortLedgerEntry PortLedgerEntry::fromLegacySighting(const Json &map)
{
    const json::StoredRecord &record = kProvisioningRecord;
    PortLedgerEntry e;
    e.port = int(record.requireInt(map, "port"));
    e.factoryIp = record.optText(map, "factoryIp").value_or(QString());
    e.factoryMac = record.optText(map, "mac");
    e.seenRole = recordEnum<DeviceRole>(map, "role").value_or(DeviceRole::encoder);
    e.seenAt = recordDateTime(map, "seenAt").value_or(QDateTime::currentDateTime());
    e.updatedAt = recordDateTime(map, "seenAt").value_or(*e.seenAt);
    e.status = PortLedgerStatus::seen;
    return e;
}

PortLedgerEntry PortLedgerEntry::copyWith(const Changes &c) const
{
    PortLedgerEntry copy = *this;
    copy.updatedAt = c.updatedAt;
    if (c.plannedRole)
        copy.plannedRole = c.plannedRole;
    if (c.clearFactory) {
        copy.factoryIp.reset();
        copy.factoryMac.reset();
        copy.seenRole.reset();
        copy.seenAt.reset();
    } else {
        if (c.factoryIp)
            copy.factoryIp = c.factoryIp;
        if (c.factoryMac)
            copy.factoryMac = c.factoryMac;
        if (c.seenRole)
            copy.seenRole = c.seenRole;
        if (c.seenAt)
            copy.seenAt = c.seenAt;
    }
    if (c.clearAssigned) {
        copy.assignedIp.reset();
        copy.assignedMac.reset();
        copy.vlanAfter.reset();
    } else {
        if (c.assignedIp)
            copy.assignedIp = c.assignedIp;
        if (c.assignedMac)
            copy.assignedMac = c.assignedMac;
        if (c.vlanAfter)
            copy.vlanAfter = c.vlanAfter;
    }
    if (c.status)
        copy.status = *c.status;
    if (c.lastProbedAt)
        copy.lastProbedAt = c.lastProbedAt;
    if (c.lastProbeReachable)
        copy.lastProbeReachable = c.lastProbeReachable;
    return copy;
}

} // namespace kelzo::provisioning
