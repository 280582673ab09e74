#pragma once

// The button-like kinds that do one fixed thing instead of sending a command:
// a jump to another page, the panel of another device, a menu of tap actions.
#include "core/layout/model/button_component.h"
#include "core/layout/model/layout_action_item.h"

namespace kelzo::layout {

// What the page-jump and device-panel buttons share with a plain button's look.
struct ButtonLook
{
    ButtonType buttonType = ButtonType::elevated;
    std::optional<QColor> backgroundColor;
    ButtonShape shape = ButtonShape::roundedRectangle;
    double borderRadius = 4;
    bool operator==(const ButtonLook &) const = default;
};

class PageJumpButtonComponent : public UIComponent, public ButtonLook, public LabelTypography
{
public:
    explicit PageJumpButtonComponent(QString id = {}, std::optional<QString> text = std::nullopt, double x = 0,
                                     double y = 0, double width = 0, double height = 0);

    std::optional<QString> text;
    std::optional<LayoutIcon> icon;
    std::optional<QString> targetPageId;
    std::optional<QString> macroId;

    static PageJumpButtonComponent fromJson(const Json &object);
    // The keys of its own that the kind reads, beside every kind's common ones.
    static const QStringList &ownKeys();
    Json toJson() const override;
    bool operator==(const PageJumpButtonComponent &) const;
    std::shared_ptr<UIComponent> copy() const override { return copyOfKind(*this); }
    bool sameAs(const UIComponent &other) const override { return sameKind(*this, other); }
};

class DevicePanelButtonComponent : public UIComponent, public ButtonLook, public LabelTypography
{
public:
    explicit DevicePanelButtonComponent(QString id = {}, std::optional<QString> text = std::nullopt, double x = 0,
                                        double y = 0, double width = 0, double height = 0);

    std::optional<QString> text;
    std::optional<LayoutIcon> icon;
    // The record id of the device whose panel opens.
    std::optional<qint64> targetDeviceId;

    static DevicePanelButtonComponent fromJson(const Json &object);
    // The keys of its own that the kind reads, beside every kind's common ones.
    static const QStringList &ownKeys();
    Json toJson() const override;
    bool operator==(const DevicePanelButtonComponent &) const;
    std::shared_ptr<UIComponent> copy() const override { return copyOfKind(*this); }
    bool sameAs(const UIComponent &other) const override { return sameKind(*this, other); }
};

class PopupMenuComponent : public UIComponent, public LabelTypography
{
public:
    explicit PopupMenuComponent(QString id = {}, std::optional<QString> label = std::nullopt, double x = 0,
                                double y = 0, double width = 0, double height = 0);

    std::optional<QString> label;
    QList<LayoutActionItem> items;
    std::optional<QColor> backgroundColor;

    static PopupMenuComponent fromJson(const Json &object);
    // The keys of its own that the kind reads, beside every kind's common ones.
    static const QStringList &ownKeys();
    Json toJson() const override;
    bool operator==(const PopupMenuComponent &) const;
    std::shared_ptr<UIComponent> copy() const override { return copyOfKind(*this); }
    bool sameAs(const UIComponent &other) const override { return sameKind(*this, other); }
};

} // namespace kelzo::layout
