#pragma once

// The layers of a tile card: the dark ground, the picture made for the tile's
// picture key, and the overlay drawn above it, all cut to the card's rounded
// corners.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

namespace kelzo::avip {

using CardPictureMaker = std::function<QWidget *(QWidget *)>;

void setCardGround(QWidget *card);
// Whether the card must make its picture again: the key changed, or a picture
// is due and none is shown.
bool cardPictureDue(const QString &shownKey, const QString &key, const QPointer<QWidget> &picture);
// Deletes the picture and, for a key, shows the one `makePicture` makes.
void remakeCardPicture(QWidget *card, QPointer<QWidget> &picture, const QString &key, const CardPictureMaker &makePicture);
// Fits the picture and the overlay to the card; the picture never reaches
// past the rounded border.
void fitCardLayers(QWidget *card, QWidget *picture, QWidget *overlay);

} // namespace kelzo::avip
