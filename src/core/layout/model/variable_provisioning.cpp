/*
 * Gives components a layout variable to bind to and sets its starting value. provisionFor picks
 * the name prefix, type and first value by component kind; ensureVariablesForComponent then finds
 * or appends the variable and writes the binding back into the component. A component already
 * bound to an existing variable is left alone, so running this again does not reset its value.
 */
#include "core/layout/model/variable_provisioning.h"
#include "core/layout/model/choice_group_components.h"
#include "core/layout/model/dropdown_components.h"
#include "core/layout/model/layout_json.h"
#include "core/layout/model/rtsp_component.h"
#include "core/layout/model/slider_component.h"
#include "core/layout/model/text_component.h"

#include <algorithm>

namespace kelzo::layout {

namespace {

struct Provision
{
    // Points into the component itself, so a Provision must not outlive it.
    std::optional<QString> *variableId = nullptr;
    QString prefix;
    VariableType type = VariableType::string;
    // None leaves the variable's value as it is.
    std::optional<Json> firstValue;
};

std::optional<Json> firstStateValue(const QStringList &values)
{
    // The result is never none: without any states the variable is set to an empty text.
    return Json(values.isEmpty() ? QString() : values.first());
}

std::optional<Provision> provisionFor(UIComponent &component)
{
    if (auto *c = dynamic_cast<ButtonComponent *>(&component))
        return Provision{&c->variableId, QStringLiteral("Button "), VariableType::string, std::nullopt};
    if (auto *c = dynamic_cast<DropdownComponent *>(&component))
        return Provision{&c->variableId, QStringLiteral("Dropdown "), VariableType::string, std::nullopt};
    if (auto *c = dynamic_cast<DropdownWithLabelComponent *>(&component))
        return Provision{&c->variableId, QStringLiteral("Dropdown "), VariableType::string, std::nullopt};
    if (auto *c = dynamic_cast<ToggleButtonComponent *>(&component))
        return Provision{&c->variableId, QStringLiteral("Toggle "), VariableType::string,
                         firstStateValue(c->stateValues)};
    if (auto *c = dynamic_cast<ToggleGroupComponent *>(&component))
        return Provision{&c->variableId, QStringLiteral("Toggle group "), VariableType::string,
                         firstStateValue(c->stateValues)};
    if (auto *c = dynamic_cast<TextComponent *>(&component))
        return Provision{&c->variableId, QStringLiteral("Text "), VariableType::string, Json(c->text)};
    if (auto *c = dynamic_cast<RTSPComponent *>(&component))
        return Provision{&c->variableId, QStringLiteral("Stream "), VariableType::string, Json("0")};
    if (auto *c = dynamic_cast<SliderComponent *>(&component))
        return Provision{&c->variableId, QStringLiteral("Slider "), VariableType::number,
                         Json(sliderDefaultDomain(*c))};
    return std::nullopt;
}

bool hasVariable(const LayoutModel &layout, const QString &id)
{
    return std::any_of(layout.variables.begin(), layout.variables.end(),
                       [&id](const auto &variable) { return variable->id == id; });
}

} // namespace

double sliderDefaultDomain(const SliderComponent &slider)
{
    // A discrete slider with the levels "10" and "20" starts at 10, and one whose first level is
    // not a number starts at 0. With fewer than two levels the range below decides.
    if (slider.valueMode == SliderValueMode::discrete && slider.levels.size() >= 2) {
        const Json number = numberFromText(slider.levels.first());
        return number.is_number() ? number.get<double>() : 0.0;
    }
    // Taking the smaller bound covers a reversed range: min 100 and max 0 start at 0.
    return std::min(slider.min, slider.max);
}

void ensureVariablesForComponent(UIComponent &component, const std::optional<QString> &pageId, LayoutModel &layout)
{
    // A radio group already carries the id of its variable, so there is no binding to write back;
    // a new variable starts as null, with nothing chosen.
    if (auto *radio = dynamic_cast<RadioGroupComponent *>(&component)) {
        if (!hasVariable(layout, radio->variableId))
            layout.variables.append(std::make_shared<LayoutVariable>(
                radio->variableId, QStringLiteral("Radio ") + radio->id, VariableType::number, Json(), pageId,
                radio->id));
        return;
    }
    const auto provision = provisionFor(component);
    if (!provision)
        return;
    std::optional<QString> &variableId = *provision->variableId;
    if (variableId && hasVariable(layout, *variableId))
        return;
    // An unbound component takes its own id as the binding. One bound to an id that the layout
    // lacks keeps that id, and the variable is created under it.
    const QString bindingId = variableId.value_or(component.id);
    if (!hasVariable(layout, bindingId)) {
        const Json initial = provision->type == VariableType::string ? Json(QString()) : Json();
        layout.variables.append(std::make_shared<LayoutVariable>(bindingId, provision->prefix + component.id,
                                                                 provision->type, initial, pageId, component.id));
    }
    variableId = bindingId;
    if (!provision->firstValue)
        return;
    // The variable is searched for because it need not be the last one: an unbound component's id
    // may match an existing variable, whose value is then overwritten too.
    for (const auto &variable : std::as_const(layout.variables)) {
        if (variable->id == bindingId) {
            variable->setValue(*provision->firstValue);
            break;
        }
    }
}

void ensureVariablesForPage(const OperationPage &page, LayoutModel &layout)
{
    // The page is const, but its components are reached through shared pointers, so their bindings
    // are still changed. None of the pointers may be null. Components bound to the same missing id
    // share the variable that the first of them creates.
    for (const ComponentPtr &component : page.components)
        ensureVariablesForComponent(*component, page.id, layout);
}

} // namespace kelzo::layout
