/*
 * Keeps the layers of a card in step: the caller asks cardPictureDue before it stores the new key,
 * calls remakeCardPicture if the answer is true, and calls fitCardLayers when the card's size
 * changes.
 */
#include "ui/devices/kinds/avip_controller/card_layers.h"

#include <QPainterPath>
#include <QPalette>
#include <QRegion>

namespace kelzo::avip {

void setCardGround(QWidget *card)
{
    card->setAutoFillBackground(true);
    QPalette dark = card->palette();
    dark.setColor(QPalette::Window, QColor(0x21, 0x21, 0x21));
    card->setPalette(dark);
}

bool cardPictureDue(const QString &shownKey, const QString &key, const QPointer<QWidget> &picture)
{
    // A key whose maker gave no picture stays due, so the maker is tried again at the next call.
    return key != shownKey || (!key.isEmpty() && !picture);
}

void remakeCardPicture(QWidget *card, QPointer<QWidget> &picture, const QString &key, const CardPictureMaker &makePicture)
{
    // The QPointer turns null here, so the early return below leaves no dangling picture.
    delete picture;
    if (key.isEmpty() || !makePicture)
        return;
    picture = makePicture(card);
    if (picture) {
        picture->setGeometry(card->rect());
        picture->show();
    }
}

void fitCardLayers(QWidget *card, QWidget *picture, QWidget *overlay)
{
    if (picture)
        picture->setGeometry(card->rect());
    overlay->setGeometry(card->rect());
    QPainterPath shape;
    shape.addRoundedRect(QRectF(card->rect()), 4, 4);
    // The mask clips the child widgets too, which a rounded painting of the card alone would not.
    card->setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

} // namespace kelzo::avip
