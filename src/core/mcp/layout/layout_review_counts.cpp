/*
 * Tallies the observations once, in the constructor, into two JSON objects keyed by name; the
 * other counts are then read from those tallies without going back to the observations.
 */
#include "core/mcp/layout/layout_review_counts.h"

#include <QSet>

namespace kelzo {

namespace {

// Built on the first call and shared by later ones.
const QSet<QString> &reviewIntegrityRules()
{
    static const QSet<QString> rules{QStringLiteral("missingCommand"),
                                     QStringLiteral("missingMacro"),
                                     QStringLiteral("missingVariable"),
                                     QStringLiteral("missingPage"),
                                     QStringLiteral("buttonGroupStaleComponentIds"),
                                     QStringLiteral("buttonGroupMissingSharedCommand"),
                                     QStringLiteral("orphanGroupMembership")};
    return rules;
}

} // namespace

bool LayoutReviewCounts::isIntegrityRule(const QString &rule)
{
    return reviewIntegrityRules().contains(rule);
}

LayoutReviewCounts::LayoutReviewCounts(const QList<layout::DesignReviewObservation> &observations)
{
    for (const layout::DesignReviewObservation &observation : observations) {
        const std::string severity = layout::designReviewSeverityName(observation.severity).toStdString();
        // A name not seen before starts from 0, so rules a, b, a end up as a → 2 and b → 1.
        bySeverity[severity] = bySeverity.value(severity, 0) + 1;
        const std::string rule = observation.rule.toStdString();
        byRule[rule] = byRule.value(rule, 0) + 1;
    }
}

int LayoutReviewCounts::ofRule(const char *rule) const
{
    return byRule.value(rule, 0);
}

int LayoutReviewCounts::concerns() const
{
    // The key comes from the same naming function the constructor used, so the two cannot drift
    // apart.
    return bySeverity.value(layout::designReviewSeverityName(layout::DesignReviewSeverity::concern).toStdString(), 0);
}

int LayoutReviewCounts::integrityIssues() const
{
    // Adds up observations, not distinct rules: two missingPage and one missingMacro give 3.
    int count = 0;
    for (const auto &[rule, seen] : byRule.items())
        if (isIntegrityRule(QString::fromStdString(rule)))
            count += seen.get<int>();
    return count;
}

} // namespace kelzo
