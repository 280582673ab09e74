/*
 * Paints a rounded swatch whose fill opacity is driven by an optional animation. Only a pulsing
 * dot creates the animation, so its pointer also tells whether the dot pulses, and the show and
 * hide handlers run it only while there is something to see.
 */
#include "ui/tools/provisioning/bench/bench_legend_dot.h"

#include "ui/tools/provisioning/bench/bench_palette.h"

#include <QPainter>
#include <QVariantAnimation>

namespace kelzo::provisioning {

BenchLegendDot::BenchLegendDot(const QColor &fill, const QColor &outline, qreal outlineWidth, bool pulses, int size,
                               QWidget *parent)
    : QWidget(parent), m_fill(fill), m_outline(outline), m_outlineWidth(outlineWidth), m_size(size)
{
    setFixedSize(size, size);
    if (!pulses)
        return;
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(900);
    m_animation->setStartValue(0.45);
    m_animation->setEndValue(1.0);
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_opacity = value.toReal();
        update();
    });
    // Forward, then back, without end.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        // A stopped animation started backward begins at its end value, so the opacity turns round
        // at 1.0 and at 0.45 without a jump.
        m_animation->setDirection(m_animation->direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                                          : QAbstractAnimation::Forward);
        m_animation->start();
    });
}

void BenchLegendDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on the edge it draws; moving in by half its width, 1 for an outline of 2,
    // keeps the whole stroke inside the widget. A fully transparent outline needs no inset.
    const qreal inset = m_outline.alpha() > 0 ? m_outlineWidth / 2 : 0;
    const QRectF square = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    painter.setBrush(BenchPalette::withOpacity(m_fill, m_opacity));
    painter.setPen(m_outline.alpha() > 0 ? QPen(m_outline, m_outlineWidth) : QPen(Qt::NoPen));
    painter.drawRoundedRect(square, 2, 2);
}

void BenchLegendDot::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_animation && m_animation->state() != QAbstractAnimation::Running)
        m_animation->start();
}

void BenchLegendDot::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Stopping midway does not emit finished, so the handler that reverses and restarts the
    // animation stays quiet while hidden.
    if (m_animation)
        m_animation->stop();
}

} // namespace kelzo::provisioning
