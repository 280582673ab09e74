#pragma once

// A square swatch of the bench map's legend; the "Working" one pulses by
// itself (900 ms each way, opacity 0.45 to 1.0) while it is shown.
#include <QWidget>

class QVariantAnimation;

namespace kelzo::provisioning {

class BenchLegendDot : public QWidget
{
    Q_OBJECT
public:
    BenchLegendDot(const QColor &fill, const QColor &outline, qreal outlineWidth, bool pulses, int size,
                   QWidget *parent = nullptr);

    const QColor &fill() const { return m_fill; }
    bool pulses() const { return m_animation != nullptr; }

    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor m_fill;
    QColor m_outline;
    qreal m_outlineWidth;
    int m_size;
    qreal m_opacity = 1.0;
    QVariantAnimation *m_animation = nullptr;
};

} // namespace kelzo::provisioning
