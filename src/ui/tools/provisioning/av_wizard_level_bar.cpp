/*
 * Paints a rounded track and, over it, a fill as wide as the value's share of the width.
 */
#include "ui/tools/provisioning/av_wizard_level_bar.h"

#include "ui/base/theme.h"

#include <QPainter>
#include <algorithm>

namespace kelzo::provisioning {

// Values outside 0 to 1 are clamped, so 1.4 fills the bar. There is no setter: a new value needs a
// new bar.
AvWizardLevelBar::AvWizardLevelBar(double value, const QColor &color, int thickness, QWidget *parent)
    : QWidget(parent), m_value(std::clamp(value, 0.0, 1.0)), m_color(color), m_thickness(thickness)
{
    setFixedHeight(thickness);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AvWizardLevelBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QColor track = colorScheme().outline;
    track.setAlphaF(0.3f);
    const qreal r = height() / 2.0;
    p.setBrush(track);
    p.drawRoundedRect(QRectF(rect()), r, r);
    if (m_value <= 0)
        return;
    p.setBrush(m_color);
    // At 0.25 and a width of 120 the fill is 30 wide.
    p.drawRoundedRect(QRectF(0, 0, width() * m_value, height()), r, r);
}

} // namespace kelzo::provisioning
