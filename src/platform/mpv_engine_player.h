#pragma once

// One libmpv instance playing one address. Engine property names are mapped
// onto mpv options here; events are drained on the event loop.
#include "platform/stream_engine.h"

#include <QHash>
#include <QImage>

struct mpv_handle;
struct mpv_render_context;
struct mpv_event;

namespace kelzo {

// The engine's level for an mpv log level (mpv_log_level).
streams::EngineLogLevel mpvLogLevel(int level);

class MpvEnginePlayer : public streams::StreamEnginePlayer
{
    Q_OBJECT
public:
    MpvEnginePlayer();
    ~MpvEnginePlayer() override;

    void setProperty(const QString &name, const QString &value) override;
    void setDecoders(const QStringList &decoders) override;
    void setMute(bool mute) override;
    void disableAudio() override;
    void setMedia(const QString &url) override;
    QCoro::Task<int> prepare() override;
    QCoro::Task<int> updateTexture() override;
    QCoro::Task<std::optional<QSize>> videoSize() override;
    void setPlaybackState(streams::EnginePlaybackState state) override;
    qint64 position_ms() const override { return m_position_ms; }
    QImage picture() const override { return m_picture; }
    void dispose() override;

    // The mpv option each engine property name becomes, for the record.
    static QString mpvOptionFor(const QString &engineName);
    // The mpv hwdec list for the engine's decoder names, best first.
    static QString hwdecFor(const QStringList &decoders);

    static void setLogHandler(streams::EngineLogHandler handler);

Q_SIGNALS:
    void loadResolved(int result);
    void sizeResolved(QSize size);

private:
    Q_INVOKABLE void drainEvents();
    Q_INVOKABLE void renderFrame();
    void handleEvent(const mpv_event &event);
    void updateState();
    void setStatus(int status);
    void resolveLoad(int result);
    void resolveSize(QSize size);
    void applyOptions();
    bool setOption(const char *name, const QString &value);

    mpv_handle *m_mpv = nullptr;
    mpv_render_context *m_render = nullptr;
    QString m_url;
    QList<QPair<QString, QString>> m_options;
    QHash<QString, QString> m_lavfOptions;
    QHash<QString, QString> m_streamLavfOptions;
    QStringList m_headers;
    QImage m_picture;
    std::optional<int> m_loadResult;
    std::optional<QSize> m_size;
    bool m_sizeFinal = false;
    bool m_loaded = false;
    bool m_ended = false;
    bool m_paused = false;
    bool m_coreIdle = true;
    bool m_firstFrameSent = false;
    bool m_disposed = false;
    int m_status = 0;
    streams::EnginePlaybackState m_state = streams::EnginePlaybackState::stopped;
    qint64 m_position_ms = 0;
    int m_displayWidth = 0;
    int m_displayHeight = 0;
};

} // namespace kelzo
