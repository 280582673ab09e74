#pragma once

// The stream preview of a running layout: changes from one stream to the
// next without a black gap. The last picture stays, blurred, while the new
// stream loads unseen behind it; the new picture fades in once it has played
// for a moment; a new stream that fails brings the old one back.
#include "core/streams/stream_preview_load_policy.h"
#include "ui/streams/box_fit.h"
#include "ui/streams/stream_preview_player.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <optional>

class QGraphicsOpacityEffect;
class QTimer;
class QVariantAnimation;

namespace kelzo::streams {

class StreamEngineRegistry;


class StreamPreviewSwitcher : public QWidget
{
    Q_OBJECT
public:
    enum class Phase { idle, switching, crossfading };

    StreamPreviewSwitcher(StreamEngineRegistry &engines, const QString &url, BoxFit fit, const QString &optionText,
                          int crossfade_ms = 320, int holdBeforeCrossfade_ms = 2000, QWidget *parent = nullptr);
    ~StreamPreviewSwitcher() override;

    void setUrl(const QString &url);
    void setOptionText(const QString &optionText);
    void retryNow();

    Phase phase() const { return m_phase; }
    QString shownUrl() const { return m_shownUrl; }
    QString liveUrl() const { return m_liveUrl; }
    int playerKey() const { return m_playerKey; }
    QString status() const { return m_status; }
    // A new address, or a blank one, waits to be taken up.
    bool urlChangePending() const;
    bool hasHoldFrame() const { return !m_holdFrame.isNull(); }
    StreamPreviewPlayer *livePlayer() const { return m_live; }
    // The text of the status overlay, empty while it is not shown.
    QString overlayText() const;

    static QString friendlyStatus(const QString &status);

Q_SIGNALS:
    void statusChanged(const QString &status);
    void playingChanged(bool playing);
    void videoSize(int width, int height);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void scheduleUrlChange(const QString &url);
    void applyUrlChange(const QString &url);
    QImage captureHoldFrame();
    void onLoadStatus(const QString &status);
    void onErrorMessage(const QString &message);
    void onLivePlaying(bool playing);
    void scheduleCrossfadeAfterHold();
    void beginCrossfade();
    void finishCrossfade();
    void armWatchdog();
    void abortSwitch(const QString &reason);
    void resetFade();
    void dropHoldFrame();
    void setPhase(Phase phase);
    void bumpPlayerKey();
    // Starts playing `url` behind whatever is shown now.
    void beginSwitch(const QString &url);
    void rebuildLivePlayer();
    void updateLayers();
    void reportStatus(const QString &status);
    void reportPlaying(bool playing);
    StreamPreviewLoadPolicy policyForPhase() const;

    StreamEngineRegistry &m_engines;
    QString m_inputUrl;
    BoxFit m_fit;
    QString m_optionText;
    int m_crossfade_ms;
    int m_hold_ms;

    Phase m_phase = Phase::idle;
    QString m_shownUrl;
    QString m_liveUrl;
    int m_playerKey = 0;
    int m_retryToken = 0;
    QImage m_holdFrame;
    std::optional<QString> m_switchError;
    bool m_hasPlayed = false;
    bool m_livePlaying = false;
    QString m_status;
    std::optional<QString> m_pendingUrl;
    QTimer *m_urlChange;
    QTimer *m_emptyClear;
    QTimer *m_holdTimer;
    QTimer *m_watchdog;
    int m_switchSequence = 0;
    bool m_fading = false;
    double m_fade = 0;
    QVariantAnimation *m_fadeAnimation;

    class HoldLayer;
    HoldLayer *m_holdLayer;
    QWidget *m_liveLayer;
    QGraphicsOpacityEffect *m_liveOpacity;
    QPointer<StreamPreviewPlayer> m_live;
    StreamOverlay *m_statusOverlay;
};

} // namespace kelzo::streams
