#pragma once

// The review's fix plans: what one observation of the design review asks to
// change, and that change made on an edit session's draft.
#include "core/common/json.h"
#include "core/layout/design/design_review_observation.h"

#include <optional>

namespace kelzo {

namespace layout {
class LayoutEditSession;
}

// The plan for an observation (remove_component, patch_component,
// prune_group_members or patch_group), or none when its rule has no safe
// automatic fix or the observation lacks what the fix needs.
std::optional<Json> planReviewFix(const layout::DesignReviewObservation &observation);
// Applies the plan to the session's draft, noting what it changed; false
// when its component, page or group is gone (nothing changed then).
bool executeReviewFix(layout::LayoutEditSession &session, const Json &plan);

} // namespace kelzo
