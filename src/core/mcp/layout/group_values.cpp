/*
 * Works out the values that follow from a control's place in a button group: its row, column and
 * linear index, its variable, its options and the label it shows. The first part reads layouts as
 * plain JSON, where a member of the wrong type raises KelzoException in the strict readers and is
 * turned into text in the display ones. The last part applies the same results to an edit
 * session's draft and notes changes to the session. Both routes share one index calculation, so
 * values computed for a report can be compared with those stored on a component. Stored index
 * values depend on a member's position, so they have to be rebaked after a group's order,
 * membership or columns change.
 */
#include "core/mcp/layout/group_values.h"

#include "core/layout/design/layout_design_analyzer.h"
#include "core/layout/document/layout_edit_session.h"
#include "core/layout/editor/layout_deletion.h"
#include "core/layout/model/component_factory.h"
#include "core/layout/model/dropdown_components.h"
#include "core/mcp/layout/layout_access.h"
#include "platform/kelzo_exception.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace kelzo {

namespace {

// Component types that can own a variable; binding declines any other type. The match is exact and
// case-sensitive.
const QStringList &variableKinds()
{
    static const QStringList kinds{"button", "dropdown", "dropdownWithLabel", "radioGroup", "toggleButton",
                                   "toggleGroup", "text", "slider", "rtsp"};
    return kinds;
}

// The member as text when present; a present value of another JSON type is
// a mistyped layout.
std::optional<QString> groupValuesText(const Json &object, const char *key, const char *what)
{
    // Null means the member is not set and gives nullopt, while an empty string is a present value
    // and comes back as such. Callers rely on that difference.
    const Json value = layoutValueAt(object, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        throw KelzoException(QStringLiteral("%1 \"%2\" must be text (got: %3)")
                                 .arg(QLatin1String(what), QLatin1String(key), layoutValueText(value)));
    return value.get<QString>();
}

// Absent or null counts as empty; anything but a list of objects is mistyped.
Json groupValuesMappings(const Json &group)
{
    const Json mappings = layoutValueAt(group, "indexMappings");
    if (mappings.is_null())
        return Json::array();
    if (!mappings.is_array())
        throw KelzoException(QStringLiteral("Button group \"indexMappings\" must be a list"));
    // Checking the entries here lets callers read members of each mapping without testing its type
    // again.
    for (const Json &mapping : mappings)
        if (!mapping.is_object())
            throw KelzoException(QStringLiteral("Button group \"indexMappings\" entries must be objects"));
    return mappings;
}

// Column count as a signed 64-bit number, or nullopt when the member is missing or not a number.
// Zero and negative counts are passed through; indexValuesAt is what refuses to build a grid from
// them.
std::optional<qint64> groupValuesColumns(const Json &group)
{
    const Json columns = layoutValueAt(group, "gridColumns");
    // The unsigned test has to come first, because is_number_integer is also true for unsigned
    // values. Counts above the signed maximum are clamped, so they cannot turn negative in the
    // conversion.
    if (columns.is_number_unsigned())
        return qint64(std::min<quint64>(columns.get<quint64>(), quint64(std::numeric_limits<qint64>::max())));
    if (columns.is_number_integer())
        return columns.get<qint64>();
    if (columns.is_number_float()) {
        // Fractions are cut toward zero, so 3.7 gives 3 columns. Infinite values, NaN and
        // magnitudes above 9.0e18 are rejected before the cast, since converting a double outside
        // the qint64 range is undefined behaviour.
        const double real = std::trunc(columns.get<double>());
        if (!std::isfinite(real) || std::abs(real) > 9.0e18)
            return std::nullopt;
        return qint64(real);
    }
    return std::nullopt;
}

// Optional sign, digits with an optional decimal point, optional exponent.
const QRegularExpression &groupValuesNumberSyntax()
{
    // Matches "12", "5.", "-.5" and "1e3", but not "", ".", "1,5" or "0x1F". Surrounding spaces do
    // not match either, so callers trim first.
    static const QRegularExpression syntax(QStringLiteral("^[+-]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?$"));
    return syntax;
}

// Lenient counterpart of groupValuesText: a number or other non-text value is rendered as text
// instead of raising an exception.
std::optional<QString> displayText(const Json &component, const char *key)
{
    const Json value = layoutValueAt(component, key);
    if (value.is_null())
        return std::nullopt;
    return layoutValueText(value);
}

} // namespace

namespace {

// Index name -> value for the member at that position; the JSON and the
// typed readers below both come here.
Json indexValuesAt(const std::optional<qint64> &columns, const QStringList &indexNames, qint64 position,
                   const std::optional<Json> &existingBaked)
{
    // A grid needs at least one column and two index names; otherwise members are numbered in a
    // straight line. The column test also protects the division and remainder below from a zero
    // divisor.
    const bool grid = columns && *columns >= 1 && indexNames.size() >= 2;
    const qint64 row = grid ? position / *columns : 0;
    // Adding the column count before the second remainder keeps the column in 0..columns-1 even
    // for a negative position, where C++ would give a negative remainder.
    const qint64 column = grid ? ((position % *columns) + *columns) % *columns : 0;

    // Values already baked are the starting point and win over computed ones, as everything below
    // only fills in missing keys. Pass nullopt to compute from scratch.
    Json values = existingBaked && existingBaked->is_object() ? *existingBaked : Json::object();
    for (qsizetype i = 0; i < indexNames.size(); ++i) {
        const QString &name = indexNames[i];
        // An unnamed mapping is skipped but still uses up its slot, so a second name stays the
        // column even if the first is empty. With duplicate names the first one sets the value.
        if (name.isEmpty() || values.contains(name.toStdString()))
            continue;
        // In a grid the first name gets the row, the second the column and later ones the linear
        // position. With 3 columns, names "r" and "c" and position 5, r is 1 and c is 2; without a
        // grid both would be 5.
        values[name.toStdString()] = !grid ? position : i == 0 ? row : i == 1 ? column : position;
    }
    // The standard row and column keys appear for grids, and also whenever existing values were
    // passed in, where they are 0 if there is no grid. A linear group computed from scratch gets
    // neither key.
    if (existingBaked || grid) {
        if (!values.contains("rowIndex"))
            values["rowIndex"] = row;
        if (!values.contains("colIndex"))
            values["colIndex"] = column;
    }
    if (!values.contains("index"))
        values["index"] = position;
    return values;
}

} // namespace

// JSON route to the index calculation. A mapping without "indexName" is added as an empty name, so
// that the mappings after it keep their row or column role.
Json layoutGroupIndexValues(const Json &group, qint64 position, const std::optional<Json> &existingBaked)
{
    QStringList names;
    for (const Json &mapping : groupValuesMappings(group))
        names << groupValuesText(mapping, "indexName", "Index mapping").value_or(QString());
    return indexValuesAt(groupValuesColumns(group), names, position, existingBaked);
}

// Typed route for draft groups. It passes no existing values, so the result depends only on the
// group's mappings, its column count and the position.
Json layoutGroupIndexValues(const layout::ButtonGroup &group, qint64 position)
{
    QStringList names;
    for (const layout::IndexMapping &mapping : group.indexMappings)
        names << mapping.indexName;
    return indexValuesAt(group.gridColumns, names, position, std::nullopt);
}

// Searches pages in order and returns the first component with the id, or nullopt. The reading
// points into the tree rather than copying, so the tree must outlive it and stay unmodified while
// it is used.
std::optional<LayoutComponentReading> layoutFindComponentAcrossPages(const Json &tree, const QString &componentId)
{
    const auto pages = tree.is_object() ? tree.find("pages") : tree.end();
    if (pages == tree.end() || !pages->is_array())
        return std::nullopt;
    const Json wanted(componentId);
    for (const Json &page : *pages) {
        if (!page.is_object())
            continue;
        // A page without an id is passed over along with its components, because a reading has to
        // name its page. An id that is present but not text raises an exception, even if the
        // wanted component is on a later page.
        const std::optional<QString> pageId = groupValuesText(page, "id", "Page");
        const auto components = page.find("components");
        if (!pageId || components == page.end() || !components->is_array())
            continue;
        for (const Json &component : *components)
            if (component.is_object() && component.value("id", Json()) == wanted)
                return LayoutComponentReading{&component, *pageId};
    }
    return std::nullopt;
}

namespace {

// Outcome of binding a control. The binder does not store a created variable itself; the caller
// must do so, or the control will name a variable that does not exist.
struct VariableBinding {
    QString variableId;
    // The variable made for the control, when it had none.
    std::optional<Json> created;
};

// The control bound to a variable that `exists` knows, its "variableId" set
// when it names none there; none for a kind that takes no variable.
std::optional<VariableBinding> bindComponentVariable(Json &component, const QString &pageId,
                                                     const std::function<bool(const QString &)> &exists,
                                                     const VariableSeed &seed)
{
    const std::optional<QString> kind = groupValuesText(component, "type", "Component");
    const std::optional<QString> componentId = groupValuesText(component, "id", "Component");
    if (!kind || !variableKinds().contains(*kind) || !componentId)
        return std::nullopt;
    // A binding that already resolves is returned before anything is written, so the component
    // stays unchanged and the seed is ignored.
    const std::optional<QString> bound = groupValuesText(component, "variableId", "Component");
    if (bound && exists(*bound))
        return VariableBinding{*bound, std::nullopt};
    // A name that does not resolve is kept and a variable is made under it. A control with no name
    // uses its own id, and if a variable with that id already exists it is shared rather than
    // created again.
    const QString variableId = bound.value_or(*componentId);
    component["variableId"] = variableId;
    if (exists(variableId))
        return VariableBinding{variableId, std::nullopt};

    // Seed options decide the type when there are any; without them, radio groups and sliders hold
    // numbers and all other kinds hold text.
    const bool seeded = seed.options && !seed.options->isEmpty();
    const QString type = seeded ? layoutInferVariableType(*seed.options)
                         : (*kind == QLatin1String("radioGroup") || *kind == QLatin1String("slider")) ? QStringLiteral("number")
                                                                                                    : QStringLiteral("string");
    // The start value is the explicit seed option, else the first of the options, else 0 or empty
    // text. A radio group seeded with options "1" and "2" starts at the number 1; with no seed it
    // starts at 0.
    std::optional<QString> option = seed.optionWire;
    if (!option && seeded)
        option = seed.options->first();
    const Json value = option                              ? layoutTypedOptionValue(*option, type)
                       : type == QLatin1String("number") ? Json(0)
                                                         : Json("");
    // Builds a readable name from the type and id: a "slider" with id "s1" becomes "Slider s1".
    const QString name = kind->left(1).toUpper() + kind->mid(1) + QLatin1Char(' ') + *componentId;
    return VariableBinding{variableId, Json{{"id", variableId}, {"name", name}, {"type", type}, {"value", value},
                                            {"pageId", pageId}, {"componentId", *componentId}}};
}

} // namespace

// True only when every option is a number once trimmed. An empty list is not numeric, so it leads
// to the type "string".
bool layoutOptionsLookNumeric(const QStringList &options)
{
    if (options.isEmpty())
        return false;
    for (const QString &option : options)
        if (!groupValuesNumberSyntax().match(option.trimmed()).hasMatch())
            return false;
    return true;
}

QString layoutInferVariableType(const QStringList &options)
{
    return layoutOptionsLookNumeric(options) ? QStringLiteral("number") : QStringLiteral("string");
}

// Converts an option to the JSON value its variable holds. Text that cannot be read as a number is
// returned exactly as given, untrimmed, so this never fails even when the type is "number".
Json layoutTypedOptionValue(const QString &option, const QString &type)
{
    if (type != QLatin1String("number"))
        return option;
    const QString text = option.trimmed();
    if (!groupValuesNumberSyntax().match(text).hasMatch())
        return option;
    // Whole numbers are tried first so that "5" stays an integer instead of becoming 5.0. Digits
    // too long for 64 bits fail toLongLong and fall through to the double conversion.
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    bool ok = false;
    if (integer.match(text).hasMatch()) {
        const qint64 whole = text.toLongLong(&ok);
        if (ok)
            return whole;
    }
    const double real = text.toDouble(&ok);
    // An exponent beyond the double range, such as "1e999", passes the syntax check but fails to
    // convert, and so stays text.
    return ok ? Json(real) : Json(option);
}

// Anything other than a list gives an empty result. Each item yields exactly one text, so
// positions still line up between parallel lists such as options and their labels.
QStringList layoutLooseTextList(const Json &value)
{
    QStringList texts;
    if (value.is_array())
        for (const Json &item : value)
            texts << layoutValueText(item);
    return texts;
}

// Text the control shows for the given variable value, or for its initial state when there is no
// value. Which members are read, and in what order, depends on the component type.
QString layoutDisplayLabel(const Json &component, const std::optional<Json> &variableValue)
{
    const QString kind = displayText(component, "type").value_or(QString());
    const std::optional<QString> value = variableValue ? std::optional(layoutValueText(*variableValue)) : std::nullopt;

    // Finds the label at the position the value has in "stateValues". With values "0" and "1",
    // labels "Off" and "On" and the value "1", the result is "On". An unknown value counts as
    // position 0, and a position past the labels gives the first one, which exists because every
    // fallback list is non-empty.
    auto stateLabel = [&](const char *labelsKey, const QStringList &fallback) {
        QStringList labels = layoutLooseTextList(layoutValueAt(component, labelsKey));
        if (labels.isEmpty())
            labels = fallback;
        const QStringList values = layoutLooseTextList(layoutValueAt(component, "stateValues"));
        const qsizetype at = value && !values.isEmpty() ? std::max<qsizetype>(values.indexOf(*value), 0) : 0;
        return at < labels.size() ? labels[at] : labels.first();
    };
    if (kind == QLatin1String("toggleButton"))
        return stateLabel("stateLabels", {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    if (kind == QLatin1String("toggleGroup"))
        return stateLabel("labels", {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    if (kind == QLatin1String("popupMenu"))
        return displayText(component, "label").value_or(displayText(component, "text").value_or(QString()));
    static const QStringList choiceKinds{"dropdown", "dropdownWithLabel", "radioGroup", "pageJumpDropdown"};
    if (!choiceKinds.contains(kind))
        return displayText(component, "text").value_or(displayText(component, "label").value_or(QString()));

    const QStringList labels = layoutLooseTextList(layoutValueAt(component, "displayLabels"));
    const QStringList options = layoutLooseTextList(layoutValueAt(component, "options"));
    if (value) {
        // The value is looked up among the options first and among "optionValues" second. With
        // options "Low" and "High", option values "10" and "20" and the value "20", the position
        // is 1, giving the second display label or, if there is none, "High".
        qsizetype at = options.indexOf(*value);
        if (at < 0) {
            at = layoutLooseTextList(layoutValueAt(component, "optionValues")).indexOf(*value);
            // A match beyond the end of the options is dropped, since options[at] below would read
            // out of range.
            if (at >= options.size())
                at = -1;
        }
        if (at >= 0)
            return at < labels.size() ? labels[at] : options[at];
    }
    // With no value, or one that matches nothing, the control shows its first entry; its own label
    // serves only when there are no entries.
    if (!labels.isEmpty())
        return labels.first();
    if (!options.isEmpty())
        return options.first();
    return displayText(component, "label").value_or(QString());
}

namespace {

// A mapping stored on the group or a member; absent counts as empty.
Json groupValuesMappingsMap(const Json &object, const char *what)
{
    const Json value = layoutValueAt(object, "customValueMappings");
    if (value.is_null())
        return Json::object();
    if (!value.is_object())
        throw KelzoException(QStringLiteral("%1 \"customValueMappings\" must be a map").arg(QLatin1String(what)));
    return value;
}

// Turns a missing text into JSON null, so the key is still present in the report.
Json groupValuesTextJson(const std::optional<QString> &text)
{
    return text ? Json(*text) : Json(nullptr);
}

} // namespace

QStringList layoutEffectiveDropdownOptions(const Json &component, const Json *group)
{
    return layout::LayoutDesignAnalyzer::optionsOf(component, group);
}

std::optional<QStringList> layoutEffectiveDisplayLabels(const Json &component, const Json *group)
{
    return layout::LayoutDesignAnalyzer::displayLabelsOf(component, group);
}

// Equal sizes plus every computed key being found means the baked map has no extra keys either.
// Baked values must be JSON integers, so 1.0 does not match 1, and a missing baked map is never
// equal.
bool layoutMapsEqual(const Json &computed, const Json &baked)
{
    if (!computed.is_object() || !baked.is_object() || baked.size() != computed.size())
        return false;
    for (const auto &[key, value] : computed.items()) {
        const auto found = baked.find(key);
        if (found == baked.end() || !found->is_number_integer() || *found != value)
            return false;
    }
    return true;
}

// Builds one report entry per group member, setting freshly computed index values beside the
// stored ones so that stale ones show up.
Json layoutGroupMemberDetails(const Json &tree, const Json &group)
{
    const Json groupMappings = groupValuesMappingsMap(group, "Button group");
    const Json members = layoutValueAt(group, "componentIds");
    Json details = Json::array();
    if (!members.is_array())
        return details;
    const std::optional<QString> sharedCommandId = groupValuesText(group, "sharedCommandId", "Button group");
    // Null slots produce no entry but still count as positions: in ["a", null, "b"], "b" is
    // reported with index 2.
    for (size_t position = 0; position < members.size(); ++position) {
        const Json &member = members[position];
        if (member.is_null())
            continue;
        if (!member.is_string())
            throw KelzoException(QStringLiteral("Button group member ids must be text (got: %1)").arg(layoutValueText(member)));
        const QString memberId = member.get<QString>();
        const std::optional<LayoutComponentReading> found = layoutFindComponentAcrossPages(tree, memberId);
        // A member id found on no page still gets an entry. An empty object stands in for the
        // component, so its page is null and indexValuesMatch is false.
        const Json component = found ? *found->component : Json::object();
        // No baked values are passed in here; if they were, they would win over the computed ones
        // and hide a mismatch.
        const Json computed = layoutGroupIndexValues(group, qint64(position));
        const Json baked = layoutValueAt(component, "groupIndexValues");
        const std::optional<QString> overrideCommandId =
            found ? groupValuesText(component, "overrideCommandId", "Component") : std::nullopt;
        const Json ownMappings = found ? groupValuesMappingsMap(component, "Component") : Json::object();
        // Starts from the group's mappings and lays the member's own over them, so the member wins
        // where both define a key.
        Json effective = groupMappings;
        for (const auto &[key, value] : ownMappings.items())
            effective[key] = value;
        const std::optional<QStringList> labels = layoutEffectiveDisplayLabels(component, &group);

        Json detail = Json::object();
        detail["componentId"] = memberId;
        detail["pageId"] = found ? Json(found->pageId) : Json(nullptr);
        detail["componentType"] = layoutValueAt(component, "type");
        detail["indexInGroup"] = position;
        detail["computedIndexValues"] = computed;
        detail["bakedIndexValues"] = baked;
        detail["indexValuesMatch"] = found && layoutMapsEqual(computed, baked);
        detail["rowIndex"] = layoutValueAt(computed, "rowIndex");
        detail["colIndex"] = layoutValueAt(computed, "colIndex");
        detail["linearIndex"] = layoutValueAt(computed, "index");
        detail["variableId"] = layoutValueAt(component, "variableId");
        detail["overrideCommandId"] = groupValuesTextJson(overrideCommandId);
        detail["macroId"] = layoutValueAt(component, "macroId");
        detail["sharedCommandId"] = groupValuesTextJson(sharedCommandId);
        // The member's own command takes precedence. An empty override counts as none and falls
        // back to the group's shared command.
        detail["boundCommandId"] = groupValuesTextJson(overrideCommandId && !overrideCommandId->isEmpty() ? overrideCommandId
                                                                                                          : sharedCommandId);
        detail["groupCustomValueMappings"] = groupMappings;
        detail["customValueMappings"] = ownMappings;
        detail["effectiveCustomValueMappings"] = effective;
        detail["options"] = layoutEffectiveDropdownOptions(component, &group);
        detail["displayLabels"] = labels ? Json(*labels) : Json(nullptr);
        for (const char *key : {"text", "label", "x", "y", "width", "height", "style"})
            detail[key] = layoutValueAt(component, key);
        details.push_back(std::move(detail));
    }
    return details;
}

// --- the same rules on an edit session's draft ---

std::optional<DraftComponentLocation> layoutFindDraftComponent(const layout::LayoutModel &draft, const QString &componentId)
{
    for (const layout::PagePtr &page : draft.pages)
        for (const layout::ComponentPtr &component : std::as_const(page->components))
            if (component->id == componentId)
                return DraftComponentLocation{component, page->id};
    return std::nullopt;
}

namespace {

// Returns the address of the component's index value field, or null for types that have none. A
// null pointer means the values cannot be stored, while an empty optional behind the pointer means
// none are stored yet. The pointer is valid only as long as the component lives.
std::optional<layout::GroupIndexValues> *storedIndexValues(layout::UIComponent &component)
{
    if (auto *button = dynamic_cast<layout::ButtonComponent *>(&component))
        return &button->groupIndexValues;
    if (auto *dropdown = dynamic_cast<layout::DropdownComponent *>(&component))
        return &dropdown->groupIndexValues;
    if (auto *labelled = dynamic_cast<layout::DropdownWithLabelComponent *>(&component))
        return &labelled->groupIndexValues;
    return nullptr;
}

} // namespace

// Call this after editing a draft component in place, as such an edit does not pass through the
// session by itself.
void layoutNoteDraftComponentChanged(layout::LayoutEditSession &session, const DraftComponentLocation &member)
{
    layout::LayoutChange change;
    change.parts = layout::LayoutChange::components;
    change.pageId = member.pageId;
    change.componentIds = {member.component->id};
    session.note(change);
}

void layoutNoteGroupsChanged(layout::LayoutEditSession &session)
{
    layout::LayoutChange change;
    change.parts = layout::LayoutChange::groups;
    session.note(change);
}

// Stores the index values on the member, or clears them when values is nullopt. Component types
// without such a field are left alone.
void layoutSetDraftIndexValues(layout::LayoutEditSession &session, const DraftComponentLocation &member,
                               const std::optional<Json> &values)
{
    std::optional<layout::GroupIndexValues> *stored = storedIndexValues(*member.component);
    if (!stored)
        return;
    const std::optional<layout::GroupIndexValues> next = values ? layout::groupIndexValuesFromJson(*values) : std::nullopt;
    // Unchanged values are not announced, so rebaking a whole group notes only the members whose
    // values really differ.
    if (*stored == next)
        return;
    *stored = next;
    layoutNoteDraftComponentChanged(session, member);
}

// Recomputes the stored values of each member from its position in the group. Empty slots and ids
// not in the draft are skipped, but they keep their positions, so later members are not
// renumbered.
void layoutRebakeDraftGroupMembers(layout::LayoutEditSession &session, const layout::ButtonGroup &group)
{
    for (qsizetype i = 0; i < group.componentIds.size(); ++i) {
        if (group.componentIds[i].isEmpty())
            continue;
        if (const std::optional<DraftComponentLocation> found = layoutFindDraftComponent(session.draft(), group.componentIds[i]))
            layoutSetDraftIndexValues(session, *found, layoutGroupIndexValues(group, qint64(i)));
    }
}

bool layoutRemoveDraftComponentFromGroups(layout::LayoutEditSession &session, const QString &componentId)
{
    layout::LayoutModel &draft = session.draft();
    const QList<qsizetype> lost = layout::removeFromGroups(componentId, draft);
    // The removed component's values are cleared even if no group listed it, so a false result can
    // still come with a noted component change.
    if (const std::optional<DraftComponentLocation> found = layoutFindDraftComponent(draft, componentId))
        layoutSetDraftIndexValues(session, *found, std::nullopt);
    if (lost.isEmpty())
        return false;
    layoutNoteGroupsChanged(session);
    const layout::ButtonGroup group = draft.buttonGroups[lost.last()];
    layoutRebakeDraftGroupMembers(session, group);
    return true;
}

// Binds the control given as JSON and puts any newly made variable into the session. Only the
// passed JSON receives the "variableId"; writing it back to the draft is up to the caller. Returns
// nullopt for a control that takes no variable.
std::optional<QString> layoutBindDraftVariable(layout::LayoutEditSession &session, Json &component, const QString &pageId,
                                               const VariableSeed &seed)
{
    layout::LayoutModel &draft = session.draft();
    const std::optional<VariableBinding> binding = bindComponentVariable(
        component, pageId, [&draft](const QString &id) { return layoutFindDraftVariable(draft, id) != nullptr; }, seed);
    if (!binding)
        return std::nullopt;
    if (binding->created)
        session.putVariable(layout::LayoutVariable::fromJson(*binding->created));
    return binding->variableId;
}

// Like layoutBindDraftVariable, but for a component already in the draft, whose changed binding is
// written back as well.
std::optional<QString> layoutEnsureDraftVariable(layout::LayoutEditSession &session, const DraftComponentLocation &member,
                                                 const VariableSeed &seed)
{
    Json component = member.component->toJson();
    const Json before = component.value("variableId", Json());
    const std::optional<QString> variableId = layoutBindDraftVariable(session, component, member.pageId, seed);
    // The component is rebuilt and replaced only if its "variableId" changed. When it already
    // named a variable that did not exist, that variable is created and the component stays as it
    // is.
    if (variableId && component.value("variableId", Json()) != before)
        session.replaceComponent(member.pageId, layout::createComponentFromJson(component));
    return variableId;
}

// Returns the draft's own variable rather than a copy, so changes made through the pointer reach
// the draft. The result is null when no variable has the id, which is how binding tests for
// existence.
std::shared_ptr<layout::LayoutVariable> layoutFindDraftVariable(const layout::LayoutModel &draft, const QString &variableId)
{
    for (const std::shared_ptr<layout::LayoutVariable> &variable : draft.variables)
        if (variable->id == variableId)
            return variable;
    return nullptr;
}

} // namespace kelzo
