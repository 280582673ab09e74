#pragma once

// Channel ids, the scan and address allocation commands, the gateway rule and
// the choice of the next unused decoder channel.
#include "core/common/json.h"
#include "core/devices/ip694/ip694_scan_candidate.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace kelzo::ip694 {

class Ip694Allocate
{
public:
    // Eight lower-case hex pairs joined by "-": the unit's MAC, then the
    // channel number; a bare MAC is its decoder channel (…-00-00).
    static QString normalizeChannelId(const QString &text);
    static bool sameChannelId(const QString &a, const QString &b);
    static Json buildScanCommand();
    static Json buildAllocateConfig(const QString &channelId, const QString &ip);
    static QString gatewayFor(const QString &ip);
    // The first decoder channel not in usedIds that still sits on the factory
    // subnet or has no address.
    static std::optional<Ip694ScanCandidate> nextUnusedDecoderCandidate(const QList<Ip694ScanCandidate> &candidates,
                                                                        const QSet<QString> &usedIds);
};

} // namespace kelzo::ip694
