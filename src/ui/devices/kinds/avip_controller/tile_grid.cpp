/*
 * Lays a model's outputs out as 16:9 cards inside a scroll area, or shows the model's text when
 * there are none. reload() matches the number of cards to the model and refills them, then place()
 * computes their geometry. place() also runs alone on resize, show and layout requests, without
 * asking the model for anything. The position of a card in m_cards is its index in the model.
 */
#include "ui/devices/kinds/avip_controller/tile_grid.h"

#include "ui/base/theme.h"
#include "ui/widgets/picture_grid_fit.h"

#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace kelzo::avip {

// The scroll area takes ownership of the parentless canvas and does not resize it, so place() has
// to size it. The scroll area and the empty text share the layout, and reload() shows one of them
// at a time.
TileGrid::TileGrid(OutputTileModel &model, QWidget *parent)
    : QWidget(parent), m_model(model), m_scroll(new QScrollArea(this)), m_canvas(new QWidget), m_empty(new QLabel(this))
{
    setObjectName(QStringLiteral("tileGrid"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_canvas);
    setTransparent(m_scroll);
    layout->addWidget(m_scroll, 1);
    m_empty->setObjectName(QStringLiteral("emptyText"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    setTextRole(m_empty, TextRole::muted);
    layout->addWidget(m_empty, 1);
    m_empty->hide();
}

TileGrid::Fit TileGrid::fit(int count, int width, int height)
{
    // Returning one column even without cards or room keeps the divisions by the column count in
    // place() valid.
    if (count <= 0 || width <= 0)
        return {1, std::max(width, 0)};
    const PictureGridFit grid = fitPictureGrid(count, width, height, kGap, kGap, 0, kMinTileWidth);
    return {grid.columns, grid.cellWidth};
}

void TileGrid::reload()
{
    const int count = std::max(m_model.tileCount(), 0);
    // Surplus cards leave from the end, so those that remain keep their index and may keep their
    // picture.
    while (m_cards.size() > count)
        delete m_cards.takeLast();
    for (int i = 0; i < count; ++i) {
        if (i == m_cards.size()) {
            auto *card = new OutputCard(m_canvas);
            // The index is looked up when the signal comes, and a card no longer in the list is
            // ignored.
            connect(card, &OutputCard::tapped, this, [this, card] {
                if (const qsizetype at = m_cards.indexOf(card); at >= 0)
                    m_model.tileTapped(int(at));
            });
            connect(card, &OutputCard::titleLongPressed, this, [this, card] {
                if (const qsizetype at = m_cards.indexOf(card); at >= 0)
                    m_model.renameRequested(int(at));
            });
            m_cards << card;
        }
        m_cards[i]->setTile(m_model.tile(i), [this, i](QWidget *parent) { return m_model.makePicture(i, parent); });
    }
    m_empty->setText(m_model.emptyText());
    m_empty->setVisible(count == 0);
    m_scroll->setVisible(count > 0);
    place();
}

// Positions the cards and sizes the canvas to hold them. For 7 cards, 240 wide in 3 columns, the
// height is 135, there are (7 + 3 - 1) / 3 = 3 rows and the canvas is 3 * 140 - 5 = 415 high.
void TileGrid::place()
{
    const int available = m_scroll->viewport()->width();
    const Fit fitted = fit(int(m_cards.size()), available, m_scroll->height());
    const int cols = fitted.columns;
    const int width = std::max(fitted.tileWidth, 40);
    const int height = width * 9 / 16;
    m_columns = cols;
    // Tiles that the height keeps narrower than the row stand in the middle.
    const int used = std::min<int>(cols, int(m_cards.size())) * (width + kGap) - kGap;
    // The last gap is not counted in the used width: three tiles of 240 use 730, so in a room of
    // 1000 they start at 135. The lower bound of 0 keeps tiles wider than the room from starting
    // off the left edge.
    const int left = std::max((available - used) / 2, 0);
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        const int row = int(i) / cols;
        const int col = int(i) % cols;
        m_cards[i]->setGeometry(left + col * (width + kGap), row * (height + kGap), width, height);
    }
    const int rows = (int(m_cards.size()) + cols - 1) / cols;
    m_canvas->resize(available, std::max(rows * (height + kGap) - kGap, 0));
    // A scroll bar that came or went changed the room: once more.
    if (m_scroll->viewport()->width() != available && !m_placing) {
        // The flag allows a single repeat. Without it, a scroll bar that appears at one width and
        // goes at the other could keep the calls recursing.
        m_placing = true;
        place();
        m_placing = false;
    }
}

void TileGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

// The event is only observed here and still goes on to QWidget.
bool TileGrid::event(QEvent *event)
{
    // The number of columns follows the room.
    if (event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest)
        place();
    return QWidget::event(event);
}

} // namespace kelzo::avip
