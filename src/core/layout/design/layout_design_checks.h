#pragma once

// The checks of the design review, each appending to the run's list in
// component order. Components are the page's list as stored; entries that are
// no maps are passed over.
#include "core/common/json.h"
#include "core/layout/design/design_review_support.h"
#include "core/layout/design/design_targets.h"

#include <QHash>
#include <QSet>
#include <optional>

namespace kelzo::layout::design_review {

using PageId = std::optional<QString>;
// Variable id -> the variable's map in the layout.
using VariableIndex = QHash<QString, const Json *>;

// Geometry
void checkOverflow(const Json &components, const PageId &pageId, Observations &out, double canvasWidth,
                   double canvasHeight);
void checkOverlap(const Json &components, const PageId &pageId, Observations &out);
void checkMinTouchTarget(const Json &components, const DesignTarget &target, const PageId &pageId,
                         Observations &out);
void checkMarginViolation(const Json &components, const DesignTarget &target, const PageId &pageId,
                          Observations &out, double canvasWidth, double canvasHeight);
void checkSparseCanvas(const Json &components, const PageId &pageId, Observations &out, double canvasWidth,
                       double canvasHeight);

// Content
void checkBrokenControls(const Json &components, const PageId &pageId, Observations &out);
void checkOffPaletteColor(const Json &components, const PageId &pageId, Observations &out);
void checkDropdownVariableIntegrity(const Json &components, const Json &groups, const VariableIndex &variables,
                                    const PageId &pageId, Observations &out);

// Text fit
void checkTextMayClip(const Json &components, const Json &groups, const PageId &pageId, Observations &out);
// Whole characters of the given width in the available width, at most 100000.
int charsFit(double available, double charWidth);

// References, over the whole layout.
void checkReferenceIntegrity(const Json &layout, const PageId &pageId, Observations &out,
                             const std::optional<QSet<QString>> &knownCommandIds);

} // namespace kelzo::layout::design_review
