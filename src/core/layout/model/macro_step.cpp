#include "core/layout/model/macro_step.h"
#include "core/layout/model/layout_json.h"

namespace kelzo::layout {

namespace {

Json textOrNull(const std::optional<QString> &value)
{
    return value ? Json(*value) : Json();
}

Json intOrNull(const std::optional<qint64> &value)
{
    return value ? Json(*value) : Json();
}

std::optional<Json> objectOrNone(const Json &value)
{
    return value.is_object() ? std::optional<Json>(value) : std::nullopt;
}

} // namespace

Json PlaceholderBinding::toJson() const
{
    Json object = Json::object();
    object["type"] = type;
    if (variableId)
        object["variableId"] = *variableId;
    if (value)
        object["value"] = *value;
    return object;
}

MacroStep MacroStep::fromJson(const Json &object)
{
    MacroStep step;
    step.stepType = optionalText(object, "stepType");
    step.commandId = optionalText(object, "commandId");
    step.macroId = optionalText(object, "macroId");
    step.delayMs = optionalInt(object, "delayMs");
    if (const Json &condition = jsonMember(object, "condition"); condition.is_object())
        step.condition = MacroCondition::fromJson(condition);
    step.parameters = objectOrNone(jsonMember(object, "parameters"));
    step.responseParsingRules = objectOrNone(jsonMember(object, "responseParsingRules"));
    if (const Json &overrides = jsonMember(object, "placeholderOverrides"); overrides.is_object()) {
        QList<QPair<QString, PlaceholderBinding>> bindings;
        for (auto it = overrides.begin(); it != overrides.end(); ++it) {
            if (!it.value().is_object())
                continue;
            PlaceholderBinding binding;
            binding.type = optionalText(it.value(), "type").value_or(QStringLiteral("literal"));
            binding.variableId = optionalText(it.value(), "variableId");
            if (it.value().contains("value"))
                binding.value = it.value()["value"];
            bindings.append({QString::fromStdString(it.key()), binding});
        }
        step.placeholderOverrides = bindings;
    }
    step.loopType = optionalText(object, "loopType");
    step.loopVariableId = optionalText(object, "loopVariableId");
    step.loopCount = optionalInt(object, "loopCount");
    step.loopStart = optionalInt(object, "loopStart");
    step.loopStep = optionalInt(object, "loopStep");
    if (const Json &body = jsonMember(object, "bodySteps"); body.is_array()) {
        QList<MacroStep> steps;
        for (const Json &item : body)
            if (item.is_object())
                steps.append(fromJson(item));
        step.bodySteps = steps;
    }
    step.setVariableId = optionalText(object, "setVariableId");
    step.setVariableOperation = optionalText(object, "setVariableOperation");
    step.setVariableValue = jsonMember(object, "setVariableValue");
    step.setVariableSourceId = optionalText(object, "setVariableSourceId");
    step.targetPageId = optionalText(object, "targetPageId");
    return step;
}

Json MacroStep::toJson() const
{
    Json object = Json::object();
    if (stepType && !stepType->isEmpty())
        object["stepType"] = *stepType;
    object["commandId"] = textOrNull(commandId);
    object["macroId"] = textOrNull(macroId);
    object["delayMs"] = intOrNull(delayMs);
    object["condition"] = condition ? condition->toJson() : Json();
    object["parameters"] = parameters ? *parameters : Json();
    object["responseParsingRules"] = responseParsingRules ? *responseParsingRules : Json();
    if (placeholderOverrides && !placeholderOverrides->isEmpty()) {
        Json bindings = Json::object();
        for (const auto &[name, binding] : *placeholderOverrides)
            bindings[name.toStdString()] = binding.toJson();
        object["placeholderOverrides"] = bindings;
    }
    object["loopType"] = textOrNull(loopType);
    object["loopVariableId"] = textOrNull(loopVariableId);
    object["loopCount"] = intOrNull(loopCount);
    object["loopStart"] = intOrNull(loopStart);
    object["loopStep"] = intOrNull(loopStep);
    if (bodySteps && !bodySteps->isEmpty()) {
        Json steps = Json::array();
        for (const MacroStep &step : *bodySteps)
            steps.push_back(step.toJson());
        object["bodySteps"] = steps;
    }
    object["setVariableId"] = textOrNull(setVariableId);
    object["setVariableOperation"] = textOrNull(setVariableOperation);
    object["setVariableValue"] = setVariableValue;
    if (setVariableSourceId && !setVariableSourceId->isEmpty())
        object["setVariableSourceId"] = *setVariableSourceId;
    if (targetPageId && !targetPageId->isEmpty())
        object["targetPageId"] = *targetPageId;
    return object;
}

MacroStep MacroStep::copyWith(std::optional<QString> loopVariableId_, std::optional<qint64> loopCount_,
                              std::optional<qint64> loopStart_, std::optional<qint64> loopStep_,
                              std::optional<QList<MacroStep>> bodySteps_) const
{
    MacroStep copy = *this;
    if (loopVariableId_)
        copy.loopVariableId = loopVariableId_;
    if (loopCount_)
        copy.loopCount = loopCount_;
    if (loopStart_)
        copy.loopStart = loopStart_;
    if (loopStep_)
        copy.loopStep = loopStep_;
    if (bodySteps_)
        copy.bodySteps = std::move(bodySteps_);
    return copy;
}

} // namespace kelzo::layout
