/*
 * Runs stream changes as a state machine over three stacked layers: the blurred hold picture, the
 * live player and the status overlay. setUrl passes through a short delay to applyUrlChange, which
 * replaces the player directly or, if something has played, starts a switch. A playing report then
 * starts the hold timer, whose end starts the crossfade, and finishCrossfade makes the new address
 * the shown one. Errors, terminal statuses and the watchdog lead to abortSwitch, which goes back
 * to the shown address. updateLayers works out what is visible from phase, hold picture and
 * status.
 */
#include "ui/streams/stream_preview_switcher.h"

#include "core/streams/stream_status.h"
#include "ui/streams/stream_overlay.h"
#include "ui/streams/stream_preview_player.h"

#include <QDebug>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

namespace kelzo::streams {

namespace {
// Each new address restarts this delay, so changes at 0, 50 and 100 ms lead to one change at 180
// ms, with the last address.
constexpr int kUrlDebounce_ms = 80;
// A blank address waits longer, so a source that goes blank briefly before naming its next stream
// doesn't lose its picture.
constexpr int kEmptyClear_ms = 120;
// Counts from the moment a switch leaves idle; another address taken up during the switch does not
// restart it.
constexpr int kWatchdog_ms = 25000;
const QString kSwitching = QStringLiteral("Switching source…");

// A soft blur of about sigma 5: down to a sixth and back up, smoothly.
QImage blurred(const QImage &source)
{
    if (source.isNull())
        return {};
    // A 1920 by 1080 picture shrinks to 320 by 180; the lower bound keeps a tiny picture from
    // shrinking to nothing.
    const QSize small = (source.size() / 6).expandedTo(QSize(1, 1));
    return source.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .scaled(source.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
} // namespace

// The last picture of the old stream, blurred under a dark veil.
class StreamPreviewSwitcher::HoldLayer : public QWidget
{
public:
    explicit HoldLayer(QWidget *parent) : QWidget(parent)
    {
        chrome = new StreamOverlay(Qt::transparent, this);
    }
    void setImage(const QImage &image, BoxFit fit)
    {
        // The blur is made once here, so that repaints only draw the finished picture.
        m_image = image.isNull() ? QImage() : blurred(image);
        m_fit = fit;
        update();
    }
    StreamOverlay *chrome;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        painter.setClipRect(rect());
        painter.drawImage(fittedRect(m_image.size(), rect(), m_fit), m_image);
        // The veil has alpha 89, from 255 * 0.35 = 89.25.
        painter.fillRect(rect(), QColor(0, 0, 0, int(255 * 0.35)));
    }
    void resizeEvent(QResizeEvent *) override { chrome->setGeometry(rect()); }

private:
    QImage m_image;
    BoxFit m_fit = BoxFit::cover;
};

// The first address counts as both shown and live, so it loads in idle without a switch.
StreamPreviewSwitcher::StreamPreviewSwitcher(StreamEngineRegistry &engines, const QString &url, BoxFit fit,
                                             const QString &optionText, int crossfade_ms, int holdBeforeCrossfade_ms,
                                             QWidget *parent)
    : QWidget(parent), m_engines(engines), m_inputUrl(url), m_fit(fit), m_optionText(optionText), m_crossfade_ms(crossfade_ms),
      m_hold_ms(holdBeforeCrossfade_ms), m_shownUrl(url.trimmed()), m_liveUrl(url.trimmed())
{
    if (!m_shownUrl.isEmpty())
        m_status = QStringLiteral("Resolving stream URL…");
    auto makeTimer = [this] {
        auto *t = new QTimer(this);
        t->setSingleShot(true);
        return t;
    };
    m_urlChange = makeTimer();
    m_emptyClear = makeTimer();
    m_holdTimer = makeTimer();
    m_watchdog = makeTimer();
    connect(m_urlChange, &QTimer::timeout, this, [this] {
        // The pending address is taken out before it is applied, so one that arrives meanwhile is
        // not wiped afterwards.
        const std::optional<QString> pending = std::exchange(m_pendingUrl, std::nullopt);
        if (pending)
            applyUrlChange(*pending);
    });
    connect(m_emptyClear, &QTimer::timeout, this, [this] {
        if (m_inputUrl.trimmed().isEmpty())
            applyUrlChange(QString());
    });
    connect(m_holdTimer, &QTimer::timeout, this, [this] {
        if (m_phase == Phase::switching && m_livePlaying)
            beginCrossfade();
    });
    connect(m_watchdog, &QTimer::timeout, this, [this] {
        if (m_phase != Phase::idle)
            abortSwitch(QStringLiteral("Switch timed out"));
    });
    m_fadeAnimation = new QVariantAnimation(this);
    m_fadeAnimation->setStartValue(0.0);
    m_fadeAnimation->setEndValue(1.0);
    m_fadeAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_fadeAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_fade = v.toDouble();
        // Outside the crossfade updateLayers alone sets the opacity; a stray value from the
        // animation must not change it.
        if (m_phase == Phase::crossfading)
            m_liveOpacity->setOpacity(m_fade);
    });
    connect(m_fadeAnimation, &QVariantAnimation::finished, this, &StreamPreviewSwitcher::finishCrossfade);

    m_holdLayer = new HoldLayer(this);
    m_liveLayer = new QWidget(this);
    m_liveOpacity = new QGraphicsOpacityEffect(m_liveLayer);
    m_liveOpacity->setEnabled(false);
    m_liveLayer->setGraphicsEffect(m_liveOpacity);
    m_statusOverlay = new StreamOverlay(QColor(0, 0, 0, int(255 * 0.55)), this);
    rebuildLivePlayer();
    updateLayers();
}

StreamPreviewSwitcher::~StreamPreviewSwitcher()
{
    // The animation is a child, deleted only by the base class after this class's members are
    // gone, so it must not call back here any more.
    m_fadeAnimation->disconnect(this);
    m_fadeAnimation->stop();
}

StreamPreviewLoadPolicy StreamPreviewSwitcher::policyForPhase() const
{
    StreamPreviewLoadPolicy policy;
    // A stream being switched to gets a bounded open time and number of attempts, so that its
    // failure is reported and the old stream can return.
    if (m_phase != Phase::idle) {
        policy.reconnectOnStall = false;
        policy.openTimeoutSeconds = 15;
        policy.maxReconnectAttempts = 3;
    }
    return policy.copyWith(false, false);
}

void StreamPreviewSwitcher::setUrl(const QString &url)
{
    if (url == m_inputUrl)
        return;
    m_inputUrl = url;
    scheduleUrlChange(url);
}

bool StreamPreviewSwitcher::urlChangePending() const
{
    return m_urlChange->isActive() || m_emptyClear->isActive();
}

void StreamPreviewSwitcher::setOptionText(const QString &optionText)
{
    if (optionText == m_optionText)
        return;
    m_optionText = optionText;
    // The new player keeps the current address and phase; no hold picture is taken for a change of
    // options.
    bumpPlayerKey();
    m_livePlaying = false;
    updateLayers();
    reportPlaying(false);
}

void StreamPreviewSwitcher::retryNow()
{
    if (m_liveUrl.isEmpty() || m_phase != Phase::idle || !m_live)
        return;
    ++m_retryToken;
    m_live->retryNow();
    m_livePlaying = false;
    m_status = StreamStatus::reconnecting;
    updateLayers();
    reportStatus(m_status);
}

void StreamPreviewSwitcher::scheduleUrlChange(const QString &url)
{
    m_pendingUrl = url;
    m_urlChange->stop();
    // A blank address takes the longer wait only while something is shown. A real address cancels
    // that wait, so blank at 0 ms and a new address at 100 ms give one direct change at 180 ms.
    if (!url.trimmed().isEmpty() || m_shownUrl.trimmed().isEmpty()) {
        m_emptyClear->stop();
        m_urlChange->start(kUrlDebounce_ms);
    } else {
        m_emptyClear->start(kEmptyClear_ms);
    }
}

void StreamPreviewSwitcher::applyUrlChange(const QString &raw)
{
    const QString url = raw.trimmed();
    // An address that changes and comes back within the delay, such as A to B to A, ends here and
    // leaves the player running.
    if (m_phase == Phase::idle && url == m_shownUrl) {
        if (url != m_liveUrl) {
            m_liveUrl = url;
            if (m_live)
                m_live->setSource(url, m_optionText);
            else
                rebuildLivePlayer();
        }
        return;
    }
    const int s = ++m_switchSequence;
    if (url.isEmpty()) {
        m_holdTimer->stop();
        m_shownUrl.clear();
        // Must be blank before bumpPlayerKey, which then deletes the player and makes no new one.
        m_liveUrl.clear();
        setPhase(Phase::idle);
        bumpPlayerKey();
        m_switchError.reset();
        m_livePlaying = false;
        m_status = QStringLiteral("No stream URL resolved");
        resetFade();
        dropHoldFrame();
        updateLayers();
        reportPlaying(false);
        reportStatus(m_status);
        return;
    }
    // During a switch only the target changes: the picture already held stays, and the watchdog
    // keeps its first deadline.
    if (m_phase != Phase::idle) {
        if (url == m_liveUrl)
            return;
        beginSwitch(url);
        return;
    }
    if (m_hasPlayed && !m_shownUrl.isEmpty() && url != m_shownUrl) {
        // The picture must be taken now, since beginSwitch deletes the old player. A stream that
        // isn't playing has none worth holding, so the switch runs with a null picture.
        QImage hold = m_livePlaying ? captureHoldFrame() : QImage();
        // A newer change applied during the capture wins.
        if (s != m_switchSequence)
            return;
        m_holdFrame = hold;
        m_holdLayer->setImage(hold, m_fit);
        beginSwitch(url);
        armWatchdog();
        return;
    }
    // Nothing has played yet, or the preview was blank: there is no picture to keep and no stream
    // to go back to, so both addresses move at once.
    m_holdTimer->stop();
    m_shownUrl = url;
    m_liveUrl = url;
    setPhase(Phase::idle);
    m_switchError.reset();
    m_livePlaying = false;
    m_status = QStringLiteral("Resolving stream URL…");
    bumpPlayerKey();
    resetFade();
    dropHoldFrame();
    updateLayers();
    reportStatus(m_status);
}

QImage StreamPreviewSwitcher::captureHoldFrame()
{
    if (!m_live || m_live->size().isEmpty())
        return {};
    const QImage image = m_live->grab().toImage();
    if (image.isNull())
        qDebug().noquote() << "[stream] StreamPreviewSwitcher: hold frame capture failed: empty picture";
    return image;
}

void StreamPreviewSwitcher::onLoadStatus(const QString &status)
{
    m_status = status;
    updateLayers();
    // An error message that came before this status gives the better reason for the abort.
    if ((status == StreamStatus::streamError || isTerminalStreamPreviewStatus(status)) && m_phase != Phase::idle) {
        abortSwitch(m_switchError.value_or(StreamStatus::streamError));
        return;
    }
    // While a picture is held, listeners hear only that the source is switching, and during the
    // crossfade no load status at all.
    const bool hold = hasHoldFrame();
    if (m_phase == Phase::idle || !hold)
        reportStatus(status);
    else if (m_phase == Phase::switching)
        reportStatus(kSwitching);
}

void StreamPreviewSwitcher::onErrorMessage(const QString &message)
{
    // In idle no switch can fail, so the message is not kept. Otherwise it is shown over the held
    // picture and serves as the reason if the switch is aborted.
    if (m_phase == Phase::idle && !hasHoldFrame())
        m_switchError.reset();
    else
        m_switchError = message.isEmpty() ? std::nullopt : std::optional<QString>(message);
    updateLayers();
    if (m_phase != Phase::idle && !message.isEmpty() && m_status == StreamStatus::streamError)
        abortSwitch(message);
}

void StreamPreviewSwitcher::onLivePlaying(bool playing)
{
    m_livePlaying = playing;
    updateLayers();
    reportPlaying(playing);
    // Playing must last for the whole hold time. With 2000 ms, a stream that plays at 0, stops at
    // 1500 and plays again at 1800 starts to fade in at 3800. A loss during the crossfade is only
    // noted here; finishCrossfade acts on it.
    if (playing) {
        m_hasPlayed = true;
        if (m_phase == Phase::switching)
            scheduleCrossfadeAfterHold();
        else if (m_phase == Phase::idle)
            reportStatus(m_status);
    } else if (m_phase == Phase::switching) {
        m_holdTimer->stop();
    }
}

void StreamPreviewSwitcher::scheduleCrossfadeAfterHold()
{
    m_holdTimer->start(m_hold_ms);
}

void StreamPreviewSwitcher::beginCrossfade()
{
    if (m_phase != Phase::switching || m_fading)
        return;
    if (!m_livePlaying) {
        if (m_switchError)
            abortSwitch(*m_switchError);
        return;
    }
    m_holdTimer->stop();
    m_fading = true;
    setPhase(Phase::crossfading);
    // Set before updateLayers, which applies it as the opacity; a leftover value would flash the
    // new picture.
    m_fade = 0;
    updateLayers();
    // A crossfade of 0 ms runs as 1 ms, so the animation's end still leads to finishCrossfade.
    m_fadeAnimation->setDuration(qMax(1, m_crossfade_ms));
    m_fadeAnimation->start();
}

void StreamPreviewSwitcher::finishCrossfade()
{
    if (!m_fading)
        return;
    m_fading = false;
    // Only here does the new address become the shown one. Until then m_shownUrl names the old
    // stream, which is what lets abortSwitch go back.
    if (m_livePlaying && !m_switchError) {
        m_shownUrl = m_liveUrl;
        setPhase(Phase::idle);
        m_switchError.reset();
        m_watchdog->stop();
        dropHoldFrame();
        updateLayers();
        reportStatus(m_status);
        return;
    }
    abortSwitch(m_switchError.value_or(QStringLiteral("Stream lost during switch")));
}

void StreamPreviewSwitcher::armWatchdog()
{
    m_watchdog->start(kWatchdog_ms);
}

void StreamPreviewSwitcher::abortSwitch(const QString &reason)
{
    m_holdTimer->stop();
    m_watchdog->stop();
    m_fading = false;
    resetFade();
    // With A shown and B loading the target is A, so a new player is built. If the switch was
    // already heading back to A, target and live address match and the running player stays.
    const QString target = m_shownUrl.trimmed().isEmpty() ? m_liveUrl : m_shownUrl;
    // Idle comes before the rebuild, so that the restored player starts with the idle policy and
    // not the bounded one.
    setPhase(Phase::idle);
    m_switchError.reset();
    const bool newPlayer = target != m_liveUrl;
    m_liveUrl = target;
    m_livePlaying = false;
    // The reason becomes the status only when there is no shown stream to go back to.
    m_status = !m_shownUrl.trimmed().isEmpty() ? QStringLiteral("Restoring stream…")
                                               : (reason.isEmpty() ? QStringLiteral("Switch failed") : reason);
    if (newPlayer)
        bumpPlayerKey();
    dropHoldFrame();
    updateLayers();
    reportStatus(m_status);
    reportPlaying(false);
}

void StreamPreviewSwitcher::resetFade()
{
    m_fadeAnimation->stop();
    m_fade = 0;
}

void StreamPreviewSwitcher::dropHoldFrame()
{
    m_holdFrame = QImage();
    m_holdLayer->setImage(QImage(), m_fit);
}

void StreamPreviewSwitcher::setPhase(Phase phase)
{
    m_phase = phase;
    // A running player follows the phase too: after a successful crossfade it gets the idle policy
    // without being rebuilt.
    if (m_live)
        m_live->setPolicy(policyForPhase());
}

void StreamPreviewSwitcher::beginSwitch(const QString &url)
{
    m_holdTimer->stop();
    m_liveUrl = url;
    m_switchError.reset();
    m_livePlaying = false;
    m_status = kSwitching;
    // Address and phase must be set before bumpPlayerKey, since the new player is built from both.
    // m_shownUrl stays untouched as the way back.
    setPhase(Phase::switching);
    bumpPlayerKey();
    resetFade();
    updateLayers();
    reportStatus(m_status);
    reportPlaying(false);
}

void StreamPreviewSwitcher::bumpPlayerKey()
{
    ++m_playerKey;
    rebuildLivePlayer();
}

void StreamPreviewSwitcher::rebuildLivePlayer()
{
    // This also nulls the guarded pointer, so with a blank address m_live stays null; users of it
    // must test for that.
    delete m_live;
    if (m_liveUrl.isEmpty())
        return;
    m_live = new StreamPreviewPlayer(m_engines, m_liveUrl, m_fit, m_optionText, policyForPhase(), m_liveLayer);
    m_live->setGeometry(m_liveLayer->rect());
    connect(m_live, &StreamPreviewPlayer::loadStatus, this, &StreamPreviewSwitcher::onLoadStatus);
    connect(m_live, &StreamPreviewPlayer::errorMessage, this, &StreamPreviewSwitcher::onErrorMessage);
    connect(m_live, &StreamPreviewPlayer::livePlaying, this, &StreamPreviewSwitcher::onLivePlaying);
    connect(m_live, &StreamPreviewPlayer::videoSize, this, &StreamPreviewSwitcher::videoSize);
    m_live->show();
}

QString StreamPreviewSwitcher::overlayText() const
{
    // Asks about visibility relative to this widget, so the answer holds even while the window
    // itself is hidden.
    return m_statusOverlay->isVisibleTo(const_cast<StreamPreviewSwitcher *>(this)) ? m_statusOverlay->chrome()->message()
                                                                                   : QString();
}

void StreamPreviewSwitcher::updateLayers()
{
    const bool hold = hasHoldFrame();
    m_holdLayer->setVisible(hold);
    if (hold) {
        if (m_phase == Phase::switching || m_switchError)
            m_holdLayer->chrome->setChrome(m_switchError.value_or(kSwitching), QStringLiteral("videocam"),
                                           m_switchError.has_value());
        else
            m_holdLayer->chrome->setChrome(QString(), QString(), false);
    }
    if (m_phase == Phase::crossfading) {
        m_liveOpacity->setEnabled(true);
        m_liveOpacity->setOpacity(m_fade);
        m_liveLayer->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    } else if (m_phase == Phase::switching && hold) {
        // The loading player is made transparent, not hidden, so it stays a shown widget while it
        // starts up; clicks pass through it.
        m_liveOpacity->setEnabled(true);
        m_liveOpacity->setOpacity(0);
        m_liveLayer->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    } else {
        // Also taken by a switch without a held picture, where the new player loads in plain view.
        m_liveOpacity->setEnabled(false);
        m_liveLayer->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    }
    // A playing stream normally hides the overlay, but a status that mentions a keyframe still
    // shows over it.
    const bool overlay = m_phase == Phase::idle && !hold && !m_status.isEmpty()
                      && (!m_livePlaying || m_status.contains(QLatin1String("keyframe"), Qt::CaseInsensitive));
    m_statusOverlay->setVisible(overlay);
    if (overlay) {
        // Calm wins over terminal: such a status gets the lock and no error look, even if it ends
        // the stream.
        const bool calm = StreamPreviewTerminalStatus::isCalm(m_status);
        const bool terminal = isTerminalStreamPreviewStatus(m_status);
        const QString icon = calm ? QStringLiteral("lock")
                                  : (terminal || StreamPreviewRetryStatus::isRetrying(m_status)) ? QStringLiteral("videocam_off")
                                                                                                  : QStringLiteral("videocam");
        m_statusOverlay->setChrome(friendlyStatus(m_status), icon, terminal && !calm);
    }
    // With the picture at the bottom and the status on top, the live layer stays between them.
    m_holdLayer->lower();
    m_statusOverlay->raise();
}

QString StreamPreviewSwitcher::friendlyStatus(const QString &status)
{
    const QString s = status.trimmed();
    if (s.isEmpty())
        return StreamStatus::connecting;
    const QString l = s.toLower();
    // Tested before the keywords below, so a reconnecting text that also contains "opening" keeps
    // its wording.
    if (l.startsWith(QLatin1String("reconnecting")) || l.startsWith(QLatin1String("still "))
        || StreamPreviewRetryStatus::isRetrying(s))
        return s;
    if (l.contains(QLatin1String("switching")))
        return kSwitching;
    // Start-up steps share one text: "MJPEG…" becomes the connecting text unless it counts as a
    // retry, while "No stream URL resolved" matches no keyword and stays.
    for (const char *n : {"resolving", "initializing", "opening", "waiting for frames", "mjpeg", "trying media"})
        if (l.contains(QLatin1String(n)))
            return StreamStatus::connecting;
    return s;
}

void StreamPreviewSwitcher::reportStatus(const QString &status)
{
    // Sent from the event loop, so a listener that calls back into this widget finds the state
    // change complete. The text is captured by value, and destroying the widget cancels the
    // report.
    QTimer::singleShot(0, this, [this, status] { Q_EMIT statusChanged(status); });
}

void StreamPreviewSwitcher::reportPlaying(bool playing)
{
    QTimer::singleShot(0, this, [this, playing] { Q_EMIT playingChanged(playing); });
}

void StreamPreviewSwitcher::resizeEvent(QResizeEvent *)
{
    m_holdLayer->setGeometry(rect());
    m_liveLayer->setGeometry(rect());
    if (m_live)
        m_live->setGeometry(rect());
    m_statusOverlay->setGeometry(rect());
}

} // namespace kelzo::streams
