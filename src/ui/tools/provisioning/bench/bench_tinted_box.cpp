#include "ui/tools/provisioning/bench/bench_tinted_box.h"

#include <QPainter>

namespace kelzo::provisioning {

BenchTintedBox::BenchTintedBox(QWidget *parent, int radius) : QFrame(parent), m_radius(radius) {}

void BenchTintedBox::setTint(const QColor &fill, const QColor &outline)
{
    m_fill = fill;
    m_outline = outline;
    update();
}

void BenchTintedBox::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(m_outline.alpha() > 0 ? QPen(m_outline, 1.0) : QPen(Qt::NoPen));
    painter.setBrush(m_fill.alpha() > 0 ? QBrush(m_fill) : QBrush(Qt::NoBrush));
    painter.drawRoundedRect(box, m_radius, m_radius);
    QFrame::paintEvent(event);
}

} // namespace kelzo::provisioning
