#pragma once

// One KV-719 input's stream over the whole window: the cached engine player
// or the MJPEG viewer, a title bar with a close button, a "LIVE" badge while
// a picture plays and the stream's trouble when none does. A click anywhere
// closes it.
#include "core/devices/kv719/stream_cache.h"

#include <QDialog>

namespace kelzo::streams {
class MjpegView;
class StreamOverlay;
} // namespace kelzo::streams

namespace kelzo::kv719 {

class StreamModal : public QDialog
{
    Q_OBJECT
public:
    StreamModal(const QString &address, const QString &title, StreamCache &cache, QWidget *parent = nullptr);

    QWidget *player() const { return m_player; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateStatus();

    QWidget *m_player = nullptr;
    QWidget *m_mjpegError = nullptr;
    streams::MjpegView *m_mjpeg = nullptr;
    streams::StreamOverlay *m_status = nullptr;
    QWidget *m_topBar = nullptr;
    QWidget *m_badge = nullptr;
};

// The "Stream Error" view of the modal: a red error icon above the text.
QWidget *makeStreamErrorView(QWidget *parent);

} // namespace kelzo::kv719
