/*
 * Paints a layout button and decides which points belong to it, working from a ButtonSurfaceLook
 * filled from the component. Painting and hit testing share the path from shapePath(), so the
 * pressable area matches the visible shape. That path is cached by widget size, and setLook()
 * drops it when the outline changes.
 */
#include "ui/layout/runtime/button_surface.h"

#include "ui/layout/model/layout_icon_glyph.h"
#include "ui/layout/runtime/outlined_label_text.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace kelzo::layout {

namespace {

constexpr int kSelectedBorderWidth = 3;
constexpr qreal kGlowOpacity = 0.6;
constexpr qreal kGlowBlur = 12;
constexpr qreal kPressedOverlayOpacity = 0.16;
constexpr qreal kDisabledOpacity = 0.38;
constexpr int kDefaultIconSize = 24;

} // namespace

// t runs from 0, which gives a, to 1, which gives b. Alpha is mixed as well, so blending a
// translucent colour with an opaque one makes it more opaque.
QColor mixColors(const QColor &a, const QColor &b, double t)
{
    const auto mix = [t](float x, float y) { return x + (y - x) * float(t); };
    QColor result;
    result.setRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()),
                   mix(a.alphaF(), b.alphaF()));
    return result;
}

ButtonSurfaceLook ButtonSurfaceLook::of(const ButtonComponent &component)
{
    ButtonSurfaceLook look;
    look.shape = component.shape;
    look.borderRadius = component.borderRadius;
    look.backgroundColor = component.backgroundColor;
    look.text = component.text;
    look.icon = component.icon;
    look.activeColor = component.activeColor;
    look.typography = component;
    return look;
}

// activeColor is not filled from this component type; while it is empty, fill() shows the active
// state as the base darkened by 10 percent.
ButtonSurfaceLook ButtonSurfaceLook::of(const PageJumpButtonComponent &component)
{
    ButtonSurfaceLook look;
    look.shape = component.shape;
    look.borderRadius = component.borderRadius;
    look.backgroundColor = component.backgroundColor;
    look.text = component.text;
    look.icon = component.icon;
    look.typography = component;
    return look;
}

QColor ButtonSurfaceLook::fill() const
{
    const QColor base = backgroundColor.value_or(defaultBackground());
    // Selection wins over the active state. A grey of 100 becomes about 139 when selected and 90
    // when active without an activeColor.
    if (isSelected)
        return mixColors(base, Qt::white, 0.25);
    if (isActive)
        return activeColor.value_or(mixColors(base, Qt::black, 0.1));
    return base;
}

QColor ButtonSurfaceLook::labelColor() const
{
    // The label colour is resolved against the current fill without its transparency, so it can
    // follow the selected and active states.
    QColor opaque = fill();
    opaque.setAlpha(255);
    return resolvedLabelColor(opaque, typography.textColor);
}

LabelTextStyle ButtonSurfaceLook::labelStyle() const
{
    return buildLabelTextStyle(typography.bold, labelColor(), typography.fontSize, typography.italic,
                               typography.underline);
}

ButtonSurface::ButtonSurface(ButtonSurfaceLook look, QWidget *parent) : PressableControl(parent), m_look(std::move(look))
{
    updateGlow();
}

void ButtonSurface::setLook(ButtonSurfaceLook look)
{
    // Has to run before the move, while the old look can still be compared. An invalid size marks
    // the cached path as stale; colour or text changes keep it.
    if (look.shape != m_look.shape || look.borderRadius != m_look.borderRadius)
        m_shapeSize = QSize();
    m_look = std::move(look);
    updateGlow();
    update();
}

void ButtonSurface::updateGlow()
{
    // Any graphics effect on this widget is taken to be the glow: it is removed when not selected
    // and left as it is when selected. Qt deletes the old effect when nullptr is set.
    if (!m_look.isSelected) {
        if (graphicsEffect())
            setGraphicsEffect(nullptr);
        return;
    }
    if (graphicsEffect())
        return;
    auto *glow = new QGraphicsDropShadowEffect(this);
    QColor amber = ButtonSurfaceLook::selectedGlow();
    amber.setAlphaF(float(kGlowOpacity));
    glow->setColor(amber);
    glow->setBlurRadius(kGlowBlur);
    glow->setOffset(0, 0);
    setGraphicsEffect(glow);
}

const QPainterPath &ButtonSurface::shapePath() const
{
    if (m_shapeSize.isValid() && m_shapeSize == size())
        return m_shape;
    QPainterPath path;
    const QRectF box(rect());
    switch (m_look.shape) {
    case ButtonShape::circle: {
        // The circle is centred in the box: 80 x 40 gives a diameter of 40 starting at x = 20.
        const qreal diameter = std::min(box.width(), box.height());
        path.addEllipse(QRectF(box.center().x() - diameter / 2, box.center().y() - diameter / 2, diameter, diameter));
        break;
    }
    case ButtonShape::roundedRectangle: {
        // The radius is limited to half the shorter side, so 50 in an 80 x 40 box becomes 20, and
        // a negative value becomes 0.
        const qreal radius = std::clamp<qreal>(m_look.borderRadius, 0, std::min(box.width(), box.height()) / 2);
        path.addRoundedRect(box, radius, radius);
        break;
    }
    case ButtonShape::square:
    case ButtonShape::rectangle:
        path.addRect(box);
        break;
    }
    m_shape = std::move(path);
    m_shapeSize = size();
    return m_shape;
}

bool ButtonSurface::hitArea(const QPoint &position) const
{
    // Adding half a pixel tests the centre of the pixel instead of its top left corner.
    return shapePath().contains(QPointF(position) + QPointF(0.5, 0.5));
}

void ButtonSurface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(kDisabledOpacity);
    const QPainterPath &shape = shapePath();
    painter.fillPath(shape, m_look.fill());
    const LabelTextStyle style = m_look.labelStyle();
    if (isDown()) {
        QColor ink = style.color;
        ink.setAlphaF(float(kPressedOverlayOpacity));
        painter.fillPath(shape, ink);
    }
    if (m_look.isSelected) {
        // The border lies inside the box.
        painter.save();
        painter.setClipPath(shape);
        // The stroke is centred on the outline, so it is drawn 6 px wide and the clip keeps the
        // inner 3 px. Restoring the painter lifts the clip before the label is drawn.
        painter.strokePath(shape, QPen(Qt::white, kSelectedBorderWidth * 2));
        painter.restore();
    }
    const QRectF box(rect());
    if (m_look.icon) {
        // The icon is 4 larger than the font, so a font size of 14 gives 18, and it never falls
        // below 1. An icon takes precedence; the text is drawn only without one.
        const int size = m_look.typography.fontSize ? std::max(1, int(std::lround(*m_look.typography.fontSize + 4)))
                                                    : kDefaultIconSize;
        const QPixmap glyph = layoutIconPixmap(*m_look.icon, size, style.color, devicePixelRatioF());
        // The pixmap's size is in device pixels; 48 px at a ratio of 2 takes up 24 logical units,
        // which the centring needs.
        const QSizeF shown = QSizeF(glyph.size()) / glyph.devicePixelRatioF();
        painter.drawPixmap(QPointF(box.center().x() - shown.width() / 2, box.center().y() - shown.height() / 2), glyph);
    } else if (m_look.text && !m_look.text->isEmpty()) {
        OutlinedLabelText::paint(painter, box, *m_look.text, style, font(), Qt::AlignCenter,
                                 m_look.typography.labelOutline, m_look.typography.labelOutlineColor);
    }
}

LayoutButtonEditPreview::LayoutButtonEditPreview(const ButtonComponent &component, QWidget *parent)
    : ButtonSurface(ButtonSurfaceLook::of(component), parent)
{
    // The look was copied from the component at construction, so later edits to the component
    // appear only after setLook().
    setInteractive(false);
}

} // namespace kelzo::layout
