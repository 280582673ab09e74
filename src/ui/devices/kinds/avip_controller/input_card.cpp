/*
 * Draws an input as a picture with an overlay on top, and turns mouse and keyboard input into
 * signals. setTile stores the tile, remakes the picture only when it is due and asks the overlay
 * to repaint; the overlay reads the stored tile back through the card at each paint. Mouse presses
 * go through CardPress, which separates taps from long presses, while Space and Enter lead to the
 * same tapped signal. nameRect serves both the painting and the hit test, so the bar that is seen
 * is the bar that takes a long press.
 */
#include "ui/devices/kinds/avip_controller/input_card.h"
#include "ui/widgets/device_text.h"

#include "ui/base/theme.h"
#include "ui/devices/kinds/avip_controller/card_layers.h"
#include "ui/widgets/material_icon.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace kelzo::avip {

namespace {

const QColor kInputVideoColour(0xFF, 0x98, 0x00);
const QColor kInputAudioColour(0x21, 0x96, 0xF3);
const QColor kInputNoFeedColour(0x75, 0x75, 0x75);
const QColor kInputBarColour(0, 0, 0, 138);
constexpr int kInputPad = 4;
constexpr int kInputBadge = 22;

} // namespace

QColor InputCard::feedColour(InputTile::Feed feed)
{
    switch (feed) {
    case InputTile::Feed::video: return kInputVideoColour;
    case InputTile::Feed::audio: return kInputAudioColour;
    case InputTile::Feed::none: break;
    }
    // Reached for `none`, and also for a value outside the named ones.
    return kInputNoFeedColour;
}

// Everything drawn over the picture; touches go through to the card.
class InputCard::Overlay : public QWidget
{
public:
    explicit Overlay(InputCard *card) : QWidget(card), m_card(card)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const InputTile &tile = m_card->tile();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRect box = rect();
        QFont font = painter.font();
        font.setPixelSize(TextSizes::bodySmall);
        painter.setFont(font);
        const QFontMetrics metrics(font);
        const QRect name = m_card->nameRect();
        painter.fillRect(name, kInputBarColour);
        painter.setPen(Qt::white);
        painter.drawText(name.adjusted(kInputPad, 0, -kInputPad, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         metrics.elidedText(tile.name, Qt::ElideRight, name.width() - 2 * kInputPad));
        // `right` is the right edge of the next badge and moves left with each one drawn. On a
        // card 200 wide it starts at 196, so the first badge covers 174 to 196, and the second
        // starts from 170. A missing video badge leaves no gap, as the audio badge then takes its
        // place.
        int right = box.width() - kInputPad;
        const auto badge = [&](const QColor &colour, const QString &icon) {
            const QRect spot(right - kInputBadge, kInputPad, kInputBadge, kInputBadge);
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            painter.drawRoundedRect(spot, 4, 4);
            // The inset of 3 on each side leaves 16 of the 22 pixels, the same size the pixmap is
            // asked for.
            painter.drawPixmap(spot.adjusted(3, 3, -3, -3), materialIconPixmap(icon, kInputBadge - 6, Qt::white, devicePixelRatioF()));
            right -= kInputBadge + kInputPad;
        };
        if (tile.videoBadge)
            badge(kInputVideoColour, QStringLiteral("tv"));
        if (tile.audioBadge)
            badge(kInputAudioColour, QStringLiteral("volume_up"));
        painter.setPen(QPen(feedColour(tile.feed), tile.feed == InputTile::Feed::none ? 1 : 3));
        painter.setBrush(Qt::NoBrush);
        // Half of the 3-pixel pen falls outside the path, so the inset of 1.5 keeps the whole
        // frame inside the widget.
        painter.drawRoundedRect(QRectF(box).adjusted(1.5, 1.5, -1.5, -1.5), 4, 4);
    }

private:
    InputCard *m_card;
};

InputCard::InputCard(QWidget *parent)
    : QWidget(parent), m_overlay(new Overlay(this)), m_press(this, kLongPress_ms, [this] { Q_EMIT nameLongPressed(); })
{
    setObjectName(QStringLiteral("inputCard"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setCardGround(this);
}

void InputCard::setTile(const InputTile &tile, const std::function<QWidget *(QWidget *)> &makePicture)
{
    // Must be asked before m_tile is replaced, since the old key is the one the shown picture was
    // made for.
    const bool newPicture = cardPictureDue(m_tile.pictureKey, tile.pictureKey, m_picture);
    m_tile = tile;
    if (newPicture)
        remakeCardPicture(this, m_picture, m_tile.pictureKey, makePicture);
    setToolTip(plainToolTip(m_tile.name));
    // A picture just made is the newest child and so lies on top; without the raise it would cover
    // the name, badges and frame.
    m_overlay->raise();
    m_overlay->update();
}

QRect InputCard::nameRect() const
{
    QFont font = this->font();
    font.setPixelSize(TextSizes::bodySmall);
    // The padding is shared above and below the text: a font 15 pixels high gives a bar of 19 at
    // the bottom edge.
    const int height = QFontMetrics(font).height() + kInputPad;
    return QRect(0, this->height() - height, width(), height);
}

void InputCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitCardLayers(this, m_picture, m_overlay);
}

void InputCard::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Only a press on the name bar arms the timer. Held anywhere else, the press stays a tap
    // however long it lasts.
    m_press.press(nameRect().contains(event->position().toPoint()));
    event->accept();
}

void InputCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // The whole card counts here, so a short press on the name is a tap as well.
    const bool tap = m_press.release(rect().contains(event->position().toPoint()));
    event->accept();
    if (tap)
        Q_EMIT tapped();
}

// As a push button: Space chooses on its release, Enter at once.
void InputCard::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
        // Only the first press arms the tap; the repeats of a held key change nothing.
        if (!event->isAutoRepeat())
            m_spaceDown = true;
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        if (!event->isAutoRepeat())
            Q_EMIT tapped();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void InputCard::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Space)
        return QWidget::keyReleaseEvent(event);
    event->accept();
    // A held key can send repeated releases too, which must not tap. The flag also refuses a
    // release whose press went to another widget, as when focus arrives with Space already down.
    if (event->isAutoRepeat() || !m_spaceDown)
        return;
    m_spaceDown = false;
    Q_EMIT tapped();
}

void InputCard::focusOutEvent(QFocusEvent *event)
{
    // The release of a held Space now goes elsewhere. Were the flag kept, a later release that
    // reaches this card without its press would tap it.
    m_spaceDown = false;
    QWidget::focusOutEvent(event);
}

} // namespace kelzo::avip
