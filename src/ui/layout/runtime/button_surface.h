#pragma once

// The look of a layout button and of the button-like controls: a filled box
// of the component's shape, the selected look (lighter fill, white border,
// amber glow) over the active look (the active colour, else a darker fill),
// and an icon or a one-line label in a colour readable on the fill. The
// edit-mode preview of a button is a surface that does not react.
#include "core/layout/model/action_button_components.h"
#include "core/layout/model/button_component.h"
#include "ui/layout/runtime/label_text_style.h"
#include "ui/layout/runtime/pressable_control.h"

#include <QColor>
#include <QPainterPath>
#include <optional>

namespace kelzo::layout {

struct ButtonSurfaceLook
{
    ButtonShape shape = ButtonShape::roundedRectangle;
    double borderRadius = 4;
    std::optional<QColor> backgroundColor;
    std::optional<QString> text;
    std::optional<LayoutIcon> icon;
    bool isSelected = false;
    bool isActive = false;
    std::optional<QColor> activeColor;
    LabelTypography typography;

    static ButtonSurfaceLook of(const ButtonComponent &component);
    static ButtonSurfaceLook of(const PageJumpButtonComponent &component);

    static QColor defaultBackground() { return QColor(0xFF2196F3u); }
    static QColor selectedGlow() { return QColor(0xFFFFCA28u); }
    // The fill the look shows: selected wins over active.
    QColor fill() const;
    QColor labelColor() const;
    LabelTextStyle labelStyle() const;
};

// `a` moved by `t` (0..1) toward `b`, every channel, alpha too.
QColor mixColors(const QColor &a, const QColor &b, double t);

class ButtonSurface : public PressableControl
{
    Q_OBJECT
public:
    explicit ButtonSurface(ButtonSurfaceLook look, QWidget *parent = nullptr);

    const ButtonSurfaceLook &look() const { return m_look; }
    void setLook(ButtonSurfaceLook look);
    // The shape's outline within the control.
    const QPainterPath &shapePath() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitArea(const QPoint &position) const override;

private:
    void updateGlow();
    ButtonSurfaceLook m_look;
    // The outline for the size it was made for: every mouse event over the
    // control and every paint asks for it.
    mutable QPainterPath m_shape;
    mutable QSize m_shapeSize;
};

// The edit-mode look of a button component: its surface, neither selected
// nor active, without press handling.
class LayoutButtonEditPreview : public ButtonSurface
{
    Q_OBJECT
public:
    explicit LayoutButtonEditPreview(const ButtonComponent &component, QWidget *parent = nullptr);
};

} // namespace kelzo::layout
