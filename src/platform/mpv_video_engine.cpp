#include "platform/mpv_video_engine.h"

#include "platform/mpv_engine_player.h"

#include <QDebug>
#include "platform/mpv_library.h"

namespace kelzo {

namespace {

streams::EngineLogHandler &sinkHandler()
{
    static streams::EngineLogHandler handler;
    return handler;
}

// libmpv hands the decoder library's log lines to the first mpv instance
// of the process, and drops them to standard error once that instance is
// gone. This idle instance lives as long as the process so that those lines
// always arrive here; they belong to no single player.
class MpvLogSink : public QObject
{
    Q_OBJECT
public:
    MpvLogSink()
    {
        const MpvLibrary *mpv = nullptr;
        try {
            mpv = &mpvLibrary();
            m_mpv = createMpvHandle();
        } catch (const std::exception &e) {
            qWarning().noquote() << "[mpv]" << QString::fromUtf8(e.what());
            return;
        }
        for (const auto &option : {std::pair{"config", "no"}, {"load-scripts", "no"}, {"ytdl", "no"}, {"terminal", "no"},
                                   {"idle", "yes"}, {"vo", "null"}, {"ao", "null"}})
            mpv->mpv_set_option_string(m_mpv, option.first, option.second);
        if (mpv->mpv_initialize(m_mpv) < 0) {
            mpv->mpv_terminate_destroy(m_mpv);
            m_mpv = nullptr;
            return;
        }
        mpv->mpv_request_log_messages(m_mpv, "info");
        mpv->mpv_set_wakeup_callback(
            m_mpv,
            [](void *self) { QMetaObject::invokeMethod(static_cast<MpvLogSink *>(self), "drain", Qt::QueuedConnection); },
            this);
    }

private:
    Q_INVOKABLE void drain()
    {
        while (m_mpv) {
            mpv_event *event = mpvLibrary().mpv_wait_event(m_mpv, 0);
            if (!event || event->event_id == MPV_EVENT_NONE)
                break;
            if (event->event_id != MPV_EVENT_LOG_MESSAGE || !sinkHandler())
                continue;
            const auto *msg = static_cast<mpv_event_log_message *>(event->data);
            const QString prefix = QString::fromUtf8(msg->prefix);
            if (prefix.startsWith(QLatin1String("ffmpeg")))
                sinkHandler()(mpvLogLevel(msg->log_level),
                              QLatin1Char('[') + prefix + QStringLiteral("] ") + QString::fromUtf8(msg->text), nullptr);
        }
    }
    mpv_handle *m_mpv = nullptr;
};

void ensureLogSink()
{
    static MpvLogSink *sink = new MpvLogSink; // for the life of the process
    (void)sink;
}

} // namespace

std::unique_ptr<streams::StreamEnginePlayer> MpvVideoEngine::createPlayer()
{
    ensureLogSink();
    return std::make_unique<MpvEnginePlayer>();
}

// The sink is made with the first player, not here: this runs at start-up,
// and before a player plays no decoder has anything to say.
void MpvVideoEngine::setLogHandler(streams::EngineLogHandler handler)
{
    sinkHandler() = handler;
    MpvEnginePlayer::setLogHandler(std::move(handler));
}

} // namespace kelzo

#include "mpv_video_engine.moc"
