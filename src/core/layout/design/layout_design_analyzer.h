#pragma once

// The design review of a layout: fixed rules over its JSON map (clipping,
// overlap, safe margins, touch sizes, broken controls, colours, dropdowns,
// text fit and references), returned as a flat list of observations in the
// order they were found. Nothing is changed, kept or logged.
//
// The agent's review, verify and fix tools call it. A layout whose numbers or
// ids are of the wrong JSON kind throws LayoutDesignError.
#include "core/common/json.h"
#include "core/layout/design/design_review_observation.h"
#include "core/layout/design/design_targets.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo::layout {

class LayoutDesignAnalyzer
{
public:
    // pageId limits the page checks to the pages with that id; target
    // overrides the layout's own (or inferred) one; knownCommandIds are the
    // device's command library, counted as present commands.
    static QList<DesignReviewObservation> analyze(const Json &layout,
                                                  const std::optional<QString> &pageId = std::nullopt,
                                                  const std::optional<DesignTarget> &target = std::nullopt,
                                                  const std::optional<QSet<QString>> &knownCommandIds = std::nullopt);

    // A number, or a text that reads as one; otherwise none.
    static std::optional<double> geomNum(const Json *value);
    // The first group map whose "componentIds" lists the id.
    static const Json *groupForComponent(const Json &groups, const std::optional<QString> &componentId);
    // The group's options for a dropdown group, else the component's own.
    static QStringList optionsOf(const Json &component, const Json *group);
    // The component's display labels, else the group's, else none.
    static std::optional<QStringList> displayLabelsOf(const Json &component, const Json *group);

    // The target written in the layout's metadata, when it names a known one.
    static std::optional<DesignTarget> metadataTarget(const Json &layout);
    // The metadata target, else the one nearest to the layout's canvas.
    static std::optional<DesignTarget> inferDesignTarget(const Json &layout);
};

} // namespace kelzo::layout
