#pragma once

// The outputs of an AV-over-IP controller as a grid of 16:9 tiles, as large
// as the room lets them be while every tile shows: the number of columns
// follows the width and height of the room and the number of tiles. When
// even tiles of the smallest width cannot all show, the grid takes as many
// columns as the width holds and scrolls. `reload` takes the model's tiles
// again; a card whose picture key stays keeps its picture, so live streams
// survive redraws.
#include "ui/devices/kinds/avip_controller/output_card.h"

#include <QList>
#include <QWidget>

class QLabel;
class QScrollArea;

namespace kelzo::avip {

class TileGrid : public QWidget
{
    Q_OBJECT
public:
    explicit TileGrid(OutputTileModel &model, QWidget *parent = nullptr);

    void reload();
    const QList<OutputCard *> &cards() const { return m_cards; }
    int columns() const { return m_columns; }
    QLabel *emptyLabel() const { return m_empty; }

    static constexpr int kGap = 5;
    // The narrowest a tile becomes before the grid scrolls instead.
    static constexpr int kMinTileWidth = 240;

    // Columns and tile width for `count` tiles in a room of `width` by
    // `height` (no bound when height is 0 or less).
    struct Fit
    {
        int columns = 1;
        int tileWidth = 0;
    };
    static Fit fit(int count, int width, int height);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void place();

    OutputTileModel &m_model;
    QScrollArea *m_scroll;
    QWidget *m_canvas;
    QLabel *m_empty;
    QList<OutputCard *> m_cards;
    bool m_placing = false;
    int m_columns = 1;
};

} // namespace kelzo::avip
