/*
 * Draws the ports as a two-row grid of fixed-size cells inside a scroll area whose own bars are
 * hidden. The constructor renders one picture per link state and builds the cells; setLinkStates()
 * later swaps pictures on the cells whose state changed. The hidden horizontal bar remains the
 * source of truth for scrolling: the arrow buttons animate its value, and its signals come back
 * through scrollListener() to enable or disable the arrows.
 */
#include "ui/widgets/switch_link_graphic.h"

#include "platform/app_paths.h"
#include "ui/base/theme.h"
#include "ui/widgets/material_icon.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

namespace kelzo {

namespace {

constexpr int kCell = 36;

// Gives the port picture in the tint of the state, from the image file when it loads and from a
// built-in icon otherwise. The unknown state uses the grey of the down state with alpha 0x50,
// which makes it faint.
QPixmap linkPicture(const AppPaths &paths, LinkState state)
{
    const QColor tint = state == LinkState::up     ? QColor(0x4C, 0xAF, 0x50)
                        : state == LinkState::down ? QColor(0x9E, 0x9E, 0x9E)
                                                   : QColor(0x9E, 0x9E, 0x9E, 0x50);
    const QImage shipped(paths.dataFile(QStringLiteral("source/images/linkup.png")));
    if (shipped.isNull())
        return materialIconPixmap(QStringLiteral("settings_ethernet"), kCell, tint);
    // The picture is used as a one-colour mask.
    QImage mask = shipped.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                      .scaled(kCell, kCell, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter p(&mask);
    // SourceIn keeps the picture's alpha and replaces its colour. With the unknown tint, alpha 80,
    // a solid pixel ends at alpha 80 and a half-transparent one near 40. This needs the alpha
    // channel that the conversion above guarantees.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(mask.rect(), tint);
    return QPixmap::fromImage(mask);
}

class PortCell : public QLabel
{
public:
    PortCell(int port, const QColor &numberColor, QWidget *parent) : QLabel(parent), m_port(port), m_color(numberColor)
    {
        setObjectName(QStringLiteral("port%1").arg(port));
        setFixedSize(kCell, kCell);
    }
    // Sets everything that depends on the link state together: picture, question mark, the
    // "linkUp" and "link" properties, and the tooltip, which is cleared once the state is known.
    void setLink(LinkState state, const QPixmap &picture)
    {
        setPixmap(picture);
        m_unknown = state == LinkState::unknown;
        setProperty("linkUp", state == LinkState::up);
        setProperty("link", state == LinkState::up ? "up" : state == LinkState::down ? "down" : "unknown");
        setToolTip(m_unknown ? QStringLiteral("Port %1: link state not known yet").arg(m_port) : QString());
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The label paints the picture first, so the number and the question mark land on top of
        // it.
        QLabel::paintEvent(event);
        QPainter p(this);
        QFont f = font();
        f.setPixelSize(12);
        p.setFont(f);
        p.setPen(m_color);
        p.drawText(rect(), Qt::AlignCenter, QString::number(m_port));
        if (m_unknown) {
            f.setPixelSize(10);
            p.setFont(f);
            p.drawText(rect().adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignTop, QStringLiteral("?"));
        }
    }

private:
    bool m_unknown = false;
    int m_port;
    QColor m_color;
};

} // namespace

namespace {

// A bool can't express an unknown link, so callers with bool lists get up or down for each port.
QList<LinkState> statesOf(const QList<bool> &flags)
{
    QList<LinkState> states;
    states.reserve(flags.size());
    for (bool up : flags)
        states << (up ? LinkState::up : LinkState::down);
    return states;
}

} // namespace

// Delegates to the LinkState constructor; the port map, row count and flag have no effect on the
// drawing.
SwitchLinkGraphic::SwitchLinkGraphic(const AppPaths &paths, const QList<bool> &linkStates, const Json &, int, bool,
                                     QWidget *parent)
    : SwitchLinkGraphic(paths, statesOf(linkStates), parent)
{
}

SwitchLinkGraphic::SwitchLinkGraphic(const AppPaths &paths, const QList<LinkState> &linkStates, QWidget *parent)
    : QFrame(parent), m_links(linkStates), m_upPicture(linkPicture(paths, LinkState::up)),
      m_downPicture(linkPicture(paths, LinkState::down)), m_unknownPicture(linkPicture(paths, LinkState::unknown))
{
    setObjectName(QStringLiteral("switchLinkGraphic"));
    setProperty("linkStrip", true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    m_left = new QToolButton(this);
    m_left->setObjectName(QStringLiteral("scrollBack"));
    m_left->setAutoRaise(true);
    m_left->setIcon(materialIcon(QStringLiteral("chevron_left")));
    m_right = new QToolButton(this);
    m_right->setObjectName(QStringLiteral("scrollForward"));
    m_right->setAutoRaise(true);
    m_right->setIcon(materialIcon(QStringLiteral("chevron_right")));

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Two 36-pixel rows, the 2-pixel spacing and the 2-pixel margins take 78 pixels, so the 80
    // given here fit both rows without vertical scrolling.
    m_scroll->setFixedHeight(2 * kCell + 8);
    auto *grid = new QWidget;
    setTransparent(grid);
    auto *cells = new QGridLayout(grid);
    cells->setContentsMargins(2, 2, 2, 2);
    cells->setSpacing(2);
    // Integer division: an odd last port gets no cell, so five states draw ports 1 to 4.
    const qsizetype columns = m_links.size() / 2;
    for (int row = 0; row < 2; ++row) {
        for (int c = 0; c < columns; ++c) {
            // Ports run down each column first: column 0 holds 1 above 2 and column 1 holds 3
            // above 4, so the upper row is odd and the lower row even.
            const int port = 2 * c + row + 1;
            const LinkState state = m_links.at(port - 1);
            auto *cell = new PortCell(port, pickColor(state == LinkState::up, Json()), grid);
            cell->setLink(state, pictureOf(state));
            m_cells.insert(port, cell);
            cells->addWidget(cell, row, c);
        }
    }
    // The scroll area takes ownership of the grid here. The grid's layout has to be in place
    // before this call, or the grid would not be visible.
    m_scroll->setWidget(grid);
    layout->addWidget(m_left);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(m_right);

    // Both signals matter: the value changes with scrolling, the range when the strip or its
    // contents are resized.
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this, &SwitchLinkGraphic::scrollListener);
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::rangeChanged, this, &SwitchLinkGraphic::scrollListener);
    connect(m_left, &QToolButton::clicked, this, [this] { scrollBy(-1); });
    connect(m_right, &QToolButton::clicked, this, [this] { scrollBy(+1); });
    // A starting guess until the scroll bar reports a range; showEvent() corrects it when there is
    // nothing to scroll.
    setFlags(false, true);
}

QColor SwitchLinkGraphic::pickColor(bool, const Json &)
{
    return colorScheme().onPrimaryContainer;
}

bool SwitchLinkGraphic::setLinkStates(const QList<bool> &linkStates)
{
    return setLinkStates(statesOf(linkStates));
}

bool SwitchLinkGraphic::setLinkStates(const QList<LinkState> &linkStates)
{
    // Cells are never added or removed here, so a different count is refused before anything is
    // touched.
    if (linkStates.size() != m_links.size())
        return false;
    for (qsizetype i = 0; i < linkStates.size(); ++i) {
        if (linkStates[i] == m_links[i])
            continue;
        // The map stores QLabel pointers because PortCell is known only in this .cpp; the
        // constructor inserts nothing but PortCells, so the cast holds. A port without a cell
        // gives null and is skipped.
        if (auto *cell = static_cast<PortCell *>(m_cells.value(int(i) + 1)))
            cell->setLink(linkStates[i], pictureOf(linkStates[i]));
    }
    m_links = linkStates;
    return true;
}

QList<int> SwitchLinkGraphic::rowPorts(int row) const
{
    QList<int> ports;
    // Uses the constructor's numbering: with six ports, row 0 gives 1, 3, 5 and row 1 gives 2, 4,
    // 6.
    for (qsizetype c = 0; c < m_links.size() / 2; ++c)
        ports.append(int(2 * c + row + 1));
    return ports;
}

void SwitchLinkGraphic::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    if (m_firstFrameChecked)
        return;
    m_firstFrameChecked = true;
    // After the first frame: when everything fits, neither arrow can move.
    QTimer::singleShot(0, this, [this] {
        const QScrollBar *bar = m_scroll->horizontalScrollBar();
        if (bar->maximum() == bar->minimum())
            setFlags(false, false);
    });
}

void SwitchLinkGraphic::scrollListener()
{
    const QScrollBar *bar = m_scroll->horizontalScrollBar();
    setFlags(bar->value() != bar->minimum(), bar->value() != bar->maximum());
}

void SwitchLinkGraphic::scrollBy(int direction)
{
    QScrollBar *bar = m_scroll->horizontalScrollBar();
    // Moves one viewport width and stops at the ends: from 100 with a width of 300 and a maximum
    // of 250, forward aims at 400 and is cut to 250, back aims at -200 and is cut to the minimum.
    const int target = qBound(bar->minimum(), bar->value() + direction * m_scroll->viewport()->width(), bar->maximum());
    auto *animation = new QPropertyAnimation(bar, "value", this);
    animation->setDuration(200);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    // Without a start value the animation begins at the bar's current value. Each step emits
    // valueChanged, which keeps the arrows up to date on the way.
    animation->setEndValue(target);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void SwitchLinkGraphic::setFlags(bool back, bool forward)
{
    // The fields back canScrollBack() and canScrollForward(), so they must change together with
    // the buttons.
    m_back = back;
    m_forward = forward;
    m_left->setEnabled(back);
    m_right->setEnabled(forward);
}

} // namespace kelzo
