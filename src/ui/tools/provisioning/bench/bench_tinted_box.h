#pragma once

// A rounded box painted in a state colour with an outline of its own; the
// bench cards and their rows take their emphasis from it.
#include <QFrame>

namespace kelzo::provisioning {

class BenchTintedBox : public QFrame
{
    Q_OBJECT
public:
    explicit BenchTintedBox(QWidget *parent = nullptr, int radius = 12);

    // A transparent fill or outline draws nothing.
    void setTint(const QColor &fill, const QColor &outline);
    const QColor &fill() const { return m_fill; }
    const QColor &outline() const { return m_outline; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill{Qt::transparent};
    QColor m_outline{Qt::transparent};
    int m_radius;
};

} // namespace kelzo::provisioning
