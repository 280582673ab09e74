/*
 * Turns a finding into the JSON map that callers receive, with the severity written as its name.
 */
#include "core/layout/design/design_review_observation.h"

namespace kelzo::layout {

QString designReviewSeverityName(DesignReviewSeverity severity)
{
    switch (severity) {
    case DesignReviewSeverity::info: return QStringLiteral("info");
    case DesignReviewSeverity::suggestion: return QStringLiteral("suggestion");
    // Leaving the switch here lets the final return also serve a value outside the enum.
    case DesignReviewSeverity::concern: break;
    }
    return QStringLiteral("concern");
}

Json DesignReviewObservation::toJson() const
{
    Json out = Json::object();
    out["rule"] = rule;
    out["severity"] = designReviewSeverityName(severity);
    out["message"] = message;
    if (pageId)
        out["pageId"] = *pageId;
    if (componentId)
        out["componentId"] = *componentId;
    // A fix of another JSON kind becomes an empty object.
    out["fix"] = fix.is_object() ? fix : Json::object();
    return out;
}

} // namespace kelzo::layout
