/*
 * Holds the settings of a slider and turns them into JSON and back, along with the text names of
 * its two enumerations. A null or unknown name reads as linear or logarithmic, so an unfamiliar
 * mode does not stop a layout from loading. The debounce time is limited both on loading and again
 * in liveCommandDebounce(), because the field can be set directly in between.
 */
#include "core/layout/model/slider_component.h"
#include "core/layout/model/layout_json.h"

#include <algorithm>

namespace kelzo::layout {

QString sliderValueModeName(SliderValueMode value)
{
    // The linear case leaves the switch and shares the final return, which also answers for a
    // number outside the enumeration. With no default label, compilers can warn when a new mode is
    // not handled here.
    switch (value) {
    case SliderValueMode::discrete:
        return QStringLiteral("discrete");
    case SliderValueMode::curved:
        return QStringLiteral("curved");
    case SliderValueMode::linear:
        break;
    }
    return QStringLiteral("linear");
}

QString sliderCurveTypeName(SliderCurveType value)
{
    return value == SliderCurveType::squareRoot ? QStringLiteral("squareRoot") : QStringLiteral("logarithmic");
}

SliderValueMode parseSliderValueMode(const Json &value)
{
    if (value.is_null())
        return SliderValueMode::linear;
    // The match is exact and case-sensitive, so "Curved" reads as linear. These names must stay
    // the same as those in sliderValueModeName, or a saved mode would load as linear.
    const QString name = valueText(value);
    if (name == QLatin1String("discrete"))
        return SliderValueMode::discrete;
    if (name == QLatin1String("curved"))
        return SliderValueMode::curved;
    return SliderValueMode::linear;
}

// Only squareRoot is recognised; null and every other text give logarithmic, the same default as
// the member has.
SliderCurveType parseSliderCurveType(const Json &value)
{
    return !value.is_null() && valueText(value) == QLatin1String("squareRoot") ? SliderCurveType::squareRoot
                                                                                : SliderCurveType::logarithmic;
}

qint64 clampSliderLiveCommandDebounceMs(qint64 ms)
{
    // 50 becomes 100, 800 stays, and 9000 becomes 5000.
    return std::clamp<qint64>(ms, 100, 5000);
}

SliderComponent::SliderComponent(QString id_, double x_, double y_, double width_, double height_)
    : UIComponent(QStringLiteral("slider"), std::move(id_), x_, y_, width_, height_)
{
}

SliderComponent SliderComponent::fromJson(const Json &object)
{
    SliderComponent slider;
    slider.readCommonJson(object);
    // The fallbacks here and below repeat the member defaults in the header. Change both together,
    // or a new slider and one read from an object without these keys would differ.
    slider.min = optionalReal(object, "min").value_or(0);
    slider.max = optionalReal(object, "max").value_or(100);
    slider.step = optionalReal(object, "step").value_or(1);
    slider.borderRadius = optionalReal(object, "borderRadius").value_or(4);
    slider.label = optionalText(object, "label");
    slider.variableId = optionalText(object, "variableId");
    slider.commandId = optionalText(object, "commandId");
    slider.macroId = optionalText(object, "macroId");
    slider.valueSuffix = optionalText(object, "valueSuffix");
    slider.showValue = optionalBool(object, "showValue").value_or(true);
    slider.commandOnDragEnd = optionalBool(object, "commandOnDragEnd").value_or(true);
    slider.vertical = optionalBool(object, "vertical").value_or(false);
    // The fallback is applied before the limits, so a missing time gives 500, while a stored 20 is
    // loaded as 100 and would be written back as 100.
    slider.liveCommandDebounceMs =
        clampSliderLiveCommandDebounceMs(optionalTruncatedInt(object, "liveCommandDebounceMs").value_or(500));
    slider.valueDecimals = optionalTruncatedInt(object, "valueDecimals");
    slider.valueMode = parseSliderValueMode(jsonMember(object, "valueMode"));
    slider.curveType = parseSliderCurveType(jsonMember(object, "curveType"));
    slider.customValueMappings = objectOrEmpty(jsonMember(object, "customValueMappings"));
    // Entries with an empty text are dropped, which moves later ones forward: ["Low", "", "High"]
    // loads as two levels with High at index 1. A value that is not a list leaves the levels
    // empty.
    if (const Json &levels = jsonMember(object, "levels"); levels.is_array())
        for (const Json &level : levels)
            if (const QString text = valueText(level); !text.isEmpty())
                slider.levels.append(text);
    slider.backgroundColor = _colorFromJson(jsonMember(object, "backgroundColor"));
    slider.activeTrackColor = _colorFromJson(jsonMember(object, "activeTrackColor"));
    slider.inactiveTrackColor = _colorFromJson(jsonMember(object, "inactiveTrackColor"));
    slider.thumbColor = _colorFromJson(jsonMember(object, "thumbColor"));
    slider.labelColor = _colorFromJson(jsonMember(object, "labelColor"));
    slider.valueColor = _colorFromJson(jsonMember(object, "valueColor"));
    return slider;
}

Json SliderComponent::toJson() const
{
    Json object = commonJson();
    put(object, "min", min);
    put(object, "max", max);
    put(object, "step", step);
    if (label && !label->isEmpty())
        put(object, "label", *label);
    // These three keys are written even when unset, unlike label and valueSuffix, which are left
    // out when empty.
    put(object, "variableId", nullable(variableId));
    put(object, "commandId", nullable(commandId));
    put(object, "macroId", nullable(macroId));
    put(object, "customValueMappings", customValueMappings);
    put(object, "showValue", showValue);
    put(object, "commandOnDragEnd", commandOnDragEnd);
    // Compares and writes the stored number, not the limited one: a field set to 50 in code is
    // written as 50 and comes back as 100.
    if (liveCommandDebounceMs != 500)
        put(object, "liveCommandDebounceMs", liveCommandDebounceMs);
    put(object, "vertical", vertical);
    put(object, "valueMode", sliderValueModeName(valueMode));
    if (!levels.isEmpty())
        put(object, "levels", levels);
    put(object, "curveType", sliderCurveTypeName(curveType));
    if (valueSuffix && !valueSuffix->isEmpty())
        put(object, "valueSuffix", *valueSuffix);
    // Zero decimals is a real setting and is written; only an unset value is left out.
    if (valueDecimals)
        put(object, "valueDecimals", *valueDecimals);
    // Pairs each key with a pointer to its member, so the loop can skip unset colours without
    // copying them. The keys must match those that fromJson reads.
    const std::pair<const char *, const std::optional<QColor> *> colours[] = {
        {"backgroundColor", &backgroundColor}, {"activeTrackColor", &activeTrackColor},
        {"inactiveTrackColor", &inactiveTrackColor}, {"thumbColor", &thumbColor},
        {"labelColor", &labelColor}, {"valueColor", &valueColor}};
    for (const auto &[key, colour] : colours)
        if (*colour)
            object[key] = argbOf(**colour);
    // An exact comparison is enough, as a double holds 4 exactly and fromJson falls back to that
    // same number.
    if (borderRadius != 4)
        put(object, "borderRadius", borderRadius);
    putGroupIndexValues(object);
    return object;
}

SliderComponent SliderComponent::copyWithLayout(std::optional<double> x_, std::optional<double> y_,
                                                std::optional<double> width_, std::optional<double> height_,
                                                std::optional<qint64> zIndex_) const
{
    // Nullopt, not zero, means "keep", so 0 can be passed as a real coordinate. Everything but
    // these five members is taken over unchanged.
    SliderComponent copy = *this;
    copy.x = x_.value_or(x);
    copy.y = y_.value_or(y);
    copy.width = width_.value_or(width);
    copy.height = height_.value_or(height);
    copy.zIndex = zIndex_.value_or(zIndex);
    return copy;
}

const QStringList &SliderComponent::ownKeys()
{
    // Static, so the list is built once and the returned reference stays valid.
    static const QStringList keys{
        QStringLiteral("min"), QStringLiteral("max"), QStringLiteral("step"), QStringLiteral("label"),
        QStringLiteral("showValue"), QStringLiteral("commandOnDragEnd"), QStringLiteral("liveCommandDebounceMs"),
        QStringLiteral("vertical"), QStringLiteral("valueMode"), QStringLiteral("levels"),
        QStringLiteral("curveType"), QStringLiteral("valueSuffix"), QStringLiteral("valueDecimals"),
        QStringLiteral("backgroundColor"), QStringLiteral("activeTrackColor"), QStringLiteral("inactiveTrackColor"),
        QStringLiteral("thumbColor"), QStringLiteral("labelColor"), QStringLiteral("valueColor"),
        QStringLiteral("borderRadius")};
    return keys;
}

// Numbers are compared exactly and as stored: a step computed as 0.1 + 0.2 differs from 0.3, and
// debounce times of 50 and 100 are unequal although liveCommandDebounce() gives 100 for both.
bool SliderComponent::operator==(const SliderComponent &) const = default;

} // namespace kelzo::layout
