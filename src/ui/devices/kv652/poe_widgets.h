#pragma once

// The small controls of the PoE pages: the on/off switch whose knob shows
// whether the port draws power, the favourite star, and the front-panel
// picture of a switch with one mark per port coloured by its PoE state.
#include "core/devices/kv652/device.h"

#include <QAbstractButton>
#include <QColor>
#include <QToolButton>
#include <QWidget>

namespace kelzo::kv652 {

// The colour of a port's mark: green when PoE is on and power is drawn, the
// primary colour when on without power, the neutral colour when off.
QColor pickColor(const PoePort &port);

class PoeSwitch : public QAbstractButton
{
    Q_OBJECT
public:
    explicit PoeSwitch(QWidget *parent = nullptr);
    void setDrawingPower(bool drawing);
    QSize sizeHint() const override { return {46, 26}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_drawing = false;
};

class FavoriteStar : public QToolButton
{
    Q_OBJECT
public:
    explicit FavoriteStar(QWidget *parent = nullptr);
    void setFavorite(bool favorite);
};

// Even-numbered ports along the top, odd ones along the bottom, as on the
// switch's front; an odd last port has no column.
class SwitchPoeStatusGraphic : public QWidget
{
    Q_OBJECT
public:
    explicit SwitchPoeStatusGraphic(QWidget *parent = nullptr);
    void setPorts(QList<PoePort> ports);
    void setScale(qreal scale);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<PoePort> m_ports;
    qreal m_scale = 1.0;
};

} // namespace kelzo::kv652
