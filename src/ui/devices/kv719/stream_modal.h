#pragma once

// One KV-719 input's stream over the whole window: the cached engine player
// or the MJPEG viewer, a title bar with a close button, a "LIVE" badge while
// a picture plays and the stream's trouble when none does. A click anywhere
// closes it.
#include "core/devices/kv719/stream_cache.h"

#include <QDialog>

class QLabel;
class QPushButton;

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
    void startMjpeg(const QString &address);

    QWidget *m_player = nullptr;
    QWidget *m_mjpegLoading = nullptr;
    QWidget *m_mjpegError = nullptr;
    streams::MjpegView *m_mjpeg = nullptr;
    streams::StreamOverlay *m_status = nullptr;
    QWidget *m_topBar = nullptr;
    QWidget *m_badge = nullptr;
};

// "Stream Error" in place of a picture: a red error icon above the text, the
// reason below it and, where the view takes clicks, a Retry button.
class StreamErrorView : public QWidget
{
    Q_OBJECT
public:
    StreamErrorView(bool retry, QWidget *parent);

    // Shown as shownStreamTrouble() makes it.
    void setReason(const QString &reason);
    QString reason() const;
    QPushButton *retryButton() const { return m_retry; }

Q_SIGNALS:
    void retryRequested();

private:
    QLabel *m_reason;
    QPushButton *m_retry = nullptr;
};

// A player's error as a user may see it: the addresses in it lose their
// user name, password, query and fragment, other secrets are masked.
QString shownStreamTrouble(const QString &error);

// The error view of the modal, with Retry.
QWidget *makeStreamErrorView(QWidget *parent);
// The same without Retry, for a preview a click opens in the modal.
QWidget *makeStreamErrorSummary(QWidget *parent);

} // namespace kelzo::kv719
