/*
 * Draws a 270 degree arc and turns it with a timer; the show and hide handlers in the header start
 * and stop that timer.
 */
#include "ui/widgets/busy_spinner.h"

#include <QPainter>

namespace kelzo {

BusySpinner::BusySpinner(QWidget *parent, const QColor &color, int lineWidth)
    : QWidget(parent), m_color(color), m_lineWidth(lineWidth)
{
    m_timer.setInterval(33);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // 12 degrees every 33 ms makes 30 steps, about one second, per turn.
        m_angle = (m_angle + 12) % 360;
        update();
    });
}

void BusySpinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_color, m_lineWidth);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const int side = qMin(width(), height()) - m_lineWidth;
    const QRectF box((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    // Qt counts counter-clockwise in sixteenths of a degree, so the minus sign turns the arc
    // clockwise.
    p.drawArc(box, -m_angle * 16, 270 * 16);
}

} // namespace kelzo
