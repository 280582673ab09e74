/*
 * Turns mpv-style option text into engine options, and maps preview modes to preset texts and
 * back. Text passes through the tokenizer, the token parser and parseMpvOptionFlags, gains a
 * protocol default, and is then translated entry by entry into StreamVideoOptions. Entries that
 * the translation does not accept are collected as name=value strings, so one bad option does not
 * stop the others. The mode functions share the preset list and rely on its ids being equal to the
 * mode texts.
 */
#include "core/streams/stream_mpv_options.h"

#include <QSet>
#include <cmath>

namespace kelzo::streams {

// Splits at spaces and tabs outside quotes. Quote marks are dropped but do not end a token, so
// title="a b" #x gives the single token title=a b. A # outside quotes ends the line, even in the
// middle of a token, and an unclosed quote runs to the end of the line.
QStringList tokenizeMpvOptionLine(const QString &line)
{
    QStringList tokens;
    QString current;
    QChar quote;
    bool inQuote = false;
    for (const QChar c : line) {
        if (inQuote) {
            // Just the mark that opened the quote closes it, so "it's" keeps its apostrophe.
            if (c == quote)
                inQuote = false;
            else
                current += c;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            inQuote = true;
            quote = c;
        } else if (c == QLatin1Char('#')) {
            break;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (!current.isEmpty()) {
                tokens << current;
                current.clear();
            }
        } else {
            current += c;
        }
    }
    // Stores the last token, which has no blank after it, or the one that a # cut short.
    if (!current.isEmpty())
        tokens << current;
    return tokens;
}

// Reads one token as a name and a value, with leading dashes optional: --hwdec=auto gives
// hwdec/auto, --hwdec gives hwdec/yes and --no-cache gives cache/no. Blank tokens and tokens made
// of dashes alone give null.
std::optional<QPair<QString, QString>> parseMpvOptionToken(const QString &raw)
{
    QString token = raw.trimmed();
    if (token.isEmpty())
        return std::nullopt;
    qsizetype dashes = 0;
    while (dashes < token.size() && token[dashes] == QLatin1Char('-'))
        ++dashes;
    token = token.mid(dashes);
    if (token.isEmpty())
        return std::nullopt;
    const qsizetype eq = token.indexOf(QLatin1Char('='));
    // Below 1 covers both a missing = (-1) and one in first place (0), so a name taken from the
    // left of = is never empty.
    if (eq < 1) {
        if (token.startsWith(QLatin1String("no-")) && token.size() > 3)
            return QPair<QString, QString>{token.mid(3), QStringLiteral("no")};
        return QPair<QString, QString>{token, QStringLiteral("yes")};
    }
    const QString name = token.left(eq);
    const QString value = token.mid(eq + 1);
    // no-cache=yes means the same as no-cache and becomes cache/no. With another value the name
    // keeps its no- prefix.
    if (name.startsWith(QLatin1String("no-")) && name.size() > 3 && value == QLatin1String("yes"))
        return QPair<QString, QString>{name.mid(3), QStringLiteral("no")};
    return QPair<QString, QString>{name, value};
}

// Gathers the options of all lines. The buffer size is held apart from the properties because it
// is parsed as a number here, and the translation receives it as a separate argument.
ParsedMpvOptions parseMpvOptionFlags(const QString &text)
{
    ParsedMpvOptions parsed;
    if (text.trimmed().isEmpty())
        return parsed;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        for (const QString &token : tokenizeMpvOptionLine(line)) {
            const auto pair = parseMpvOptionToken(token);
            if (!pair)
                continue;
            // The normalised key serves this comparison alone; the property is stored under the
            // spelling the user typed.
            const QString key = pair->first.toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
            if (key == QLatin1String("buffer-size") || key == QLatin1String("buffersize")) {
                bool ok = false;
                const qint64 size = pair->second.toLongLong(&ok);
                // A size that is negative or not a number is dropped and leaves an earlier valid
                // one in place. Among valid sizes the last one counts.
                if (ok && size >= 0)
                    parsed.bufferSize = size;
                continue;
            }
            parsed.properties.set(pair->first, pair->second);
        }
    }
    return parsed;
}

// Works on a copy and adds TCP transport to RTSP streams. Both spellings are checked, so a
// transport chosen in the text is not overridden.
OrderedTextMap applyStreamPreviewDefaultMpvProps(const OrderedTextMap &properties, StreamPreviewProtocol kind)
{
    OrderedTextMap out = properties;
    if (kind == StreamPreviewProtocol::rtsp && !out.contains(QStringLiteral("rtsp_transport"))
        && !out.contains(QStringLiteral("rtsp-transport")))
        out.set(QStringLiteral("rtsp_transport"), QStringLiteral("tcp"));
    return out;
}

// Exact, case-sensitive match: a name has to be listed here as well as carry an engine prefix
// before its value reaches the engine.
bool isAllowedEnginePassThrough(const QString &name)
{
    static const QSet<QString> allowed = {
        QStringLiteral("buffer"),
        QStringLiteral("avformat.probesize"),
        QStringLiteral("avformat.analyzeduration"),
        QStringLiteral("avformat.fflags"),
        QStringLiteral("avformat.fpsprobesize"),
        QStringLiteral("avformat.max_delay"),
        QStringLiteral("avformat.reorder_queue_size"),
        QStringLiteral("avformat.buffer_size"),
        QStringLiteral("avformat.rtsp_transport"),
        QStringLiteral("avformat.rtsp_flags"),
        QStringLiteral("avformat.timeout"),
        QStringLiteral("avio.reconnect"),
        QStringLiteral("avio.reconnect_streamed"),
        QStringLiteral("avio.reconnect_delay_max"),
        QStringLiteral("avio.timeout"),
        QStringLiteral("avio.rw_timeout"),
        QStringLiteral("avcodec.threads"),
        QStringLiteral("avcodec.skip_frame"),
        QStringLiteral("avcodec.skip_loop_filter"),
    };
    return allowed.contains(name);
}

namespace {

// Wider than the allowed list on purpose of routing: video.x is recognised as an engine name and
// then reported, instead of being compared with the mpv names. buffer has no dot and is matched
// whole.
bool hasEnginePrefix(const QString &name)
{
    static const char *const prefixes[] = {"avformat.", "avio.", "avcodec.", "video.", "audio.", "demux.", "reader."};
    if (name == QLatin1String("buffer"))
        return true;
    for (const char *p : prefixes)
        if (name.startsWith(QLatin1String(p)))
            return true;
    return false;
}

// Refuses control characters, including line breaks and DEL, in values handed straight to the
// engine. An empty value passes.
bool isPlainValue(const QString &value)
{
    for (const QChar c : value)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

// Translates mpv's skip levels to the engine's words: nonref becomes noref and nonkey becomes
// nokey, while the shared words pass in lower case. Null marks an unknown level.
std::optional<QString> skipValue(const QString &value)
{
    const QString v = value.toLower();
    static const QSet<QString> same = {QStringLiteral("none"), QStringLiteral("default"), QStringLiteral("bidir"),
                                       QStringLiteral("nointra"), QStringLiteral("all")};
    if (same.contains(v))
        return v;
    if (v == QLatin1String("nonref") || v == QLatin1String("noref"))
        return QStringLiteral("noref");
    if (v == QLatin1String("nonkey") || v == QLatin1String("nokey"))
        return QStringLiteral("nokey");
    return std::nullopt;
}

std::optional<double> decimal(const QString &text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

// Walks the properties in order, so for most fields a later entry replaces an earlier one. The
// result holds the options that were understood together with the list of those that were not.
StreamEngineOptionsMapping streamVideoOptionsFromMpvProperties(const OrderedTextMap &properties,
                                                               std::optional<qint64> bufferSize)
{
    StreamEngineOptionsMapping out;
    StreamVideoOptions &o = out.options;
    // Set before the loop so that a user-agent property can replace it.
    o.userAgent = kDefaultStreamUserAgent;
    for (const auto &[rawName, rawValue] : properties.items()) {
        const QString name = rawName.trimmed();
        const QString value = rawValue.trimmed();
        // The lower-case, dashed forms choose the branch, making RTSP_Transport and rtsp-transport
        // equal. The trimmed originals are kept for reports and for values where case matters.
        const QString n = name.toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
        const QString v = value.toLower();
        auto unsupported = [&] { out.unsupported << name + QLatin1Char('=') + value; };
        // Comes before the mpv names and uses the unchanged name, since engine names contain
        // underscores that the normalised form has lost.
        if (hasEnginePrefix(name)) {
            if (isAllowedEnginePassThrough(name) && isPlainValue(value))
                o.engine.set(name, value);
            else
                unsupported();
            continue;
        }
        if (n == QLatin1String("hwdec")) {
            // Hardware decoding goes off for these three words; every other value, such as auto,
            // turns it on.
            o.hw = !(v == QLatin1String("no") || v == QLatin1String("false") || v == QLatin1String("0"));
        } else if (n == QLatin1String("cache")) {
            if (v == QLatin1String("no") || v == QLatin1String("false"))
                o.noBuffering = true;
        } else if (n == QLatin1String("demuxer-readahead-secs") || n == QLatin1String("cache-secs")) {
            const auto seconds = decimal(value);
            if (seconds && *seconds >= 0) {
                const int ms = int(std::lround(*seconds * 1000));
                // Both options limit the same buffer and the smaller limit wins in either order:
                // cache-secs=2 with demuxer-readahead-secs=0.5 gives 500 ms.
                o.maxBufferMs = o.maxBufferMs ? std::min(*o.maxBufferMs, ms) : ms;
            } else {
                unsupported();
            }
        } else if (n == QLatin1String("profile")) {
            // A profile may be a comma-separated list; fast,low-latency is accepted for its second
            // part.
            if (v.split(QLatin1Char(',')).contains(QLatin1String("low-latency")))
                o.lowLatency = true;
            else
                unsupported();
        } else if (n == QLatin1String("untimed")) {
            // A bare untimed arrives here as yes and sets both flags. The value no leaves them as
            // they are and does not undo a flag set by another option.
            if (v != QLatin1String("no")) {
                o.noBuffering = true;
                o.drop = true;
            }
        } else if (n == QLatin1String("vd-lavc-skiploopfilter")) {
            // Assigned before the check, so an unknown level also clears a level set by an earlier
            // entry.
            o.skipLoopFilter = skipValue(value);
            if (!o.skipLoopFilter)
                unsupported();
        } else if (n == QLatin1String("vd-lavc-skipframe")) {
            o.skipFrame = skipValue(value);
            if (!o.skipFrame)
                unsupported();
        } else if (n == QLatin1String("vd-lavc-threads")) {
            bool ok = false;
            const int threads = value.toInt(&ok);
            // Text that is not an integer clears an earlier thread count as well as being
            // reported.
            o.threads = ok ? std::optional<int>(threads) : std::nullopt;
            if (!ok)
                unsupported();
        } else if (n == QLatin1String("rtsp-transport")) {
            // lavf leaves the field empty. Because the property is present, it also keeps the TCP
            // default from being added, which makes it the way to have no transport forced on an
            // RTSP stream.
            o.rtsp = v == QLatin1String("lavf") ? std::nullopt : std::optional<QString>(v);
        } else if (n == QLatin1String("network-timeout")) {
            // 2.5 gives 2500 ms. Zero and negative numbers are accepted without a report and leave
            // the timeout untouched.
            const auto seconds = decimal(value);
            if (!seconds)
                unsupported();
            else if (*seconds > 0)
                o.timeout = int(std::lround(*seconds * 1000));
        } else if (n == QLatin1String("user-agent")) {
            o.userAgent = value;
        } else if (n == QLatin1String("load-unsafe-playlists")) {
            // never honoured: a playlist must not reach other protocols
        } else {
            unsupported();
        }
    }
    // The size has no counterpart among the options filled here, so even a valid one is reported
    // to the caller.
    if (bufferSize)
        out.unsupported << QStringLiteral("buffer-size=") + QString::number(*bufferSize);
    return out;
}

// The protocol default has to go in before the translation, which knows nothing of the stream's
// protocol.
StreamEngineOptionsMapping streamVideoOptionsFromMpvText(const QString &text, StreamPreviewProtocol kind)
{
    const ParsedMpvOptions parsed = parseMpvOptionFlags(text);
    return streamVideoOptionsFromMpvProperties(applyStreamPreviewDefaultMpvProps(parsed.properties, kind),
                                               parsed.bufferSize);
}

// These texts double as preset ids and are read back by streamMpvModeIdFromString, so changing one
// breaks both matches.
QString streamMpvModeIdText(StreamMpvModeId mode)
{
    switch (mode) {
    case StreamMpvModeId::auto_: return QStringLiteral("auto");
    case StreamMpvModeId::lowLatency: return QStringLiteral("lowLatency");
    case StreamMpvModeId::lightDecode: return QStringLiteral("lightDecode");
    case StreamMpvModeId::quality: return QStringLiteral("quality");
    case StreamMpvModeId::custom: break;
    }
    return QStringLiteral("custom");
}

// Built once and shared by reference. Each id must equal a mode text, and each option text is also
// the pattern by which detectStreamMpvMode recognises the preset.
const QList<StreamMpvPreset> &streamMpvPresets()
{
    static const QList<StreamMpvPreset> presets = {
        {QStringLiteral("lowLatency"), QStringLiteral("Low latency"),
         QStringLiteral("Quicker live preview — less buffering, may drop frames under load."),
         QStringLiteral("hwdec=auto\nframedrop=decoder\ncache=no\ndemuxer-readahead-secs=0.5\nbuffer-size=1048576\n")},
        {QStringLiteral("lightDecode"), QStringLiteral("Light decode"),
         QStringLiteral("Easier on the tablet when the stream is heavy; picture may soften a bit."),
         QStringLiteral("hwdec=auto\nframedrop=decoder\nvd-lavc-skiploopfilter=all\n")},
        {QStringLiteral("quality"), QStringLiteral("Quality"),
         QStringLiteral("Smoother picture; may feel a little more delayed than Low latency."),
         QStringLiteral("hwdec=auto\nframedrop=vo\n")},
    };
    return presets;
}

// Null for auto_ and custom, which have no entry in the list.
std::optional<StreamMpvPreset> streamMpvPresetForMode(StreamMpvModeId mode)
{
    const QString id = streamMpvModeIdText(mode);
    for (const auto &p : streamMpvPresets())
        if (p.id == id)
            return p;
    return std::nullopt;
}

// Infers the mode from the text itself. Blank text is auto_; otherwise the whole text must equal a
// preset apart from outer white space, so one changed value or reordered line makes it custom.
StreamMpvModeId detectStreamMpvMode(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return StreamMpvModeId::auto_;
    // The dereference relies on every preset id having a mode; a preset added without one would
    // leave nothing to dereference.
    for (const auto &p : streamMpvPresets())
        if (p.optionText.trimmed() == t)
            return *streamMpvModeIdFromString(p.id);
    return StreamMpvModeId::custom;
}

// Inverse of streamMpvModeIdText, found by trying each mode, with case significant. A new mode
// must join this list to be readable.
std::optional<StreamMpvModeId> streamMpvModeIdFromString(const QString &text)
{
    for (auto mode : {StreamMpvModeId::auto_, StreamMpvModeId::lowLatency, StreamMpvModeId::lightDecode,
                      StreamMpvModeId::quality, StreamMpvModeId::custom})
        if (streamMpvModeIdText(mode) == text)
            return mode;
    return std::nullopt;
}

// An empty string is the actual text of auto_, whereas null says that custom has no fixed text.
// Callers need to tell the two apart.
std::optional<QString> optionsForStreamMpvMode(StreamMpvModeId mode)
{
    if (mode == StreamMpvModeId::auto_)
        return QString();
    if (const auto preset = streamMpvPresetForMode(mode))
        return preset->optionText.trimmed();
    return std::nullopt;
}

} // namespace kelzo::streams
