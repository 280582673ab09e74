#pragma once

// Reads the endpoints' scan replies, whose objects come in several shapes,
// into channel candidates.
#include "core/common/json.h"
#include "core/devices/ip694/ip694_scan_candidate.h"

#include <QList>
#include <QString>
#include <optional>

namespace kelzo::ip694 {

class Ip694ScanParser
{
public:
    // The reply itself, then its "devices", "nodes", "list" and "report"
    // members; at most one candidate per channel, the first one wins.
    static QList<Ip694ScanCandidate> parsePayload(const Json &reply, const QString &senderIp);
    // One entry per channel: a later sighting's data in the first one's place.
    static QList<Ip694ScanCandidate> merge(const QList<Ip694ScanCandidate> &candidates);
    // The dotted quad of "[a.b.c.d]:0|112", "[::a.b.c.d]", "a.b.c.d:port".
    static std::optional<QString> extractIp(const Json &value);

private:
    static std::optional<Ip694ScanCandidate> fromMap(const Json &object, const QString &senderIp);
};

} // namespace kelzo::ip694
