#include "core/mcp/layout/layout_review_counts.h"

#include <QSet>

namespace kelzo {

bool LayoutReviewCounts::isIntegrityRule(const QString &rule)
{
    static const QSet<QString> rules{QStringLiteral("missingCommand"),
                                     QStringLiteral("missingMacro"),
                                     QStringLiteral("missingVariable"),
                                     QStringLiteral("missingPage"),
                                     QStringLiteral("buttonGroupStaleComponentIds"),
                                     QStringLiteral("buttonGroupMissingSharedCommand"),
                                     QStringLiteral("orphanGroupMembership")};
    return rules.contains(rule);
}

LayoutReviewCounts::LayoutReviewCounts(const QList<layout::DesignReviewObservation> &observations)
{
    for (const layout::DesignReviewObservation &observation : observations) {
        const std::string severity = layout::designReviewSeverityName(observation.severity).toStdString();
        bySeverity[severity] = bySeverity.value(severity, 0) + 1;
        const std::string rule = observation.rule.toStdString();
        byRule[rule] = byRule.value(rule, 0) + 1;
        interactiveCollisions += observation.rule == QLatin1String("interactiveCollision");
        passiveOverlaps += observation.rule == QLatin1String("componentOverlap");
        brokenControls += observation.rule == QLatin1String("brokenControl");
        textMayClip += observation.rule == QLatin1String("textMayClip");
        integrityIssues += isIntegrityRule(observation.rule);
        concerns += observation.severity == layout::DesignReviewSeverity::concern;
    }
}

} // namespace kelzo
