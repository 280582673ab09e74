#include "core/tools/provisioning/planned_action.h"

#include "core/tools/provisioning/provisioning_record.h"

namespace kelzo::provisioning {

Json PlannedAction::toJson() const
{
    Json out = Json::object();
    out["phase"] = phase;
    out["target"] = target;
    out["operation"] = operation;
    out["detail"] = detail;
    out["readiness"] = enumName(readiness);
    out["appReference"] = json::textOrNull(appReference);
    return out;
}

PlannedAction PlannedAction::fromJson(const Json &map)
{
    const json::StoredRecord &record = kProvisioningRecord;
    record.requireObject(map, "plannedActions");
    PlannedAction a;
    a.phase = record.requireText(map, "phase");
    a.target = record.requireText(map, "target");
    a.operation = record.requireText(map, "operation");
    a.detail = record.requireText(map, "detail");
    a.readiness = recordEnum<ApiReadiness>(map, "readiness").value_or(ApiReadiness::stubOnly);
    a.appReference = record.optText(map, "appReference");
    return a;
}

} // namespace kelzo::provisioning
