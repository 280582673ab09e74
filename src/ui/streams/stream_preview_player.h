#pragma once

// The live preview of one stream URL in a box: an MJPEG viewer for plain
// HTTP(S) addresses (handing over to the engine for good when it fails), the
// engine preview for every other kind, and nothing but a notice for ".local"
// hosts. A new URL or option text builds a new preview.
#include "core/streams/stream_preview_load_policy.h"
#include "ui/streams/box_fit.h"
#include "ui/streams/engine_stream_preview.h"
#include "ui/streams/mjpeg_view.h"
#include "ui/streams/stream_overlay.h"

#include <QPointer>
#include <QWidget>

namespace kelzo::streams {

class StreamEngineRegistry;

class StreamPreviewPlayer : public QWidget
{
    Q_OBJECT
public:
    StreamPreviewPlayer(StreamEngineRegistry &engines, const QString &url, BoxFit fit, const QString &optionText,
                        const StreamPreviewLoadPolicy &policy = {}, QWidget *parent = nullptr);

    QString url() const { return m_url; }
    QString optionText() const { return m_optionText; }
    void setSource(const QString &url, const QString &optionText);
    void setPolicy(const StreamPreviewLoadPolicy &policy);
    // A new retry token: retry at once.
    void retryNow();

    // The engine preview when one is shown (for HTTP only after the fall-back).
    EngineStreamPreview *enginePreview() const { return m_engine; }
    MjpegView *mjpegView() const { return m_mjpeg; }
    bool fellBack() const { return m_fellBack; }

Q_SIGNALS:
    void loadStatus(const QString &status);
    void errorMessage(const QString &message);
    void livePlaying(bool playing);
    void videoSize(int width, int height);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    void clear();
    void makeEngine(const QString &label);
    void makeMjpeg();
    void fallbackToEngine();
    void startPlayingSignal();

    StreamEngineRegistry &m_engines;
    QString m_url;
    BoxFit m_fit;
    QString m_optionText;
    StreamPreviewLoadPolicy m_policy;
    bool m_isHttp = false;
    bool m_fellBack = false;
    int m_buildGeneration = 0;
    QPointer<EngineStreamPreview> m_engine;
    QPointer<MjpegView> m_mjpeg;
    QPointer<StreamOverlay> m_overlay;
    class QTimer *m_playingSignal = nullptr;
};

} // namespace kelzo::streams
