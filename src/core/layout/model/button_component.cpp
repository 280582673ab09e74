#include "core/layout/model/button_component.h"
#include "core/common/json_read.h"
#include "core/layout/model/layout_errors.h"
#include "core/layout/model/layout_json.h"

#include <cmath>

namespace kelzo::layout {

QString buttonTypeName(ButtonType value)
{
    return value == ButtonType::text ? QStringLiteral("text") : QStringLiteral("elevated");
}

QString buttonShapeName(ButtonShape value)
{
    switch (value) {
    case ButtonShape::circle:
        return QStringLiteral("circle");
    case ButtonShape::square:
        return QStringLiteral("square");
    case ButtonShape::rectangle:
        return QStringLiteral("rectangle");
    case ButtonShape::roundedRectangle:
        break;
    }
    return QStringLiteral("roundedRectangle");
}

ButtonType buttonTypeFromJson(const Json &object, const char *key)
{
    return optionalText(object, key) == QStringLiteral("text") ? ButtonType::text : ButtonType::elevated;
}

namespace {

ButtonShape shapeFromName(const std::optional<QString> &name)
{
    if (name == QStringLiteral("circle"))
        return ButtonShape::circle;
    if (name == QStringLiteral("square"))
        return ButtonShape::square;
    if (name == QStringLiteral("rectangle"))
        return ButtonShape::rectangle;
    return ButtonShape::roundedRectangle;
}

} // namespace

ButtonShape buttonShapeFromJson(const Json &object, const char *key)
{
    return shapeFromName(optionalText(object, key));
}

ButtonShape lenientButtonShape(const Json &value)
{
    return shapeFromName(value.is_string() ? std::optional<QString>(textOf(value)) : std::nullopt);
}

std::optional<GroupIndexValues> groupIndexValuesFromJson(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    GroupIndexValues values;
    for (auto it = value.begin(); it != value.end(); ++it) {
        const QString name = QString::fromStdString(it.key());
        if (it->is_number_integer())
            values.append({name, it->get<qint64>()});
        else if (it->is_number_float())
            if (const std::optional<qint64> whole = json::wholeNumber(it->get<double>()))
                values.append({name, *whole});
    }
    return values;
}

Json groupIndexValuesJson(const std::optional<GroupIndexValues> &values)
{
    if (!values)
        return Json();
    Json object = Json::object();
    for (const auto &[name, index] : *values)
        object[name.toStdString()] = index;
    return object;
}

Json iconJson(const std::optional<LayoutIcon> &icon)
{
    return icon ? Json(icon->codePoint) : Json();
}

std::optional<LayoutIcon> iconFromJson(const Json &object, const char *key)
{
    return iconFromCodePoint(optionalInt(object, key));
}

ButtonComponent::ButtonComponent(QString id_, std::optional<QString> text_, double x_, double y_, double width_,
                                 double height_)
    : UIComponent(QStringLiteral("button"), std::move(id_), x_, y_, width_, height_), text(std::move(text_))
{
}

ButtonComponent ButtonComponent::fromJson(const Json &object)
{
    ButtonComponent button;
    button.readCommonJson(object);
    button.text = optionalText(object, "text");
    button.icon = iconFromJson(object, "icon");
    button.commandId = optionalText(object, "commandId");
    button.macroId = optionalText(object, "macroId");
    button.variableId = optionalText(object, "variableId");
    button.selectionValue = optionalText(object, "selectionValue");
    button.buttonType = buttonTypeFromJson(object, "buttonType");
    button.backgroundColor = _colorFromJson(jsonMember(object, "backgroundColor"));
    button.shape = buttonShapeFromJson(object, "shape");
    button.borderRadius = optionalReal(object, "borderRadius").value_or(4);
    button.customValueMappings = objectOrEmpty(jsonMember(object, "customValueMappings"));
    button.overrideCommandId = optionalText(object, "overrideCommandId");
    button.variableShowSelected = optionalBool(object, "variableShowSelected").value_or(true);
    button.activeValue = optionalText(object, "activeValue");
    button.activeColor = _colorFromJson(jsonMember(object, "activeColor"));
    button.readTypography(object);
    return button;
}

Json ButtonComponent::toJson() const
{
    Json object = commonJson();
    put(object, "text", nullable(text));
    put(object, "icon", iconJson(icon));
    put(object, "commandId", nullable(commandId));
    put(object, "macroId", nullable(macroId));
    put(object, "variableId", nullable(variableId));
    put(object, "selectionValue", nullable(selectionValue));
    put(object, "buttonType", buttonTypeName(buttonType));
    put(object, "backgroundColor", colorJson(backgroundColor));
    put(object, "shape", buttonShapeName(shape));
    put(object, "borderRadius", borderRadius);
    put(object, "customValueMappings", customValueMappings);
    put(object, "groupIndexValues", groupIndexValuesJson(groupIndexValues));
    put(object, "overrideCommandId", nullable(overrideCommandId));
    put(object, "variableShowSelected", variableShowSelected);
    put(object, "activeValue", nullable(activeValue));
    put(object, "activeColor", colorJson(activeColor));
    putTypography(object);
    return object;
}

const QStringList &ButtonComponent::ownKeys()
{
    static const QStringList keys{
        QStringLiteral("text"), QStringLiteral("icon"), QStringLiteral("selectionValue"),
        QStringLiteral("activeValue"), QStringLiteral("activeColor"), QStringLiteral("variableShowSelected"),
        QStringLiteral("buttonType"), QStringLiteral("shape"), QStringLiteral("borderRadius"),
        QStringLiteral("fontSize"), QStringLiteral("textColor"), QStringLiteral("bold"), QStringLiteral("italic"),
        QStringLiteral("underline"), QStringLiteral("labelOutline"), QStringLiteral("labelOutlineColor"),
        QStringLiteral("backgroundColor")};
    return keys;
}

bool ButtonComponent::operator==(const ButtonComponent &) const = default;

} // namespace kelzo::layout
