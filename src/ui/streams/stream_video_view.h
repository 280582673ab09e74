#pragma once

// Shows a stream player's picture scaled into its box on black. Several views
// may show one player; the player renders once for all of them.
#include "core/streams/stream_video_player.h"
#include "ui/streams/box_fit.h"

#include <QPointer>
#include <QWidget>

namespace kelzo::streams {

class StreamVideoView : public QWidget
{
    Q_OBJECT
public:
    StreamVideoView(StreamVideoPlayer *player, BoxFit fit, QWidget *parent = nullptr);
    StreamVideoPlayer *player() const { return m_player; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<StreamVideoPlayer> m_player;
    BoxFit m_fit;
};

} // namespace kelzo::streams
