#pragma once

#include "core/devices/kv751/source.h"

namespace kelzo::test {

// An RTSP stream of a KV-751's source library, labelled with its id.
inline kv751::Ip694Source streamSource(const QString &id, const QString &url, const QString &channel = {})
{
    kv751::Ip694Source source;
    source.id = id;
    source.label = id;
    source.kind = kv751::Ip694SourceKind::stream;
    source.rtspUrl = url;
    source.encoderChannel = channel;
    return source;
}

// Encoder n of the line: "enc<n>", labelled "Camera <n>", at 10.0.0.<10 + n>.
inline kv751::Ip694Source encoderSource(int n)
{
    kv751::Ip694Source source;
    source.id = QStringLiteral("enc%1").arg(n);
    source.label = QStringLiteral("Camera %1").arg(n);
    source.encoderChannel = QStringLiteral("11-22-33-44-55-%1-00-01").arg(n, 2, 10, QChar(u'0'));
    source.encoderIp = QStringLiteral("10.0.0.%1").arg(10 + n);
    return source;
}

} // namespace kelzo::test
