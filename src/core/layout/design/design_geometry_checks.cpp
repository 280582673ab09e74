// Components that leave the canvas, overlap, are too small to tap or sit in
// the target's safe margin, and pages that are mostly blank.
#include "core/layout/design/design_number_text.h"
#include "core/layout/design/layout_design_analyzer.h"
#include "core/layout/design/layout_design_checks.h"

#include <QStringList>
#include <algorithm>

namespace kelzo::layout::design_review {

namespace {

// Holds the position and size as stored, so a side can be zero or negative. clampRectToCanvas and
// checkOverlap test for that themselves.
struct Rect
{
    double x = 0, y = 0, width = 0, height = 0;
};

// All four numbers or nothing: a single unreadable one gives no rectangle, and the checks that
// call this then pass over the component.
std::optional<Rect> geometry(const Json &component)
{
    const auto x = LayoutDesignAnalyzer::geomNum(member(component, "x"));
    const auto y = LayoutDesignAnalyzer::geomNum(member(component, "y"));
    const auto width = LayoutDesignAnalyzer::geomNum(member(component, "width"));
    const auto height = LayoutDesignAnalyzer::geomNum(member(component, "height"));
    if (!x || !y || !width || !height)
        return std::nullopt;
    return Rect{*x, *y, *width, *height};
}

// A missing type matches no kind.
bool oneOf(const std::optional<QString> &type, std::initializer_list<const char *> kinds)
{
    if (!type)
        return false;
    return std::any_of(kinds.begin(), kinds.end(), [&](const char *kind) { return *type == QLatin1String(kind); });
}

// Decides in checkOverlap whether a pair counts as a collision. checkMinTouchTarget has a shorter
// list of its own, so a new control kind may have to be added in both places.
bool interactiveKind(const QString &type)
{
    return oneOf(type, {"button", "dropdown", "dropdownWithLabel", "radioGroup", "toggleButton", "toggleGroup",
                        "slider", "pageJumpButton", "devicePanelButton", "pageJumpDropdown", "popupMenu"});
}

// These kinds may lie under other components, so checkOverlap drops a pair as soon as either side
// is one of them.
bool backgroundKind(const QString &type)
{
    return oneOf(type, {"image", "rtsp", "placeholder"});
}

// The rectangle moved or cut into the canvas, or none when it is inside (or
// a side is not positive).
std::optional<Rect> clampRectToCanvas(const Rect &r, double canvasWidth, double canvasHeight)
{
    // Written as a negated conjunction so that a NaN side, which fails every comparison, is turned
    // away as well.
    if (!(canvasWidth > 0 && canvasHeight > 0 && r.width > 0 && r.height > 0))
        return std::nullopt;
    // A negative origin moves to 0 without shortening the box: x -20 with width 100 becomes x 0,
    // still 100 wide on a canvas of at least that width. Cutting the size to the canvas first
    // ensures that the moves below cannot produce a negative origin.
    Rect c{r.x >= 0 ? r.x : 0, r.y >= 0 ? r.y : 0, std::min(r.width, canvasWidth), std::min(r.height, canvasHeight)};
    // A box that starts inside the canvas is cut at the edge, while one that starts at or past the
    // edge is moved back at full width. On an 800 wide canvas, x 750 with width 100 becomes width
    // 50, but x 900 with width 100 becomes x 700.
    if (c.x + c.width > canvasWidth) {
        if (c.x >= canvasWidth)
            c.x = canvasWidth - c.width;
        else
            c.width = canvasWidth - c.x;
    }
    if (c.y + c.height > canvasHeight) {
        if (c.y >= canvasHeight)
            c.y = canvasHeight - c.height;
        else
            c.height = canvasHeight - c.y;
    }
    // Exact comparison is enough here, since values that needed no change were copied and not
    // recalculated.
    if (c.x == r.x && c.y == r.y && c.width == r.width && c.height == r.height)
        return std::nullopt;
    return c;
}

} // namespace

// Compares each rectangle with its clamped form and reports the difference as a patch. Components
// with incomplete geometry, a side that is not positive, or a place fully inside the canvas give
// no finding.
void checkOverflow(const Json &components, const PageId &pageId, Observations &out, double canvasWidth,
                   double canvasHeight)
{
    for (const Json &component : components) {
        if (!component.is_object())
            continue;
        const std::optional<QString> id = strictText(component, "id", pageId);
        const std::optional<Rect> r = geometry(component);
        if (!r)
            continue;
        const std::optional<Rect> c = clampRectToCanvas(*r, canvasWidth, canvasHeight);
        if (!c)
            continue;
        // The reasons describe the original rectangle, and several can apply at once. On an 800
        // wide canvas, x 750 with width 100 is said to extend 50px past the right edge, while the
        // patch below sets only the width, to 50.
        QStringList reasons;
        if (r->x < 0 || r->y < 0)
            reasons.append(QStringLiteral("negative origin (x=") + designDecimalText(r->x) + QStringLiteral(", y=")
                           + designDecimalText(r->y) + QLatin1Char(')'));
        if (r->x + r->width > canvasWidth)
            reasons.append(QStringLiteral("extends ") + designWholeText(r->x + r->width - canvasWidth)
                           + QStringLiteral("px past right edge"));
        if (r->y + r->height > canvasHeight)
            reasons.append(QStringLiteral("extends ") + designWholeText(r->y + r->height - canvasHeight)
                           + QStringLiteral("px past bottom edge"));
        // Only the fields that clamping changed go in, so applying the patch leaves the others as
        // they are. The comparisons use the unrounded numbers; rounding happens on storing.
        Json patch = Json::object();
        if (c->x != r->x)
            patch["x"] = designRounded(c->x, 1);
        if (c->y != r->y)
            patch["y"] = designRounded(c->y, 1);
        if (c->width != r->width)
            patch["width"] = designRounded(c->width, 1);
        if (c->height != r->height)
            patch["height"] = designRounded(c->height, 1);
        if (patch.empty())
            continue;
        Json fix = Json::object();
        fix["suggestion"] = QStringLiteral("Clamp into canvas: x=") + designWholeText(c->x) + QStringLiteral(", y=")
                            + designWholeText(c->y) + QStringLiteral(", width=") + designWholeText(c->width)
                            + QStringLiteral(", height=") + designWholeText(c->height);
        // A patch has to name its component, so without an id the finding carries just the
        // suggestion text.
        if (id && !id->isEmpty())
            fix["patchExample"] = patchExample(*id, std::move(patch));
        out.append(observation("canvasOverflow", DesignReviewSeverity::concern,
                               QStringLiteral("Component ") + reasons.join(QStringLiteral("; ")) + QStringLiteral(" (canvas ")
                                   + designDecimalText(canvasWidth) + QLatin1Char('x') + designDecimalText(canvasHeight)
                                   + QStringLiteral("). Scrolling UX may handle overflow; clamp patch available via "
                                                    "kv2_apply_review_fixes include_geometry."),
                               pageId, id, std::move(fix)));
    }
}

// Collects the usable boxes first and then looks at each pair once. The finding is filed under the
// earlier component of the pair, while the fix moves the later one, so the order of the components
// decides which of the two is asked to give way.
void checkOverlap(const Json &components, const PageId &pageId, Observations &out)
{
    // Keeps the kind tests next to the rectangle, so they run once per component and not once per
    // pair.
    struct Box
    {
        QString id, type;
        Rect r;
        bool interactive = false, background = false;
    };
    QList<Box> boxes;
    for (const Json &component : components) {
        if (!component.is_object())
            continue;
        const std::optional<QString> id = strictText(component, "id", pageId);
        const QString type = strictText(component, "type", pageId).value_or(QString());
        const std::optional<Rect> r = geometry(component);
        // Both ids are needed for the message and the patch, and a box without a positive width
        // and height covers no area. The negated form rejects NaN too.
        if (!id || !r || !(r->width > 0) || !(r->height > 0))
            continue;
        boxes.append(Box{*id, type, *r, interactiveKind(type), backgroundKind(type)});
    }
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        const Box &a = boxes[i];
        if (a.background)
            continue;
        for (qsizetype j = i + 1; j < boxes.size(); ++j) {
            const Box &b = boxes[j];
            if (b.background)
                continue;
            // The comparisons are strict, so boxes that only touch do not overlap: one from x 0 to
            // 100 and another from 100 to 200 pass.
            if (!(b.r.x < a.r.x + a.r.width && a.r.x < b.r.x + b.r.width && b.r.y < a.r.y + a.r.height
                  && a.r.y < b.r.y + b.r.height))
                continue;
            const bool interactive = a.interactive && b.interactive;
            // The shared width runs from the larger left edge to the smaller right edge: 0 to 100
            // and 80 to 180 share 20. After the test above both extents are positive.
            const double ow = std::min(a.r.x + a.r.width, b.r.x + b.r.width) - std::max(a.r.x, b.r.x);
            const double oh = std::min(a.r.y + a.r.height, b.r.y + b.r.height) - std::max(a.r.y, b.r.y);
            // Passive overlaps must measure at least 2 in both directions, so a strip of 1 by 50
            // is ignored. Between two interactive controls the same strip is reported, because any
            // shared hit area counts there.
            if (!interactive && !(ow >= 2 && oh >= 2 && ow * oh >= 4))
                continue;
            QString message = QStringLiteral("Components ") + quoted(a.id) + QStringLiteral(" (") + a.type
                              + QStringLiteral(") and ") + quoted(b.id) + QStringLiteral(" (") + b.type
                              + QStringLiteral(") overlap by ~") + designWholeText(ow) + QStringLiteral("×")
                              + designWholeText(oh) + QStringLiteral("px. ");
            if (interactive)
                message += QStringLiteral("Interactive controls should not share the same hit area. ");
            message += QStringLiteral("Edge-touching (no area overlap) is OK. image/rtsp/placeholder overlaps are "
                                      "ignored (backgrounds).");
            if (!interactive)
                message += QStringLiteral(" Passive componentOverlap is suggestion-only — gate on "
                                          "rule=interactiveCollision / hasInteractiveCollisions.");
            Json overlap = Json::object();
            overlap["width"] = ow;
            overlap["height"] = oh;
            overlap["area"] = ow * oh;
            Json patch = Json::object();
            // Puts the later component at the right edge of the earlier one. With the earlier at x
            // 100 and 80 wide, x becomes 180, where the two touch without overlapping. The y
            // alternative appears only in the suggestion text for interactive pairs.
            patch["x"] = a.r.x + a.r.width;
            Json fix = Json::object();
            fix["otherComponentId"] = b.id;
            fix["overlapPx"] = std::move(overlap);
            fix["suggestion"] = interactive ? QStringLiteral("Move ") + quoted(b.id) + QStringLiteral(" to x>=")
                                                  + designWholeText(a.r.x + a.r.width) + QStringLiteral(" or y>=")
                                                  + designWholeText(a.r.y + a.r.height)
                                                  + QStringLiteral(" (or shrink/reflow the grid).")
                                            : QStringLiteral("Separate the bounds, or leave as-is if stacking is "
                                                             "intentional.");
            fix["patchExample"] = patchExample(b.id, std::move(patch));
            out.append(observation(interactive ? "interactiveCollision" : "componentOverlap",
                                   interactive ? DesignReviewSeverity::concern : DesignReviewSeverity::suggestion,
                                   message, pageId, a.id, std::move(fix)));
        }
    }
}

// Judges a control by its shorter side, so 200 by 30 is measured as 30. The limit comes from the
// design target, and the same control can therefore pass for one target and be reported for
// another.
void checkMinTouchTarget(const Json &components, const DesignTarget &target, const PageId &pageId,
                         Observations &out)
{
    const double minimum = target.minTouchTarget;
    for (const Json &component : components) {
        if (!component.is_object())
            continue;
        const std::optional<QString> type = strictText(component, "type", pageId);
        if (!oneOf(type, {"button", "dropdown", "dropdownWithLabel", "toggleButton", "slider"}))
            continue;
        const std::optional<QString> id = strictText(component, "id", pageId);
        const auto width = LayoutDesignAnalyzer::geomNum(member(component, "width"));
        const auto height = LayoutDesignAnalyzer::geomNum(member(component, "height"));
        // Only the size matters here, so a control without a readable position is still checked.
        if (!width || !height)
            continue;
        const double side = std::min(*width, *height);
        // A side exactly at the minimum passes.
        if (!(side < minimum))
            continue;
        Json fix = Json::object();
        fix["suggestion"] = QStringLiteral("Increase width/height to at least ") + designWholeText(minimum)
                            + QStringLiteral("px");
        out.append(observation("subMinSizeComponent", DesignReviewSeverity::suggestion,
                               QStringLiteral("Interactive component is ") + designWholeText(side)
                                   + QStringLiteral("px (min dimension), below recommended ")
                                   + designWholeText(minimum) + QStringLiteral("px for ") + target.label
                                   + QStringLiteral(". May be hard to tap on small screens."),
                               pageId, id, std::move(fix)));
    }
}

// Tests the four edges independently, so one component can give up to four findings. A box that
// fills the canvas exactly is reported for each edge when the margin is positive.
void checkMarginViolation(const Json &components, const DesignTarget &target, const PageId &pageId,
                          Observations &out, double canvasWidth, double canvasHeight)
{
    const double m = target.safeMargin;
    const QString margin = designWholeText(m);
    for (const Json &component : components) {
        if (!component.is_object())
            continue;
        const std::optional<QString> id = strictText(component, "id", pageId);
        const std::optional<Rect> r = geometry(component);
        if (!r)
            continue;
        // Appends the unit and the closing words, so each message passed in has to end with the
        // margin's number.
        const auto report = [&](const QString &message, const QString &suggestion) {
            Json fix = Json::object();
            fix["suggestion"] = suggestion;
            out.append(observation("marginViolation", DesignReviewSeverity::suggestion,
                                   message + QStringLiteral("px safe margin. May be hard to reach or see."), pageId,
                                   id, std::move(fix)));
        };
        // Covers 0 up to but not including the margin: with a margin of 16, x 15 is reported and x
        // 16 is not. A negative x is outside the canvas and belongs to checkOverflow.
        if (0 <= r->x && r->x < m)
            report(QStringLiteral("Component is ") + designWholeText(r->x) + QStringLiteral("px from left edge, within ")
                       + margin,
                   QStringLiteral("Move to x >= ") + margin);
        if (0 <= r->y && r->y < m)
            report(QStringLiteral("Component is ") + designWholeText(r->y) + QStringLiteral("px from top edge, within ")
                       + margin,
                   QStringLiteral("Move to y >= ") + margin);
        const double right = r->x + r->width;
        // Mirrors the left edge test: on an 800 wide canvas with a margin of 16, right edges above
        // 784 and up to 800 are reported. Anything beyond 800 is left to checkOverflow.
        if (canvasWidth - m < right && right <= canvasWidth)
            report(QStringLiteral("Component right edge is ") + designWholeText(canvasWidth - r->x - r->width)
                       + QStringLiteral("px from right canvas edge, within ") + margin,
                   QStringLiteral("Move left so right edge <= ") + designWholeText(canvasWidth - m));
        const double bottom = r->y + r->height;
        if (canvasHeight - m < bottom && bottom <= canvasHeight)
            report(QStringLiteral("Component bottom edge is ") + designWholeText(canvasHeight - r->y - r->height)
                       + QStringLiteral("px from bottom canvas edge, within ") + margin,
                   QStringLiteral("Move up so bottom edge <= ") + designWholeText(canvasHeight - m));
    }
}

// Measures content as one rectangle from the canvas origin to the farthest right and bottom edges,
// not as the sum of component areas. A single small component in the bottom right corner therefore
// makes the page count as full.
void checkSparseCanvas(const Json &components, const PageId &pageId, Observations &out, double canvasWidth,
                       double canvasHeight)
{
    Json fix = Json::object();
    // An empty page gets its own wording and returns at once. A page whose components all lack
    // geometry goes on and comes out as 100% blank below.
    if (components.empty()) {
        fix["suggestion"] = "Add components to the page";
        out.append(observation("sparseCanvas", DesignReviewSeverity::info,
                               QStringLiteral("Page has no components. Canvas is 100% blank."), pageId, std::nullopt,
                               std::move(fix)));
        return;
    }
    // Starting from 0 means that components lying wholly left of or above the canvas do not extend
    // the content.
    double right = 0, bottom = 0;
    for (const Json &component : components) {
        if (!component.is_object())
            continue;
        if (const std::optional<Rect> r = geometry(component)) {
            right = std::max(right, r->x + r->width);
            bottom = std::max(bottom, r->y + r->height);
        }
    }
    const double area = canvasWidth * canvasHeight;
    // Content reaching 200 by 150 on an 800 by 600 canvas fills 30000 of 480000, so blank is
    // 0.9375 and is reported. A canvas without area counts as fully blank, which also avoids a
    // division by zero. Content past the edges can make the result negative, which is simply not
    // sparse.
    const double blank = area > 0 ? 1 - (right * bottom) / area : 1;
    // Exactly 0.85 is not reported.
    if (!(blank > 0.85))
        return;
    fix["suggestion"] = "Consider reducing canvas size or adding more components";
    out.append(observation("sparseCanvas", DesignReviewSeverity::info,
                           QStringLiteral("Page is ") + designWholeText(100 * blank)
                               + QStringLiteral("% blank (content area ") + designWholeText(right) + QStringLiteral("×")
                               + designWholeText(bottom) + QStringLiteral(" vs canvas ") + designWholeText(canvasWidth)
                               + QStringLiteral("×") + designWholeText(canvasHeight)
                               + QStringLiteral("). Could be more compact."),
                           pageId, std::nullopt, std::move(fix)));
}

} // namespace kelzo::layout::design_review
