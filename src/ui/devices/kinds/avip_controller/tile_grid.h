#pragma once

// The outputs of an AV-over-IP controller as a grid of 16:9 tiles: four
// columns while the window is wider than tall, two otherwise. `reload`
// takes the model's tiles again; a card whose picture key stays keeps its
// picture, so live streams survive redraws.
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
    int columns() const;
    QLabel *emptyLabel() const { return m_empty; }

    static constexpr int kGap = 5;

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
};

} // namespace kelzo::avip
