#include "core/layout/model/layout_macro.h"
#include "core/layout/model/layout_json.h"

namespace kelzo::layout {

Json MacroVariable::toJson() const
{
    Json object = Json::object();
    object["id"] = id;
    object["name"] = name;
    object["initialValue"] = initialValue;
    if (placeholderName && !placeholderName->isEmpty())
        object["placeholderName"] = *placeholderName;
    return object;
}

LayoutMacro LayoutMacro::fromJson(const Json &object)
{
    LayoutMacro macro;
    macro.id = requireText(object, "id");
    macro.name = requireText(object, "name");
    if (const Json &steps = jsonMember(object, "steps"); steps.is_array())
        for (const Json &item : steps)
            macro.steps.append(MacroStep::fromJson(item.is_object() ? item : Json::object()));
    if (const Json &variables = jsonMember(object, "variables"); variables.is_array()) {
        for (const Json &item : variables) {
            if (!item.is_object())
                continue;
            MacroVariable variable;
            variable.id = requireText(item, "id");
            variable.name = requireText(item, "name");
            variable.initialValue = jsonMember(item, "initialValue");
            variable.placeholderName = optionalText(item, "placeholderName");
            macro.variables.append(variable);
        }
    }
    macro.trigger = optionalText(object, "trigger") == QStringLiteral("timer") ? MacroTrigger::timer
                                                                               : MacroTrigger::manual;
    macro.intervalSeconds = optionalInt(object, "intervalSeconds");
    macro.enabled = optionalBool(object, "enabled").value_or(true);
    macro.showOverlay = optionalBool(object, "showOverlay").value_or(false);
    macro.overlayTimeoutMs = optionalInt(object, "overlayTimeoutMs");
    macro.overlayMessage = optionalText(object, "overlayMessage");
    macro.disableIfInProgress = optionalBool(object, "disableIfInProgress").value_or(false);
    return macro;
}

Json LayoutMacro::toJson() const
{
    Json stepList = Json::array();
    for (const MacroStep &step : steps)
        stepList.push_back(step.toJson());
    Json variableList = Json::array();
    for (const MacroVariable &variable : variables)
        variableList.push_back(variable.toJson());
    Json object = Json::object();
    object["id"] = id;
    object["name"] = name;
    object["steps"] = stepList;
    object["variables"] = variableList;
    object["trigger"] = trigger == MacroTrigger::timer ? "timer" : "manual";
    object["intervalSeconds"] = intervalSeconds ? Json(*intervalSeconds) : Json();
    object["enabled"] = enabled;
    object["showOverlay"] = showOverlay;
    object["overlayTimeoutMs"] = overlayTimeoutMs ? Json(*overlayTimeoutMs) : Json();
    object["overlayMessage"] = overlayMessage ? Json(*overlayMessage) : Json();
    object["disableIfInProgress"] = disableIfInProgress;
    return object;
}

} // namespace kelzo::layout
