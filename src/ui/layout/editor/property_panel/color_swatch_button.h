#pragma once

// The swatch of a colour row: 40 × 40 with a white border, the colour over a
// checkerboard where it lets light through. A button whose accessible name
// says which colour it sets; Space and Enter press it.
#include <QAbstractButton>
#include <QColor>

namespace kelzo::layout {

class ColorSwatchButton : public QAbstractButton
{
    Q_OBJECT
public:
    ColorSwatchButton(const QColor &color, const QString &accessibleName, QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QColor m_color;
};

} // namespace kelzo::layout
