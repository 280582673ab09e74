#pragma once

// One step of a dry-run plan, as a job stores it.
#include "core/common/json.h"
#include "core/tools/provisioning/api_capabilities.h"

#include <optional>

namespace kelzo::provisioning {

struct PlannedAction {
    QString phase;
    QString target;
    QString operation;
    QString detail;
    ApiReadiness readiness = ApiReadiness::stubOnly;
    std::optional<QString> appReference;

    Json toJson() const;
    // Texts are required; an unknown readiness reads as stubOnly.
    static PlannedAction fromJson(const Json &map);
    bool operator==(const PlannedAction &) const = default;
};

} // namespace kelzo::provisioning
