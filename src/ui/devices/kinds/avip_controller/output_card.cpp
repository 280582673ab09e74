/*
 * Draws an output tile over its picture and turns mouse presses into tap and long-press signals.
 * setTile stores the tile, remakes the picture when it is due, and brings the overlay back to the
 * top. The overlay reads the stored tile at each paint and draws in a fixed order: wall cells
 * first, then the two text bars over them, and the border last. CardPress decides what a press
 * becomes, with titleRect as the area where a long press may start.
 */
#include "ui/devices/kinds/avip_controller/output_card.h"
#include "ui/widgets/device_text.h"

#include "ui/base/theme.h"
#include "ui/devices/kinds/avip_controller/card_layers.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace kelzo::avip {

namespace {

const QColor kRouteColour(0xFF, 0x98, 0x00);
const QColor kBarColour(0, 0, 0, 128);
const QColor kWallCellColour(0x21, 0x96, 0xF3, 115);
constexpr int kPad = 4;

int lineHeight(const QFont &font)
{
    return QFontMetrics(font).height();
}

} // namespace

// Everything drawn over the picture; touches go through to the card.
class OutputCard::Overlay : public QWidget
{
public:
    explicit Overlay(OutputCard *card) : QWidget(card), m_card(card)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const OutputTile &tile = m_card->tile();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRect box = rect();
        if (!tile.wallLayout.isEmpty()) {
            const int bands = int(tile.wallLayout.size());
            for (int row = 0; row < bands; ++row) {
                // Multiplying before dividing spreads the rounding, so the bands meet without gaps
                // and the last one ends at the edge: 100 pixels in 3 bands give 0 to 33, 33 to 66
                // and 66 to 100. The cells below are split the same way.
                const int top = box.height() * row / bands;
                const int bottom = box.height() * (row + 1) / bands;
                // Each row has its own count; with zero the loop does not run, so nothing is
                // divided by it.
                const int cells = tile.wallLayout[row];
                for (int cell = 0; cell < cells; ++cell) {
                    const int left = box.width() * cell / cells;
                    const int right = box.width() * (cell + 1) / cells;
                    painter.setPen(QPen(kWallCellColour, 1));
                    painter.setBrush(Qt::NoBrush);
                    // The inset of 2.5 on each side leaves 5 pixels between neighbours: two cells
                    // across 200 pixels run from 2.5 to 97.5 and from 102.5 to 197.5.
                    painter.drawRoundedRect(QRectF(left + 2.5, top + 2.5, right - left - 5, bottom - top - 5), 2, 2);
                }
            }
        }
        QFont font = painter.font();
        font.setPixelSize(TextSizes::bodySmall);
        painter.setFont(font);
        const QFontMetrics metrics(font);
        const QRect title = m_card->titleRect();
        painter.fillRect(title, kBarColour);
        painter.setPen(Qt::white);
        painter.drawText(title.adjusted(kPad, 0, -kPad, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         metrics.elidedText(tile.title, Qt::ElideRight, title.width() - 2 * kPad));
        QStringList lines = tile.notes;
        // The route is appended even when it is empty, so there is at least one line and the
        // bottom bar is always drawn.
        lines << tile.route;
        // Two notes and the route at a line height of 15 make 3 * 15 + 4 = 49 pixels. On a card
        // 120 high the bar starts at 71 and its lines at 73, 88 and 103.
        const int height = int(lines.size()) * lineHeight(font) + kPad;
        const QRect bottom(0, box.height() - height, box.width(), height);
        painter.fillRect(bottom, kBarColour);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // Found by position, not by text, so a note that reads the same as the route stays
            // white.
            const bool route = i == lines.size() - 1;
            painter.setPen(route ? kRouteColour : QColor(Qt::white));
            const QRect line(kPad, bottom.top() + kPad / 2 + int(i) * lineHeight(font), box.width() - 2 * kPad, lineHeight(font));
            painter.drawText(line, Qt::AlignVCenter | Qt::AlignLeft,
                             metrics.elidedText(lines[i], Qt::ElideRight, line.width()));
        }
        painter.setPen(QPen(colorScheme().primary, 1));
        painter.setBrush(Qt::NoBrush);
        // Half a pixel of inset puts the 1-pixel pen on whole pixels inside the card.
        painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }

private:
    OutputCard *m_card;
};

OutputCard::OutputCard(QWidget *parent)
    : QWidget(parent), m_overlay(new Overlay(this)), m_press(this, kLongPress_ms, [this] { Q_EMIT titleLongPressed(); })
{
    setObjectName(QStringLiteral("outputCard"));
    setCursor(Qt::PointingHandCursor);
    setCardGround(this);
}

void OutputCard::setTile(const OutputTile &tile, const std::function<QWidget *(QWidget *)> &makePicture)
{
    // Compares with the old tile, so it has to come before the assignment.
    const bool newPicture = cardPictureDue(m_tile.pictureKey, tile.pictureKey, m_picture);
    m_tile = tile;
    if (newPicture)
        remakeCardPicture(this, m_picture, m_tile.pictureKey, makePicture);
    setToolTip(plainToolTip(m_tile.title));
    // A remade picture is added above its older siblings, so the overlay must be raised again.
    m_overlay->raise();
    m_overlay->update();
    // Giving a tile also makes a hidden card visible; the caller needs no separate show.
    QWidget::show();
}

QRect OutputCard::titleRect() const
{
    QFont font = this->font();
    font.setPixelSize(TextSizes::bodySmall);
    return QRect(0, 0, width(), lineHeight(font) + kPad);
}

void OutputCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The overlay is in no layout and gets its size only here. A picture made between two resizes
    // is sized by remakeCardPicture.
    fitCardLayers(this, m_picture, m_overlay);
}

void OutputCard::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Where the tile allows no rename the timer never starts, so a long hold on the title still
    // ends as a tap.
    m_press.press(m_tile.titleRenames && titleRect().contains(event->position().toPoint()));
    event->accept();
}

void OutputCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const bool tap = m_press.release(rect().contains(event->position().toPoint()));
    event->accept();
    if (tap)
        Q_EMIT tapped();
}

} // namespace kelzo::avip
