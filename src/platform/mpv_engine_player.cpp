/*
 * Plays one address in an mpv instance of its own and hands the pictures out as QImage. Settings
 * only queue up until prepare() applies them and issues the load, so they have to come first.
 * mpv's callbacks just post drainEvents() and renderFrame() to the event loop, where events become
 * status, state, position and size. The load result and the size are settled once each, by an
 * event or by dispose(), which releases the coroutines waiting in prepare() and videoSize().
 * dispose() clears both mpv handles and leaves the teardown to another thread.
 */
#include "platform/mpv_engine_player.h"

#include "platform/kelzo_exception.h"

#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include "platform/mpv_library.h"

namespace kelzo {

using streams::EngineLogLevel;
using streams::EnginePlaybackState;
namespace MediaStatus = streams::EngineMediaStatus;

namespace {

// Pictures larger than this are scaled down by the renderer: previews never
// need more, and the software renderer's cost grows with the area.
constexpr int kMaxPictureWidth = 1280;
constexpr int kMaxPictureHeight = 720;

// Ids handed to mpv_observe_property; they come back as reply_userdata in the property events and
// select the case in handleEvent().
enum ObservedProperty : uint64_t { kPause = 1, kCoreIdle, kPausedForCache, kTimePos, kDisplayWidth, kDisplayHeight };

// One handler shared by all players, built at first use. While it is empty, log lines are dropped.
streams::EngineLogHandler &logHandler()
{
    static streams::EngineLogHandler handler;
    return handler;
}

// A string map as an mpv node, so no value is ever re-parsed as option syntax.
void setKeyValueOption(mpv_handle *mpv, const char *name, const QHash<QString, QString> &values)
{
    QList<QByteArray> keys, texts;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        keys << it.key().toUtf8();
        texts << it.value().toUtf8();
    }
    // The nodes only point into keys and texts, so both have to outlive the mpv_set_option call;
    // mpv copies what it is given.
    QList<char *> keyPtrs;
    QList<mpv_node> nodes(values.size());
    for (qsizetype i = 0; i < keys.size(); ++i) {
        keyPtrs << keys[i].data();
        nodes[i].format = MPV_FORMAT_STRING;
        nodes[i].u.string = texts[i].data();
    }
    mpv_node_list list{int(nodes.size()), nodes.data(), keyPtrs.data()};
    mpv_node node;
    node.format = MPV_FORMAT_NODE_MAP;
    node.u.list = &list;
    if (mpvLibrary().mpv_set_option(mpv, name, MPV_FORMAT_NODE, &node) < 0)
        qDebug().noquote() << "[mpv] could not set" << name;
}

// Each entry stays one list item, so a header such as "Accept: a, b" is not split at its comma, as
// it would be in mpv's option string syntax.
void setStringListOption(mpv_handle *mpv, const char *name, const QStringList &values)
{
    QList<QByteArray> texts;
    for (const QString &v : values)
        texts << v.toUtf8();
    QList<mpv_node> nodes(texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        nodes[i].format = MPV_FORMAT_STRING;
        nodes[i].u.string = texts[i].data();
    }
    mpv_node_list list{int(nodes.size()), nodes.data(), nullptr};
    mpv_node node;
    node.format = MPV_FORMAT_NODE_ARRAY;
    node.u.list = &list;
    mpvLibrary().mpv_set_option(mpv, name, MPV_FORMAT_NODE, &node);
}

// Turns "5000000" into "5"; text that is no number gives an empty string.
QString secondsFromMicroseconds(const QString &us)
{
    bool ok = false;
    const double v = us.toDouble(&ok);
    return ok ? QString::number(v / 1e6) : QString();
}

} // namespace

void MpvEnginePlayer::setLogHandler(streams::EngineLogHandler handler)
{
    logHandler() = std::move(handler);
}

MpvEnginePlayer::MpvEnginePlayer()
{
    m_mpv = createMpvHandle();
    // A player for network previews only: no configuration files, scripts,
    // helper programs, terminal or input handling of its own.
    static const char *const fixed[][2] = {
        {"vo", "libmpv"}, {"config", "no"}, {"load-scripts", "no"}, {"ytdl", "no"}, {"osc", "no"},
        {"input-default-bindings", "no"}, {"input-vo-keyboard", "no"}, {"terminal", "no"}, {"idle", "yes"},
        {"keep-open", "no"}, {"audio-display", "no"}, {"ao", "null"}, {"load-unsafe-playlists", "no"},
    };
    // These go in before mpv_initialize(), which is where configuration files and scripts would be
    // loaded. "idle" keeps the core alive while nothing is loaded, as is the case until prepare()
    // and again after a stop.
    for (const auto &option : fixed)
        mpvLibrary().mpv_set_option_string(m_mpv, option[0], option[1]);
    if (mpvLibrary().mpv_initialize(m_mpv) < 0) {
        // A destructor does not run when its constructor throws, so the handle is released here.
        mpvLibrary().mpv_terminate_destroy(m_mpv);
        m_mpv = nullptr;
        throw KelzoException(QStringLiteral("mpv_initialize failed"));
    }
    mpvLibrary().mpv_request_log_messages(m_mpv, "info");
    mpvLibrary().mpv_observe_property(m_mpv, kPause, "pause", MPV_FORMAT_FLAG);
    mpvLibrary().mpv_observe_property(m_mpv, kCoreIdle, "core-idle", MPV_FORMAT_FLAG);
    mpvLibrary().mpv_observe_property(m_mpv, kPausedForCache, "paused-for-cache", MPV_FORMAT_FLAG);
    mpvLibrary().mpv_observe_property(m_mpv, kTimePos, "time-pos", MPV_FORMAT_DOUBLE);
    mpvLibrary().mpv_observe_property(m_mpv, kDisplayWidth, "dwidth", MPV_FORMAT_INT64);
    mpvLibrary().mpv_observe_property(m_mpv, kDisplayHeight, "dheight", MPV_FORMAT_INT64);

    const char *apiType = MPV_RENDER_API_TYPE_SW;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(apiType)},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    // Without a renderer the player still loads and reports events, but updateTexture() returns -1
    // and renderFrame() leaves at once.
    if (mpvLibrary().mpv_render_context_create(&m_render, m_mpv, params) < 0) {
        m_render = nullptr;
        qDebug().noquote() << "[mpv] the software renderer could not be created";
    } else {
        // mpv may call this from a thread of its own and forbids calls into its API from within,
        // hence the queued call. It goes by name, so renderFrame() and drainEvents() have to stay
        // invokable under these names.
        mpvLibrary().mpv_render_context_set_update_callback(
            m_render,
            [](void *self) {
                QMetaObject::invokeMethod(static_cast<MpvEnginePlayer *>(self), "renderFrame", Qt::QueuedConnection);
            },
            this);
    }
    mpvLibrary().mpv_set_wakeup_callback(
        m_mpv,
        [](void *self) {
            QMetaObject::invokeMethod(static_cast<MpvEnginePlayer *>(self), "drainEvents", Qt::QueuedConnection);
        },
        this);
}

MpvEnginePlayer::~MpvEnginePlayer()
{
    dispose();
}

// Direct names are looked up first, then the dropped ones, then the prefixes, so "avformat.safe"
// never falls through to the demuxer options. "avformat.fflags" gives "demuxer-lavf-o fflags": the
// map option, a space and the key inside it, which setProperty() takes apart again. An empty
// result means that the property is ignored.
QString MpvEnginePlayer::mpvOptionFor(const QString &name)
{
    static const QHash<QString, QString> direct = {
        {QStringLiteral("avformat.rtsp_transport"), QStringLiteral("rtsp-transport")},
        {QStringLiteral("avformat.analyzeduration"), QStringLiteral("demuxer-lavf-analyzeduration")},
        {QStringLiteral("avformat.probesize"), QStringLiteral("demuxer-lavf-probesize")},
        {QStringLiteral("avformat.timeout"), QStringLiteral("network-timeout")},
        {QStringLiteral("avio.timeout"), QStringLiteral("network-timeout")},
        {QStringLiteral("avio.user_agent"), QStringLiteral("user-agent")},
        {QStringLiteral("avio.headers"), QStringLiteral("http-header-fields")},
        {QStringLiteral("avcodec.skip_loop_filter"), QStringLiteral("vd-lavc-skiploopfilter")},
        {QStringLiteral("avcodec.skip_frame"), QStringLiteral("vd-lavc-skipframe")},
        {QStringLiteral("avcodec.threads"), QStringLiteral("vd-lavc-threads")},
        {QStringLiteral("buffer"), QStringLiteral("cache-secs, demuxer-readahead-secs, cache-pause, framedrop")},
    };
    // Settings that only loosen the demuxers' own checks are not passed on.
    static const QStringList dropped = {QStringLiteral("video.decoder"), QStringLiteral("avformat.safe"),
                                        QStringLiteral("avformat.extension_picky"),
                                        QStringLiteral("avformat.allowed_segment_extensions")};
    if (direct.contains(name))
        return direct.value(name);
    if (dropped.contains(name))
        return QString();
    if (name.startsWith(QLatin1String("avformat.")))
        return QStringLiteral("demuxer-lavf-o ") + name.mid(9);
    if (name.startsWith(QLatin1String("avio.")))
        return QStringLiteral("stream-lavf-o ") + name.mid(5);
    return QString();
}

// Keeps the given order and stops at the first software decoder, since whatever follows ranks
// below it: VAAPI, CUDA, FFmpeg, VDPAU gives "vaapi-copy,nvdec-copy". Names without a mapping are
// skipped, and an empty list becomes "no", which means decoding in software.
QString MpvEnginePlayer::hwdecFor(const QStringList &decoders)
{
    // Copy-back forms: the software renderer reads the decoded pictures.
    static const QHash<QString, QString> names = {
        {QStringLiteral("VAAPI"), QStringLiteral("vaapi-copy")},   {QStringLiteral("CUDA"), QStringLiteral("nvdec-copy")},
        {QStringLiteral("VDPAU"), QStringLiteral("vdpau-copy")},   {QStringLiteral("D3D11"), QStringLiteral("d3d11va-copy")},
        {QStringLiteral("DXVA"), QStringLiteral("dxva2-copy")},    {QStringLiteral("VT"), QStringLiteral("videotoolbox-copy")},
        {QStringLiteral("AMediaCodec"), QStringLiteral("mediacodec-copy")},
    };
    QStringList hw;
    for (const QString &d : decoders) {
        if (d == QLatin1String("FFmpeg") || d == QLatin1String("dav1d"))
            break;
        if (names.contains(d))
            hw << names.value(d);
    }
    return hw.isEmpty() ? QStringLiteral("no") : hw.join(QLatin1Char(','));
}

void MpvEnginePlayer::setProperty(const QString &name, const QString &value)
{
    if (name == QLatin1String("buffer")) {
        // "min+max-": a minimum of 0 starts without waiting to fill the
        // cache, max bounds the read-ahead, "-" lets frames drop.
        QString spec = value;
        // "0+1500-" loses its "-" and splits into "0" and "1500": no pause for the cache, 1.5
        // seconds of read-ahead, and framedrop on. For "1000" there is no second part, so toInt()
        // fails on the empty text and no read-ahead is set; a minimum other than 0 adds no option
        // either.
        const bool dropping = spec.endsWith(QLatin1Char('-'));
        if (dropping)
            spec.chop(1);
        const QStringList parts = spec.split(QLatin1Char('+'));
        if (parts.value(0) == QLatin1String("0")) {
            m_options.append({QStringLiteral("cache-pause"), QStringLiteral("no")});
            m_options.append({QStringLiteral("cache-pause-initial"), QStringLiteral("no")});
        }
        bool ok = false;
        const int max_ms = parts.value(1).toInt(&ok);
        if (ok) {
            m_options.append({QStringLiteral("demuxer-readahead-secs"), QString::number(max_ms / 1000.0)});
            m_options.append({QStringLiteral("cache-secs"), QString::number(max_ms / 1000.0)});
        }
        if (dropping)
            m_options.append({QStringLiteral("framedrop"), QStringLiteral("decoder+vo")});
        return;
    }
    // Header lines add up over several calls and are sent as one list by applyOptions(), because
    // setting the option again would replace the earlier list.
    if (name == QLatin1String("avio.headers")) {
        for (const QString &line : value.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            m_headers << line;
        return;
    }
    const QString option = mpvOptionFor(name);
    if (option.isEmpty())
        return;
    // 15 and 14 are the lengths of the prefixes with their trailing space, so "demuxer-lavf-o
    // fflags" leaves the key "fflags". The two durations arrive in microseconds, while mpv takes
    // seconds.
    if (option.startsWith(QLatin1String("demuxer-lavf-o ")))
        m_lavfOptions.insert(option.mid(15), value);
    else if (option.startsWith(QLatin1String("stream-lavf-o ")))
        m_streamLavfOptions.insert(option.mid(14), value);
    else if (option == QLatin1String("network-timeout") || option == QLatin1String("demuxer-lavf-analyzeduration"))
        m_options.append({option, secondsFromMicroseconds(value)});
    else
        m_options.append({option, value});
}

void MpvEnginePlayer::setDecoders(const QStringList &decoders)
{
    m_options.append({QStringLiteral("hwdec"), hwdecFor(decoders)});
}

void MpvEnginePlayer::setMute(bool mute)
{
    m_options.append({QStringLiteral("mute"), mute ? QStringLiteral("yes") : QStringLiteral("no")});
}

void MpvEnginePlayer::disableAudio()
{
    m_options.append({QStringLiteral("aid"), QStringLiteral("no")});
}

void MpvEnginePlayer::setMedia(const QString &url)
{
    m_url = url;
}

bool MpvEnginePlayer::setOption(const char *name, const QString &value)
{
    const int rc = mpvLibrary().mpv_set_option_string(m_mpv, name, value.toUtf8().constData());
    if (rc < 0)
        qDebug().noquote() << "[mpv] option" << name << "refused:" << mpvLibrary().mpv_error_string(rc);
    return rc >= 0;
}

void MpvEnginePlayer::applyOptions()
{
    // Applied in the order of the calls, so the last setting of an option wins, for instance when
    // both timeout properties became network-timeout. A refused option is only logged, and the
    // load goes ahead.
    for (const auto &[name, value] : m_options)
        setOption(name.toUtf8().constData(), value);
    if (!m_lavfOptions.isEmpty())
        setKeyValueOption(m_mpv, "demuxer-lavf-o", m_lavfOptions);
    if (!m_streamLavfOptions.isEmpty())
        setKeyValueOption(m_mpv, "stream-lavf-o", m_streamLavfOptions);
    if (!m_headers.isEmpty())
        setStringListOption(m_mpv, "http-header-fields", m_headers);
}

// Gives 0 once the address is loaded and a negative value otherwise. Calls made after the outcome
// is known return it without loading again.
QCoro::Task<int> MpvEnginePlayer::prepare()
{
    if (m_disposed)
        co_return -1;
    if (!m_loadResult) {
        applyOptions();
        const QByteArray url = m_url.toUtf8();
        const char *command[] = {"loadfile", url.constData(), nullptr};
        // This only hands the request over; whether the address opens is told later by a
        // file-loaded or end-file event. Those are handled on the event loop, which does not run
        // again before the wait below begins, so loadResolved is not missed.
        const int rc = mpvLibrary().mpv_command(m_mpv, command);
        if (rc < 0)
            co_return rc;
        // The player may be destroyed during the wait; the QPointer is then null and -1 is
        // returned.
        QPointer<MpvEnginePlayer> self(this);
        const int result = co_await qCoro(this, &MpvEnginePlayer::loadResolved);
        co_return self ? result : -1;
    }
    co_return *m_loadResult;
}

QCoro::Task<int> MpvEnginePlayer::updateTexture()
{
    co_return (m_render && !m_disposed) ? 0 : -1;
}

// Gives the first size mpv reported, or no value for a stream without video, a failed load or a
// player disposed of before its size was known. Later changes of the picture size do not reach
// m_size; renderFrame() follows them by itself.
QCoro::Task<std::optional<QSize>> MpvEnginePlayer::videoSize()
{
    if (!m_sizeFinal && !m_disposed) {
        QPointer<MpvEnginePlayer> self(this);
        co_await qCoro(this, &MpvEnginePlayer::sizeResolved);
        if (!self)
            co_return std::nullopt;
    }
    co_return m_size;
}

void MpvEnginePlayer::setPlaybackState(EnginePlaybackState state)
{
    if (m_disposed || !m_mpv)
        return;
    if (state == EnginePlaybackState::stopped) {
        const char *command[] = {"stop", nullptr};
        mpvLibrary().mpv_command_async(m_mpv, 0, command);
        return;
    }
    int pause = state == EnginePlaybackState::paused ? 1 : 0;
    // mpv copies the flag, so the local variable may be gone before the request is carried out.
    // The state is not changed here: the property event that follows leads to updateState().
    mpvLibrary().mpv_set_property_async(m_mpv, 0, "pause", MPV_FORMAT_FLAG, &pause);
}

void MpvEnginePlayer::dispose()
{
    if (m_disposed)
        return;
    // Set before any signal is emitted, so a slot or resumed coroutine that calls back in finds
    // the player disposed.
    m_disposed = true;
    mpv_handle *mpv = m_mpv;
    mpv_render_context *render = m_render;
    m_mpv = nullptr;
    m_render = nullptr;
    // The callbacks hold a bare pointer to this player, so they are removed while it still exists.
    if (render)
        mpvLibrary().mpv_render_context_set_update_callback(render, nullptr, nullptr);
    if (mpv)
        mpvLibrary().mpv_set_wakeup_callback(mpv, nullptr, nullptr);
    // Releases whoever still waits in prepare() or videoSize(); results already settled stay as
    // they are.
    resolveLoad(-1);
    resolveSize(QSize());
    // Tearing mpv down waits for its threads; keep that off the event loop.
    if (mpv)
        (void)QtConcurrent::run([mpv, render] {
            // mpv requires the render context to be freed before the core it belongs to is
            // destroyed.
            if (render)
                mpvLibrary().mpv_render_context_free(render);
            mpvLibrary().mpv_terminate_destroy(mpv);
        });
}

void MpvEnginePlayer::resolveLoad(int result)
{
    // The first outcome stands: when a loaded stream ends, handleEvent() calls this with a
    // negative value and the 0 is kept.
    if (m_loadResult)
        return;
    m_loadResult = result;
    Q_EMIT loadResolved(result);
}

void MpvEnginePlayer::resolveSize(QSize size)
{
    if (m_sizeFinal)
        return;
    // An empty size settles the question too, but leaves m_size without a value.
    m_sizeFinal = true;
    if (size.isValid() && !size.isEmpty())
        m_size = size;
    Q_EMIT sizeResolved(size);
}

void MpvEnginePlayer::drainEvents()
{
    // Checked again each round, because handling an event may dispose of the player. One wakeup
    // can stand for several events, so the queue is read until it is empty; the timeout of 0 keeps
    // this from blocking.
    while (m_mpv && !m_disposed) {
        mpv_event *event = mpvLibrary().mpv_wait_event(m_mpv, 0);
        if (!event || event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(*event);
    }
}

void MpvEnginePlayer::handleEvent(const mpv_event &event)
{
    switch (event.event_id) {
    case MPV_EVENT_LOG_MESSAGE: {
        const auto *msg = static_cast<mpv_event_log_message *>(event.data);
        // Decoder library lines reach this instance only by chance; the log sink reports them.
        if (logHandler() && !QByteArray(msg->prefix).startsWith("ffmpeg"))
            logHandler()(mpvLogLevel(msg->log_level),
                         QLatin1Char('[') + QString::fromUtf8(msg->prefix) + QStringLiteral("] ")
                             + QString::fromUtf8(msg->text),
                         this);
        break;
    }
    case MPV_EVENT_FILE_LOADED: {
        m_loaded = true;
        setStatus(m_status | MediaStatus::loaded);
        // No value and "no" both mean that no video track is selected. The size is then settled as
        // empty, since no display size would come to release videoSize().
        char *vid = mpvLibrary().mpv_get_property_string(m_mpv, "vid");
        const bool noVideo = !vid || qstrcmp(vid, "no") == 0;
        mpvLibrary().mpv_free(vid);
        resolveLoad(0);
        if (noVideo)
            resolveSize(QSize());
        updateState();
        break;
    }
    case MPV_EVENT_END_FILE: {
        const auto *end = static_cast<mpv_event_end_file *>(event.data);
        m_ended = true;
        // Before the file loaded, mpv reports every failed open as an unknown
        // format; only a loaded stream that turns unreadable is invalid media.
        if (m_loaded && end->reason == MPV_END_FILE_REASON_ERROR && end->error == MPV_ERROR_UNKNOWN_FORMAT)
            setStatus(m_status | MediaStatus::invalid);
        if (end->reason == MPV_END_FILE_REASON_EOF)
            setStatus(m_status | MediaStatus::end);
        // qMin keeps a failed load negative: an error of -13 passes unchanged, while 0 would
        // become -1. An end for another reason before the file loaded counts as -1 too.
        resolveLoad(end->reason == MPV_END_FILE_REASON_ERROR ? qMin(end->error, -1) : -1);
        resolveSize(QSize());
        updateState();
        break;
    }
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto *property = static_cast<mpv_event_property *>(event.data);
        // A property without a value counts as not paused, idle, not buffering or size 0, while
        // the position keeps its last value.
        const bool has = property->format != MPV_FORMAT_NONE && property->data;
        switch (event.reply_userdata) {
        case kPause: m_paused = has && *static_cast<int *>(property->data); break;
        case kCoreIdle: m_coreIdle = !has || *static_cast<int *>(property->data); break;
        case kPausedForCache: {
            const bool buffering = has && *static_cast<int *>(property->data);
            setStatus(buffering ? ((m_status | MediaStatus::buffering) & ~MediaStatus::buffered)
                                : ((m_status & ~MediaStatus::buffering) | MediaStatus::buffered));
            break;
        }
        case kTimePos:
            if (has)
                m_position_ms = qint64(*static_cast<double *>(property->data) * 1000);
            break;
        case kDisplayWidth: m_displayWidth = has ? int(*static_cast<int64_t *>(property->data)) : 0; break;
        case kDisplayHeight: m_displayHeight = has ? int(*static_cast<int64_t *>(property->data)) : 0; break;
        }
        // Width and height come as separate events, possibly before the file counts as loaded, so
        // this is tried after every property change; resolveSize() ignores the repeats.
        if (m_displayWidth > 0 && m_displayHeight > 0 && m_loaded)
            resolveSize(QSize(m_displayWidth, m_displayHeight));
        updateState();
        break;
    }
    default: break;
    }
}

void MpvEnginePlayer::setStatus(int status)
{
    if (status == m_status)
        return;
    const int before = m_status;
    m_status = status;
    Q_EMIT mediaStatusChanged(status, before);
}

void MpvEnginePlayer::updateState()
{
    EnginePlaybackState state = EnginePlaybackState::stopped;
    // mpv's core is also idle while it waits for the cache, so a stall shows as paused although no
    // pause was set.
    if (m_loaded && !m_ended)
        state = (m_paused || m_coreIdle) ? EnginePlaybackState::paused : EnginePlaybackState::playing;
    if (state == m_state)
        return;
    const EnginePlaybackState before = m_state;
    m_state = state;
    Q_EMIT stateChanged(state, before);
}

void MpvEnginePlayer::renderFrame()
{
    if (!m_render || m_disposed)
        return;
    // mpv expects this call after an update callback; the flags tell whether a new frame is there
    // to draw.
    const uint64_t flags = mpvLibrary().mpv_render_context_update(m_render);
    if (!(flags & MPV_RENDER_UPDATE_FRAME) || m_displayWidth <= 0 || m_displayHeight <= 0)
        return;
    // The box is first cut to the picture's own size, so small pictures are not enlarged: 640x480
    // stays, 1920x1080 becomes 1280x720, and 1000x2000 in a box of 1000x720 becomes 360x720.
    const QSize size = QSize(m_displayWidth, m_displayHeight)
                           .scaled(QSize(kMaxPictureWidth, kMaxPictureHeight).boundedTo(QSize(m_displayWidth, m_displayHeight)),
                                   Qt::KeepAspectRatio);
    QImage image(size, QImage::Format_RGB32);
    int sizeParam[2] = {image.width(), image.height()};
    size_t stride = size_t(image.bytesPerLine());
    const char *format = "bgr0"; // the byte order of RGB32 on little-endian machines
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, sizeParam},
        {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char *>(format)},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        {MPV_RENDER_PARAM_SW_POINTER, image.bits()},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpvLibrary().mpv_render_context_render(m_render, params) < 0)
        return;
    // The fourth byte comes back undefined; RGB32 wants it opaque.
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] |= 0xFF000000u;
    }
    m_picture = image;
    Q_EMIT pictureUpdated();
    if (!m_firstFrameSent) {
        m_firstFrameSent = true;
        Q_EMIT mediaEvent(QStringLiteral("render.video"), QStringLiteral("1st_frame"), 0);
    }
}

streams::EngineLogLevel mpvLogLevel(int level)
{
    switch (level) {
    case MPV_LOG_LEVEL_FATAL:
    case MPV_LOG_LEVEL_ERROR: return streams::EngineLogLevel::error;
    case MPV_LOG_LEVEL_WARN: return streams::EngineLogLevel::warning;
    case MPV_LOG_LEVEL_INFO: return streams::EngineLogLevel::info;
    case MPV_LOG_LEVEL_V:
    case MPV_LOG_LEVEL_DEBUG: return streams::EngineLogLevel::debug;
    case MPV_LOG_LEVEL_TRACE: return streams::EngineLogLevel::all;
    case MPV_LOG_LEVEL_NONE: break;
    }
    // Reached for MPV_LOG_LEVEL_NONE and for values the switch does not know.
    return streams::EngineLogLevel::off;
}

} // namespace kelzo
