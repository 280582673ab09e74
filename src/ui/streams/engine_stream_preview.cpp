/*
 * Runs one stream through a player and draws its state with two overlays, one for loading and one
 * for failure. initPlayer starts an attempt; player signals and timers then lead to playing, to
 * scheduleReconnect, or to failPermanently. An attempt is known by the value of m_initGeneration
 * at its start, and callbacks carrying an older value do nothing. Retries wait while the
 * application is in the background or the widget is hidden. Signals to the owner are emitted on a
 * later turn of the event loop, never from inside the call that caused them.
 */
#include "ui/streams/engine_stream_preview.h"

#include "core/streams/stream_engine_registry.h"
#include "core/streams/stream_host_lookup.h"
#include "core/streams/stream_mpv_options.h"
#include "core/streams/stream_status.h"
#include "ui/streams/stream_overlay.h"
#include "ui/streams/stream_video_view.h"
#include "ui/widgets/detach_shown.h"

#include <QDebug>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

namespace kelzo::streams {

namespace {
// Replaces the policy's open time-out for UDP.
constexpr int kUdpOpenTimeout_ms = 90000;
// Counted from the moment the player reports playing. It ends a UDP attempt before the 90 s open
// time-out does, provided playing began within the first 70 s.
constexpr int kUdpKeyframeTimeout_ms = 20000;
constexpr int kStallTimeout_ms = 14000;
constexpr int kHostProbeTimeout_ms = 8000;
const QColor kFailedBox(0x12, 0x12, 0x12);

void log(const QString &line)
{
    // Redaction happens here, so callers pass addresses and player messages as they are.
    qDebug().noquote() << QStringLiteral("[stream] ") + redactStreamUrl(line);
}
} // namespace

QString EngineStreamPreview::labelFor(StreamPreviewProtocol kind)
{
    switch (kind) {
    case StreamPreviewProtocol::rtsp: return QStringLiteral("RTSP");
    case StreamPreviewProtocol::rtmp: return QStringLiteral("RTMP");
    case StreamPreviewProtocol::hls: return QStringLiteral("HLS");
    case StreamPreviewProtocol::dash: return QStringLiteral("DASH");
    case StreamPreviewProtocol::udp: return QStringLiteral("UDP");
    case StreamPreviewProtocol::http: return QStringLiteral("HTTP");
    case StreamPreviewProtocol::other: break;
    }
    return QStringLiteral("Stream");
}

// The overlays must exist before initPlayer, which calls rebuild, and m_foreground must be set
// before it too, since a host that fails the first check arms a retry at once.
EngineStreamPreview::EngineStreamPreview(StreamEngineRegistry &engines, const QString &url, BoxFit fit,
                                         const QString &optionText, const StreamPreviewLoadPolicy &policy,
                                         const QString &label, QWidget *parent)
    : QWidget(parent), m_engines(engines), m_url(url.trimmed()), m_fit(fit), m_optionText(optionText), m_policy(policy), m_label(label),
      m_kind(StreamPreviewUrlTypes::classify(url))
{
    m_overlay = new StreamOverlay(QColor(0, 0, 0, int(255 * 0.54)), this);
    m_failure = new StreamOverlay(kFailedBox, this);
    m_failure->hide();
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &EngineStreamPreview::onApplicationStateChanged);
    const Qt::ApplicationState state = QGuiApplication::applicationState();
    m_foreground = state == Qt::ApplicationActive || state == Qt::ApplicationInactive;
    initPlayer();
    // With an empty address initPlayer returns before drawing anything, so the first state is
    // drawn here.
    rebuild();
}

EngineStreamPreview::~EngineStreamPreview()
{
    // Keeps application state changes from reaching a preview that is being torn down.
    disconnect(qApp, nullptr, this, nullptr);
    disposePlayerResources();
    if (m_player) {
        // The view was built on a raw pointer to the player, so it goes first.
        delete m_view;
        m_view = nullptr;
        m_player->dispose();
        m_player.reset();
    }
}

void EngineStreamPreview::setPolicy(const StreamPreviewLoadPolicy &policy)
{
    // Only the drawing changes at once. A timer already running keeps its duration; new time-outs
    // and attempt limits count the next time they are read.
    m_policy = policy;
    rebuild();
}

void EngineStreamPreview::retryNow()
{
    if (m_url.isEmpty())
        return;
    // Must come before initPlayer: with attempts still counted, isReconnecting would replace the
    // "Initializing" status by the reconnect label.
    m_backoff.reset();
    m_hostNotFound = false;
    m_playedOnce = false;
    m_firstFrame = false;
    initPlayer();
}

void EngineStreamPreview::initPlayer()
{
    if (m_url.isEmpty())
        return;
    // Ends the previous attempt and raises the generation, so the number has to be read after this
    // line.
    disposePlayerResources();
    const int g = m_initGeneration;
    m_playedOnce = false;
    m_firstFrame = false;
    m_isUdp = m_kind == StreamPreviewProtocol::udp;
    m_failed = false;
    m_lastError.reset();
    rebuild();
    notifyLoadStatus(m_isUdp ? StreamStatus::joiningMulticast : QStringLiteral("Initializing ") + m_label + QStringLiteral("…"), g);
    notifyStatus(g);

    if (const auto problem = streamUrlProblem(m_url)) {
        log(QStringLiteral("Stream preview rejected URL: ") + *problem);
        // An address with a problem cannot improve by waiting, so no retry is armed.
        failPermanently(*problem, *problem);
        return;
    }
    if (const auto reason = unresolvableStreamHostReason(m_url)) {
        log(QStringLiteral("Stream preview host preflight failed: ") + *reason);
        m_lastError = *reason;
        // An unknown host may turn up later, so this goes to the back-off, marked so that the next
        // retry looks the host up before opening.
        scheduleReconnect(QStringLiteral("host_preflight"), *reason, true);
        return;
    }
    const StreamEngineOptionsMapping mapping = streamVideoOptionsFromMpvText(m_optionText, m_kind);
    if (!mapping.unsupported.isEmpty())
        log(QStringLiteral("Stream preview: ignoring unsupported options ") + mapping.unsupported.join(QStringLiteral(", ")));
    // Player and view are created once and reused by later attempts. The view is lowered so that
    // the overlays stay above it.
    if (!m_player) {
        m_player = m_engines.createPlayer();
        m_view = new StreamVideoView(m_player.get(), m_fit, this);
        m_view->setGeometry(rect());
        m_view->lower();
    }
    if (g != m_initGeneration)
        return;
    StreamVideoPlayer *p = m_player.get();
    // Connected before open, so that a signal sent from inside open is not lost. The handlers
    // carry g and the connections are dropped when the attempt is disposed of.
    m_subscriptions << connect(p, &StreamVideoPlayer::playingChanged, this, [this, g](bool v) { onPlaying(g, v); });
    m_subscriptions << connect(p, &StreamVideoPlayer::firstFrame, this, [this, g](int w) { onFirstFrame(g, w); });
    m_subscriptions << connect(p, &StreamVideoPlayer::errorOccurred, this,
                               [this, g](const QString &e) { onPlayerError(g, e); });
    notifyLoadStatus(m_isUdp ? StreamStatus::joiningMulticast : QStringLiteral("Opening ") + m_label + QStringLiteral("…"), g);
    notifyStatus(g);
    // Set before open: if a handler ends the attempt during that call, disposePlayerResources
    // still sees a player to stop.
    m_active = true;
    rebuild();
    p->open(m_url, mapping.options);
    // If open reported an error directly, scheduleReconnect has already moved to another
    // generation. Arming the time-out now would time an attempt that is over.
    if (g != m_initGeneration)
        return;
    // The policy counts in seconds and the timer in milliseconds, so 12 becomes 12000. Only the
    // first frame satisfies this time-out; playing alone does not.
    arm(m_openTimeout, m_isUdp ? kUdpOpenTimeout_ms : m_policy.openTimeoutSeconds * 1000, [this, g] {
        if (g == m_initGeneration && !m_firstFrame)
            scheduleReconnect(m_isUdp ? QStringLiteral("open_timeout_no_keyframe") : QStringLiteral("open_timeout_no_frame"));
    });
}

void EngineStreamPreview::onPlaying(int g, bool playing)
{
    if (g != m_initGeneration)
        return;
    if (playing) {
        cancel(m_stall);
        m_playedOnce = true;
        // Playing without a picture does not clear the back-off. Otherwise a stream that starts
        // but never shows a frame would never reach the attempt limit.
        if (m_firstFrame)
            m_backoff.reset();
        m_hostNotFound = false;
        if (m_firstFrame) {
            cancel(m_openTimeout);
        } else if (m_isUdp) {
            // UDP can report playing before a decodable picture arrives, so it gets its own wait
            // for the first frame. The open time-out keeps running beside it.
            arm(m_udpKeyframe, kUdpKeyframeTimeout_ms, [this, g] {
                if (g == m_initGeneration && !m_firstFrame)
                    scheduleReconnect(QStringLiteral("udp_keyframe_timeout"));
            });
        }
        m_playing = true;
        rebuild();
        notifyLoadStatus(!m_isUdp || m_firstFrame ? QStringLiteral("Streaming (") + m_label + QLatin1Char(')')
                                                  : StreamStatus::waitingForKeyframe,
                         g);
        notifyStatus(g);
        return;
    }
    m_playing = false;
    rebuild();
    notifyLoadStatus(!m_isUdp || m_firstFrame ? StreamStatus::waitingForFrames : StreamStatus::waitingForKeyframe, g);
    notifyStatus(g);
    cancel(m_stall);
    // Not playing counts as a stall only after the stream has played in this attempt; before that
    // the open time-out is in charge. Playing again within 14 s cancels the timer.
    if (m_playedOnce && m_policy.reconnectOnStall)
        arm(m_stall, kStallTimeout_ms, [this, g] {
            if (g == m_initGeneration)
                scheduleReconnect(QStringLiteral("stall_after_playing_false"));
        });
}

void EngineStreamPreview::onFirstFrame(int g, int width)
{
    // Reports without a width, and repeats after the first frame, are ignored, so videoSize goes
    // out at most once per attempt.
    if (g != m_initGeneration || width <= 0 || m_firstFrame)
        return;
    m_firstFrame = true;
    cancel(m_openTimeout);
    cancel(m_udpKeyframe);
    m_backoff.reset();
    m_hostNotFound = false;
    const int height = m_player ? m_player->state().height.value_or(0) : 0;
    // If the frame came before the playing report, onPlaying sends the status later, as it then
    // finds m_firstFrame set.
    if (m_playing) {
        rebuild();
        notifyLoadStatus(QStringLiteral("Streaming (") + m_label + QLatin1Char(')'), g);
        notifyStatus(g);
    }
    // Like every report, on the next turn: its receiver may store the layout
    // and build this preview's page anew, which must not happen mid-call.
    // A source changed meanwhile makes it the old stream's size: dropped.
    if (height > 0)
        QTimer::singleShot(0, this, [this, g, width, height] {
            if (g == m_initGeneration)
                Q_EMIT videoSize(width, height);
        });
}

void EngineStreamPreview::onPlayerError(int g, const QString &raw)
{
    if (g != m_initGeneration)
        return;
    const QString e = raw.trimmed();
    if (e.isEmpty())
        return;
    // Once UDP has played or shown a frame, its errors are passed over and recovery is left to the
    // timers. Passed-over errors are not kept in m_lastError either.
    const bool softUdp = m_isUdp && (m_playedOnce || m_firstFrame || isSoftUdpMpegTsJoinError(e));
    if (softUdp || isSoftLiveStreamSeekError(e))
        return;
    m_lastError = e;
    scheduleReconnect(QStringLiteral("player_error"), e);
}

// The message is the given one, else the last player error, else empty. A message that maps to a
// terminal status ends the preview whatever attempts remain; otherwise the attempt limit is
// checked, and then the next retry is armed.
void EngineStreamPreview::scheduleReconnect(const QString &reasonCode, std::optional<QString> given, bool hostNotFound)
{
    if (m_url.isEmpty())
        return;
    const QString message = given.value_or(m_lastError.value_or(QString())).trimmed();
    if (const auto terminal = terminalStatusForStreamOpenError(message)) {
        log(QStringLiteral("Stream preview permanent error (") + reasonCode + QStringLiteral("): ") + message);
        failPermanently(message, *terminal);
        return;
    }
    // Has to come before armReconnectTimer, because disposal also cancels the retry timer and
    // clears m_retryPending.
    disposePlayerResources();
    // With a limit of 3, the preview fails here once the back-off's attempt count stands at 3. An
    // unset limit means retrying without end.
    if (m_policy.maxReconnectAttempts && m_backoff.attempt() >= *m_policy.maxReconnectAttempts) {
        failPermanently(message.isEmpty() ? StreamStatus::streamError : message, StreamStatus::streamError);
        return;
    }
    // Worked out anew for each failure, so a different error after a host failure leads back to a
    // plain reopen without a lookup.
    m_hostNotFound = hostNotFound || (!message.isEmpty() && isPermanentStreamHostError(message));
    const int delay_ms = m_backoff.next_ms();
    log(QStringLiteral("Stream preview reconnect #") + QString::number(m_backoff.attempt()) + QStringLiteral(" in ")
        + QString::number(delay_ms) + QStringLiteral("ms (") + reasonCode + QLatin1Char(')'));
    m_failed = false;
    m_playing = false;
    rebuild();
    notifyLoadStatus(reconnectStatusLabel());
    notifyStatus();
    armReconnectTimer(delay_ms);
}

QString EngineStreamPreview::reconnectStatusLabel() const
{
    if (m_hostNotFound)
        return StreamStatus::unavailableHostNotFound;
    // Counts below 3 read as reconnecting; from 3 on the stream is called unavailable, though
    // retries go on.
    return m_backoff.attempt() < 3 ? StreamStatus::reconnecting : StreamStatus::unavailableRetrying;
}

void EngineStreamPreview::armReconnectTimer(int delay_ms)
{
    cancel(m_reconnect);
    // Recorded even when no timer may start, so that onRetryGateChanged can run the retry once the
    // preview is visible and in the foreground.
    m_retryPending = true;
    if (m_foreground && m_visible)
        arm(m_reconnect, delay_ms, [this] {
            // Clears the pointer, since onRetryGateChanged takes a set m_reconnect to mean that a
            // retry is still being timed.
            cancel(m_reconnect);
            runPendingRetry();
        });
}

void EngineStreamPreview::runPendingRetry()
{
    if (m_hostNotFound)
        if (const auto host = probeHost(m_url)) {
            detach(probeHostThenOpen(*host), QStringLiteral("[stream] looking up the stream's host"));
            return;
        }
    initPlayer();
}

// Looks the host up without touching the player, and opens the stream only when the name resolves.
// The host is taken by value because the coroutine outlives the caller's local variable.
QCoro::Task<> EngineStreamPreview::probeHostThenOpen(QString host)
{
    // The preview may be destroyed, or start another attempt, while the lookup is suspended. The
    // pointer and the generation are both checked before any member is used again.
    QPointer<EngineStreamPreview> self(this);
    const int g = m_initGeneration;
    // Without this, hiding and showing the preview during the lookup would start a second one.
    m_retryPending = false;
    bool resolved = false;
    try {
        resolved = co_await streamHostResolves(host, kHostProbeTimeout_ms);
    } catch (...) {
        resolved = false;
    }
    if (!self || g != m_initGeneration)
        co_return;
    if (resolved) {
        if (m_foreground && m_visible)
            initPlayer();
        else
            m_retryPending = true;
        co_return;
    }
    // m_hostNotFound stays set, so the next retry is a lookup again and not an open.
    const int delay_ms = m_backoff.next_ms();
    log(QStringLiteral("Stream preview host ") + host + QStringLiteral(" still unresolved; probe #")
        + QString::number(m_backoff.attempt()) + QStringLiteral(" in ") + QString::number(delay_ms) + QStringLiteral("ms"));
    notifyLoadStatus(reconnectStatusLabel());
    armReconnectTimer(delay_ms);
}

// The message goes out through errorMessage, while the status goes to loadStatus and the failure
// box. No timer is left behind, and a return to the foreground skips failed previews, so only
// retryNow starts again.
void EngineStreamPreview::failPermanently(const QString &message, const QString &status)
{
    disposePlayerResources();
    m_lastError = message;
    m_terminalStatus = status;
    m_failed = true;
    m_playing = false;
    rebuild();
    notifyLoadStatus(status);
    notifyStatus();
}

void EngineStreamPreview::disposePlayerResources()
{
    // Outdates every callback of the attempt, including reports already queued with its
    // generation.
    ++m_initGeneration;
    cancel(m_stall);
    cancel(m_openTimeout);
    cancel(m_udpKeyframe);
    cancel(m_reconnect);
    m_retryPending = false;
    // Disconnected before the stop below, so that the player's own report of stopping is not taken
    // for a stall.
    for (const auto &c : std::as_const(m_subscriptions))
        disconnect(c);
    m_subscriptions.clear();
    // m_active is set only once a player exists, so the pointer needs no check of its own. Player
    // and view stay for the next attempt.
    if (m_active) {
        m_active = false;
        m_player->stop();
    }
}

// The gate is open while the preview is both visible and in the foreground. Closing it drops the
// timer but keeps m_retryPending; opening it retries at once. A 10 s delay interrupted after 2 s
// is therefore not resumed for the other 8.
void EngineStreamPreview::onRetryGateChanged()
{
    if (m_foreground && m_visible) {
        if (m_retryPending && !m_reconnect)
            runPendingRetry();
    } else {
        cancel(m_reconnect);
    }
}

void EngineStreamPreview::onApplicationStateChanged(Qt::ApplicationState state)
{
    const bool foreground = state == Qt::ApplicationActive || state == Qt::ApplicationInactive;
    // Going to the background stops a running or opening stream, whereas hiding the widget only
    // holds its retries. The connections and the stall timer remain, but the raised generation
    // makes them do nothing.
    if (!foreground && (m_active || m_openTimeout || m_udpKeyframe)) {
        ++m_initGeneration;
        cancel(m_openTimeout);
        cancel(m_udpKeyframe);
        m_playedOnce = false;
        m_firstFrame = false;
        if (m_active) {
            m_active = false;
            m_player->stop();
        }
        if (!m_url.isEmpty() && !m_failed)
            m_retryPending = true;
    }
    if (foreground != m_foreground) {
        m_foreground = foreground;
        // A host known to be missing is left out here, so that the gate below leads it through the
        // lookup. When initPlayer does run it clears the pending retry, and the gate does not open
        // the stream twice.
        if (foreground && !m_active && m_visible && !m_failed && !m_url.isEmpty() && !m_hostNotFound)
            initPlayer();
    }
    onRetryGateChanged();
}

void EngineStreamPreview::setVisibleForRetry(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    onRetryGateChanged();
}

void EngineStreamPreview::showEvent(QShowEvent *)
{
    setVisibleForRetry(true);
}

void EngineStreamPreview::hideEvent(QHideEvent *)
{
    setVisibleForRetry(false);
}

void EngineStreamPreview::notifyLoadStatus(const QString &status, std::optional<int> generation)
{
    // The text is chosen now and sent later. While reconnecting, the reconnect label replaces what
    // the caller passed, so "Opening RTSP…" is not shown during a second attempt.
    const QString shown = isReconnecting() ? reconnectStatusLabel() : status;
    QTimer::singleShot(0, this, [this, shown, generation] {
        // Reports tied to an attempt are dropped if another has begun. Those without a generation
        // always go out while the preview exists.
        if (generation && *generation != m_initGeneration)
            return;
        Q_EMIT loadStatus(shown);
    });
}

void EngineStreamPreview::notifyStatus(std::optional<int> generation)
{
    const bool failed = m_failed;
    const QString error = m_lastError.value_or(QString());
    // UDP counts as live only after its first frame, the others as soon as they play.
    const bool live = m_playing && (!m_isUdp || m_firstFrame);
    QTimer::singleShot(0, this, [this, failed, error, live, generation] {
        if (generation && *generation != m_initGeneration)
            return;
        // The first report may end this preview (its switcher drops it).
        const QPointer<EngineStreamPreview> self(this);
        Q_EMIT errorMessage(failed ? (error.isEmpty() ? QStringLiteral("Playback failed") : redactStreamUrl(error)) : QString());
        if (self)
            Q_EMIT livePlaying(live);
    });
}

void EngineStreamPreview::arm(QTimer *&timer, int delay_ms, std::function<void()> fired)
{
    cancel(timer);
    timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, std::move(fired));
    timer->start(delay_ms);
}

// Often reached from the timer's own timeout handler, so the timer is deleted later rather than
// here. The null pointer is what other methods read as "not armed".
void EngineStreamPreview::cancel(QTimer *&timer)
{
    if (!timer)
        return;
    timer->stop();
    timer->disconnect();
    timer->deleteLater();
    timer = nullptr;
}

QString EngineStreamPreview::overlayText() const
{
    if (isReconnecting())
        return reconnectStatusLabel();
    if (m_isUdp && m_playing && !m_firstFrame && !m_failed)
        return StreamStatus::waitingForKeyframe;
    return StreamStatus::connecting;
}

// Redraws from the current flags alone and can be called at any time after the overlays exist. A
// failure hides everything else; without showFailure it is a plain box with no text or icon.
void EngineStreamPreview::rebuild()
{
    if (m_failed) {
        if (m_view)
            m_view->hide();
        m_overlay->hide();
        m_failure->show();
        m_failure->raise();
        if (m_policy.showFailure) {
            const bool calm = StreamPreviewTerminalStatus::isCalm(m_terminalStatus);
            m_failure->setChrome(m_terminalStatus, calm ? QStringLiteral("lock") : QStringLiteral("videocam_off"), !calm);
        } else {
            m_failure->setChrome(QString(), QString(), false);
        }
        return;
    }
    m_failure->hide();
    const bool showing = m_player && m_active;
    if (m_view)
        m_view->setVisible(showing);
    // The loading overlay stays until the stream plays, and for UDP until the first frame, because
    // playing there may still mean an empty picture.
    const bool overlay = m_policy.showLoadingOverlay && (!showing || !m_playing || (m_isUdp && !m_firstFrame));
    m_overlay->setVisible(overlay);
    if (overlay) {
        m_overlay->setChrome(overlayText(), QStringLiteral("videocam"), false);
        m_overlay->raise();
    }
}

void EngineStreamPreview::resizeEvent(QResizeEvent *)
{
    // No layout manages these children, so they are sized by hand; the view does not exist before
    // the first open.
    if (m_view)
        m_view->setGeometry(rect());
    m_overlay->setGeometry(rect());
    m_failure->setGeometry(rect());
}

} // namespace kelzo::streams
