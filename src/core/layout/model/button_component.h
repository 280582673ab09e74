#pragma once

// The pressable control of a layout page: it sets its bound variable, runs a
// macro or sends a command, alone or as a member of a button group. Its look
// enums are shared with the other button-like kinds.
#include "core/layout/model/layout_icons.h"
#include "core/layout/model/ui_component.h"

#include <QMap>

namespace kelzo::layout {

enum class ButtonType { elevated, text };
enum class ButtonShape { circle, roundedRectangle, square, rectangle };

QString buttonTypeName(ButtonType value);
QString buttonShapeName(ButtonShape value);
// Exact names; absent, null or any other text gives the default. A value
// that is neither text nor null is a type error.
ButtonType buttonTypeFromJson(const Json &object, const char *key);
ButtonShape buttonShapeFromJson(const Json &object, const char *key);
// As buttonShapeFromJson, but a value that is not text gives the default too.
ButtonShape lenientButtonShape(const Json &value);

class ButtonComponent : public UIComponent, public LabelTypography
{
public:
    explicit ButtonComponent(QString id = {}, std::optional<QString> text = std::nullopt, double x = 0, double y = 0,
                             double width = 0, double height = 0);

    std::optional<QString> text;
    std::optional<LayoutIcon> icon;
    std::optional<QString> commandId;
    std::optional<QString> macroId;
    std::optional<QString> variableId;
    std::optional<QString> selectionValue;
    ButtonType buttonType = ButtonType::elevated;
    std::optional<QColor> backgroundColor;
    ButtonShape shape = ButtonShape::roundedRectangle;
    double borderRadius = 4;
    Json customValueMappings = Json::object();
    std::optional<QString> overrideCommandId;
    bool variableShowSelected = true;
    std::optional<QString> activeValue;
    std::optional<QColor> activeColor;

    static ButtonComponent fromJson(const Json &object);
    // The keys of its own that the kind reads, beside every kind's common ones.
    static const QStringList &ownKeys();
    Json toJson() const override;
    bool operator==(const ButtonComponent &) const;
    std::shared_ptr<UIComponent> copy() const override { return copyOfKind(*this); }
    bool sameAs(const UIComponent &other) const override { return sameKind(*this, other); }
};

// The icon's code point, or null.
Json iconJson(const std::optional<LayoutIcon> &icon);
std::optional<LayoutIcon> iconFromJson(const Json &object, const char *key);

} // namespace kelzo::layout
