/*
 * Paints one flat colour over its whole area and keeps a child chrome widget stretched to that
 * same area; the chrome starts hidden and appears once setChrome gets an icon.
 */
#include "ui/streams/stream_overlay.h"

#include <QPainter>

namespace kelzo::streams {

StreamOverlay::StreamOverlay(QColor background, QWidget *parent)
    : QWidget(parent), m_background(background)
{
    m_chrome = new StreamPreviewWaitingChrome(QString(), QStringLiteral("videocam"), false, this);
    m_chrome->hide();
}

void StreamOverlay::setBackground(QColor background)
{
    m_background = background;
    update();
}

void StreamOverlay::setChrome(const QString &message, const QString &icon, bool isError)
{
    if (icon.isEmpty()) {
        // The hidden chrome keeps its last message and icon.
        m_chrome->hide();
        return;
    }
    m_chrome->set(message, icon, isError);
    m_chrome->show();
}

void StreamOverlay::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), m_background);
}

void StreamOverlay::resizeEvent(QResizeEvent *)
{
    m_chrome->setGeometry(rect());
}

} // namespace kelzo::streams
