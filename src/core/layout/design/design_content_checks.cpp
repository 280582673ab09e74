// Controls that failed to load, colours outside the design palette, and
// dropdowns whose labels or bound variable do not fit their options.
#include "core/layout/design/design_palette.h"
#include "core/layout/design/layout_design_analyzer.h"
#include "core/layout/design/layout_design_checks.h"
#include "core/layout/model/layout_variable.h"
#include "core/layout/model/variable_values.h"

#include <algorithm>
#include <limits>

namespace kelzo::layout::design_review {

namespace {

// The stored value, else the raw one, else the fallback; null counts as absent.
Json placeholderValue(const Json &component, const Json &raw, const char *key, const Json &fallback)
{
    // Only null is passed over; a stored 0 still wins over the raw value.
    if (const Json *own = member(component, key); own && !own->is_null())
        return *own;
    if (const Json *stored = member(raw, key); stored && !stored->is_null())
        return *stored;
    return fallback;
}

// An absent text becomes an explicit null, so the key stays present in the fix.
Json textOrNull(const std::optional<QString> &text)
{
    return text ? Json(*text) : Json(nullptr);
}

// The match is exact and case-sensitive. A missing, non-text or unknown type gives no result,
// which checkDropdownVariableIntegrity treats as string when it matches the value.
std::optional<VariableType> parseVarType(const Json *type)
{
    if (!type || !type->is_string())
        return std::nullopt;
    const std::string &name = type->get_ref<const std::string &>();
    if (name == "number")
        return VariableType::number;
    if (name == "boolean")
        return VariableType::boolean;
    if (name == "list")
        return VariableType::list;
    if (name == "string")
        return VariableType::string;
    return std::nullopt;
}

// An empty list would pass as numeric; the caller has already skipped dropdowns without options.
bool optionsLookNumeric(const QStringList &options)
{
    return std::all_of(options.begin(), options.end(),
                       [](const QString &option) { return numberFromText(option).has_value(); });
}

} // namespace

// Reports each placeholder component as a concern and attaches two actions, one to remove the stub
// and one to recreate the control. How much the second can offer depends on what the placeholder
// preserved: a complete component when raw data and a usable type survive, otherwise only the
// geometry.
void checkBrokenControls(const Json &components, const PageId &pageId, Observations &out)
{
    for (const Json &component : components) {
        const Json *type = member(component, "type");
        // A type that is not text compares unequal, so such a component is skipped too.
        if (!type || *type != "placeholder")
            continue;
        const QString id = memberText(component, "id").value_or(QString());
        // Both the message and the tool arguments address the component by id, so without one
        // there is nothing to act on.
        if (id.isEmpty())
            continue;
        const std::optional<QString> originalType = memberText(component, "placeholderOriginalType");
        const std::optional<QString> parseError = memberText(component, "placeholderParseError");
        const Json *raw = member(component, "placeholderRaw");
        // Raw data that is not an object cannot be turned back into a component. From here on it
        // counts as absent, so it appears neither as preservedRaw nor in a suggestion.
        if (raw && !raw->is_object())
            raw = nullptr;
        const QString title = originalType && !originalType->isEmpty()
                                  ? QStringLiteral("Broken: ") + *originalType
                                  : QStringLiteral("Broken control");
        // An original type of "placeholder" would only recreate another stub, so it does not count
        // as recoverable, although the title still shows it.
        const bool recoverable = originalType && !originalType->isEmpty()
                                 && *originalType != QLatin1String("placeholder");

        QString message = QStringLiteral("Component ") + quoted(id) + QStringLiteral(" renders as ") + quoted(title)
                          + QStringLiteral(" (type=placeholder). The control failed to deserialize");
        message += parseError && !parseError->isEmpty() ? QStringLiteral(": ") + *parseError : QStringLiteral(".");
        message += QStringLiteral(" Remove it or recreate a valid component from preserved raw JSON.");

        Json args = Json::object();
        // The argument is left out, not set to null, when there is no page id.
        if (pageId)
            args["page_id"] = *pageId;
        args["component_id"] = id;
        Json remove = Json::object();
        remove["action"] = "remove";
        remove["tool"] = "kv2_remove_component";
        remove["args"] = std::move(args);
        remove["note"] = "Deletes the orange stub and cleans group membership.";

        Json recreate = Json::object();
        recreate["action"] = "recreate";
        recreate["tool"] = "kv2_add_component";
        if (raw && recoverable) {
            // A copy of the raw data is edited, so its remaining properties carry over while the
            // preserved original stays unchanged for preservedRaw below.
            Json suggested = *raw;
            suggested["type"] = *originalType;
            suggested["id"] = id;
            // The stub's own geometry wins over the raw data: with x 40 on the stub and 10 in the
            // raw object, 40 is suggested. When both lack a value, the fallbacks give a 160 by 48
            // box at the origin.
            suggested["x"] = placeholderValue(component, *raw, "x", Json(0));
            suggested["y"] = placeholderValue(component, *raw, "y", Json(0));
            suggested["width"] = placeholderValue(component, *raw, "width", Json(160));
            suggested["height"] = placeholderValue(component, *raw, "height", Json(48));
            // The raw object may itself hold these bookkeeping keys; left in, they would be passed
            // on to the recreated component.
            suggested.erase("placeholderOriginalType");
            suggested.erase("placeholderParseError");
            suggested.erase("placeholderRaw");
            recreate["steps"] = Json::array(
                {"kv2_remove_component the placeholder", "kv2_add_component with component below (fix invalid fields first)"});
            recreate["suggestedComponent"] = std::move(suggested);
        } else {
            recreate["note"] = QStringLiteral("No recoverable originalType — author a new component at the same "
                                              "x/y/width/height, then kv2_remove_component ")
                               + quoted(id) + QLatin1Char('.');
            Json geometry = Json::object();
            for (const char *key : {"x", "y", "width", "height"}) {
                // All four keys are present in the result, with null for a missing one. Unlike the
                // suggested component above, this takes no values from the raw data and no
                // fallback sizes.
                const Json *value = member(component, key);
                geometry[key] = value ? *value : Json(nullptr);
            }
            recreate["geometry"] = std::move(geometry);
        }

        Json fix = Json::object();
        fix["kind"] = "existingPlaceholder";
        fix["originalType"] = textOrNull(originalType);
        fix["parseError"] = textOrNull(parseError);
        if (raw)
            fix["preservedRaw"] = *raw;
        fix["actions"] = Json::array({std::move(remove), std::move(recreate)});
        out.append(observation("brokenControl", DesignReviewSeverity::concern, message, pageId, id, std::move(fix)));
    }
}

// Reports at most one colour per component: the first off-palette one in the order of the key
// list. Colours that are in the palette let the search go on to the next key, and so do values
// that are not integers.
void checkOffPaletteColor(const Json &components, const PageId &pageId, Observations &out)
{
    for (const Json &component : components) {
        if (!component.is_object())
            continue;
        const std::optional<QString> id = strictText(component, "id", pageId);
        const Json *style = member(component, "style");
        if (style && !style->is_object())
            style = nullptr;
        for (const char *key : {"backgroundColor", "textColor", "borderColor", "color", "foregroundColor",
                                "labelColor", "valueColor", "activeColor", "tintColor"}) {
            const Json *value = member(component, key);
            // The style object is consulted only when the component's own value is missing or
            // null. An own value of another type, such as text, still hides the style's value and
            // is then skipped.
            if ((!value || value->is_null()) && style)
                value = member(*style, key);
            if (!value)
                continue;
            QString hex;
            // This test has to come first, because the JSON library's is_number_integer is also
            // true for unsigned numbers.
            if (value->is_number_unsigned()) {
                const quint64 argb = value->get<quint64>();
                // A number above the signed maximum cannot be handed to the palette lookup
                // unchanged, so it counts as off-palette without asking.
                if (argb <= quint64(std::numeric_limits<qint64>::max()) && isDesignPaletteColor(qint64(argb)))
                    continue;
                hex = QString::number(argb, 16);
            } else if (value->is_number_integer()) {
                const qint64 argb = value->get<qint64>();
                if (isDesignPaletteColor(argb))
                    continue;
                // Negating as unsigned yields the magnitude even for the smallest qint64, whose
                // signed negation would overflow. For example, -255 becomes "-ff".
                hex = argb < 0 ? QLatin1Char('-') + QString::number(-quint64(argb), 16) : QString::number(argb, 16);
            } else {
                continue;
            }
            Json fix = Json::object();
            fix["suggestion"] = "Use a color from kDesignRuntimeTheme (or kDesignColorScale for print/export only)";
            out.append(observation("offPaletteColor", DesignReviewSeverity::info,
                                   QStringLiteral("Component ") + QLatin1String(key) + QStringLiteral(" is off-palette (0x")
                                       + hex.toUpper()
                                       + QStringLiteral("). Prefer kDesignRuntimeTheme (dark canvas) colors for live UI."),
                                   pageId, id, std::move(fix)));
            break;
        }
    }
}

// Runs two independent checks on each dropdown: its labels against its options, then its bound
// variable against its options. A label finding does not stop the variable check, so one dropdown
// can give up to three observations: labels, a number type with non-numeric options, and a value
// that matches no option.
void checkDropdownVariableIntegrity(const Json &components, const Json &groups, const VariableIndex &variables,
                                    const PageId &pageId, Observations &out)
{
    for (const Json &component : components) {
        if (!component.is_object())
            continue;
        const std::optional<QString> type = strictText(component, "type", pageId);
        // A missing type equals neither name, so the component is skipped.
        if (type != QLatin1String("dropdown") && type != QLatin1String("dropdownWithLabel"))
            continue;
        const std::optional<QString> id = strictText(component, "id", pageId);
        const Json *group = LayoutDesignAnalyzer::groupForComponent(groups, id);
        const QStringList options = LayoutDesignAnalyzer::optionsOf(component, group);
        // Without options there is nothing to compare labels or values with, so neither check
        // runs.
        if (options.isEmpty())
            continue;
        const auto report = [&](const char *rule, DesignReviewSeverity severity, const QString &message, Json fix) {
            out.append(observation(rule, severity, message, pageId, id, std::move(fix)));
        };

        const std::optional<QStringList> labels = LayoutDesignAnalyzer::displayLabelsOf(component, group);
        if (!labels) {
            report("missingDisplayLabels", DesignReviewSeverity::suggestion,
                   QStringLiteral("Dropdown has options but no displayLabels (cell) or optionsDisplayLabels (group). "
                                  "The menu will show raw wire values."),
                   Json{{"suggestion",
                         "Set displayLabels on the component or optionsDisplayLabels on the group (same length as "
                         "options)."}});
        } else if (labels->size() != options.size()) {
            // Labels that exist but differ in number share the rule name of missing ones; two
            // labels for three options report lengths 2 and 3.
            report("missingDisplayLabels", DesignReviewSeverity::suggestion,
                   QStringLiteral("Dropdown display labels length (") + QString::number(labels->size())
                       + QStringLiteral(") does not match options (") + QString::number(options.size())
                       + QStringLiteral(")."),
                   Json{{"suggestion", "Provide displayLabels / optionsDisplayLabels with the same length as options."}});
        }

        const std::optional<QString> variableId = strictText(component, "variableId", pageId);
        // A dropdown that is bound to no variable is finished once its labels have been checked.
        if (!variableId || variableId->isEmpty())
            continue;
        // The index holds pointers, and an id it does not know gives null. The type and value
        // checks below need the variable, hence the early continue after reporting.
        const Json *variable = variables.value(*variableId, nullptr);
        if (!variable) {
            report("variableOptionMismatch", DesignReviewSeverity::concern,
                   QStringLiteral("Dropdown binds variableId ") + quoted(*variableId)
                       + QStringLiteral(" but that variable is missing from the layout."),
                   Json{{"suggestion", "Create the variable or use kv2_seed_dropdown_selection."}});
            continue;
        }
        const std::optional<VariableType> variableType = parseVarType(member(*variable, "type"));
        // One non-numeric option is enough to report. There is no continue afterwards, because the
        // current value is still worth matching against the options.
        if (variableType == VariableType::number && !optionsLookNumeric(options)) {
            Json fix = Json::object();
            fix["suggestion"] = "Set variable type to string or use numeric options.";
            fix["variableId"] = *variableId;
            report("variableOptionMismatch", DesignReviewSeverity::concern,
                   QStringLiteral("Variable ") + quoted(*variableId)
                       + QStringLiteral(" is type number but options are not all numeric (") + listText(options)
                       + QStringLiteral(")."),
                   std::move(fix));
        }
        const std::optional<QString> value = memberText(*variable, "value");
        // An unknown or missing variable type is matched as string.
        if (matchVariableValueToOptionString(value, options, variableType.value_or(VariableType::string)))
            continue;
        Json fix = Json::object();
        fix["suggestion"] = "Call kv2_seed_dropdown_selection with a valid option or option_index.";
        fix["variableId"] = *variableId;
        // Reached only when no option matched. A missing or blank value is worded as nothing
        // selected; any other value is quoted together with the list of options.
        report("variableOptionMismatch", DesignReviewSeverity::concern,
               !value || isBlank(*value)
                   ? QStringLiteral("Variable ") + quoted(*variableId)
                         + QStringLiteral(" value is empty — no option is selected.")
                   : QStringLiteral("Variable ") + quoted(*variableId) + QStringLiteral(" value ") + quoted(*value)
                         + QStringLiteral(" does not match any option in ") + listText(options) + QLatin1Char('.'),
               std::move(fix));
    }
}

} // namespace kelzo::layout::design_review
