#pragma once

// A label on a layout page, fixed or showing a variable's value.
#include "core/layout/model/ui_component.h"

namespace kelzo::layout {

class TextComponent : public UIComponent
{
public:
    explicit TextComponent(QString id = {}, QString text = {}, double x = 0, double y = 0, double width = 0,
                           double height = 0);

    QString text;
    std::optional<QString> variableId;
    std::optional<double> fontSize;
    std::optional<QColor> color;
    QString alignment = QStringLiteral("left");
    std::optional<QColor> borderColor;
    std::optional<QColor> backgroundColor;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    bool locked = false;

    static TextComponent fromJson(const Json &object);
    // The keys of its own that the kind reads, beside every kind's common ones.
    static const QStringList &ownKeys();
    Json toJson() const override;
    bool operator==(const TextComponent &) const;
    std::shared_ptr<UIComponent> copy() const override { return copyOfKind(*this); }
    bool sameAs(const UIComponent &other) const override { return sameKind(*this, other); }
    TextComponent copyWithLayout(bool locked) const;
};

} // namespace kelzo::layout
