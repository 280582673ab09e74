#include "core/layout/model/choice_group_components.h"
#include "core/layout/model/dropdown_components.h"
#include "core/layout/model/layout_errors.h"
#include "core/layout/model/layout_json.h"

namespace kelzo::layout {

namespace {

QStringList numbered(qsizetype count)
{
    QStringList values;
    for (qsizetype i = 0; i < count; ++i)
        values.append(QString::number(i));
    return values;
}

} // namespace

Json strictMappings(const Json &object, const char *key)
{
    const Json &value = jsonMember(object, key);
    if (value.is_null())
        return Json::object();
    if (!value.is_object())
        throw LayoutTypeError(QStringLiteral("Layout key \"%1\" must be an object").arg(QLatin1String(key)));
    return value;
}

RadioGroupComponent::RadioGroupComponent(QString id_, QStringList options_, QString variableId_, double x_, double y_,
                                         double width_, double height_, std::optional<QStringList> optionValues_)
    : UIComponent(QStringLiteral("radioGroup"), std::move(id_), x_, y_, width_, height_), options(std::move(options_)),
      optionValues(optionValues_ ? *optionValues_ : numbered(options.size())), variableId(std::move(variableId_))
{
}

RadioGroupComponent RadioGroupComponent::fromJson(const Json &object)
{
    RadioGroupComponent radio;
    radio.shape = lenientButtonShape(jsonMember(object, "shape"));
    radio.options = requireTextList(object, "options");
    if (auto values = optionalTextList(object, "optionValues")) {
        while (values->size() < radio.options.size())
            values->append(QString::number(values->size()));
        values->resize(radio.options.size());
        radio.optionValues = *values;
    } else {
        radio.optionValues = numbered(radio.options.size());
    }
    radio.readCommonJson(object);
    radio.variableId = requireText(object, "variableId");
    if (const auto argb = optionalInt(object, "backgroundColor"))
        radio.backgroundColor = QColor::fromRgba(quint32(*argb));
    radio.borderRadius = optionalReal(object, "borderRadius").value_or(4);
    radio.horizontal = optionalBool(object, "horizontal").value_or(true);
    radio.commandId = optionalText(object, "commandId");
    radio.macroId = optionalText(object, "macroId");
    radio.customValueMappings = strictMappings(object, "customValueMappings");
    return radio;
}

Json RadioGroupComponent::toJson() const
{
    Json object = commonJson();
    put(object, "options", options);
    put(object, "optionValues", optionValues);
    put(object, "variableId", variableId);
    put(object, "shape", buttonShapeName(shape));
    if (backgroundColor)
        put(object, "backgroundColor", argbOf(*backgroundColor));
    put(object, "borderRadius", borderRadius);
    put(object, "horizontal", horizontal);
    put(object, "commandId", nullable(commandId));
    put(object, "macroId", nullable(macroId));
    put(object, "customValueMappings", customValueMappings);
    putGroupIndexValues(object);
    return object;
}

ToggleGroupComponent::ToggleGroupComponent(QString id_, QStringList labels_, OptionalTexts commands, QStringList values,
                                           double x_, double y_, double width_, double height_)
    : UIComponent(QStringLiteral("toggleGroup"), std::move(id_), x_, y_, width_, height_), labels(std::move(labels_)),
      stateValues(std::move(values)), selectCommandIds(std::move(commands))
{
}

ToggleGroupComponent ToggleGroupComponent::fromJson(const Json &object)
{
    ToggleGroupComponent group;
    QStringList labels = _parseStringList(jsonMember(object, "labels"));
    QStringList values = _parseStringList(jsonMember(object, "stateValues"));
    OptionalTexts commands = _parseNullableStringList(jsonMember(object, "selectCommandIds"));
    if (labels.isEmpty())
        labels = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    if (values.isEmpty())
        values = numbered(labels.size());
    _alignTripleLists(labels, values, commands);
    if (labels.size() < 2) {
        labels.append(QStringLiteral("2"));
        values.append(QStringLiteral("1"));
        commands.append(std::nullopt);
    }
    group.labels = std::move(labels);
    group.stateValues = std::move(values);
    group.selectCommandIds = std::move(commands);
    group.readCommonJson(object);
    group.variableId = optionalText(object, "variableId");
    group.customValueMappings = strictMappings(object, "customValueMappings");
    return group;
}

Json ToggleGroupComponent::toJson() const
{
    Json object = commonJson();
    put(object, "labels", labels);
    put(object, "stateValues", stateValues);
    put(object, "selectCommandIds", optionalTextsJson(selectCommandIds));
    put(object, "variableId", nullable(variableId));
    put(object, "customValueMappings", customValueMappings);
    putGroupIndexValues(object);
    return object;
}

const QStringList &RadioGroupComponent::ownKeys()
{
    static const QStringList keys{
        QStringLiteral("options"), QStringLiteral("optionValues"), QStringLiteral("shape"),
        QStringLiteral("backgroundColor"), QStringLiteral("borderRadius"), QStringLiteral("horizontal")};
    return keys;
}

const QStringList &ToggleGroupComponent::ownKeys()
{
    static const QStringList keys{
        QStringLiteral("labels"), QStringLiteral("stateValues"), QStringLiteral("selectCommandIds")};
    return keys;
}

bool RadioGroupComponent::operator==(const RadioGroupComponent &) const = default;
bool ToggleGroupComponent::operator==(const ToggleGroupComponent &) const = default;

} // namespace kelzo::layout
