#pragma once

// The stream player over the registered playback engine. Each open gets a
// fresh engine player and a generation number; whatever a superseded open
// reports later is dropped.
#include "core/streams/stream_video_player.h"
#include "platform/stream_engine.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>

namespace kelzo::streams {

class StreamEngineRegistry;

class EngineStreamVideoPlayer : public StreamVideoPlayer
{
    Q_OBJECT
public:
    explicit EngineStreamVideoPlayer(StreamEngineRegistry &registry);
    ~EngineStreamVideoPlayer() override;

    void open(const QString &url, const StreamVideoOptions &options) override;
    void stop() override;
    void dispose() override;

    std::optional<StreamVideoFrame> frame() const override { return m_frame; }
    const StreamVideoState &state() const override { return m_state; }
    QImage picture() const override;
    bool isDisposed() const override { return m_disposed; }

    static bool isFfmpegFailureLine(const QString &line);

private:
    bool isCurrent(int g) const { return !m_disposed && g == m_generation && g == m_activeGeneration; }
    bool eventsLive() const { return !m_disposed && m_activeGeneration == m_generation; }
    QCoro::Task<> prepareAndPlay(int g, QPointer<StreamEnginePlayer> engine);
    StreamEnginePlayer *ensurePlayer();
    void armOpenDeadline(int g, int deadline_ms);
    void endOpenDeadline();
    void onOpenOverdue();
    void retirePlayer();
    void resetForNewSource();
    void startPositionTimer(int g);
    void markFirstFrame(int g);
    void setPlaying(bool v);
    void setBuffering(bool v);
    void setCompleted(bool v);
    void error(int g, const QString &message);
    void removeInFlightIfMatches(int g);
    QString withOwnEngineDetail(const QString &message) const;

    StreamEngineRegistry &m_registry;
    std::unique_ptr<StreamEnginePlayer> m_engine;
    std::optional<StreamVideoFrame> m_frame;
    StreamVideoState m_state;
    QTimer *m_positionTimer = nullptr;
    // The end of the wait for the engine to open the current source, and the open it is for.
    QTimer m_openDeadline;
    int m_openDeadlineGeneration = -1;
    int m_generation = 0;
    int m_activeGeneration = -1;
    bool m_disposed = false;
    bool m_playedOnce = false;
    bool m_firstFrameMarked = false;
    bool m_prepared = false;
    qint64 m_lastPosition_ms = -1;
};

} // namespace kelzo::streams
