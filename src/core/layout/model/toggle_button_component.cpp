/*
 * Reads and writes a button with several states, whose labels, values and commands are parallel
 * lists with one entry per state. fromJson parses the lists, brings values and commands to the
 * number of labels, and for press-and-hold cuts or pads all five lists to two entries before
 * storing them. toJson writes the lists as they stand and does not check their lengths, so code
 * that changes one list must keep the others in step.
 */
#include "core/layout/model/toggle_button_component.h"
#include "core/layout/model/layout_errors.h"
#include "core/layout/model/layout_json.h"

#include <algorithm>

namespace kelzo::layout {

namespace {

template <typename List, typename Filler>
List firstTwo(const List &list, Filler filler)
{
    // mid returns fewer entries when the list is shorter, and the filler receives the index being
    // filled: a single label "Up" becomes "Up", "Moving", and no labels become "Idle", "Moving".
    List result = list.mid(0, 2);
    while (result.size() < 2)
        result.append(filler(result.size()));
    return result;
}

Json argbListJson(const OptionalArgbs &list)
{
    // A state without a colour is written as null, so that later entries keep their index.
    Json array = Json::array();
    for (const auto &entry : list)
        array.push_back(entry ? Json(*entry) : Json());
    return array;
}

// A list holding nothing but empty entries counts as having no colour, and toJson then leaves its
// key out. The padding that press-and-hold adds is therefore not written by itself.
bool hasColour(const OptionalArgbs &list)
{
    return std::any_of(list.begin(), list.end(), [](const auto &entry) { return entry.has_value(); });
}

} // namespace

Json optionalTextsJson(const OptionalTexts &list)
{
    Json array = Json::array();
    for (const auto &entry : list)
        array.push_back(nullable(entry));
    return array;
}

ToggleButtonLists clampToggleButtonPressAndHold(const OptionalTexts &commandIdsOnEdge, const QStringList &stateLabels,
                                                const QStringList &stateValues,
                                                const OptionalArgbs &stateBackgroundArgb,
                                                const OptionalArgbs &stateForegroundArgb)
{
    // The order must follow the fields of ToggleButtonLists, as the values are matched by
    // position. The two colour lists share a type, and so do labels and values, so a swap would
    // still compile.
    return {
        firstTwo(commandIdsOnEdge, [](qsizetype) { return std::optional<QString>(); }),
        firstTwo(stateBackgroundArgb, [](qsizetype) { return std::optional<qint64>(); }),
        firstTwo(stateForegroundArgb, [](qsizetype) { return std::optional<qint64>(); }),
        firstTwo(stateLabels, [](qsizetype i) { return i == 0 ? QStringLiteral("Idle") : QStringLiteral("Moving"); }),
        firstTwo(stateValues, [](qsizetype i) { return QString::number(i); }),
    };
}

ToggleButtonComponent::ToggleButtonComponent(QString id_, QStringList labels, QStringList values,
                                             OptionalTexts commands, double x_, double y_, double width_,
                                             double height_)
    : UIComponent(QStringLiteral("toggleButton"), std::move(id_), x_, y_, width_, height_),
      stateLabels(std::move(labels)), stateValues(std::move(values)), commandIdsOnEdge(std::move(commands))
{
}

ToggleButtonComponent ToggleButtonComponent::fromJson(const Json &object)
{
    ToggleButtonComponent toggle;
    QStringList labels = _parseStringList(jsonMember(object, "stateLabels"));
    QStringList values = _parseStringList(jsonMember(object, "stateValues"));
    OptionalTexts commands = _parseNullableStringList(jsonMember(object, "commandIdsOnEdge"));
    // Labels decide the number of states, so they have to be settled before the other lists are
    // fitted to them.
    if (labels.isEmpty())
        labels = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    // An added value is its own index: three labels with the single value "off" give "off", "1",
    // "2". The resize afterwards cuts a list that was too long.
    while (values.size() < labels.size())
        values.append(QString::number(values.size()));
    values.resize(labels.size());
    while (commands.size() < labels.size())
        commands.append(std::nullopt);
    commands.resize(labels.size());
    OptionalArgbs backgrounds = _parseNullableArgbList(jsonMember(object, "stateBackgroundArgb"));
    OptionalArgbs foregrounds = _parseNullableArgbList(jsonMember(object, "stateForegroundArgb"));
    toggle.pressAndHold = optionalBool(object, "pressAndHold").value_or(false);
    // The clamp runs on lists that are already aligned, so the defaults above win: without labels
    // in the JSON the two states are "A" and "B", not "Idle" and "Moving". Outside this mode the
    // colour lists keep the length they were read with, which may differ from the number of
    // labels.
    if (toggle.pressAndHold) {
        ToggleButtonLists clamped = clampToggleButtonPressAndHold(commands, labels, values, backgrounds, foregrounds);
        commands = std::move(clamped.commandIdsOnEdge);
        labels = std::move(clamped.stateLabels);
        values = std::move(clamped.stateValues);
        backgrounds = std::move(clamped.stateBackgroundArgb);
        foregrounds = std::move(clamped.stateForegroundArgb);
    }
    toggle.stateLabels = std::move(labels);
    toggle.stateValues = std::move(values);
    toggle.commandIdsOnEdge = std::move(commands);
    toggle.stateBackgroundArgb = std::move(backgrounds);
    toggle.stateForegroundArgb = std::move(foregrounds);
    toggle.readCommonJson(object);
    toggle.variableId = optionalText(object, "variableId");
    const Json &mappings = jsonMember(object, "customValueMappings");
    // Null is let through to objectOrEmpty; an array, text or number is refused.
    if (!mappings.is_null() && !mappings.is_object())
        throw LayoutTypeError(QStringLiteral("Layout key \"customValueMappings\" must be an object"));
    toggle.customValueMappings = objectOrEmpty(mappings);
    toggle.backgroundColor = _colorFromJson(jsonMember(object, "backgroundColor"));
    toggle.foregroundColor = _colorFromJson(jsonMember(object, "foregroundColor"));
    // fontAndStyle leaves the outline and text colour fields at their defaults; toJson has to pass
    // the same choice.
    toggle.readTypography(object, Keys::fontAndStyle);
    return toggle;
}

Json ToggleButtonComponent::toJson() const
{
    Json object = commonJson();
    put(object, "stateLabels", stateLabels);
    put(object, "stateValues", stateValues);
    put(object, "commandIdsOnEdge", optionalTextsJson(commandIdsOnEdge));
    put(object, "variableId", nullable(variableId));
    put(object, "customValueMappings", customValueMappings);
    if (pressAndHold)
        put(object, "pressAndHold", true);
    if (backgroundColor)
        put(object, "backgroundColor", argbOf(*backgroundColor));
    if (foregroundColor)
        put(object, "foregroundColor", argbOf(*foregroundColor));
    if (hasColour(stateBackgroundArgb))
        put(object, "stateBackgroundArgb", argbListJson(stateBackgroundArgb));
    if (hasColour(stateForegroundArgb))
        put(object, "stateForegroundArgb", argbListJson(stateForegroundArgb));
    putTypography(object, Keys::fontAndStyle);
    putGroupIndexValues(object);
    return object;
}

const QStringList &ToggleButtonComponent::ownKeys()
{
    // variableId and customValueMappings are read too, but commonKeys lists them.
    static const QStringList keys{
        QStringLiteral("stateLabels"), QStringLiteral("stateValues"), QStringLiteral("commandIdsOnEdge"),
        QStringLiteral("pressAndHold"), QStringLiteral("backgroundColor"), QStringLiteral("foregroundColor"),
        QStringLiteral("stateBackgroundArgb"), QStringLiteral("stateForegroundArgb"), QStringLiteral("fontSize"),
        QStringLiteral("bold"), QStringLiteral("italic"), QStringLiteral("underline")};
    return keys;
}

bool ToggleButtonComponent::operator==(const ToggleButtonComponent &) const = default;

} // namespace kelzo::layout
