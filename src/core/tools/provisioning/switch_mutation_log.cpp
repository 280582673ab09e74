#include "core/tools/provisioning/switch_mutation_log.h"

#include "core/tools/provisioning/provisioning_json.h"
#include "core/tools/provisioning/provisioning_time.h"

namespace kelzo::provisioning {

void SwitchMutationLog::add(const QString &action, std::optional<int> port, std::optional<int> vlan,
                            std::optional<QString> detail)
{
    entries.append(SwitchMutationEntry{QDateTime::currentDateTime(), action, port, vlan, std::move(detail)});
}

Json SwitchMutationLog::toJson() const
{
    Json list = Json::array();
    for (const SwitchMutationEntry &e : entries) {
        Json entry = Json::object();
        entry["at"] = ProvisioningTime::toText(e.at);
        entry["action"] = e.action;
        entry["port"] = e.port ? Json(*e.port) : Json(nullptr);
        entry["vlan"] = e.vlan ? Json(*e.vlan) : Json(nullptr);
        entry["detail"] = ProvisioningJson::textOrNull(e.detail);
        list.push_back(std::move(entry));
    }
    Json out = Json::object();
    out["entries"] = std::move(list);
    return out;
}

SwitchMutationLog SwitchMutationLog::fromJson(const Json *map)
{
    using J = ProvisioningJson;
    SwitchMutationLog log;
    if (!map || map->is_null())
        return log;
    J::requireObject(*map, "switchMutationLog");
    if (const Json *list = J::optArray(*map, "entries")) {
        for (const Json &element : *list) {
            J::requireObject(element, "switchMutationLog entries");
            SwitchMutationEntry e;
            e.at = J::optDateTime(element, "at").value_or(QDateTime::currentDateTime());
            e.action = J::requireText(element, "action");
            if (const auto port = J::optInt(element, "port"))
                e.port = int(*port);
            if (const auto vlan = J::optInt(element, "vlan"))
                e.vlan = int(*vlan);
            e.detail = J::optText(element, "detail");
            log.entries.append(std::move(e));
        }
    }
    return log;
}

} // namespace kelzo::provisioning
