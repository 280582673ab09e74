#include "core/layout/model/action_button_components.h"
#include "core/layout/model/layout_json.h"

namespace kelzo::layout {

namespace {

void readLook(ButtonLook &look, const Json &object)
{
    look.buttonType = buttonTypeFromJson(object, "buttonType");
    look.backgroundColor = _colorFromJson(jsonMember(object, "backgroundColor"));
    look.shape = buttonShapeFromJson(object, "shape");
    look.borderRadius = optionalReal(object, "borderRadius").value_or(4);
}

void putLook(Json &object, const ButtonLook &look)
{
    put(object, "buttonType", buttonTypeName(look.buttonType));
    put(object, "backgroundColor", colorJson(look.backgroundColor));
    put(object, "shape", buttonShapeName(look.shape));
    put(object, "borderRadius", look.borderRadius);
}

} // namespace

PageJumpButtonComponent::PageJumpButtonComponent(QString id_, std::optional<QString> text_, double x_, double y_,
                                                 double width_, double height_)
    : UIComponent(QStringLiteral("pageJumpButton"), std::move(id_), x_, y_, width_, height_), text(std::move(text_))
{
}

PageJumpButtonComponent PageJumpButtonComponent::fromJson(const Json &object)
{
    PageJumpButtonComponent button;
    button.readCommonJson(object);
    button.text = optionalText(object, "text");
    button.icon = iconFromJson(object, "icon");
    button.targetPageId = optionalText(object, "targetPageId");
    button.macroId = optionalText(object, "macroId");
    readLook(button, object);
    button.readTypography(object);
    return button;
}

Json PageJumpButtonComponent::toJson() const
{
    Json object = commonJson();
    put(object, "text", nullable(text));
    put(object, "icon", iconJson(icon));
    put(object, "targetPageId", nullable(targetPageId));
    put(object, "macroId", nullable(macroId));
    putLook(object, *this);
    putTypography(object);
    putGroupIndexValues(object);
    return object;
}

DevicePanelButtonComponent::DevicePanelButtonComponent(QString id_, std::optional<QString> text_, double x_,
                                                       double y_, double width_, double height_)
    : UIComponent(QStringLiteral("devicePanelButton"), std::move(id_), x_, y_, width_, height_),
      text(std::move(text_))
{
}

DevicePanelButtonComponent DevicePanelButtonComponent::fromJson(const Json &object)
{
    DevicePanelButtonComponent button;
    button.readCommonJson(object);
    button.text = optionalText(object, "text");
    button.icon = iconFromJson(object, "icon");
    button.targetDeviceId = lenientInt(jsonMember(object, "targetDeviceId"));
    readLook(button, object);
    button.readTypography(object);
    return button;
}

Json DevicePanelButtonComponent::toJson() const
{
    Json object = commonJson();
    put(object, "text", nullable(text));
    put(object, "icon", iconJson(icon));
    put(object, "targetDeviceId", nullable(targetDeviceId));
    putLook(object, *this);
    putTypography(object);
    putGroupIndexValues(object);
    return object;
}

PopupMenuComponent::PopupMenuComponent(QString id_, std::optional<QString> label_, double x_, double y_,
                                       double width_, double height_)
    : UIComponent(QStringLiteral("popupMenu"), std::move(id_), x_, y_, width_, height_), label(std::move(label_))
{
}

PopupMenuComponent PopupMenuComponent::fromJson(const Json &object)
{
    PopupMenuComponent menu;
    menu.readCommonJson(object);
    menu.label = optionalText(object, "label");
    menu.items = LayoutActionItem::listFromJson(jsonMember(object, "items"));
    menu.backgroundColor = _colorFromJson(jsonMember(object, "backgroundColor"));
    menu.readTypography(object);
    return menu;
}

Json PopupMenuComponent::toJson() const
{
    Json object = commonJson();
    if (label && !label->isEmpty())
        put(object, "label", *label);
    if (!items.isEmpty())
        put(object, "items", LayoutActionItem::listToJson(items));
    if (backgroundColor)
        put(object, "backgroundColor", argbOf(*backgroundColor));
    putTypography(object);
    putGroupIndexValues(object);
    return object;
}

const QStringList &PageJumpButtonComponent::ownKeys()
{
    static const QStringList keys{
        QStringLiteral("text"), QStringLiteral("icon"), QStringLiteral("targetPageId"), QStringLiteral("buttonType"),
        QStringLiteral("shape"), QStringLiteral("borderRadius"), QStringLiteral("fontSize"),
        QStringLiteral("textColor"), QStringLiteral("bold"), QStringLiteral("italic"), QStringLiteral("underline"),
        QStringLiteral("labelOutline"), QStringLiteral("labelOutlineColor"), QStringLiteral("backgroundColor")};
    return keys;
}

const QStringList &PopupMenuComponent::ownKeys()
{
    static const QStringList keys{
        QStringLiteral("items"), QStringLiteral("label"), QStringLiteral("fontSize"), QStringLiteral("textColor"),
        QStringLiteral("bold"), QStringLiteral("italic"), QStringLiteral("underline"),
        QStringLiteral("labelOutline"), QStringLiteral("labelOutlineColor"), QStringLiteral("backgroundColor")};
    return keys;
}

const QStringList &DevicePanelButtonComponent::ownKeys()
{
    static const QStringList keys{
        QStringLiteral("text"), QStringLiteral("icon"), QStringLiteral("targetDeviceId"),
        QStringLiteral("buttonType"), QStringLiteral("shape"), QStringLiteral("borderRadius"),
        QStringLiteral("backgroundColor"), QStringLiteral("fontSize"), QStringLiteral("textColor"),
        QStringLiteral("bold"), QStringLiteral("italic"), QStringLiteral("underline"),
        QStringLiteral("labelOutline"), QStringLiteral("labelOutlineColor")};
    return keys;
}

bool PageJumpButtonComponent::operator==(const PageJumpButtonComponent &) const = default;
bool DevicePanelButtonComponent::operator==(const DevicePanelButtonComponent &) const = default;
bool PopupMenuComponent::operator==(const PopupMenuComponent &) const = default;

} // namespace kelzo::layout
