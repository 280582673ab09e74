#pragma once

// What the tile grid of an AV-over-IP controller shows: one tile per output
// (a single decoder or a video wall), described by the family's model. The
// grid and its cards never read a family's records themselves.
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace kelzo::avip {

struct OutputTile
{
    QString title;
    // Lines above the route line, top to bottom.
    QStringList notes;
    // The current source, drawn in the route colour.
    QString route;
    // Screens per row of a video wall, one entry per row; empty for a single output.
    QList<int> wallLayout;
    // A long press on the title asks the model for a rename.
    bool titleRenames = false;
    // Names the picture under the text; empty: no picture layer. While it
    // stays the same the card keeps the picture it has (and its stream).
    QString pictureKey;
};

class OutputTileModel
{
public:
    virtual ~OutputTileModel() = default;
    virtual int tileCount() const = 0;
    virtual OutputTile tile(int index) const = 0;
    // The picture of a tile whose picture key is not empty, owned by `parent`.
    virtual QWidget *makePicture(int index, QWidget *parent) = 0;
    // Shown in place of the grid while there are no tiles.
    virtual QString emptyText() const = 0;
    virtual void tileTapped(int index) { (void)index; }
    virtual void renameRequested(int index) { (void)index; }
};

} // namespace kelzo::avip
