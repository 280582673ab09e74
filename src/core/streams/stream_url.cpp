/*
 * Answers questions about stream URLs from their text alone, without network traffic.
 * Classification works on prefixes and fragments of the text, while validation, multicast
 * detection and host extraction parse it strictly with QUrl. The address helpers at the end of the
 * chain separate literal addresses from names that need a look-up.
 */
#include "core/streams/stream_url.h"

#include "core/common/ipv4_text.h"
#include "core/common/log.h"

#include <QHostAddress>
#include <QSet>
#include <QUrl>

namespace kelzo::streams {

QString protocolName(StreamPreviewProtocol protocol)
{
    switch (protocol) {
    case StreamPreviewProtocol::rtsp: return QStringLiteral("rtsp");
    case StreamPreviewProtocol::rtmp: return QStringLiteral("rtmp");
    case StreamPreviewProtocol::hls: return QStringLiteral("hls");
    case StreamPreviewProtocol::dash: return QStringLiteral("dash");
    case StreamPreviewProtocol::http: return QStringLiteral("http");
    case StreamPreviewProtocol::udp: return QStringLiteral("udp");
    case StreamPreviewProtocol::other: break;
    }
    return QStringLiteral("other");
}

namespace StreamPreviewUrlTypes {

StreamPreviewProtocol classify(const QString &url)
{
    const QString u = url.trimmed().toLower();
    if (u.startsWith(QLatin1String("rtsp://")) || u.startsWith(QLatin1String("rtsps://")))
        return StreamPreviewProtocol::rtsp;
    if (u.startsWith(QLatin1String("rtmp://")) || u.startsWith(QLatin1String("rtmps://")))
        return StreamPreviewProtocol::rtmp;
    if (u.startsWith(QLatin1String("udp://")))
        return StreamPreviewProtocol::udp;
    if (u.contains(QLatin1String(".m3u8")) || u.contains(QLatin1String("/hls/")) || u.contains(QLatin1String("hls.")))
        return StreamPreviewProtocol::hls;
    if (u.contains(QLatin1String(".mpd")) || u.contains(QLatin1String("dash")))
        return StreamPreviewProtocol::dash;
    if (u.startsWith(QLatin1String("http://")) || u.startsWith(QLatin1String("https://")))
        return StreamPreviewProtocol::http;
    return StreamPreviewProtocol::other;
}

bool looksLikeStreamUrl(const QString &url)
{
    const QString u = url.trimmed().toLower();
    static const char *const prefixes[] = {"rtsp://", "rtsps://", "rtmp://", "rtmps://", "http://", "https://", "udp://"};
    for (const char *p : prefixes)
        if (u.startsWith(QLatin1String(p)))
            return true;
    return false;
}

} // namespace StreamPreviewUrlTypes

// Null means nothing to complain about, which includes blank text. The messages equal the
// invalidUrl and unsupportedUrl texts of StreamStatus.
std::optional<QString> streamUrlProblem(const QString &url)
{
    const QString text = url.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QUrl parsed(text, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme().isEmpty())
        return QStringLiteral("Invalid stream URL");
    static const QSet<QString> networkSchemes = {
        QStringLiteral("rtsp"), QStringLiteral("rtsps"), QStringLiteral("rtsph"), QStringLiteral("rtmp"),
        QStringLiteral("rtmps"), QStringLiteral("rtmpt"), QStringLiteral("rtmpe"), QStringLiteral("http"),
        QStringLiteral("https"), QStringLiteral("udp"), QStringLiteral("rtp"), QStringLiteral("srt"),
        QStringLiteral("tcp"), QStringLiteral("tls"), QStringLiteral("hls"), QStringLiteral("mms"),
        QStringLiteral("mmsh"), QStringLiteral("mmst")};
    const QString scheme = parsed.scheme().toLower();
    if (!networkSchemes.contains(scheme))
        return QStringLiteral("Unsupported stream URL");
    // UDP and RTP may leave out the host, as a receiver can listen without naming one.
    if (scheme != QLatin1String("udp") && scheme != QLatin1String("rtp") && parsed.host().trimmed().isEmpty())
        return QStringLiteral("Invalid stream URL");
    return std::nullopt;
}

// Goes by the classified protocol, so rtp and srt URLs without an HLS or DASH mark fall under
// other and give false.
bool opensOverConnection(const QString &url)
{
    switch (StreamPreviewUrlTypes::classify(url)) {
    case StreamPreviewProtocol::rtsp:
    case StreamPreviewProtocol::rtmp:
    case StreamPreviewProtocol::hls:
    case StreamPreviewProtocol::dash:
    case StreamPreviewProtocol::http:
        return true;
    case StreamPreviewProtocol::udp:
    case StreamPreviewProtocol::other:
        return false;
    }
    return false;
}

bool isMdnsLocalStreamUrl(const QString &url)
{
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    return parsed.isValid() && parsed.host().trimmed().toLower().endsWith(QLatin1String(".local"));
}

namespace {

// Takes exactly four decimal parts of 0 to 255 and packs them with the first part in the top byte.
std::optional<quint32> tryParseIPv4(const QString &host)
{
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    quint32 value = 0;
    for (const QString &p : parts) {
        bool ok = false;
        const int n = p.toInt(&ok);
        if (!ok || n < 0 || n > 255)
            return std::nullopt;
        value = (value << 8) | quint32(n);
    }
    return value;
}

// Reads the first 16-bit group as hexadecimal: ff02::1 gives 0xFF02. A leading :: stands for zero
// groups and gives 0, and text without a colon gives null.
std::optional<int> parseFirstIPv6Hextet(const QString &host)
{
    if (host.startsWith(QLatin1String("::")))
        return 0;
    const qsizetype colon = host.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return std::nullopt;
    bool ok = false;
    const int v = host.left(colon).toInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return v;
}

} // namespace

// Applies to udp and rtp URLs alone. Besides true multicast groups it accepts a missing host, the
// wildcard addresses and IPv4 broadcast. Host names give false, as they are not looked up.
bool isMulticastUrl(const QString &url)
{
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!parsed.isValid())
        return false;
    const QString scheme = parsed.scheme().toLower();
    if (scheme != QLatin1String("udp") && scheme != QLatin1String("rtp"))
        return false;
    const QString host = parsed.host();
    if (host.isEmpty())
        return true;
    if (const auto v4 = tryParseIPv4(host)) {
        const quint32 first = *v4 >> 24;
        return (first >= 224 && first <= 239) || *v4 == 0xFFFFFFFFu || *v4 == 0;
    }
    if (host.contains(QLatin1Char(':'))) {
        QString h = host.toLower();
        h.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        const auto hextet = parseFirstIPv6Hextet(h);
        if (!hextet)
            return false;
        // IPv6 multicast addresses begin with ff. The upper bound rejects a first group of more
        // than four digits, which the parser lets through.
        if (*hextet >= 0xFF00 && *hextet <= 0xFFFF)
            return true;
        if (*hextet != 0)
            return false;
        // A first group of zero also fits ordinary addresses such as ::1, so just the bare
        // wildcard counts.
        return h == QLatin1String("::");
    }
    return false;
}

// Accepts IPv6 with or without brackets, since hosts arrive in both forms.
bool isIpAddressLiteral(const QString &host)
{
    QString h = host.trimmed();
    if (h.startsWith(QLatin1Char('[')) && h.endsWith(QLatin1Char(']')))
        h = h.mid(1, h.size() - 2);
    if (isIpv4(h))
        return true;
    QHostAddress address;
    // The colon is required first because setAddress also accepts IPv4 text, which isIpv4 has
    // already judged.
    return h.contains(QLatin1Char(':')) && address.setAddress(h) && address.protocol() == QAbstractSocket::IPv6Protocol;
}

// Gives the host just when it is a name worth looking up; null covers invalid URLs, missing hosts
// and address literals.
std::optional<QString> probeHost(const QString &url)
{
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!parsed.isValid())
        return std::nullopt;
    const QString host = parsed.host().trimmed();
    if (host.isEmpty() || isIpAddressLiteral(host))
        return std::nullopt;
    return host;
}

QString redactStreamUrl(const QString &text)
{
    return redactSecrets(text);
}

} // namespace kelzo::streams
