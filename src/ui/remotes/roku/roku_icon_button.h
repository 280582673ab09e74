#pragma once

// The round keys of the Roku pads: a circle in the container colour with an
// icon in the key's colour, or filled with the colour; the bare form draws
// the icon alone, the centre form the OK key of the direction pad. Named by
// its label for accessibility; its tooltip is the hint when given.
#include <QAbstractButton>
#include <QColor>

namespace kelzo::roku {

class RokuIconButton : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Look { tonal, filled, bare, centre };

    RokuIconButton(const QString &icon, const QString &label, int diameter, QWidget *parent = nullptr);

    void setLook(Look look) { m_look = look; update(); }
    // Invalid: the theme's on-surface colour (tonal, bare) or primary colour (filled).
    void setColor(const QColor &color) { m_color = color; update(); }
    void setIconSize(int size) { m_iconSize = size; update(); }
    const QString &iconName() const { return m_icon; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    int m_diameter;
    int m_iconSize;
    Look m_look = Look::tonal;
    QColor m_color;
};

} // namespace kelzo::roku
