/*
 * Turns the options of one open into what the playback engine takes: a map of named properties
 * and, when hardware decoding is refused, a decoder list. withNetworkTimeout settles the wait on a
 * silent source by filling options.timeout, so it has to run before engineSetupFor, which writes
 * that wait out in microseconds; networkTimeoutOf reads the wait back from the same options. The
 * option text's own engine entries are applied last and so win over the values derived here.
 */
#include "core/streams/stream_video_options.h"

#include "core/streams/stream_url.h"

#include <QSysInfo>
#include <algorithm>
#include <limits>

namespace kelzo::streams {

void OrderedTextMap::set(const QString &name, const QString &value)
{
    // A name appears at most once in the list, which contains, value and remove build on; the
    // match is case-sensitive.
    for (auto &item : m_items)
        if (item.first == name) {
            item.second = value;
            return;
        }
    m_items.append({name, value});
}

bool OrderedTextMap::contains(const QString &name) const
{
    for (const auto &item : m_items)
        if (item.first == name)
            return true;
    return false;
}

// An absent name and a name stored with empty text both give an empty string; contains tells them
// apart.
QString OrderedTextMap::value(const QString &name) const
{
    for (const auto &item : m_items)
        if (item.first == name)
            return item.second;
    return {};
}

void OrderedTextMap::remove(const QString &name)
{
    m_items.removeIf([&name](const auto &item) { return item.first == name; });
}

namespace {
template <typename T>
QString shown(const std::optional<T> &v)
{
    if (!v)
        return QStringLiteral("null");
    if constexpr (std::is_same_v<T, QString>)
        return *v;
    else if constexpr (std::is_same_v<T, bool>)
        return *v ? QStringLiteral("true") : QStringLiteral("false");
    else
        return QString::number(*v);
}
QString shown(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
} // namespace

// The user agent and the headers are not part of this text, while engine entries appear with their
// values.
QString StreamVideoOptions::toString() const
{
    QStringList engineItems;
    for (const auto &[k, v] : engine.items())
        engineItems << k + QStringLiteral(": ") + v;
    return QStringLiteral("StreamVideoOptions(rtsp=") + shown(rtsp) + QStringLiteral(", lowLatency=") + shown(lowLatency)
        + QStringLiteral(", noBuffering=") + shown(noBuffering) + QStringLiteral(", maxBufferMs=") + shown(maxBufferMs)
        + QStringLiteral(", drop=") + shown(drop) + QStringLiteral(", hw=") + shown(hw)
        + QStringLiteral(", skipLoopFilter=") + shown(skipLoopFilter) + QStringLiteral(", skipFrame=") + shown(skipFrame)
        + QStringLiteral(", threads=") + shown(threads) + QStringLiteral(", timeout=") + shown(timeout)
        + QStringLiteral(", engine={") + engineItems.join(QStringLiteral(", ")) + QStringLiteral("})");
}

EnginePlayerSetup engineSetupFor(const StreamVideoOptions &o)
{
    EnginePlayerSetup setup;
    auto &p = setup.properties;
    p.set(QStringLiteral("video.decoder"), QStringLiteral("shader_resource=0"));
    p.set(QStringLiteral("avformat.strict"), QStringLiteral("experimental"));
    p.set(QStringLiteral("avformat.safe"), QStringLiteral("0"));
    p.set(QStringLiteral("avio.reconnect"), QStringLiteral("1"));
    p.set(QStringLiteral("avio.reconnect_delay_max"), QStringLiteral("7"));
    p.set(QStringLiteral("avformat.extension_picky"), QStringLiteral("0"));
    p.set(QStringLiteral("avformat.allowed_segment_extensions"), QStringLiteral("ALL"));
    p.set(QStringLiteral("avformat.rtsp_transport"), o.rtsp.value_or(QStringLiteral("tcp")));
    if (o.lowLatency) {
        p.set(QStringLiteral("avformat.fflags"), QStringLiteral("+nobuffer"));
        p.set(QStringLiteral("avformat.fpsprobesize"), QStringLiteral("0"));
        p.set(QStringLiteral("avformat.analyzeduration"), QStringLiteral("100000"));
    }
    // The buffer text is a minimum in milliseconds, then "+maximum" if there is one, then "-" when
    // late data may be dropped. lowLatency alone gives "0+1000-", drop alone "1000-", and
    // noBuffering with maxBufferMs 500 gives "0+500". With none of these set the property is not
    // written and the engine's own buffering stays.
    const bool hasMin = o.noBuffering || o.lowLatency;
    const bool hasMax = o.maxBufferMs.has_value() || o.lowLatency;
    const int max_ms = o.maxBufferMs.value_or(1000);
    const bool dropping = o.drop || o.lowLatency;
    if (hasMin || hasMax || dropping) {
        QString buffer = QString::number(hasMin ? 0 : 1000);
        if (hasMax)
            buffer += QLatin1Char('+') + QString::number(max_ms);
        if (dropping)
            buffer += QLatin1Char('-');
        p.set(QStringLiteral("buffer"), buffer);
    }
    if (o.skipLoopFilter)
        p.set(QStringLiteral("avcodec.skip_loop_filter"), *o.skipLoopFilter);
    if (o.skipFrame)
        p.set(QStringLiteral("avcodec.skip_frame"), *o.skipFrame);
    if (o.threads)
        p.set(QStringLiteral("avcodec.threads"), QString::number(*o.threads));
    // Zero and negative time-outs count as not set. The engine wants microseconds, so 8000 becomes
    // "8000000"; the product is widened to 64 bits first, as an int would overflow above 2147483
    // ms.
    if (o.timeout && *o.timeout > 0) {
        const QString us = QString::number(qint64(*o.timeout) * 1000);
        p.set(QStringLiteral("avformat.timeout"), us);
        p.set(QStringLiteral("avio.timeout"), us);
    }
    if (o.userAgent && !o.userAgent->isEmpty())
        p.set(QStringLiteral("avio.user_agent"), *o.userAgent);
    // Works on a copy. A user agent that is set, even to empty text, takes the "User-Agent" header
    // out, so the header cannot compete with avio.user_agent; an empty one therefore sends
    // neither.
    OrderedTextMap headers = o.headers;
    if (o.userAgent)
        headers.remove(QStringLiteral("User-Agent"));
    if (!headers.isEmpty()) {
        QString text;
        for (const auto &[k, v] : headers.items())
            text += k + QStringLiteral(": ") + v + QStringLiteral("\r\n");
        p.set(QStringLiteral("avio.headers"), text);
    }
    // Has to stay after the properties set above: a repeated name replaces the derived value, so
    // an entry for "buffer" overrides the text built here.
    for (const auto &[k, v] : o.engine.items())
        p.set(k, v);
    // Holds only when hw is set to false; unset or true leaves the decoder list empty as an
    // optional, which is different from an empty list.
    if (o.hw == false)
        setup.decoders = QStringList{QStringLiteral("FFmpeg"), QStringLiteral("dav1d")};
    return setup;
}

namespace {

// The engine properties that bound the wait on a silent source, of those an
// option text may pass through.
bool namesNetworkTimeout(const QString &name)
{
    return name == u"avformat.timeout" || name == u"avio.timeout" || name == u"avio.rw_timeout";
}

} // namespace

StreamVideoOptions withNetworkTimeout(StreamVideoOptions options, const QString &url)
{
    // A time-out of 0 or less does not count as the options' own and is replaced by the default.
    if (!opensOverConnection(url) || (options.timeout && *options.timeout > 0))
        return options;
    // An engine time-out of the options' own, in any of its names, stands:
    // the engine takes the last time-out it is given.
    for (const auto &entry : options.engine.items())
        if (namesNetworkTimeout(entry.first))
            return options;
    options.timeout = kDefaultNetworkTimeout_ms;
    return options;
}

int networkTimeoutOf(const StreamVideoOptions &options)
{
    int longest = options.timeout && *options.timeout > 0 ? *options.timeout : 0;
    // Engine entries are in microseconds: "12000000" counts as 12000 ms and beats a timeout of
    // 8000. Text that is not a whole number, or not above zero, is ignored, and values too large
    // for an int are capped at its maximum.
    for (const auto &[name, value] : options.engine.items()) {
        bool ok = false;
        const qint64 us = value.trimmed().toLongLong(&ok);
        if (ok && us > 0 && namesNetworkTimeout(name))
            longest = int(std::max<qint64>(longest, std::min<qint64>(us / 1000, std::numeric_limits<int>::max())));
    }
    return longest;
}

QStringList platformDefaultDecoders()
{
    const QString os = QSysInfo::productType();
    if (os == QLatin1String("windows"))
        return {"MFT:d3d=11", "D3D11", "DXVA", "CUDA", "hap", "FFmpeg", "dav1d"};
    if (os == QLatin1String("macos") || os == QLatin1String("osx"))
        return {"VT", "hap", "FFmpeg", "dav1d"};
    if (os == QLatin1String("ios"))
        return {"VT", "FFmpeg", "dav1d"};
    if (os == QLatin1String("android"))
        return {"AMediaCodec", "FFmpeg", "dav1d"};
    // On Linux productType names the distribution, so the kernel is asked instead. This has to
    // come after the Android test, because Android runs on a Linux kernel too.
    if (QSysInfo::kernelType() == QLatin1String("linux"))
        return {"VAAPI", "CUDA", "VDPAU", "hap", "FFmpeg", "dav1d"};
    return {};
}

} // namespace kelzo::streams
