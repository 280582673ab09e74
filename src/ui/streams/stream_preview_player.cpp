/*
 * Builds one child preview for the current address and forwards its reports as its own signals.
 * build first clears the old children, then makes either a notice, an engine preview or an MJPEG
 * viewer with an overlay. When the viewer reports an error, fallbackToEngine swaps it for an
 * engine preview, and only a new build goes back. Queued callbacks carry the build generation, so
 * those of an earlier build do nothing.
 */
#include "ui/streams/stream_preview_player.h"

#include "core/streams/stream_status.h"
#include "core/streams/stream_url.h"
#include "ui/streams/engine_stream_preview.h"
#include "ui/streams/mjpeg_view.h"
#include "ui/streams/stream_overlay.h"

#include <QDebug>
#include <QTimer>

namespace kelzo::streams {

namespace {
// An MJPEG preview counts as playing once this time passes after the build without a fall-back; no
// frame is checked.
constexpr int kPlayingSignal_ms = 900;
} // namespace

StreamPreviewPlayer::StreamPreviewPlayer(StreamEngineRegistry &engines, const QString &url, BoxFit fit,
                                         const QString &optionText, const StreamPreviewLoadPolicy &policy, QWidget *parent)
    : QWidget(parent), m_engines(engines), m_url(url), m_fit(fit), m_optionText(optionText), m_policy(policy)
{
    m_playingSignal = new QTimer(this);
    m_playingSignal->setSingleShot(true);
    connect(m_playingSignal, &QTimer::timeout, this, [this] {
        if (m_isHttp && !m_fellBack)
            Q_EMIT livePlaying(true);
    });
    build();
}

void StreamPreviewPlayer::setSource(const QString &url, const QString &optionText)
{
    if (url == m_url && optionText == m_optionText)
        return;
    m_url = url;
    m_optionText = optionText;
    build();
}

void StreamPreviewPlayer::setPolicy(const StreamPreviewLoadPolicy &policy)
{
    if (policy == m_policy)
        return;
    // The stored copy also reaches an engine that fallbackToEngine makes later.
    m_policy = policy;
    if (m_engine)
        m_engine->setPolicy(policy);
}

void StreamPreviewPlayer::retryNow()
{
    if (m_engine) {
        m_engine->retryNow();
    } else if (m_isHttp) {
        // Only the viewer is replaced; the overlay stays and makeMjpeg raises it above the new
        // viewer.
        delete m_mjpeg;
        makeMjpeg();
    }
}

void StreamPreviewPlayer::clear()
{
    // Voids queued callbacks: one that captured generation 1 finds 2 after the next build and
    // returns.
    ++m_buildGeneration;
    m_playingSignal->stop();
    // Deleting sets these guarded pointers to null, which the tests elsewhere rely on; on the
    // first build they are null already.
    delete m_engine;
    delete m_mjpeg;
    delete m_overlay;
    m_isHttp = false;
    m_fellBack = false;
}

void StreamPreviewPlayer::build()
{
    clear();
    if (isMdnsLocalStreamUrl(m_url)) {
        m_overlay = new StreamOverlay(QColor(0x12, 0x12, 0x12), this);
        m_overlay->setChrome(StreamStatus::unavailable, QStringLiteral("videocam_off"), true);
        m_overlay->setGeometry(rect());
        m_overlay->show();
        return;
    }
    const StreamPreviewProtocol kind = StreamPreviewUrlTypes::classify(m_url);
    if (kind != StreamPreviewProtocol::http) {
        makeEngine(EngineStreamPreview::labelFor(kind));
        return;
    }
    m_isHttp = true;
    // The alpha is 137, as 255 * 0.54 = 137.7 is cut to a whole number.
    m_overlay = new StreamOverlay(QColor(0, 0, 0, int(255 * 0.54)), this);
    makeMjpeg();
    const int g = m_buildGeneration;
    // The first build runs inside the constructor, before an owner can connect, so the status
    // waits for the event loop.
    QTimer::singleShot(0, this, [this, g] {
        if (g == m_buildGeneration && !m_fellBack)
            Q_EMIT loadStatus(QStringLiteral("MJPEG…"));
    });
    startPlayingSignal();
}

void StreamPreviewPlayer::startPlayingSignal()
{
    m_playingSignal->start(kPlayingSignal_ms);
}

void StreamPreviewPlayer::makeEngine(const QString &label)
{
    m_engine = new EngineStreamPreview(m_engines, m_url, m_fit, m_optionText, m_policy, label, this);
    connect(m_engine, &EngineStreamPreview::loadStatus, this, &StreamPreviewPlayer::loadStatus);
    connect(m_engine, &EngineStreamPreview::errorMessage, this, &StreamPreviewPlayer::errorMessage);
    connect(m_engine, &EngineStreamPreview::livePlaying, this, &StreamPreviewPlayer::livePlaying);
    connect(m_engine, &EngineStreamPreview::videoSize, this, &StreamPreviewPlayer::videoSize);
    m_engine->setGeometry(rect());
    m_engine->show();
}

void StreamPreviewPlayer::makeMjpeg()
{
    m_mjpeg = new MjpegView(m_url, m_fit, kMjpegTimeout_ms, this);
    m_mjpeg->setGeometry(rect());
    m_mjpeg->show();
    auto showOverlay = [this](const QString &text) {
        // The fall-back deletes the overlay, so it may be gone by now.
        if (!m_overlay)
            return;
        m_overlay->setVisible(m_policy.showLoadingOverlay);
        m_overlay->setChrome(text, QStringLiteral("videocam"), false);
        m_overlay->raise();
    };
    showOverlay(StreamStatus::connecting);
    connect(m_mjpeg, &MjpegView::loadingChanged, this, [this](bool loading) {
        if (!loading && m_overlay)
            m_overlay->hide();
    });
    connect(m_mjpeg, &MjpegView::errorOccurred, this, [this, showOverlay](const QString &e) {
        qDebug().noquote() << QStringLiteral("[stream] Stream preview MJPEG error: ") + redactStreamUrl(e);
        showOverlay(QStringLiteral("Trying again…"));
        const int g = m_buildGeneration;
        // The fall-back deletes the viewer that is sending this signal, so it must wait until the
        // handler has returned.
        QTimer::singleShot(0, this, [this, g] {
            if (g == m_buildGeneration)
                fallbackToEngine();
        });
    });
}

void StreamPreviewPlayer::fallbackToEngine()
{
    if (m_fellBack || !m_isHttp)
        return;
    // Otherwise a late report of playing could follow the false one sent below.
    m_playingSignal->stop();
    m_fellBack = true;
    delete m_mjpeg;
    delete m_overlay;
    const int g = m_buildGeneration;
    QTimer::singleShot(0, this, [this, g] {
        if (g != m_buildGeneration)
            return;
        // Either report may end this player (its switcher drops it).
        const QPointer<StreamPreviewPlayer> self(this);
        Q_EMIT livePlaying(false);
        if (self)
            Q_EMIT loadStatus(QStringLiteral("Trying media player…"));
    });
    makeEngine(QStringLiteral("HTTP"));
}

void StreamPreviewPlayer::resizeEvent(QResizeEvent *)
{
    for (QWidget *w : {static_cast<QWidget *>(m_engine), static_cast<QWidget *>(m_mjpeg), static_cast<QWidget *>(m_overlay)})
        if (w)
            w->setGeometry(rect());
}

} // namespace kelzo::streams
