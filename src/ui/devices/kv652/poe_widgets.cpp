/*
 * Paints the PoE controls from state handed in through setters, which store it and request a
 * repaint or swap an icon. The two painted widgets read the colour scheme anew in each paint, so a
 * changed theme shows at their next repaint. The front-panel picture takes its mark colours from
 * pickColor, while the switch chooses between green and primary from its own drawing flag and the
 * button's checked state. Nothing here calls a device, so the owner has to pass in fresh port
 * data.
 */
#include "ui/devices/kv652/poe_widgets.h"

#include "ui/base/theme.h"
#include "ui/widgets/material_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace kelzo::kv652 {

namespace {

// Unscaled sizes of the picture: a 24 wide mark centred in a 34 wide column leaves 5 on each side.
constexpr int kColumn = 34;
constexpr int kLabel = 14;
constexpr int kMark = 24;
const QColor kDrawingGreen(0x4C, 0xAF, 0x50);
const QColor kAmber(0xFF, 0xC1, 0x07);

// An Ethernet socket seen from the front, in `colour`.
void drawPortMark(QPainter &painter, const QRectF &area, const QColor &colour, bool flipped)
{
    const QRectF body = area.adjusted(2, 3, -2, -3);
    QPainterPath socket;
    socket.addRoundedRect(body, 3, 3);
    // A 24 by 24 mark gives a body of 20 by 18, so the tab is 8 wide and 4.5 high.
    const qreal tabWidth = body.width() * 0.4;
    const qreal tabHeight = body.height() * 0.25;
    const QRectF tab(body.center().x() - tabWidth / 2, flipped ? body.top() : body.bottom() - tabHeight, tabWidth, tabHeight);
    QPainterPath notch;
    notch.addRect(tab);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // The notch is cut out of the path instead of being painted over, so whatever background lies
    // behind shows through it.
    painter.drawPath(socket.subtracted(notch));
}

} // namespace

QColor pickColor(const PoePort &port)
{
    const ColorScheme scheme = colorScheme();
    // Off is decided first, so a power reading on a disabled port does not turn its mark green.
    if (!port.poeEnabled)
        return scheme.onPrimaryContainer.isValid() ? scheme.onPrimaryContainer : scheme.onPrimary;
    return port.powerDraw ? kDrawingGreen : scheme.primary;
}

PoeSwitch::PoeSwitch(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void PoeSwitch::setDrawingPower(bool drawing)
{
    // Periodic redraws may pass the same value again, and returning here spares the repaint.
    if (m_drawing == drawing)
        return;
    m_drawing = drawing;
    update();
}

void PoeSwitch::paintEvent(QPaintEvent *)
{
    const ColorScheme scheme = colorScheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(2, 5, -2, -5);
    const QColor knob = m_drawing ? kDrawingGreen : scheme.primary;
    QColor trackColour = isChecked() ? knob : scheme.outline;
    trackColour.setAlpha(isChecked() ? 110 : 90);
    painter.setPen(Qt::NoPen);
    painter.setBrush(trackColour);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // At the hinted 46 by 26 the knob is 22 across; its left edge is at 2 when off and at 46 - 22
    // - 2 = 22 when on.
    const qreal d = height() - 4;
    const QRectF circle(isChecked() ? width() - d - 2 : 2, 2, d, d);
    // An unchecked switch ignores the drawing flag and shows the neutral knob.
    painter.setBrush(isChecked() ? knob : scheme.onSurfaceVariant);
    painter.drawEllipse(circle);
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(scheme.primary, 1));
        // The half-pixel inset keeps the one-pixel focus outline whole inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
    }
}

FavoriteStar::FavoriteStar(QWidget *parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setIconSize(QSize(22, 22));
    setFavorite(false);
}

void FavoriteStar::setFavorite(bool favorite)
{
    setIcon(favorite ? materialIcon(QStringLiteral("star"), kAmber) : materialIcon(QStringLiteral("star_border"), Qt::white));
    setToolTip(favorite ? QStringLiteral("Remove from favourites") : QStringLiteral("Add to favourites"));
    // The class has no field for the state; this property is where it can be read back.
    setProperty("favorite", favorite);
}

SwitchPoeStatusGraphic::SwitchPoeStatusGraphic(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SwitchPoeStatusGraphic::setPorts(QList<PoePort> ports)
{
    // Compared before the old list is replaced, and in pairs: going from 24 to 25 ports keeps 12
    // columns and needs no new size.
    const bool resized = ports.size() / 2 != m_ports.size() / 2;
    m_ports = std::move(ports);
    if (resized) {
        updateGeometry();
        resize(sizeHint());
    }
    update();
}

void SwitchPoeStatusGraphic::setScale(qreal scale)
{
    m_scale = scale;
    updateGeometry();
    resize(sizeHint());
    update();
}

QSize SwitchPoeStatusGraphic::sizeHint() const
{
    const int columns = int(m_ports.size() / 2);
    // 24 ports at scale 1 give 12 * 34 + 16 = 424 by 28 + 48 + 12 = 88.
    return QSize(int((columns * kColumn + 16) * m_scale), int((2 * kLabel + 2 * kMark + 12) * m_scale));
}

void SwitchPoeStatusGraphic::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Scaling the painter lets all coordinates and the font below stay in unscaled units, matching
    // sizeHint.
    painter.scale(m_scale, m_scale);
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    const ColorScheme scheme = colorScheme();
    const int columns = int(m_ports.size() / 2);
    for (int c = 0; c < columns; ++c) {
        const qreal x = 8 + c * kColumn;
        const QRectF topLabel(x, 4, kColumn, kLabel);
        const QRectF topMark(x + (kColumn - kMark) / 2.0, 4 + kLabel, kMark, kMark);
        const QRectF bottomMark(x + (kColumn - kMark) / 2.0, 4 + kLabel + kMark + 4, kMark, kMark);
        const QRectF bottomLabel(x, 4 + kLabel + 2 * kMark + 4, kColumn, kLabel);
        painter.setPen(scheme.onSurface);
        // Numbers come from the list position, so the ports must arrive in port order: column 0
        // shows index 1 as 02 above index 0 as 01.
        painter.drawText(topLabel, Qt::AlignCenter, QStringLiteral("%1").arg(2 * c + 2, 2, 10, QLatin1Char('0')));
        painter.drawText(bottomLabel, Qt::AlignCenter, QStringLiteral("%1").arg(2 * c + 1, 2, 10, QLatin1Char('0')));
        drawPortMark(painter, topMark, pickColor(m_ports[2 * c + 1]), true);
        drawPortMark(painter, bottomMark, pickColor(m_ports[2 * c]), false);
    }
}

} // namespace kelzo::kv652
