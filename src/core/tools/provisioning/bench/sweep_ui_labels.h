#pragma once

// Short texts the bench screens show for sweep findings.
#include "core/tools/provisioning/bench/ip687_device_identity.h"

#include <QDateTime>

namespace kelzo::provisioning {

class SweepUiLabels
{
public:
    // "Encoder · MAC …", then "reports …" when the unit reports another
    // address than the swept one, then "factory MAC".
    static QString identityLine(const Ip687DeviceIdentity &identity, const QString &sweptIp);
    static QString dispositionShortLabel(SweepHostDisposition disposition);
    // "Factory: <encoder ip> up · <decoder ip> down".
    static QString factoryReachability(bool decoderAlive, const QString &decoderIp, bool encoderAlive,
                                       const QString &encoderIp);
    // "14:05:09 · 3 online · 1 need attention"; a channel scan counts its
    // units and the addresses on the map instead.
    static QString sweepSummaryLine(int aliveCount, bool stoppedEarly, int conflictCount, bool channelScan,
                                    int unitCount, const QDateTime &time);
    // What goes before each line of a preview's sweep, which was simulated:
    // "Preview (simulated) · "; nothing for a live job's own.
    static QString simulatedMark(bool preview);
};

} // namespace kelzo::provisioning
