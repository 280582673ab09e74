/*
 * Draws an address and turns mouse and key input into opening or copying it. Whether the address
 * is launchable is decided once in the constructor, and painting and input handling both follow
 * that flag. A left press starts the m_hold timer; a release while it still runs opens the
 * address, and its timeout copies the address instead. sizeHint() and paintEvent() measure with
 * the same textFont(), so the fixed size fits what is drawn.
 */
#include "ui/tools/provisioning/results/av_ip_link.h"

#include "core/tools/provisioning/av_endpoint_web_urls.h"
#include "ui/tools/provisioning/results/av_ip_web_link.h"
#include "ui/widgets/material_icon.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <algorithm>

namespace kelzo::provisioning {

namespace {

constexpr int kIconGap = 3;

} // namespace

AvIpLink::AvIpLink(const QString &address, int pixelSize, bool showIcon, int iconSize, QWidget *parent)
    : QWidget(parent), m_address(address), m_pixelSize(pixelSize), m_showIcon(showIcon), m_iconSize(iconSize),
      m_launchable(AvEndpointWebUrls::isLaunchable(address))
{
    setObjectName(QStringLiteral("avIpLink"));
    setAccessibleName(address);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (m_launchable) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setToolTip(QStringLiteral("Open http://") + address);
    }
    // Single shot, so after the timeout the timer is inactive and the release that follows a long
    // press is not taken for a tap. The interval is the platform's own press-and-hold time.
    m_hold.setSingleShot(true);
    m_hold.setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    connect(&m_hold, &QTimer::timeout, this, [this] {
        m_held = true;
        AvIpWebLink::copyIp(this, m_address);
    });
}

// Bold glyphs can be wider, and the size policy is fixed to the hint, so the layout has to ask for
// the size again before the repaint.
void AvIpLink::setBold(bool bold)
{
    m_bold = bold;
    updateGeometry();
    update();
}

QFont AvIpLink::textFont() const
{
    QFont f = m_launchable ? monospaceFont() : font();
    f.setPixelSize(m_pixelSize);
    f.setBold(m_bold);
    return f;
}

// Text 90 wide and 15 high with a 12 px icon gives 90 + 3 + 12 + 2 = 107 by 17. The last 2 are one
// pixel on each side, which is why paintEvent() starts at x = 1.
QSize AvIpLink::sizeHint() const
{
    const QFontMetrics fm(textFont());
    int w = fm.horizontalAdvance(m_address);
    int h = fm.height() + 2;
    if (showsIcon()) {
        w += kIconGap + m_iconSize;
        h = std::max(h, m_iconSize);
    }
    return {w + 2, h};
}

void AvIpLink::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QFont f = textFont();
    p.setFont(f);
    const QFontMetrics fm(f);
    const ColorScheme c = colorScheme();
    const int baseline = (height() - fm.height()) / 2 + fm.ascent();
    const int textWidth = fm.horizontalAdvance(m_address);
    p.setPen(m_launchable ? c.primary : palette().color(QPalette::WindowText));
    p.drawText(1, baseline, m_address);
    if (!m_launchable)
        return;
    QColor line = c.primary;
    line.setAlphaF(0.45f);
    p.setPen(QPen(line, 1));
    p.drawLine(1, baseline + 2, 1 + textWidth, baseline + 2);
    if (showsIcon()) {
        QColor ink = c.primary;
        ink.setAlphaF(0.85f);
        const QPixmap icon = materialIconPixmap(QStringLiteral("open_in_new"), m_iconSize, ink, devicePixelRatioF());
        p.drawPixmap(1 + textWidth + kIconGap, (height() - m_iconSize) / 2, icon);
    }
    if (hasFocus()) {
        p.setPen(QPen(c.primary, 1, Qt::DotLine));
        // One pixel less on the right and bottom, because a one-pixel outline would otherwise fall
        // just outside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void AvIpLink::mousePressEvent(QMouseEvent *event)
{
    if (!m_launchable) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Other buttons are accepted too, so they do not reach the parent, but only the left one
    // starts the timer.
    event->accept();
    if (event->button() == Qt::LeftButton) {
        m_held = false;
        m_hold.start();
    }
}

void AvIpLink::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_launchable) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const bool tap = m_hold.isActive();
    m_hold.stop();
    // Letting go outside the widget cancels the tap.
    if (tap && !m_held && rect().contains(event->position().toPoint()))
        AvIpWebLink::open(this, m_address);
}

void AvIpLink::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_launchable) {
        QWidget::contextMenuEvent(event);
        return;
    }
    event->accept();
    // Ends a press still in progress, so the address is not copied a second time by the timeout,
    // nor opened by the release.
    m_hold.stop();
    AvIpWebLink::copyIp(this, m_address);
}

void AvIpLink::keyPressEvent(QKeyEvent *event)
{
    if (m_launchable && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        event->accept();
        AvIpWebLink::open(this, m_address);
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace kelzo::provisioning
