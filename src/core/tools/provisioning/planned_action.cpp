#include "core/tools/provisioning/planned_action.h"

#include "core/tools/provisioning/provisioning_json.h"

namespace kelzo::provisioning {

Json PlannedAction::toJson() const
{
    Json out = Json::object();
    out["phase"] = phase;
    out["target"] = target;
    out["operation"] = operation;
    out["detail"] = detail;
    out["readiness"] = enumName(readiness);
    out["appReference"] = ProvisioningJson::textOrNull(appReference);
    return out;
}

PlannedAction PlannedAction::fromJson(const Json &map)
{
    using J = ProvisioningJson;
    J::requireObject(map, "plannedActions");
    PlannedAction a;
    a.phase = J::requireText(map, "phase");
    a.target = J::requireText(map, "target");
    a.operation = J::requireText(map, "operation");
    a.detail = J::requireText(map, "detail");
    a.readiness = J::optEnum<ApiReadiness>(map, "readiness").value_or(ApiReadiness::stubOnly);
    a.appReference = J::optText(map, "appReference");
    return a;
}

} // namespace kelzo::provisioning
