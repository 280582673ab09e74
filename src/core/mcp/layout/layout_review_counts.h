#pragma once

// What one run of the design review found, counted the way the review, the
// done-check and the composer's verdict read it.
#include "core/common/json.h"
#include "core/layout/design/design_review_observation.h"

#include <QList>
#include <QString>

namespace kelzo {

struct LayoutReviewCounts {
    Json bySeverity = Json::object();  // severity name → count, in order of first appearance
    Json byRule = Json::object();      // rule → count, likewise
    int interactiveCollisions = 0;
    int passiveOverlaps = 0;
    int brokenControls = 0;
    int textMayClip = 0;
    int integrityIssues = 0;
    int concerns = 0;

    explicit LayoutReviewCounts(const QList<layout::DesignReviewObservation> &observations);
    int overlaps() const { return interactiveCollisions + passiveOverlaps; }
    // Dangling references and stale or orphaned group wiring.
    static bool isIntegrityRule(const QString &rule);
};

} // namespace kelzo
