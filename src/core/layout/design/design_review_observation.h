#pragma once

// One finding of the design review: which rule, how serious, a message for
// people and agents, where it is and a machine-readable fix.
#include "core/common/json.h"

#include <QString>
#include <optional>

namespace kelzo::layout {

enum class DesignReviewSeverity { info, suggestion, concern };

// "info", "suggestion", "concern".
QString designReviewSeverityName(DesignReviewSeverity severity);

struct DesignReviewObservation
{
    QString rule;
    DesignReviewSeverity severity = DesignReviewSeverity::info;
    QString message;
    std::optional<QString> pageId;
    std::optional<QString> componentId;
    Json fix = Json::object();

    // "rule", "severity", "message", then "pageId" and "componentId" when
    // set, and "fix" always.
    Json toJson() const;

    bool operator==(const DesignReviewObservation &other) const = default;
};

} // namespace kelzo::layout
