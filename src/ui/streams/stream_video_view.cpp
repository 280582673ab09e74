#include "ui/streams/stream_video_view.h"

#include <QPainter>

namespace kelzo::streams {

StreamVideoView::StreamVideoView(StreamVideoPlayer *player, BoxFit fit, QWidget *parent)
    : QWidget(parent), m_player(player), m_fit(fit)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (player) {
        connect(player, &StreamVideoPlayer::frameChanged, this, qOverload<>(&QWidget::update));
        connect(player, &StreamVideoPlayer::pictureUpdated, this, qOverload<>(&QWidget::update));
    }
}

void StreamVideoView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!m_player)
        return;
    const auto frame = m_player->frame();
    if (!frame || frame->width <= 0 || frame->height <= 0)
        return;
    const QImage picture = m_player->picture();
    if (picture.isNull())
        return;
    painter.setClipRect(rect());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(fittedRect(QSizeF(frame->width, frame->height), rect(), m_fit), picture);
}

} // namespace kelzo::streams
