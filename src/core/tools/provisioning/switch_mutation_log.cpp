/*
 * Records switch operations in the order they are added and converts the record to and from JSON.
 * toJson and fromJson use the same key names, so a key changed in one must change in the other.
 */
#include "core/tools/provisioning/switch_mutation_log.h"

#include "core/tools/provisioning/provisioning_record.h"
#include "core/tools/provisioning/provisioning_time.h"

namespace kelzo::provisioning {

void SwitchMutationLog::add(const QString &action, std::optional<int> port, std::optional<int> vlan,
                            std::optional<QString> detail)
{
    // The time is taken here, when the entry is added; callers that log after their requests
    // therefore record the end of the operation, not its start.
    entries.append(SwitchMutationEntry{QDateTime::currentDateTime(), action, port, vlan, std::move(detail)});
}

Json SwitchMutationLog::toJson() const
{
    Json list = Json::array();
    for (const SwitchMutationEntry &e : entries) {
        Json entry = Json::object();
        entry["at"] = ProvisioningTime::toText(e.at);
        entry["action"] = e.action;
        // An absent port or VLAN is written as null instead of being left out; the two Json calls
        // give both branches the same type.
        entry["port"] = e.port ? Json(*e.port) : Json(nullptr);
        entry["vlan"] = e.vlan ? Json(*e.vlan) : Json(nullptr);
        entry["detail"] = json::textOrNull(e.detail);
        list.push_back(std::move(entry));
    }
    Json out = Json::object();
    out["entries"] = std::move(list);
    return out;
}

SwitchMutationLog SwitchMutationLog::fromJson(const Json *map)
{
    const json::StoredRecord &record = kProvisioningRecord;
    SwitchMutationLog log;
    // A null pointer and a JSON null both mean that no log was stored. Other values go through
    // requireObject first.
    if (!map || map->is_null())
        return log;
    record.requireObject(*map, "switchMutationLog");
    if (const Json *list = record.optArray(*map, "entries")) {
        for (const Json &element : *list) {
            record.requireObject(element, "switchMutationLog entries");
            SwitchMutationEntry e;
            // An entry without a time gets the time of loading, so loading the same data twice can
            // give logs that do not compare equal.
            e.at = recordDateTime(element, "at").value_or(QDateTime::currentDateTime());
            e.action = record.requireText(element, "action");
            // The optional is tested, not the number, so a stored port 0 is kept as 0 and not
            // taken for absent.
            if (const auto port = record.optInt(element, "port"))
                e.port = int(*port);
            if (const auto vlan = record.optInt(element, "vlan"))
                e.vlan = int(*vlan);
            e.detail = record.optText(element, "detail");
            log.entries.append(std::move(e));
        }
    }
    return log;
}

} // namespace kelzo::provisioning
