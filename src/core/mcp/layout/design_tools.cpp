// The agent tools about a layout's size: the built-in design targets, scaling
// a layout (or one page) to a target, a size or by factors, and the page
// capture that is not wired yet.
#include "core/mcp/layout/kv2_tools.h"

#include "core/layout/design/design_targets.h"
#include "core/layout/document/layout_edit_session.h"
#include "core/layout/model/layout_model.h"
#include "core/layout/model/text_component.h"
#include "core/mcp/layout/layout_access.h"
#include "core/mcp/layout/layout_bridge.h"
#include "core/mcp/mcp_server.h"
#include "platform/kelzo_exception.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace kelzo {

namespace {

using layout::DesignTarget;

// The floor for scaled fonts when min_font_size is absent or not a positive number. The schema
// text below names the same 8, so the two have to change together.
constexpr double kDefaultMinFont = 8;
// Used for the belowMinTouch count when no target_id was given; a design target brings its own
// minTouchTarget instead.
constexpr double kDefaultMinTouch = 44;
// Caps the before/after pairs in the reply of the scaling tool; components past the cap are still
// scaled and counted.
constexpr int kSampleLimit = 8;

// The returned text doubles as the value that the target_class filter is compared with, so
// renaming one here changes what callers may pass. The pc case breaks out to the last return,
// which also serves a value outside the enumeration.
QString targetClassName(layout::DesignTargetClass targetClass)
{
    switch (targetClass) {
    case layout::DesignTargetClass::phone:
        return QStringLiteral("phone");
    case layout::DesignTargetClass::tablet:
        return QStringLiteral("tablet");
    case layout::DesignTargetClass::pc:
        break;
    }
    return QStringLiteral("pc");
}

// Whatever is not portrait comes out as landscape.
QString orientationName(layout::DesignOrientation orientation)
{
    return orientation == layout::DesignOrientation::portrait ? QStringLiteral("portrait") : QStringLiteral("landscape");
}

// The keys here are the reply format that the tool description lists. Note that safeMargin leaves
// under the key safeInsets.
Json targetRow(const DesignTarget &target)
{
    return Json{{"id", target.id},
                {"label", target.label},
                {"targetClass", targetClassName(target.targetClass)},
                {"orientation", orientationName(target.orientation)},
                {"width", target.width},
                {"height", target.height},
                {"dimensions", target.dimensions()},
                {"safeInsets", target.safeMargin},
                {"minTouchTarget", target.minTouchTarget}};
}

void registerListDesignTargets(McpServer &server)
{
    const Json schema{{"type", "object"},
                      {"properties",
                       Json{{"target_class", Json{{"type", "string"}, {"description", "Optional filter: phone, tablet, or pc"}}}}}};
    McpTool tool = layoutTool("kv2_list_design_targets",
                              "Lists available design targets (phone, tablet, PC) with dimensions and contract parameters. Use "
                              "this to understand the design contract before authoring layouts. Returns id, label, targetClass, "
                              "orientation, dimensions, safeInsets, minTouchTarget.",
                              true, false, schema);
    tool.handler = [](Json args) -> QCoro::Task<McpToolResult> {
        // The filter is an exact match against targetClassName, so a class that no target has
        // gives count 0 with an empty array, not an error.
        const std::optional<QString> targetClass = layoutOptionalText(args, "target_class");
        Json rows = Json::array();
        for (const DesignTarget &target : layout::builtInDesignTargets())
            if (!targetClass || targetClassName(target.targetClass) == *targetClass)
                rows.push_back(targetRow(target));
        co_return McpToolResult::json(Json{{"count", rows.size()}, {"targets", rows}});
    };
    server.registerTool(std::move(tool));
}

// A number above 0 and finite; anything else counts as not given.
std::optional<double> positiveNumber(const Json &value)
{
    // Text such as "2" is not converted: it counts as absent just as a missing key does.
    if (!value.is_number())
        return std::nullopt;
    const double number = value.get<double>();
    if (!std::isfinite(number) || number <= 0)
        return std::nullopt;
    return number;
}

// A number that overflowed would be written as null and break the component.
double finiteOrRefuse(double value)
{
    // Catches infinity and NaN alike. Throwing here ends the call before the commit, so the stored
    // layout does not take over a half-scaled draft.
    if (!std::isfinite(value))
        throw McpToolException(QStringLiteral("scale_layout: scaled geometry is not finite"));
    return value;
}

// A scaling around a fixed point (x0, y0): a coordinate x becomes x0 + (x - x0) * sx, while a side
// is multiplied by its factor alone. With x0 = 100 and sx = 0.5, x = 300 moves to 200 and x = 100
// stays where it is.
struct Scaling {
    double x0 = 0;
    double y0 = 0;
    double sx = 1;
    double sy = 1;
};

// The number under the key, none when absent; another kind fails the call.
std::optional<double> geometryNumber(const Json &object, const char *key)
{
    const Json value = layoutValueAt(object, key);
    // An explicit null is treated like a missing key, so the caller leaves that field untouched.
    if (value.is_null())
        return std::nullopt;
    if (!value.is_number())
        throw KelzoException(QStringLiteral("%1 must be a number").arg(QLatin1String(key)));
    return value.get<double>();
}

// Scales a remembered group frame in place, by the same formula scaledComponent uses for
// components, so that frames and members stay in step. Fields the frame lacks are not added.
void scaleRectFields(Json &rect, const Scaling &s)
{
    // With x0 = 0 and sx = 2, an x of 100 becomes 200; with x0 = 100 it stays 100.
    if (const std::optional<double> x = geometryNumber(rect, "x"))
        rect["x"] = finiteOrRefuse(s.x0 + (*x - s.x0) * s.sx);
    if (const std::optional<double> y = geometryNumber(rect, "y"))
        rect["y"] = finiteOrRefuse(s.y0 + (*y - s.y0) * s.sy);
    // A frame may name its sides in long or short form, and whichever key is present is written
    // back under the same name. Sides ignore the origin because they are lengths, not positions.
    for (const char *key : {"width", "w"})
        if (const std::optional<double> value = geometryNumber(rect, key))
            rect[key] = finiteOrRefuse(*value * s.sx);
    for (const char *key : {"height", "h"})
        if (const std::optional<double> value = geometryNumber(rect, key))
            rect[key] = finiteOrRefuse(*value * s.sy);
}

double scaledFontSize(double size, double factor, double minFont)
{
    // Size 12 at factor 0.5 gives 6, which the default floor lifts to 8. The floor also raises a
    // font that was already smaller, even at factor 1. The argument order matters: std::max
    // returns its first argument when that is NaN, so finiteOrRefuse still sees it and refuses.
    return finiteOrRefuse(std::max(size * factor, minFont));
}

// A copy of the component at its scaled place and sides and, with fonts, its
// label's font size and its style's scaled too (never below minFont);
// fontsScaled counts the sizes scaled.
layout::ComponentPtr scaledComponent(const layout::UIComponent &component, const Scaling &s, bool scaleFonts, double minFont,
                                     int &fontsScaled)
{
    // The work is done on a copy, which leaves the source component readable for the "before"
    // sample until the caller swaps the pointer.
    const layout::ComponentPtr copy = component.copy();
    if (!copy)
        throw McpToolException(QStringLiteral("scale_layout: cannot scale a component of type \"%1\"").arg(component.type));
    // Written as the model writes it, as a component read from its object is.
    copy->origin = layout::JsonOrigin();
    copy->x = finiteOrRefuse(s.x0 + (component.x - s.x0) * s.sx);
    copy->y = finiteOrRefuse(s.y0 + (component.y - s.y0) * s.sy);
    copy->width = finiteOrRefuse(component.width * s.sx);
    copy->height = finiteOrRefuse(component.height * s.sy);
    if (!scaleFonts)
        return copy;
    // A font has one size but there are two factors, so their mean is used. A stretch with sx =
    // 0.5 and sy = 1.5 gives 1.0 and leaves fonts as they are, unless the floor lifts them; with
    // equal factors the mean is that factor.
    const double factor = (s.sx + s.sy) / 2;
    // Points at the font field inside the copy, whichever of the two types declares it, and stays
    // null for a component that is neither. Writing through it changes the copy.
    std::optional<double> *fontSize = nullptr;
    if (auto *typography = dynamic_cast<layout::LabelTypography *>(copy.get()))
        fontSize = &typography->fontSize;
    else if (auto *text = dynamic_cast<layout::TextComponent *>(copy.get()))
        fontSize = &text->fontSize;
    // A component without its own size keeps it unset, so it goes on without an explicit number
    // and is not counted.
    if (fontSize && *fontSize) {
        *fontSize = scaledFontSize(**fontSize, factor, minFont);
        ++fontsScaled;
    }
    // The style's size is handled apart from the component's own, so one component can add 2 to
    // fontsScaled. A style size that is not a number is left alone.
    if (copy->style && copy->style->is_object())
        if (const Json size = layoutValueAt(*copy->style, "fontSize"); size.is_number()) {
            (*copy->style)["fontSize"] = scaledFontSize(size.get<double>(), factor, minFont);
            ++fontsScaled;
        }
    return copy;
}

// Just the top left corner of the content: a scaling needs a fixed point, not an extent.
struct ContentBox {
    double minX = 0;
    double minY = 0;
};

// Takes the smallest x and the smallest y independently, so components at (40, 120) and (200, 60)
// give (40, 60), a point where no component need start. Without a page id the minimum runs over
// the components of all pages, which then share one origin. The result is empty when no component
// was found.
std::optional<ContentBox> contentBox(const layout::LayoutModel &draft, const std::optional<QString> &pageId)
{
    std::optional<ContentBox> box;
    for (const layout::PagePtr &page : draft.pages) {
        if (pageId && page->id != *pageId)
            continue;
        for (const layout::ComponentPtr &component : std::as_const(page->components))
            box = box ? ContentBox{std::min(box->minX, component->x), std::min(box->minY, component->y)}
                      : ContentBox{component->x, component->y};
    }
    return box;
}

// Decides which components are held against the minimum touch size. The match is on the exact type
// text, so a new touchable type has to be added here to be counted.
bool isInteractiveType(const QString &type)
{
    static const QSet<QString> interactive{QStringLiteral("button"),         QStringLiteral("dropdown"),
                                           QStringLiteral("dropdownWithLabel"), QStringLiteral("radioGroup"),
                                           QStringLiteral("toggleButton"),   QStringLiteral("toggleGroup"),
                                           QStringLiteral("slider"),         QStringLiteral("pageJumpButton"),
                                           QStringLiteral("pageJumpDropdown"), QStringLiteral("popupMenu")};
    return interactive.contains(type);
}

// Works on a component's JSON, so the before and after samples have the same shape. Only a
// top-level fontSize is shown; a size scaled inside the style does not appear in the samples.
Json sampleValues(const Json &component)
{
    Json values = Json::object();
    for (const char *key : {"id", "x", "y", "width", "height"})
        values[key] = layoutValueAt(component, key);
    if (component.contains("fontSize"))
        values["fontSize"] = component["fontSize"];
    return values;
}

// These descriptions are what a calling agent reads, and they state defaults that live in the
// code: canvas and fit in the handler, 8 in kDefaultMinFont. A change to either side needs the
// other.
Json scaleSchemaProperties()
{
    auto typed = [](const char *type, const char *description) { return Json{{"type", type}, {"description", description}}; };
    Json props = Json::object();
    props["device_id"] = Json{{"type", "string"}};
    props["target_id"] = typed("string", "Design target id from kv2_list_design_targets (preferred).");
    props["target_width"] = typed("number", "Explicit target canvas width (with target_height).");
    props["target_height"] = typed("number", "Explicit target canvas height (with target_width).");
    props["scale"] = typed("number", "Uniform scale factor (ignores mode/target size). Must be > 0.");
    props["scale_x"] = typed("number", "X scale when not using scale/target (with scale_y).");
    props["scale_y"] = typed("number", "Y scale when not using scale/target (with scale_x).");
    props["mode"] = typed("string", "fit | fill | stretch when sizing from current canvas to a target. Default fit. Ignored when "
                                    "scale / scale_x/y set.");
    props["origin"] = typed("string", "canvas (default, scale from 0,0) | content (from content bbox).");
    props["page_id"] = typed("string", "Optional: scale only this page's components and canvas. Layout root canvas still "
                                       "updates when a target size is used.");
    props["scale_fonts"] = typed("boolean", "When true, scale top-level and style.fontSize (clamped to min_font_size). Default false.");
    props["min_font_size"] = typed("number", "Floor for scaled fonts when scale_fonts (default 8).");
    props["update_metadata_target"] =
        typed("boolean", "When true (default) and target_id is set, write metadata.designTarget {id,label,width,height}.");
    props["dry_run"] = typed("boolean", "When true, return preview without persisting (default false).");
    props["force"] = layoutForceProperty();
    props["expected_version"] = layoutRef("expectedVersion");
    return props;
}

// Makes the later exact comparisons tolerant of case and outer spaces: " Fill " becomes "fill".
// Blank text counts as not given and yields the fallback.
QString normalisedChoice(const std::optional<QString> &value, const char *fallback)
{
    const QString text = value ? value->trimmed().toLower() : QString();
    return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}

// The two factors to apply, and a source text for the reply such as "scale", "scale_xy" or
// "target_fit".
struct Factors {
    double sx = 1;
    double sy = 1;
    QString source;
};

// Picks the factors from exactly one of three inputs: a uniform scale, a scale_x/scale_y pair, or
// a target size measured against the current canvas. Two at once are refused rather than ranked.
// The mode has an effect only with a target size.
Factors scaleFactors(const Json &args, const std::optional<std::pair<double, double>> &targetSize, double canvasWidth,
                     double canvasHeight, const QString &mode)
{
    const std::optional<double> scale = positiveNumber(layoutValueAt(args, "scale"));
    const std::optional<double> scaleX = positiveNumber(layoutValueAt(args, "scale_x"));
    const std::optional<double> scaleY = positiveNumber(layoutValueAt(args, "scale_y"));
    // True when exactly one of the pair survived positiveNumber, so scale_x = 2 with scale_y = 0
    // ends here as well.
    if (bool(scaleX) != bool(scaleY))
        throw McpToolException(QStringLiteral("scale_layout: scale_x and scale_y must both be set"));
    // Built once because two branches below throw the same refusal.
    const McpToolException onlyOne(QStringLiteral("scale_layout: pass only one of scale, scale_x/y, or target size"));
    Factors factors;
    if (scale) {
        if (scaleX || targetSize)
            throw onlyOne;
        factors = {*scale, *scale, QStringLiteral("scale")};
    } else if (scaleX) {
        if (targetSize)
            throw onlyOne;
        factors = {*scaleX, *scaleY, QStringLiteral("scale_xy")};
    } else {
        if (!targetSize)
            throw McpToolException(
                QStringLiteral("scale_layout: provide target_id, target_width+height, scale, or scale_x+scale_y"));
        // The canvas sides are divisors, which is why the handler checks them to be above 0 before
        // calling. For a 1000 x 500 canvas and a 500 x 500 target the ratios are 0.5 and 1: fit
        // takes 0.5 for both, fill takes 1 for both, and stretch keeps them apart.
        factors.sx = targetSize->first / canvasWidth;
        factors.sy = targetSize->second / canvasHeight;
        if (mode == QLatin1String("fill"))
            factors.sx = factors.sy = std::max(factors.sx, factors.sy);
        else if (mode == QLatin1String("fit"))
            factors.sx = factors.sy = std::min(factors.sx, factors.sy);
        factors.source = QStringLiteral("target_") + mode;
    }
    // Written as a negation so that NaN is refused too, along with a quotient that underflowed to
    // 0.
    if (!(factors.sx > 0) || !(factors.sy > 0))
        throw McpToolException(QStringLiteral("scale_layout: computed scale must be > 0"));
    return factors;
}

void registerScaleLayout(McpServer &server, LayoutMcpBridge *bridge)
{
    McpTool tool = layoutTool("kv2_scale_layout",
                              "Scales layout geometry to a design target or factors (fit/fill/stretch). Does not reflow — follow "
                              "with verify / batch_update. dry_run previews.",
                              false, false, layoutInputSchema(scaleSchemaProperties(), {QStringLiteral("device_id")}));
    tool.title = QStringLiteral("Scale layout");
    tool.searchBlurb = QStringLiteral("Scale geometry to a design target (fit/fill/stretch).");
    // The arguments are taken by value because the coroutine still passes them on at its commit,
    // and a reference could dangle once it has been suspended. The bridge is held as a raw
    // pointer, so it has to outlive the registered tool.
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        layoutRequireFlags(args, {"dry_run", "scale_fonts", "update_metadata_target", "force"}, "kv2_scale_layout");
        const bool dryRun = layoutFlag(args, "dry_run");
        const bool scaleFonts = layoutFlag(args, "scale_fonts");
        // On by default: a missing value differs from false, so only an explicit false switches
        // the metadata update off.
        const bool updateMetadata = layoutValueAt(args, "update_metadata_target") != Json(false);
        const std::optional<QString> pageArg = layoutOptionalText(args, "page_id");
        const std::optional<QString> originArg = layoutOptionalText(args, "origin");
        const std::optional<QString> modeArg = layoutOptionalText(args, "mode");
        const std::optional<QString> targetArg = layoutOptionalText(args, "target_id");
        // Origin and mode are settled before the edit session is opened, so a misspelt choice
        // fails without touching the layout.
        const QString origin = normalisedChoice(originArg, "canvas");
        if (origin != QLatin1String("canvas") && origin != QLatin1String("content"))
            throw McpToolException(QStringLiteral("scale_layout: origin must be \"canvas\" or \"content\""));
        const QString mode = normalisedChoice(modeArg, "fit");
        if (mode != QLatin1String("fit") && mode != QLatin1String("fill") && mode != QLatin1String("stretch"))
            throw McpToolException(QStringLiteral("scale_layout: mode must be fit, fill, or stretch"));
        const double minFont = positiveNumber(layoutValueAt(args, "min_font_size")).value_or(kDefaultMinFont);

        // Everything below changes the session's draft. Errors thrown on the way leave the handler
        // before the commit is reached.
        const std::unique_ptr<layout::LayoutEditSession> session = layoutBeginEdit(*bridge, deviceId, args);
        layout::LayoutModel &draft = session->draft();
        // An empty page_id means no page limit, so the whole layout is scaled.
        const std::optional<QString> pageId = pageArg && !pageArg->isEmpty() ? pageArg : std::nullopt;
        if (pageId && !draft.getPageById(*pageId))
            throw McpToolException(QStringLiteral("scale_layout: unknown page \"%1\" on device %2").arg(*pageId, deviceId));
        // Copied now because the draft's own canvas sides are overwritten further down, while the
        // reply still reports them as "before".
        const double canvasWidth = draft.canvasWidth;
        const double canvasHeight = draft.canvasHeight;
        if (!(canvasWidth > 0) || !(canvasHeight > 0))
            throw McpToolException(QStringLiteral("scale_layout: layout canvasWidth/Height must be > 0"));

        std::optional<DesignTarget> target;
        std::optional<std::pair<double, double>> targetSize;
        if (targetArg && !targetArg->isEmpty()) {
            target = layout::designTargetById(*targetArg);
            if (!target)
                throw McpToolException(QStringLiteral("scale_layout: unknown design target \"%1\"").arg(*targetArg));
            targetSize = std::pair(target->width, target->height);
        }
        const std::optional<double> targetWidth = positiveNumber(layoutValueAt(args, "target_width"));
        const std::optional<double> targetHeight = positiveNumber(layoutValueAt(args, "target_height"));
        if (bool(targetWidth) != bool(targetHeight))
            throw McpToolException(QStringLiteral("scale_layout: target_width and target_height must both be set"));
        if (targetWidth) {
            // A target id and an explicit size may come together only if they agree exactly;
            // otherwise it would be unclear which one decides the canvas.
            if (target && (*targetWidth != target->width || *targetHeight != target->height))
                throw McpToolException(QStringLiteral("scale_layout: target_width/height conflict with target_id"));
            targetSize = std::pair(*targetWidth, *targetHeight);
        }
        const Factors factors = scaleFactors(args, targetSize, canvasWidth, canvasHeight, mode);

        // With the origin at 0, 0 the position formula shrinks to a plain multiplication, which is
        // the "canvas" choice.
        Scaling scaling{0, 0, factors.sx, factors.sy};
        // Scaling around the content's corner keeps that corner in place, so the margin before it
        // is not scaled. With a page given, the corner is that page's own.
        if (origin == QLatin1String("content")) {
            const std::optional<ContentBox> box = contentBox(draft, pageId);
            if (!box)
                throw McpToolException(QStringLiteral("scale_layout: origin=content needs at least one component"));
            scaling.x0 = box->minX;
            scaling.y0 = box->minY;
        }
        const double minTouch = target ? target->minTouchTarget : kDefaultMinTouch;
        // With a target size the canvas takes exactly that size, whatever the factors are. Fitting
        // 1000 x 500 into 500 x 500 scales the content by 0.5, to 500 x 250, yet the canvas
        // becomes 500 x 500. Without a target the side is multiplied by its factor.
        auto scaledSide = [&](double side, double factor, bool width) {
            return finiteOrRefuse(targetSize ? (width ? targetSize->first : targetSize->second) : side * factor);
        };

        int componentsScaled = 0, fontsScaled = 0, belowMinTouch = 0;
        // Remembers which components were scaled, so that the group frames below can be limited to
        // the same members.
        QSet<QString> scaledIds;
        Json samples = Json::array();
        for (const layout::PagePtr &page : draft.pages) {
            if (pageId && page->id != *pageId)
                continue;
            for (layout::ComponentPtr &slot : page->components) {
                // The slot must keep its old component until the sample is taken, since "before"
                // is read from it; it is replaced as the last step of the loop.
                const layout::ComponentPtr scaled = scaledComponent(*slot, scaling, scaleFonts, minFont, fontsScaled);
                ++componentsScaled;
                scaledIds.insert(slot->id);
                // Judged on the scaled size, and one short side is enough: 60 x 40 counts against
                // a minimum of 44. This is a report and does not enlarge the component.
                if (isInteractiveType(slot->type) && (scaled->width < minTouch || scaled->height < minTouch))
                    ++belowMinTouch;
                if (samples.size() < size_t(kSampleLimit))
                    samples.push_back(Json{{"page_id", page->id},
                                           {"before", sampleValues(slot->toJson())},
                                           {"after", sampleValues(scaled->toJson())}});
                slot = scaled;
            }
            // Without a target size a page's sides are multiplied from its own values, so pages of
            // different sizes keep their relation. With one, the scaled pages end up equal to the
            // target.
            page->canvasWidth = scaledSide(page->canvasWidth, factors.sx, true);
            page->canvasHeight = scaledSide(page->canvasHeight, factors.sy, false);
        }
        // Runs with a page_id too, where the other pages keep their own canvas sides.
        draft.canvasWidth = scaledSide(canvasWidth, factors.sx, true);
        draft.canvasHeight = scaledSide(canvasHeight, factors.sy, false);

        // With a page given, only the remembered frames of that page's
        // members move: the other pages' groups must keep matching theirs.
        int layoutsScaled = 0;
        // Groups hold remembered frames keyed by member id. They are scaled with the same origin
        // and factors as the components, as they would otherwise describe places from before the
        // scaling.
        for (layout::ButtonGroup &group : draft.buttonGroups) {
            if (!group.originalLayouts || !group.originalLayouts->is_object())
                continue;
            // The frame is a reference into the draft's JSON, so scaleRectFields changes the draft
            // directly.
            for (auto &[memberId, frame] : group.originalLayouts->items()) {
                if (!frame.is_object() || (pageId && !scaledIds.contains(QString::fromStdString(memberId))))
                    continue;
                scaleRectFields(frame, scaling);
                ++layoutsScaled;
            }
        }
        // Needs a target_id: an explicit width and height alone leave the metadata as it was, even
        // if they match a built-in target.
        const bool metadataUpdated = updateMetadata && target;
        if (metadataUpdated)
            layoutSetDesignTargetMetadata(draft, target->id);
        // Page sizes change with the components: the open layout takes it whole.
        session->note(layout::LayoutChange::replacement());

        // The draft is a reference into the session and the reply below still reads its canvas
        // sides, so the session has to live past this point.
        const qint64 stamp = co_await layoutCommitSessionUnlessDryRun(*bridge, deviceId, *session, args, dryRun);

        Json body = Json::object();
        body["device_id"] = deviceId;
        body["dry_run"] = dryRun;
        // The mode is echoed even when the factors came from scale or scale_x/scale_y and it
        // played no part; "source" tells which input decided. The origin_xy pair is the fixed
        // point used, 0, 0 for "canvas".
        body["scale"] = Json{{"x", factors.sx},   {"y", factors.sy},   {"source", factors.source},
                             {"mode", mode},      {"origin", origin},  {"origin_xy", Json::array({scaling.x0, scaling.y0})}};
        body["canvas"] = Json{{"before", Json{{"width", canvasWidth}, {"height", canvasHeight}}},
                              {"after", Json{{"width", draft.canvasWidth}, {"height", draft.canvasHeight}}}};
        if (target)
            body["target"] = Json{{"id", target->id}, {"label", target->label}, {"dimensions", target->dimensions()}};
        // These counts describe the draft, so a dry run reports the same work as a real one.
        Json summary{{"componentsScaled", componentsScaled},
                     {"fontsScaled", fontsScaled},
                     {"originalLayoutsScaled", layoutsScaled},
                     {"belowMinTouchAfter", belowMinTouch},
                     {"minTouchTarget", minTouch},
                     {"scaleFonts", scaleFonts},
                     {"metadataTargetUpdated", metadataUpdated}};
        if (fontsScaled > 0)
            summary["note"] = "scale_fonts updates component fontSize fields only. dropdownWithLabel / pageJumpDropdown row fonts "
                              "are fixed in the runtime widgets (11/12 and 10/12) and do not scale.";
        body["summary"] = summary;
        body["samples"] = samples;
        body["next"] = "Call kv2_review_layout (check hasIntegrityIssues / hasTextMayClip / hasBrokenControls), then "
                       "kv2_batch_update_components for local tweaks. This tool does not reflow columns or stack rows.";
        co_return layoutMutationJson(layoutStampJson(stamp), body, Json(), std::nullopt);
    };
    server.registerTool(std::move(tool));
}

// Registers a tool that answers with a status instead of an image. It returns a normal result with
// available set to false, so a calling agent can read the workaround and carry on.
void registerScreenshot(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json props{{"device_id", layoutRef("deviceId")},
                     {"page_id", Json{{"type", "string"}, {"description", "Optional page id (defaults to first / current)."}}}};
    McpTool tool = layoutTool("kv2_screenshot",
                              "SPIKE (not capturing yet): intended page → PNG for visual verify. Returns feasibility status. "
                              "Prefer kv2_review_layout / verify_layout for structure until capture is wired to an open ru-2 "
                              "editor view.",
                              true, false, layoutInputSchema(props, {QStringLiteral("device_id")}));
    tool.searchBlurb = QStringLiteral("EXPERIMENTAL spike — not capturing; prefer verify_layout.");
    tool.experimental = true;
    tool.tags = {QStringLiteral("screenshot"), QStringLiteral("png"), QStringLiteral("visual"), QStringLiteral("capture")};
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        const std::optional<QString> pageId = layoutOptionalText(args, "page_id");
        // The layout is read just for its page count; the page_id is echoed and does not select
        // anything here.
        const Json tree = co_await layoutDecode(*bridge, deviceId);
        Json reply{{"available", false}, {"spike", true}, {"device_id", deviceId}};
        if (pageId)
            reply["page_id"] = *pageId;
        reply["pageCount"] = layoutArrayAt(tree, "pages").size();
        reply["status"] = "not_implemented";
        reply["feasibility"] = Json{
            {"approach", "Render the device editor's open layout canvas to an image and return the PNG as base64 in the "
                         "structured content, or as a temporary file path. Capturing without an open editor needs an "
                         "off-screen rendering pass of the page, at higher effort."},
            {"blockedOn", "The agent server does not always have a drawn view of the target device; it needs a hook from the "
                          "application's layout bridge to the active canvas."},
            {"workaround", "Use kv2_review_layout + kv2_verify_layout for structure; open the device in the app UI for visual "
                           "check."}};
        reply["hint"] = "Do not block layout work on this tool yet — available:false is expected for the spike.";
        co_return McpToolResult::json(reply);
    };
    server.registerTool(std::move(tool));
}

} // namespace

// Listing targets needs no bridge because it reads the built-in table, while the other two keep
// the pointer in their handlers for later calls.
void registerKv2DesignTools(McpServer &server, LayoutMcpBridge *bridge)
{
    registerListDesignTargets(server);
    registerScaleLayout(server, bridge);
    registerScreenshot(server, bridge);
}

} // namespace kelzo
