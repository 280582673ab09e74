#pragma once

// What one run of the design review found, counted the way the review, the
// done-check and the composer's verdict read it: by severity and by rule,
// each in order of first appearance.
#include "core/common/json.h"
#include "core/layout/design/design_review_observation.h"

#include <QList>
#include <QString>

namespace kelzo {

struct LayoutReviewCounts {
    Json bySeverity = Json::object();  // severity name → count
    Json byRule = Json::object();      // rule → count

    explicit LayoutReviewCounts(const QList<layout::DesignReviewObservation> &observations);
    // The observations of the rule; 0 for a rule not seen.
    int ofRule(const char *rule) const;
    int concerns() const;
    int integrityIssues() const;
    // Tappable hit areas that collide, and decorative stacking.
    int overlaps() const { return ofRule("interactiveCollision") + ofRule("componentOverlap"); }
    // Dangling references and stale or orphaned group wiring.
    static bool isIntegrityRule(const QString &rule);
};

} // namespace kelzo
