#pragma once

// How a KV-719 input's preview address is shown: through the playback engine
// with a protocol label, or by the MJPEG viewer for plain HTTP(S).
#include <QString>

namespace kelzo::kv719 {

struct StreamAddressKind {
    bool engine = true;
    QString label;
};

inline StreamAddressKind streamAddressKind(const QString &address)
{
    const QString a = address.toLower();
    if (a.startsWith(QLatin1String("rtsp://")))
        return {true, QStringLiteral("RTSP")};
    if (a.startsWith(QLatin1String("rtmp://")) || a.startsWith(QLatin1String("rtmps://")))
        return {true, QStringLiteral("RTMP")};
    if (a.contains(QLatin1String(".m3u8")) || a.contains(QLatin1String("hls")))
        return {true, QStringLiteral("HLS")};
    if (a.contains(QLatin1String(".mpd")) || a.contains(QLatin1String("dash")))
        return {true, QStringLiteral("DASH")};
    if (a.startsWith(QLatin1String("http://")) || a.startsWith(QLatin1String("https://")))
        return {false, QString()};
    return {true, QStringLiteral("Unknown")};
}

} // namespace kelzo::kv719
