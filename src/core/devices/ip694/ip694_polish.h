#pragma once

// The configuration commands a freshly addressed decoder channel gets: server
// addresses for it and its cloud IPC and sub siblings, its name and network,
// its output resolution; and the answer to a registration.
#include "core/common/json.h"

#include <QString>

namespace kelzo::ip694 {

class Ip694Polish
{
public:
    static QString svripDual(const QString &a, const QString &b);
    // The same unit's channel with the last group replaced: …-00-02 and …-00-03.
    static QString cloudIpcChannelFor(const QString &channelId);
    static QString subChannelFor(const QString &channelId);
    // 10,000..99,999 from the current time in microseconds.
    static qint64 cmdId();

    static Json buildSvripDecoder(const QString &controlIp, const QString &channelId);
    static Json buildSvripCloudIpc(qint64 cmdId, const QString &controlIp, const QString &channelId);
    static Json buildSvripSub(qint64 cmdId, const QString &channelId, const QString &decoderIp);
    static Json buildNameAndNet(const QString &controlIp, const QString &channelId, const QString &decoderIp,
                                const QString &name);
    static Json buildSetRes1080p60(qint64 cmdId, const QString &channelId);
    static Json buildRegisteOk(const QString &mac, qint64 cmdId);
};

} // namespace kelzo::ip694
