// Whether the visible text of a control will be cut off, clipped or scaled
// down at its current size, estimated from fixed Latin-text metrics (a
// character is 0.55 of the font size wide, a line 1.25 of it high) without
// laying anything out.
#include "core/layout/design/design_number_text.h"
#include "core/layout/design/layout_design_analyzer.h"
#include "core/layout/design/layout_design_checks.h"

#include <algorithm>
#include <cmath>

namespace kelzo::layout::design_review {

namespace {

// Ceiling for proposed sizes and for the character counts in charsFit and plainText, where it also
// keeps the casts to int and qint64 in range.
constexpr double kMaxSize = 100000;
const char *const kHeuristic = " Heuristic (Latin metrics); not exact layout.";

// The lower bound wins when the bounds cross (a font below the lowest
// alternate size, a component already at the largest size), so the review
// still gives a finite number.
double bounded(double value, double low, double high)
{
    // std::clamp is undefined when the low bound exceeds the high one, so that case is caught
    // first. A current width of 100000 reaches it: suggested passes the bounds 100001 and 100000,
    // and 100001 comes back.
    if (low > high)
        return low;
    return std::clamp(value, low, high);
}

// A proposed size: at least one pixel more than now, at most 100000, one
// decimal.
double suggested(double needed, double current)
{
    // With a control 50 wide that needs 50.5, the lower bound of 51 wins; a need of 60 stays 60.
    return designRounded(bounded(needed, current + 1, kMaxSize), 1);
}

// Whole characters without the 100000 bound (the two-row dropdown).
double charsFitUnbounded(double available, double charWidth)
{
    // A box narrower than its padding leaves a negative remainder, which counts as 0 characters.
    // The result stays a double because without a cap it might not fit an int.
    return available < charWidth ? 0 : std::floor(available / charWidth);
}

QString sizeText(double width, double height)
{
    return designWholeText(width) + QStringLiteral("×") + designWholeText(height);
}

// Only a non-empty JSON string counts. The checks ask this about variableId, to add a warning that
// the measured text may not be the one shown.
bool hasTextMember(const Json &component, const char *key)
{
    const Json *value = member(component, key);
    return value && value->is_string() && !value->get_ref<const std::string &>().empty();
}

// The first of the greatest length.
QString longest(const QStringList &texts)
{
    // Lengths are UTF-16 code units; an empty list gives an empty text.
    QString best;
    for (const QString &text : texts)
        if (text.size() > best.size())
            best = text;
    return best;
}

QStringList nonEmptyEntries(const Json *list)
{
    // Empty texts are removed after the conversion, so a JSON null stays as the text "null" and an
    // entry of spaces is kept as well. A missing or non-list member gives an empty list, on which
    // the callers return without a finding.
    QStringList entries = textEntries(list);
    entries.removeAll(QString());
    return entries;
}

// What every member starts from: a non-empty id and a positive size.
struct Frame
{
    QString id;
    double width = 0, height = 0;
};

// Each check passes through here before it measures anything. The id is needed because the patch
// in the fix names its component by it, and a component that fails is skipped silently.
std::optional<Frame> frameOf(const Json &component)
{
    const QString id = memberText(component, "id").value_or(QString());
    const auto width = LayoutDesignAnalyzer::geomNum(member(component, "width"));
    const auto height = LayoutDesignAnalyzer::geomNum(member(component, "height"));
    // Written as !(x > 0) so that a NaN is refused together with zero and negative sizes. The
    // divisions and comparisons in the checks can then rely on a positive width and height.
    if (id.isEmpty() || !width || !height || !(*width > 0) || !(*height > 0))
        return std::nullopt;
    return Frame{id, *width, *height};
}

// The common exit of the checks: findings share one rule and the severity suggestion, so only the
// message and the fix tell the cases apart.
void addFit(const Frame &frame, const PageId &pageId, Observations &out, const QString &message, Json fix)
{
    out.append(observation("textMayClip", DesignReviewSeverity::suggestion, message, pageId, frame.id,
                           std::move(fix)));
}

// "kind", the member's own keys, "suggestion", "patchExample".
Json fitFix(const char *kind, Json own, const char *suggestion, const Frame &frame, Json patch)
{
    Json fix = Json::object();
    fix["kind"] = kind;
    // The copy runs after kind and before suggestion, so an own key called "kind" would replace
    // the argument, while one called "suggestion" would be overwritten.
    for (auto &[key, value] : own.items())
        fix[key] = value;
    fix["suggestion"] = suggestion;
    fix["patchExample"] = patchExample(frame.id, std::move(patch));
    return fix;
}

// Does the work of fitFix and addFit together for the two toggle checks. It writes no suggestion
// of its own, so the caller has to put that key in extra. The width is only rounded here, so the
// caller must also bound it beforehand to keep it above the present width.
void emitLabelWidthClip(Json extra, const Frame &frame, const char *kind, const QString &message, Observations &out,
                        const PageId &pageId, double suggestedWidth)
{
    Json fix = Json::object();
    fix["kind"] = kind;
    for (auto &[key, value] : extra.items())
        fix[key] = value;
    Json patch = Json::object();
    patch["width"] = designRounded(suggestedWidth, 1);
    fix["patchExample"] = patchExample(frame.id, std::move(patch));
    addFit(frame, pageId, out, message, std::move(fix));
}

// Dropdown values: the "nothing selected" dash, the display labels, then the
// options.
QString longestDropdownValue(const Json &component, const Json &groups, const QString &id)
{
    const Json *group = LayoutDesignAnalyzer::groupForComponent(groups, id);
    // The dash keeps the list from being empty, so the longest value has at least one character
    // and a dropdown without options is still measured.
    QStringList candidates{QStringLiteral("—")};
    if (const std::optional<QStringList> labels = LayoutDesignAnalyzer::displayLabelsOf(component, group))
        for (const QString &label : *labels)
            if (!label.isEmpty())
                candidates.append(label);
    // Labels and options compete on length alone. On equal length the earlier candidate is kept,
    // so a label comes before an option.
    for (const QString &option : LayoutDesignAnalyzer::optionsOf(component, group))
        if (!option.isEmpty())
            candidates.append(option);
    return longest(candidates);
}

// Estimates one line at 14 px, where a character takes 0.55 × 14 = 7.7, after taking 12 off the
// width and 8 off the height. "Start" in a width of 40 leaves 28, room for 3 whole characters out
// of 5, so the label is narrow and the proposed width is 5 × 7.7 + 12 = 50.5.
void buttonSurface(const Json &component, const PageId &pageId, Observations &out)
{
    const std::optional<QString> text = memberText(component, "text");
    const Json *icon = member(component, "icon");
    if (icon && !icon->is_null() && (!text || isBlank(*text)))
        return;
    const QString label = text.value_or(QString());
    // A label of one or two characters is not reported, however small the button. This limit
    // counts code points, so one emoji is one character, while the length used for the width below
    // counts UTF-16 units and may take it as two.
    if (isBlank(label) || trimmedCodePoints(label) <= 2)
        return;
    const std::optional<Frame> frame = frameOf(component);
    if (!frame)
        return;
    const qsizetype length = label.size();
    const bool narrow = charsFit(frame->width - 12, 7.7) < length;
    // The 0.01 keeps a height that misses the limit by a rounding error from being reported. A
    // height of 23 leaves 15.01 with it, which is below 15.4 and therefore low.
    const bool low = frame->height - 8 + 0.01 < 15.4;
    if (!narrow && !low)
        return;
    // Only a side that falls short enters the patch, so applying it leaves the other side as it
    // is.
    Json patch = Json::object();
    if (narrow)
        patch["width"] = suggested(double(length) * 7.7 + 12, frame->width);
    // 23.4 is the 15.4 tested above plus the 8 taken off. From a height of 23 the minimum step of
    // one pixel raises the proposal to 24.
    if (low)
        patch["height"] = suggested(23.4, frame->height);
    QString message = QStringLiteral("Button ") + quoted(frame->id) + QStringLiteral(" label ") + quoted(preview40(label))
                      + QStringLiteral(" may ellipsis/clip in ") + sizeText(frame->width, frame->height)
                      + QStringLiteral(" (single-line ~14px).");
    if (hasTextMember(component, "variableId"))
        message += QStringLiteral(" Bound variable may change the visible label.");
    message += QLatin1String(kHeuristic);
    addFit(*frame, pageId, out, message,
         fitFix("buttonLabel", Json{{"fontSize", 14.0}}, "Widen/heighten or shorten the label.", *frame,
                std::move(patch)));
}

// Judges the width only, at 12 px text (0.55 × 12 = 6.6 per character) with 16 taken off. "Volume"
// in a width of 50 has 34 left, room for 5 of its 6 characters, and 6 × 6.6 + 16 = 55.6 is
// proposed; at a width of 60 all 6 fit and nothing is reported.
void sliderLabel(const Json &component, const PageId &pageId, Observations &out)
{
    const QString label = memberText(component, "label").value_or(QString());
    if (isBlank(label) || trimmedCodePoints(label) <= 2)
        return;
    const std::optional<Frame> frame = frameOf(component);
    if (!frame)
        return;
    const qsizetype length = label.size();
    if (!(charsFit(frame->width - 16, 6.6) < length))
        return;
    Json patch = Json::object();
    patch["width"] = suggested(double(length) * 6.6 + 16, frame->width);
    QString message = QStringLiteral("Slider ") + quoted(frame->id) + QStringLiteral(" label ") + quoted(label)
                      + QStringLiteral(" may ellipsis at width ") + designWholeText(frame->width) + QLatin1Char('.');
    if (hasTextMember(component, "variableId"))
        message += QStringLiteral(" Bound value text may also overflow when showValue is set.");
    message += QLatin1String(kHeuristic);
    addFit(*frame, pageId, out, message,
         fitFix("sliderLabel", Json{{"fontSize", 12.0}}, "Widen the slider or shorten the label.", *frame,
                std::move(patch)));
}

void popupMenu(const Json &component, const PageId &pageId, Observations &out)
{
    const std::optional<Frame> frame = frameOf(component);
    if (!frame)
        return;
    const Json *items = member(component, "items");
    const bool list = items && items->is_array();
    // With exactly one item the label of that item is measured, otherwise the label of the
    // component. If the single item has no label, the component's label is not tried and the text
    // becomes "Menu". The size test has to come before the access to the first entry.
    std::optional<QString> hint = list && items->size() == 1 && (*items)[0].is_object()
                                      ? memberText((*items)[0], "label")
                                      : memberText(component, "label");
    if (!hint || hint->isEmpty())
        hint = QStringLiteral("Menu");
    // Two or more items take another 24 off the width. "Scenes" in a width of 80 then has 40 left,
    // room for 5 of its 6 characters at 7.15, and 6 × 7.15 + 16 + 24 = 82.9 is proposed. With one
    // item 64 is left, 8 characters fit and the width passes.
    const double arrow = list && items->size() >= 2 ? 24 : 0;
    const qsizetype length = hint->size();
    const bool narrow = charsFit(frame->width - 16 - arrow, 7.15) < length;
    // 16.25 is one line at 13 px (1.25 × 13); the 24.25 proposed below adds the 8 back.
    const bool low = frame->height - 8 + 0.01 < 16.25;
    if (!narrow && !low)
        return;
    Json patch = Json::object();
    if (narrow)
        patch["width"] = suggested(double(length) * 7.15 + 16 + arrow, frame->width);
    if (low)
        patch["height"] = suggested(24.25, frame->height);
    addFit(*frame, pageId, out,
         QStringLiteral("Popup menu ") + quoted(frame->id) + QStringLiteral(" hint ") + quoted(*hint)
             + QStringLiteral(" may ellipsis in ") + sizeText(frame->width, frame->height) + QLatin1Char('.')
             + QLatin1String(kHeuristic),
         fitFix("popupMenuLabel", Json{{"fontSize", 13.0}}, "Widen the control or shorten the menu label.", *frame,
                std::move(patch)));
}

// Measures the longest value the dropdown could show, not the one now selected, so the finding
// does not depend on the current state.
void plainDropdown(const Json &component, const Json &groups, const PageId &pageId, Observations &out)
{
    const std::optional<Frame> frame = frameOf(component);
    if (!frame)
        return;
    const QString value = longestDropdownValue(component, groups, frame->id);
    const qsizetype length = value.size();
    // The 8 and the 24 come back as the 32 in the proposed width. Since the value has at least the
    // dash, a dropdown narrower than 32 + 7.7 = 39.7 is reported even without options.
    const bool narrow = charsFit(frame->width - 8 - 24, 7.7) < length;
    // 17.5 is one line at 14 px (1.25 × 14), and 25.5 below is that plus 8.
    const bool low = frame->height - 8 + 0.01 < 17.5;
    if (!narrow && !low)
        return;
    Json patch = Json::object();
    if (narrow)
        patch["width"] = suggested(double(length) * 7.7 + 32, frame->width);
    if (low)
        patch["height"] = suggested(25.5, frame->height);
    addFit(*frame, pageId, out,
         QStringLiteral("Dropdown ") + quoted(frame->id) + QStringLiteral(" value (e.g. ") + quoted(value)
             + QStringLiteral(") may ellipsis in ") + sizeText(frame->width, frame->height) + QLatin1Char('.')
             + QLatin1String(kHeuristic),
         fitFix("dropdownValue", Json{{"fontSize", 14.0}}, "Widen the dropdown or shorten display labels.", *frame,
                std::move(patch)));
}

// Measures two stacked rows, the label at 11 px (6.05 per character) and the value at 12 px (6.6).
// Each shortfall adds its own reason to one message, so a component that fails on several counts
// still gives a single finding.
void dropdownWithLabel(const Json &component, const Json &groups, const PageId &pageId, Observations &out)
{
    const std::optional<Frame> frame = frameOf(component);
    if (!frame)
        return;
    const std::optional<QString> own = memberText(component, "label");
    // A missing or blank label is measured as "Label", so the label row is taken into account in
    // each case.
    const QString label = own && !isBlank(*own) ? *own : QStringLiteral("Label");
    const QString value = longestDropdownValue(component, groups, frame->id);
    const bool labelNarrow = charsFitUnbounded(frame->width - 8, 6.05) < double(label.size());
    const bool valueNarrow = charsFitUnbounded(frame->width - 12, 6.6) < double(value.size());
    // Each row gets half the height, and both halves are held against the taller value row, 1.25 ×
    // 12 = 15. A height of 28 gives 14.01 and is low.
    const bool low = frame->height / 2 + 0.01 < 15;
    if (!labelNarrow && !valueNarrow && !low)
        return;
    const QString width = designWholeText(frame->width);
    QStringList reasons;
    if (low)
        reasons.append(QStringLiteral("height ") + designWholeText(frame->height)
                       + QStringLiteral("px is too short for two rows (label ~11px + value ~12px; need ≥29px, "
                                        "default 50)"));
    if (labelNarrow)
        reasons.append(QStringLiteral("label ") + quoted(label) + QStringLiteral(" may ellipsis at width ") + width);
    if (valueNarrow)
        reasons.append(QStringLiteral("value row (e.g. ") + quoted(value) + QStringLiteral(") may ellipsis at width ")
                       + width);
    Json patch = Json::object();
    // Low implies a height under 30, so the fixed 50 is an increase without going through
    // suggested.
    if (low)
        patch["height"] = 50.0;
    // One width has to serve both rows, so the largest need wins, with 100 as the floor and at
    // least one pixel of growth. In a width of 60, a value of 10 characters needs 78 and a label
    // of 6 needs 44.3, so 100 is proposed. Unlike the widths from suggested, this one has no upper
    // limit.
    if (labelNarrow || valueNarrow)
        patch["width"] = designRounded(std::max({double(value.size()) * 6.6 + 12, double(label.size()) * 6.05 + 8,
                                                 100.0, frame->width + 1}),
                                       1);
    Json own_keys = Json::object();
    own_keys["rows"] = 2;
    own_keys["labelFontSize"] = 11.0;
    own_keys["valueFontSize"] = 12.0;
    // One line of each row: 1.25 × 11 + 1.25 × 12 = 13.75 + 15.
    own_keys["minHeightForTwoRows"] = 28.75;
    own_keys["comfortableSize"] = Json{{"width", 100.0}, {"height", 50.0}};
    addFit(*frame, pageId, out,
         QStringLiteral("Dropdown button ") + quoted(frame->id)
             + QStringLiteral(" shows two rows (label + current value). ") + reasons.join(QStringLiteral("; "))
             + QLatin1Char('.') + QLatin1String(kHeuristic),
         fitFix("dropdownWithLabelTwoRow", std::move(own_keys),
                "Use at least ~100×50 (factory default), or widen/heighten so both rows fit without ellipsis.", *frame,
                std::move(patch)));
}

// The label row counts only when the label has visible text; without it the whole height goes to
// the value. The page name is not looked up: the value row is measured as a text of 11 characters.
void pageJumpDropdown(const Json &component, const PageId &pageId, Observations &out)
{
    const std::optional<Frame> frame = frameOf(component);
    if (!frame)
        return;
    const QString label = memberText(component, "label").value_or(QString());
    const bool labelRow = !isBlank(label);
    const int rows = labelRow ? 2 : 1;
    // At a height of 30 two rows get 13 each and are low, while a single row gets 26 and passes.
    const bool low = (frame->height - 4) / rows + 0.01 < 15;
    const bool labelNarrow = labelRow && charsFit(frame->width - 12, 5.5) < label.size();
    const bool valueNarrow = charsFit(frame->width - 12 - 24, 6.6) < 11;
    if (!low && !labelNarrow && !valueNarrow)
        return;
    Json patch = Json::object();
    if (low)
        patch["height"] = suggested(50, frame->height);
    // The wider of the two rows decides. The value row needs 12 + 24 + 11 × 6.6 = 108.6, so the
    // label takes over only when it is longer than 17 characters. Without a label row its share is
    // 0.
    if (labelNarrow || valueNarrow)
        patch["width"] = suggested(std::max(labelRow ? double(label.size()) * 5.5 + 12 : 0.0, 12 + 24 + 11 * 6.6),
                                   frame->width);
    addFit(*frame, pageId, out,
         QStringLiteral("Page-jump dropdown ") + quoted(frame->id) + QLatin1Char(' ')
             + (labelRow ? QStringLiteral("uses a label row + page value row") : QStringLiteral("shows a page value"))
             + QStringLiteral(". Size ") + sizeText(frame->width, frame->height) + QStringLiteral(" may ellipsis/clip.")
             + QLatin1String(kHeuristic),
         fitFix("pageJumpDropdown", Json{{"rows", rows}}, "Widen/heighten so label and page name fit.", *frame,
                std::move(patch)));
}

// The share of its width a label keeps when its box scales it down to fit,
// or none when it keeps 70 % or more (or needs no scaling).
std::optional<double> shrinkScale(double needed, double width)
{
    // The negated comparison also ends here for a NaN. Past it, needed is greater than zero for a
    // positive width, so the division below is sound. A need of 100 in a width of 80 gives 0.8 and
    // no finding; in a width of 60 it gives 0.6, which is returned.
    if (!(needed > 1.05 * width))
        return std::nullopt;
    const double scale = width / needed;
    if (scale >= 0.7)
        return std::nullopt;
    return scale;
}

QString shrinkEnding(double scale, double width)
{
    return QStringLiteral(" would scale to ~") + designWholeText(100 * scale) + QStringLiteral("% in width ")
           + designWholeText(width) + QStringLiteral(" (scale-to-fit). May become hard to read.")
           + QLatin1String(kHeuristic);
}

// Assumes the label is scaled down to fit, not cut, so it is reported only when shrinkScale finds
// it too small. The longest state label decides, since any state may be shown. "Playing" needs 7 ×
// 7.7 + 24 = 77.9; in a width of 50 the scale is 0.64 and a width of 77.9 is proposed.
void toggleButton(const Json &component, const PageId &pageId, Observations &out)
{
    const QStringList labels = nonEmptyEntries(member(component, "stateLabels"));
    if (labels.isEmpty())
        return;
    const std::optional<Frame> frame = frameOf(component);
    if (!frame)
        return;
    const QString label = longest(labels);
    const double needed = double(label.size()) * 7.7 + 24;
    const std::optional<double> scale = shrinkScale(needed, frame->width);
    if (!scale)
        return;
    Json extra = Json::object();
    extra["fontSize"] = 14.0;
    extra["estimatedScale"] = designRounded(*scale, 2);
    extra["longestStateLabel"] = label;
    extra["suggestion"] = "Widen the toggle or shorten stateLabels so text stays readable.";
    // The bound is applied here because emitLabelWidthClip only rounds.
    emitLabelWidthClip(std::move(extra), *frame, "toggleButtonShrink",
                       QStringLiteral("Toggle button ") + quoted(frame->id) + QStringLiteral(" state ") + quoted(label)
                           + shrinkEnding(*scale, frame->width),
                       out, pageId, bounded(needed, frame->width + 1, kMaxSize));
}

// Treats the segments as one row that shrinks as a whole, so the needs are added up instead of
// taking the longest label.
void toggleGroup(const Json &component, const PageId &pageId, Observations &out)
{
    const QStringList labels = nonEmptyEntries(member(component, "labels"));
    if (labels.isEmpty())
        return;
    const std::optional<Frame> frame = frameOf(component);
    if (!frame)
        return;
    double needed = 0;
    // Each segment adds its own 16. "On", "Off" and "Auto" need 9 × 7.7 + 3 × 16 = 117.3; in a
    // width of 80 that is a scale of 0.68, just under the limit of 0.7.
    for (const QString &label : labels)
        needed += double(label.size()) * 7.7 + 16;
    const std::optional<double> scale = shrinkScale(needed, frame->width);
    if (!scale)
        return;
    Json extra = Json::object();
    extra["fontSize"] = 14.0;
    extra["estimatedScale"] = designRounded(*scale, 2);
    extra["labels"] = labels;
    extra["suggestion"] = "Widen the group or shorten segment labels so text stays readable.";
    emitLabelWidthClip(std::move(extra), *frame, "toggleGroupShrink",
                       QStringLiteral("Toggle group ") + quoted(frame->id) + QStringLiteral(" labels (")
                           + labels.join(QStringLiteral(", ")) + QLatin1Char(')') + shrinkEnding(*scale, frame->width),
                       out, pageId, bounded(needed, frame->width + 1, kMaxSize));
}

// Splits the box into equal cells, side by side or stacked, and tests each option against the
// width of one cell. The cell height serves only the message.
void radioGroup(const Json &component, const PageId &pageId, Observations &out)
{
    const QStringList options = nonEmptyEntries(member(component, "options"));
    if (options.isEmpty())
        return;
    const std::optional<Frame> frame = frameOf(component);
    if (!frame)
        return;
    // Empty options were dropped above, so they take no cell; the early return for an empty list
    // keeps n from being zero in the divisions below.
    const qsizetype n = options.size();
    const Json *horizontalValue = member(component, "horizontal");
    // Only a JSON false makes the group vertical; a missing member or a value of another kind
    // leaves it horizontal.
    const bool horizontal = !(horizontalValue && *horizontalValue == false);
    const double cellWidth = horizontal ? frame->width / double(n) : frame->width;
    const double cellHeight = horizontal ? frame->height : frame->height / double(n);
    const int fit = charsFit(cellWidth - 12, 7.7);
    QStringList offending;
    for (const QString &option : options)
        if (trimmedCodePoints(option) > 2 && fit < option.size())
            offending.append(option);
    if (offending.isEmpty())
        return;
    const QString worst = longest(offending);
    double needed = double(worst.size()) * 7.7 + 12;
    // Side by side, widening one cell means widening all of them. Three options in a width of 120
    // have cells of 40, room for 3 characters, so "Auto" offends and (4 × 7.7 + 12) × 3 = 128.4 is
    // proposed. Stacked options each have the full width, so nothing is multiplied.
    if (horizontal)
        needed *= double(n);
    Json patch = Json::object();
    patch["width"] = suggested(needed, frame->width);
    Json own = Json::object();
    own["horizontal"] = horizontal;
    own["optionCount"] = n;
    own["cellWidth"] = cellWidth;
    own["offendingOptions"] = offending;
    addFit(*frame, pageId, out,
         QStringLiteral("Radio group ") + quoted(frame->id) + QStringLiteral(" option label(s) may ellipsis in each ")
             + sizeText(cellWidth, cellHeight) + QStringLiteral(" cell (e.g. ") + quoted(worst) + QStringLiteral(").")
             + QLatin1String(kHeuristic),
         fitFix("radioGroupOption", std::move(own), "Widen the group, use fewer options, or shorten option labels.",
                *frame, std::move(patch)));
}

// Estimates how many lines the text wraps to and how many the box holds, and reports it when the
// box holds fewer. Wrapping is counted in characters per line without regard to word boundaries.
void plainText(const Json &component, const PageId &pageId, Observations &out)
{
    const std::optional<Frame> frame = frameOf(component);
    if (!frame)
        return;
    QString text = memberText(component, "text").value_or(QString());
    if (isBlank(text))
        text = QStringLiteral("Text");
    // A missing size counts as 14, and the clamp keeps the character width and line height used as
    // divisors above zero.
    const double fontSize =
        std::clamp(LayoutDesignAnalyzer::geomNum(member(component, "fontSize")).value_or(14), 1.0, 500.0);
    const Json *boldValue = member(component, "bold");
    const bool bold = boldValue && *boldValue == true;
    const double innerWidth = frame->width - 4, innerHeight = frame->height - 4;

    // With nothing left inside the padding there are no lines to count, so this case gets its own
    // message and leaves before the estimates. At 14 px the patch is 26 wide and 21.5 high. This
    // fix carries no kind.
    if (innerWidth <= 0 || innerHeight <= 0) {
        Json patch = Json::object();
        patch["width"] = fontSize + 4 + 8;
        patch["height"] = fontSize * 1.25 + 4;
        Json fix = Json::object();
        fix["suggestion"] = "Increase width and height (at least ~fontSize+4).";
        fix["patchExample"] = patchExample(frame->id, std::move(patch));
        addFit(*frame, pageId, out,
             QStringLiteral("Text ") + quoted(frame->id) + QStringLiteral(" box is too small for padding (width=")
                 + designDecimalText(frame->width) + QStringLiteral(", height=") + designDecimalText(frame->height)
                 + QStringLiteral("). Content will be clipped."),
             std::move(fix));
        return;
    }

    const double charWidth = (bold ? 0.62 : 0.55) * fontSize;
    const double lineHeight = 1.25 * fontSize;
    // At least one character per line even when none fits, because perLine divides the line count
    // below.
    const qint64 perLine =
        innerWidth < charWidth ? 1 : qint64(std::clamp(std::floor(innerWidth / charWidth), 1.0, kMaxSize));
    // Far more lines than any text needs still compare as more.
    const qint64 linesFit = qint64(std::min(std::floor(innerHeight / lineHeight), 1e15));
    qint64 linesNeeded = 0;
    // Each line break starts a new line and an empty part still takes one; other parts are rounded
    // up. At 14 px a box 104 wide holds 12 characters per line, so 30 characters need (30 + 11) /
    // 12 = 3 lines.
    for (const QString &part : text.split(QLatin1Char('\n')))
        linesNeeded += part.isEmpty() ? 1 : (qint64(part.size()) + perLine - 1) / perLine;
    linesNeeded = std::max<qint64>(linesNeeded, 1);
    if (linesFit >= linesNeeded)
        return;

    // The width alternative puts the whole text on one line, so line breaks are measured as
    // spaces.
    QString flat = text;
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    Json heightPatch = Json::object();
    // For those 3 lines of 17.5 in a height of 40, only 2 fit, and 3 × 17.5 + 4 = 56.5 is
    // proposed. The alternatives are a width of 30 × 7.7 + 4 = 235 or a font of 0.85 × 14 = 11.9.
    heightPatch["height"] = suggested(double(linesNeeded) * lineHeight + 4, frame->height);
    Json widthPatch = Json::object();
    widthPatch["width"] = suggested(double(flat.size()) * charWidth + 4, frame->width);
    Json fontPatch = Json::object();
    fontPatch["fontSize"] = designRounded(bounded(0.85 * fontSize, 8, fontSize), 1);

    QString message = QStringLiteral("Text ") + quoted(frame->id) + QStringLiteral(" (~") + QString::number(linesNeeded)
                      + QStringLiteral(" line(s) at fontSize=") + designDecimalText(fontSize)
                      + QStringLiteral(") may be clipped by ") + sizeText(frame->width, frame->height)
                      + QStringLiteral(" (fits ~") + QString::number(linesFit) + QStringLiteral(" line(s)). Preview: ")
                      + quoted(preview40(text)) + QLatin1Char('.');
    if (hasTextMember(component, "variableId"))
        message += QStringLiteral(" Bound to a variable — live values may differ.");
    message += QLatin1String(kHeuristic);

    Json fix = Json::object();
    fix["kind"] = "textMayClip";
    fix["estimatedLinesNeeded"] = linesNeeded;
    fix["estimatedLinesFit"] = linesFit;
    fix["fontSize"] = fontSize;
    fix["charsPerLineEstimate"] = perLine;
    fix["suggestion"] = "Widen, heighten, shorten the copy, or reduce fontSize.";
    fix["patchExample"] = patchExample(frame->id, std::move(heightPatch));
    // The three patches are separate choices, each changing one property; the height is the main
    // one and the other two are listed here.
    fix["alternatePatches"] =
        Json::array({patchExample(frame->id, std::move(widthPatch)), patchExample(frame->id, std::move(fontPatch))});
    addFit(*frame, pageId, out, message, std::move(fix));
}

} // namespace

int charsFit(double available, double charWidth)
{
    // The negated test gives 0 for a NaN as well as for a box narrower than one character or
    // negative after its padding.
    if (!(available >= charWidth))
        return 0;
    // The cap comes before the cast, since converting a double beyond the range of int is
    // undefined.
    return int(std::min(std::floor(available / charWidth), kMaxSize));
}

// Picks one check by the component's type, and each check adds at most one finding, so the
// findings follow the order of the components. A type not named here, or a missing one, is passed
// over. Only the two dropdowns that show group values need the groups.
void checkTextMayClip(const Json &components, const Json &groups, const PageId &pageId, Observations &out)
{
    for (const Json &component : components) {
        if (!component.is_object())
            continue;
        const QString type = memberText(component, "type").value_or(QString());
        if (type == QLatin1String("text"))
            plainText(component, pageId, out);
        else if (type == QLatin1String("dropdownWithLabel"))
            dropdownWithLabel(component, groups, pageId, out);
        else if (type == QLatin1String("pageJumpDropdown"))
            pageJumpDropdown(component, pageId, out);
        else if (type == QLatin1String("button") || type == QLatin1String("pageJumpButton")
                 || type == QLatin1String("devicePanelButton"))
            buttonSurface(component, pageId, out);
        else if (type == QLatin1String("popupMenu"))
            popupMenu(component, pageId, out);
        else if (type == QLatin1String("dropdown"))
            plainDropdown(component, groups, pageId, out);
        else if (type == QLatin1String("toggleButton"))
            toggleButton(component, pageId, out);
        else if (type == QLatin1String("toggleGroup"))
            toggleGroup(component, pageId, out);
        else if (type == QLatin1String("radioGroup"))
            radioGroup(component, pageId, out);
        else if (type == QLatin1String("slider"))
            sliderLabel(component, pageId, out);
    }
}

} // namespace kelzo::layout::design_review
