#pragma once

// One encoder in the output dialog's grid: its picture, a frame in the
// colour of what the output takes from it, badges for video and audio, and
// its name on a bar at the bottom. A tap chooses it, and so do Space and
// Enter while it has the keyboard focus; a long press on the name asks for
// a rename.
#include "ui/devices/kinds/avip_controller/card_press.h"
#include "ui/devices/kinds/avip_controller/output_dialog_model.h"

#include <QPointer>
#include <QWidget>
#include <functional>

namespace kelzo::avip {

class InputCard : public QWidget
{
    Q_OBJECT
public:
    explicit InputCard(QWidget *parent = nullptr);

    // Shows `tile`; the picture is made by `makePicture` only when its key changed.
    void setTile(const InputTile &tile, const std::function<QWidget *(QWidget *)> &makePicture);
    const InputTile &tile() const { return m_tile; }
    QWidget *picture() const { return m_picture; }
    // The bar with the name, in the card's coordinates.
    QRect nameRect() const;

    static constexpr int kLongPress_ms = 500;
    static QColor feedColour(InputTile::Feed feed);

Q_SIGNALS:
    void tapped();
    void nameLongPressed();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    class Overlay;

    InputTile m_tile;
    QPointer<QWidget> m_picture;
    Overlay *m_overlay;
    CardPress m_press;
    bool m_spaceDown = false;
};

} // namespace kelzo::avip
