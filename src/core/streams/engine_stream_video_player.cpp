#include "core/streams/engine_stream_video_player.h"

#include "core/common/detach.h"
#include "core/streams/stream_engine_registry.h"
#include "core/streams/stream_url.h"
#include "platform/kelzo_exception.h"
#include "platform/platform_services.h"

#include <QDebug>
#include <QHash>
#include <algorithm>
#include <limits>
#include <cmath>

namespace kelzo::streams {

namespace {

constexpr int kDetailLines = 3;
constexpr int kPositionPoll_ms = 500;
// A source over a connection that has not let the engine finish opening by
// then is given up on: one that answers a byte a second never runs into the
// engine's network time-out. Twice a camera's slow start, and the engine's
// time-out of a silent source comes first; a longer time-out the options
// name moves it on by as much.
constexpr int kOpenAnswer_ms = 15000;

int openDeadlineFor(const StreamVideoOptions &opening)
{
    const qint64 after = qint64(networkTimeoutOf(opening)) + kOpenAnswer_ms - kDefaultNetworkTimeout_ms;
    return int(std::clamp<qint64>(after, kOpenAnswer_ms, std::numeric_limits<int>::max()));
}

} // namespace

EngineStreamVideoPlayer::EngineStreamVideoPlayer(StreamEngineRegistry &registry) : m_registry(registry)
{
    m_openDeadline.setSingleShot(true);
    connect(&m_openDeadline, &QTimer::timeout, this, &EngineStreamVideoPlayer::onOpenOverdue);
}

EngineStreamVideoPlayer::~EngineStreamVideoPlayer()
{
    if (!m_disposed)
        dispose();
}

QImage EngineStreamVideoPlayer::picture() const
{
    return m_engine && m_frame ? m_engine->picture() : QImage();
}

void EngineStreamVideoPlayer::open(const QString &url, const StreamVideoOptions &options)
{
    if (m_disposed)
        return;
    const int g = ++m_generation;
    m_activeGeneration = g;
    m_registry.beginOpen(this, g);
    resetForNewSource();
    setCompleted(false);
    retirePlayer();

    // The last gate before the engine: only network addresses are opened.
    if (const auto problem = streamUrlProblem(url); problem || url.trimmed().isEmpty()) {
        error(g, problem.value_or(QStringLiteral("Invalid stream URL")));
        removeInFlightIfMatches(g);
        return;
    }

    StreamEnginePlayer *engine = nullptr;
    const StreamVideoOptions opening = withNetworkTimeout(options, url);
    try {
        engine = ensurePlayer();
        const EnginePlayerSetup setup = engineSetupFor(opening);
        for (const auto &[name, value] : setup.properties.items())
            engine->setProperty(name, value);
        const QStringList decoders = setup.decoders.value_or(platformDefaultDecoders());
        if (!decoders.isEmpty())
            engine->setDecoders(decoders);
        engine->setMute(true);
        engine->disableAudio();
        engine->setMedia(url.trimmed());
    } catch (const std::exception &e) {
        qDebug().noquote() << "[stream] setting up the engine player failed:" << e.what();
        error(g, QStringLiteral("Video engine unavailable"));
        removeInFlightIfMatches(g);
        return;
    }
    if (opensOverConnection(url))
        armOpenDeadline(g, openDeadlineFor(opening));
    detach(prepareAndPlay(g, engine), QStringLiteral("[stream] starting the engine player"));
}

void EngineStreamVideoPlayer::armOpenDeadline(int g, int deadline_ms)
{
    m_openDeadlineGeneration = g;
    m_openDeadline.start(deadline_ms);
}

void EngineStreamVideoPlayer::endOpenDeadline()
{
    m_openDeadline.stop();
}

void EngineStreamVideoPlayer::onOpenOverdue()
{
    const int g = m_openDeadlineGeneration;
    if (!isCurrent(g))
        return;
    error(g, QStringLiteral("Could not open stream: the source did not finish answering within %1 s")
                 .arg(m_openDeadline.interval() / 1000));
    // The open has failed: its connection goes, whatever the owner does next.
    if (isCurrent(g))
        stop();
}

QCoro::Task<> EngineStreamVideoPlayer::prepareAndPlay(int g, QPointer<StreamEnginePlayer> engine)
{
    QPointer<EngineStreamVideoPlayer> self(this);
    try {
        const int prepared = co_await engine->prepare();
        if (!self)
            co_return;
        if (isCurrent(g))
            endOpenDeadline();
        if (!isCurrent(g) || !engine) {
            removeInFlightIfMatches(g);
            co_return;
        }
        if (prepared < 0) {
            error(g, QStringLiteral("Could not open stream"));
            removeInFlightIfMatches(g);
            co_return;
        }
        const int texture = co_await engine->updateTexture();
        if (!self)
            co_return;
        if (!isCurrent(g) || !engine) {
            removeInFlightIfMatches(g);
            co_return;
        }
        const std::optional<QSize> size = co_await engine->videoSize();
        if (!self)
            co_return;
        if (g == m_generation)
            m_prepared = true;
        if (!isCurrent(g) || !engine) {
            removeInFlightIfMatches(g);
            co_return;
        }
        if (texture < 0 || !size) {
            error(g, QStringLiteral("No video in stream"));
            removeInFlightIfMatches(g);
            co_return;
        }
        m_frame = StreamVideoFrame{texture, double(size->width()), double(size->height())};
        Q_EMIT frameChanged();
        engine->setPlaybackState(EnginePlaybackState::playing);
        startPositionTimer(g);
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        qDebug().noquote() << "[stream] stream video open failed:" << e.what();
        error(g, QStringLiteral("Could not open stream"));
    }
    if (self)
        removeInFlightIfMatches(g);
}

StreamEnginePlayer *EngineStreamVideoPlayer::ensurePlayer()
{
    if (m_engine)
        return m_engine.get();
    StreamEngine *engine = m_registry.availableEngine();
    if (!engine)
        throw KelzoException(QStringLiteral("no playback engine is registered"));
    m_engine = engine->createPlayer();
    StreamEnginePlayer *p = m_engine.get();
    m_registry.adoptEngine(p, this);
    connect(p, &StreamEnginePlayer::stateChanged, this, [this](EnginePlaybackState now, EnginePlaybackState) {
        if (!eventsLive() || m_activeGeneration < 0)
            return;
        const bool playing = now == EnginePlaybackState::playing;
        if (playing)
            m_playedOnce = true;
        setPlaying(playing);
        if (now == EnginePlaybackState::stopped && m_playedOnce) {
            setCompleted(true);
            error(m_activeGeneration, QStringLiteral("Stream ended"));
        }
    });
    connect(p, &StreamEnginePlayer::mediaStatusChanged, this, [this](int now, int before) {
        if (!eventsLive() || m_activeGeneration < 0)
            return;
        setBuffering((now & EngineMediaStatus::buffering) && !(now & EngineMediaStatus::buffered));
        if (now & EngineMediaStatus::end)
            setCompleted(true);
        if ((now & EngineMediaStatus::invalid) && !(before & EngineMediaStatus::invalid))
            error(m_activeGeneration, QStringLiteral("Invalid or unsupported stream"));
    });
    connect(p, &StreamEnginePlayer::mediaEvent, this, [this](const QString &category, const QString &detail, int code) {
        if (!eventsLive() || m_activeGeneration < 0)
            return;
        if (category == QLatin1String("render.video") && detail == QLatin1String("1st_frame"))
            markFirstFrame(m_activeGeneration);
        else if (code < 0 && category.startsWith(QLatin1String("decoder.")))
            qDebug().noquote() << "[stream] stream video: " + category + QLatin1Char(' ') + detail + QStringLiteral(" (")
                    + QString::number(code) + QLatin1Char(')');
    });
    connect(p, &StreamEnginePlayer::pictureUpdated, this, [this] {
        if (eventsLive() && m_frame)
            Q_EMIT pictureUpdated();
    });
    return p;
}

void EngineStreamVideoPlayer::retirePlayer()
{
    std::unique_ptr<StreamEnginePlayer> engine = std::move(m_engine);
    m_prepared = false;
    if (!engine)
        return;
    m_registry.releaseEngine(engine.get());
    disconnect(engine.get(), nullptr, this, nullptr);
    try {
        engine->setPlaybackState(EnginePlaybackState::stopped);
        engine->dispose();
    } catch (const std::exception &e) {
        qDebug().noquote() << "[stream] disposing the engine player failed:" << e.what();
    }
    // Awaiting steps of its open still hold a guarded pointer; let them resume first.
    engine.release()->deleteLater();
}

void EngineStreamVideoPlayer::resetForNewSource()
{
    delete m_positionTimer;
    m_positionTimer = nullptr;
    endOpenDeadline();
    const bool hadFrame = m_frame.has_value();
    m_frame.reset();
    if (hadFrame)
        Q_EMIT frameChanged();
    m_playedOnce = false;
    m_firstFrameMarked = false;
    m_lastPosition_ms = -1;
    m_state.width.reset();
    m_state.height.reset();
    setPlaying(false);
    setBuffering(false);
}

void EngineStreamVideoPlayer::startPositionTimer(int g)
{
    delete m_positionTimer;
    m_positionTimer = new QTimer(this);
    m_positionTimer->setInterval(kPositionPoll_ms);
    connect(m_positionTimer, &QTimer::timeout, this, [this, g] {
        if (!isCurrent(g) || !m_engine)
            return;
        const qint64 p = m_engine->position_ms();
        if (p == m_lastPosition_ms)
            return;
        if (m_lastPosition_ms >= 0 && m_lastPosition_ms < p)
            markFirstFrame(g);
        m_lastPosition_ms = p;
        Q_EMIT positionChanged(p);
    });
    m_positionTimer->start();
}

void EngineStreamVideoPlayer::markFirstFrame(int g)
{
    if (!isCurrent(g) || m_firstFrameMarked || !m_frame)
        return;
    m_firstFrameMarked = true;
    m_state.width = int(std::lround(m_frame->width));
    m_state.height = int(std::lround(m_frame->height));
    Q_EMIT firstFrame(*m_state.width);
}

void EngineStreamVideoPlayer::setPlaying(bool v)
{
    if (v == m_state.playing)
        return;
    m_state.playing = v;
    if (!m_disposed)
        Q_EMIT playingChanged(v);
}

void EngineStreamVideoPlayer::setBuffering(bool v)
{
    if (v == m_state.buffering)
        return;
    m_state.buffering = v;
    if (!m_disposed)
        Q_EMIT bufferingChanged(v);
}

void EngineStreamVideoPlayer::setCompleted(bool v)
{
    if (v == m_state.completed)
        return;
    m_state.completed = v;
    if (!m_disposed)
        Q_EMIT completedChanged(v);
}

void EngineStreamVideoPlayer::stop()
{
    if (m_disposed)
        return;
    ++m_generation;
    m_activeGeneration = -1;
    m_registry.endOpen(this);
    resetForNewSource();
    retirePlayer();
}

void EngineStreamVideoPlayer::dispose()
{
    if (m_disposed)
        return;
    ++m_generation;
    m_activeGeneration = -1;
    m_registry.endOpen(this);
    delete m_positionTimer;
    m_positionTimer = nullptr;
    endOpenDeadline();
    m_frame.reset();
    m_disposed = true;
    retirePlayer();
    m_registry.forgetPlayer(this);
    Q_EMIT frameChanged();
    Q_EMIT closed();
}

void EngineStreamVideoPlayer::error(int g, const QString &message)
{
    if (!isCurrent(g))
        return;
    Q_EMIT errorOccurred(redactStreamUrl(withOwnEngineDetail(message)));
}

void EngineStreamVideoPlayer::removeInFlightIfMatches(int g)
{
    m_registry.endOpenIf(this, g);
}

QString EngineStreamVideoPlayer::withOwnEngineDetail(const QString &message) const
{
    const QStringList lines = m_registry.ownErrorLines(this, kDetailLines);
    if (lines.isEmpty())
        return message;
    return message + QStringLiteral(": ") + lines.join(QStringLiteral("; "));
}

bool EngineStreamVideoPlayer::isFfmpegFailureLine(const QString &line)
{
    if (!line.startsWith(QLatin1String("[ffmpeg"), Qt::CaseInsensitive))
        return false;
    const QString l = line.toLower();
    for (const char *n : {"fail", "error", "refused", "timed out", "does not resolve", "not found"})
        if (l.contains(QLatin1String(n)))
            return true;
    return false;
}

} // namespace kelzo::streams
