#pragma once

// One tile of an AV-over-IP controller's grid: the output's picture, its
// name on a bar at the top, its source at the bottom and, for a video wall,
// the layout of its screens. A tap activates it; a long press on the name
// asks for a rename where the tile allows one.
#include "ui/devices/kinds/avip_controller/card_press.h"
#include "ui/devices/kinds/avip_controller/output_tile_model.h"

#include <QPointer>
#include <functional>
#include <QWidget>

namespace kelzo::avip {

class OutputCard : public QWidget
{
    Q_OBJECT
public:
    explicit OutputCard(QWidget *parent = nullptr);

    // Shows `tile`; the picture is made by `makePicture` only when its key changed.
    void setTile(const OutputTile &tile, const std::function<QWidget *(QWidget *)> &makePicture);
    const OutputTile &tile() const { return m_tile; }
    QWidget *picture() const { return m_picture; }
    // The bar with the name, in the card's coordinates.
    QRect titleRect() const;

    static constexpr int kLongPress_ms = 500;

Q_SIGNALS:
    void tapped();
    void titleLongPressed();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    class Overlay;

    OutputTile m_tile;
    QPointer<QWidget> m_picture;
    Overlay *m_overlay;
    CardPress m_press;
};

} // namespace kelzo::avip
