/*
 * Keeps the state of a single stream attempt and of the retries around it in one widget. The owner
 * gives it an address and a policy, listens to the four signals, and may restart it with retryNow.
 * Flags describe the current attempt, the generation number separates it from earlier ones, and
 * the timers end it when nothing happens.
 */
#pragma once

// The live preview of one stream through the playback engine: opens, waits
// for the first frame, tells permanent failures from passing ones, reconnects
// with back-off, probes a missing host before retrying, and holds its retries
// while the application is in the background or the preview is hidden.
#include "core/streams/stream_preview_load_policy.h"
#include "core/streams/stream_reconnect_backoff.h"
#include "core/streams/stream_url.h"
#include "core/streams/stream_video_player.h"
#include "ui/streams/box_fit.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <memory>
#include <optional>

class QTimer;

namespace kelzo::streams {

class StreamEngineRegistry;
class StreamOverlay;
class StreamVideoView;

class EngineStreamPreview : public QWidget
{
    Q_OBJECT
public:
    EngineStreamPreview(StreamEngineRegistry &engines, const QString &url, BoxFit fit, const QString &optionText,
                        const StreamPreviewLoadPolicy &policy, const QString &label, QWidget *parent = nullptr);
    ~EngineStreamPreview() override;

    void setPolicy(const StreamPreviewLoadPolicy &policy);
    // Starts over at once with a fresh back-off.
    void retryNow();

    // Facts for the hosts and tests.
    bool hasFailed() const { return m_failed; }
    bool isPlaying() const { return m_playing; }
    int reconnectAttempts() const { return m_backoff.attempt(); }
    // Null until an attempt has passed the address and host checks. The preview keeps ownership.
    StreamVideoPlayer *player() const { return m_player.get(); }
    QString overlayText() const;

    static QString labelFor(StreamPreviewProtocol kind);

Q_SIGNALS:
    void loadStatus(const QString &status);
    // Empty while the preview has not failed.
    void errorMessage(const QString &message);
    void livePlaying(bool playing);
    void videoSize(int width, int height);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void initPlayer();
    void scheduleReconnect(const QString &reasonCode, std::optional<QString> message = std::nullopt,
                           bool hostNotFound = false);
    void armReconnectTimer(int delay_ms);
    void runPendingRetry();
    QCoro::Task<> probeHostThenOpen(QString host);
    void failPermanently(const QString &message, const QString &status);
    void disposePlayerResources();
    void onRetryGateChanged();
    void onApplicationStateChanged(Qt::ApplicationState state);
    void setVisibleForRetry(bool visible);
    // True from the first counted retry until the stream plays or fails for good, so also while a
    // new attempt is opening.
    bool isReconnecting() const { return m_backoff.attempt() >= 1 && !m_playing && !m_failed; }
    QString reconnectStatusLabel() const;
    void notifyLoadStatus(const QString &status, std::optional<int> generation = std::nullopt);
    void notifyStatus(std::optional<int> generation = std::nullopt);
    void arm(QTimer *&timer, int delay_ms, std::function<void()> fired);
    static void cancel(QTimer *&timer);
    void rebuild();

    void onPlaying(int g, bool playing);
    void onFirstFrame(int g, int width);
    void onPlayerError(int g, const QString &error);

    // Held by reference, so the registry must outlive the preview's use of it.
    StreamEngineRegistry &m_engines;
    QString m_url;
    BoxFit m_fit;
    QString m_optionText;
    StreamPreviewLoadPolicy m_policy;
    QString m_label;
    StreamPreviewProtocol m_kind;

    std::unique_ptr<StreamVideoPlayer> m_player;
    // Connections of the current attempt only, emptied when it is disposed of.
    QList<QMetaObject::Connection> m_subscriptions;
    // This timer and the three below are null unless armed. Code tests the pointers for that, so
    // they are changed through arm and cancel.
    QTimer *m_openTimeout = nullptr;
    QTimer *m_udpKeyframe = nullptr;
    QTimer *m_stall = nullptr;
    QTimer *m_reconnect = nullptr;
    // The player has been told to open and not yet to stop. Unlike m_playing, this says nothing
    // about whether the stream runs.
    bool m_active = false;
    bool m_failed = false;
    std::optional<QString> m_lastError;
    // Has meaning only while m_failed is set.
    QString m_terminalStatus;
    StreamReconnectBackoff m_backoff;
    bool m_hostNotFound = false;
    // A retry is owed. With m_reconnect null, it is waiting for the preview to be visible and in
    // the foreground.
    bool m_retryPending = false;
    bool m_foreground = true;
    // Starts true, so a preview opens and retries even before it is first shown.
    bool m_visible = true;
    bool m_playedOnce = false;
    bool m_playing = false;
    bool m_firstFrame = false;
    bool m_isUdp = false;
    // Raised whenever an attempt ends. Callbacks compare their copy with it to find out whether
    // they are outdated.
    int m_initGeneration = 0;

    StreamVideoView *m_view = nullptr;
    StreamOverlay *m_overlay = nullptr;
    StreamOverlay *m_failure = nullptr;
};

} // namespace kelzo::streams
