/*
 * Walks the pages of a layout's JSON and hands their components to the design checks, which append
 * what they find to one shared list. The design target, the variable index and the button groups
 * are worked out once before the page loop and passed to the checks that need them. The reference
 * check follows the loop, and a closing note is added when the target had to be inferred. The
 * other functions are lookups that read the JSON without changing it.
 */
#include "core/layout/design/layout_design_analyzer.h"

#include "core/layout/design/layout_design_checks.h"

namespace kelzo::layout {

namespace design_review {
namespace {

// Static so that listOr can hand out a reference that stays valid after the call.
const Json &emptyList()
{
    static const Json empty = Json::array();
    return empty;
}

// A missing value or one of another kind reads as an empty list, so callers can loop without a
// test of their own. A list that is there is returned by reference into the layout and must not
// outlive it.
const Json &listOr(const Json *value)
{
    return value && value->is_array() ? *value : emptyList();
}

// The stored pointers go into the layout's own JSON, so the index is usable only while that JSON
// stays alive and unchanged. When two variables carry the same id, the later one replaces the
// earlier.
VariableIndex indexVariables(const Json &layout)
{
    VariableIndex index;
    const Json *variables = member(layout, "variables");
    if (!variables || !variables->is_array())
        return index;
    for (const Json &variable : *variables) {
        if (!variable.is_object())
            continue;
        const std::optional<QString> id = strictText(variable, "id", std::nullopt);
        if (id && !id->isEmpty())
            index.insert(*id, &variable);
    }
    return index;
}

} // namespace
} // namespace design_review

std::optional<double> LayoutDesignAnalyzer::geomNum(const Json *value)
{
    using design_review::member;
    using design_review::numberFromText;
    if (!value)
        return std::nullopt;
    if (value->is_number())
        return value->get<double>();
    if (value->is_string())
        return numberFromText(QString::fromStdString(value->get_ref<const std::string &>()));
    return std::nullopt;
}

const Json *LayoutDesignAnalyzer::groupForComponent(const Json &groups, const std::optional<QString> &componentId)
{
    using design_review::member;
    if (!componentId || !groups.is_array())
        return nullptr;
    // Converted once, so that the entries can be compared in place without a conversion for each.
    const std::string id = componentId->toStdString();
    for (const Json &group : groups) {
        const Json *members = member(group, "componentIds");
        if (!members || !members->is_array())
            continue;
        for (const Json &entry : *members)
            if (entry.is_string() && entry.get_ref<const std::string &>() == id)
                return &group;
    }
    return nullptr;
}

// A group of another childType or with an empty list is passed over: a dropdown group with
// optionsList [] and a component with options ["A"] give A.
QStringList LayoutDesignAnalyzer::optionsOf(const Json &component, const Json *group)
{
    using design_review::member;
    using design_review::textEntries;
    if (group) {
        const Json *childKind = member(*group, "childType");
        const bool dropdownGroup = childKind && childKind->is_string()
                                   && (*childKind == "dropdown" || *childKind == "dropdownWithLabel");
        const Json *options = member(*group, "optionsList");
        if (dropdownGroup && options && options->is_array() && !options->empty())
            return textEntries(options);
    }
    const Json *options = member(component, "options");
    if (options && options->is_array() && !options->empty())
        return textEntries(options);
    return {};
}

// Precedence is the reverse of optionsOf: the component's own labels win over the group's,
// whatever the group's childType. An empty stored list counts as absent in both places.
std::optional<QStringList> LayoutDesignAnalyzer::displayLabelsOf(const Json &component, const Json *group)
{
    using design_review::member;
    using design_review::textEntries;
    const Json *own = member(component, "displayLabels");
    if (own && own->is_array() && !own->empty())
        return textEntries(own);
    const Json *shared = group ? member(*group, "optionsDisplayLabels") : nullptr;
    if (shared && shared->is_array() && !shared->empty())
        return textEntries(shared);
    return std::nullopt;
}

// The entry may be a plain text id or a map with a text "id"; both forms go through the same
// lookup of known targets.
std::optional<DesignTarget> LayoutDesignAnalyzer::metadataTarget(const Json &layout)
{
    using design_review::member;
    const Json *metadata = member(layout, "metadata");
    const Json *entry = metadata && metadata->is_object() ? member(*metadata, "designTarget") : nullptr;
    if (!entry)
        return std::nullopt;
    if (entry->is_string())
        return designTargetById(QString::fromStdString(entry->get_ref<const std::string &>()));
    const Json *id = member(*entry, "id");
    if (id && id->is_string())
        return designTargetById(QString::fromStdString(id->get_ref<const std::string &>()));
    return std::nullopt;
}

std::optional<DesignTarget> LayoutDesignAnalyzer::inferDesignTarget(const Json &layout)
{
    if (std::optional<DesignTarget> stored = metadataTarget(layout))
        return stored;
    using design_review::strictNumber;
    // Each side falls back on its own: a layout with only canvasHeight 1200 is matched as 1920 x
    // 1200.
    return nearestDesignTarget(strictNumber(layout, "canvasWidth", std::nullopt).value_or(1920),
                               strictNumber(layout, "canvasHeight", std::nullopt).value_or(1080));
}

QList<DesignReviewObservation> LayoutDesignAnalyzer::analyze(const Json &layout, const std::optional<QString> &pageId,
                                                             const std::optional<DesignTarget> &target,
                                                             const std::optional<QSet<QString>> &knownCommandIds)
{
    using namespace design_review;
    Observations out;
    const std::optional<DesignTarget> designTarget = target ? target : inferDesignTarget(layout);
    const Json *pages = member(layout, "pages");
    const VariableIndex variables = indexVariables(layout);
    const Json &groups = listOr(member(layout, "buttonGroups"));

    if (pages && pages->is_array()) {
        const std::optional<std::string> wantedPage =
            pageId ? std::optional<std::string>(pageId->toStdString()) : std::nullopt;
        for (const Json &page : *pages) {
            if (!page.is_object())
                continue;
            // Compared before strictText reads the id, so with a wanted page an id of another kind
            // just skips its page. Pages that share the wanted id are all checked.
            if (wantedPage) {
                const Json *id = member(page, "id");
                if (!id || !id->is_string() || id->get_ref<const std::string &>() != *wantedPage)
                    continue;
            }
            const PageId id = strictText(page, "id", std::nullopt);
            // The page's own size wins, then the layout's, then the fallback, separately for each
            // side. A page with canvasWidth 1280 and no height, in a layout with canvasHeight 800,
            // is checked as 1280 x 800.
            const auto canvas = [&](const char *key, double fallback) {
                if (const std::optional<double> own = strictNumber(page, key, id))
                    return *own;
                return strictNumber(layout, key, std::nullopt).value_or(fallback);
            };
            const double width = canvas("canvasWidth", 1920);
            const double height = canvas("canvasHeight", 1080);
            const Json &components = listOr(member(page, "components"));

            checkOverflow(components, id, out, width, height);
            checkOverlap(components, id, out);
            checkBrokenControls(components, id, out);
            if (designTarget) {
                checkMinTouchTarget(components, *designTarget, id, out);
                checkMarginViolation(components, *designTarget, id, out, width, height);
            }
            checkSparseCanvas(components, id, out, width, height);
            checkOffPaletteColor(components, id, out);
            checkDropdownVariableIntegrity(components, groups, variables, id, out);
            checkTextMayClip(components, groups, id, out);
        }
    }

    // Runs once and outside the page loop because references span the whole layout; it runs even
    // when "pages" is missing.
    checkReferenceIntegrity(layout, pageId, out, knownCommandIds);

    // designTarget may be stored or inferred, so the metadata is asked again to tell which. An id
    // there that names no known target also counts as unspecified and brings the note.
    if (!target && designTarget && !metadataTarget(layout)) {
        const QString targetId = designTarget->id;
        Json fix = Json::object();
        fix["suggestion"] = QStringLiteral("Set metadata['designTarget'] = {'id': '%1'}").arg(targetId);
        out.append(observation("targetMismatch", DesignReviewSeverity::info,
                               QStringLiteral("No design target specified. Using inferred target %1 (%2). Consider "
                                              "setting a design target for better guidance.")
                                   .arg(targetId, designTarget->dimensions()),
                               std::nullopt, std::nullopt, std::move(fix)));
    }
    return out;
}

} // namespace kelzo::layout
