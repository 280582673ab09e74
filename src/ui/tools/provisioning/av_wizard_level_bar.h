#pragma once

// A thin progress bar in one colour: value 0 … 1 over a faint track.
#include <QColor>
#include <QWidget>

namespace kelzo::provisioning {

class AvWizardLevelBar : public QWidget
{
    Q_OBJECT
public:
    AvWizardLevelBar(double value, const QColor &color, int thickness, QWidget *parent = nullptr);

    double value() const { return m_value; }
    QSize sizeHint() const override { return {120, m_thickness}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_value;
    QColor m_color;
    int m_thickness;
};

} // namespace kelzo::provisioning
