// Feeds arbitrary ARC datagrams, split at "\n--\n", as the replies to a
// subscription exchange with a Dante device: the channel count, an RX status
// page, a make and a clear, in both framings. As the subscription client
// does, a datagram counts only when it carries the request's sequence number
// and command. The count read is plausible, and the confidence of a make or
// a clear is one its readers know.
#include "core/dante/dante_arc_frames.h"
#include "core/dante/dante_models.h"
#include "core/dante/dante_version.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kelzo::dante;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QList<QByteArray> datagrams;
    for (qsizetype at = 0; at <= bytes.size();) {
        qsizetype end = bytes.indexOf("\n--\n", at);
        if (end < 0)
            end = bytes.size();
        datagrams.append(bytes.mid(at, end - at));
        at = end + 4;
    }
    const auto repliesTo = [&datagrams](const QByteArray &request, DanteArcFraming framing) {
        DanteArcExchangeResult result{request, {}, framing};
        for (const QByteArray &datagram : datagrams)
            if (arc::sequenceOf(datagram) == arc::sequenceOf(request) && arc::commandOf(datagram) == arc::commandOf(request))
                result.replies.append(datagram);
        return result;
    };
    const auto known = [](DanteSubConfidence confidence) {
        return !DanteSubConfidenceX::name(confidence).isEmpty();
    };
    for (const DanteArcFraming framing : {DanteArcFraming::wrap2830, DanteArcFraming::legacy27ff}) {
        quint16 sequence = 1;
        const DanteArcExchangeResult count =
            repliesTo(arc::wrapCommand(arc::kCountCommand, arc::queryChannelCountBody(), framing, sequence++), framing);
        if (const std::optional<int> channels = arc::parseRxChannelCount(count.replies); channels && *channels < 0)
            std::abort();
        const DanteArcExchangeResult status =
            repliesTo(arc::wrapCommand(arc::kRxStatusCommand, arc::queryRxChannelsBody(0), framing, sequence++), framing);
        for (const DanteProtocolVersion version : {DanteProtocolVersion::v4_4_1_3, DanteProtocolVersion::v4_2_1_3}) {
            const quint16 command = arc::commandCode(DanteProtocolVersionX::opcode(version));
            const QByteArray make =
                arc::wrapCommand(command, arc::makeSubscriptionBody(3, "L", "Desk", version), framing, sequence++);
            const DanteArcExchangeResult made = repliesTo(make, framing);
            if (!known(arc::confidenceForMake(status, QStringLiteral("L"), QStringLiteral("Desk"), made))
                || !known(arc::confidenceForMake(std::nullopt, QStringLiteral("L"), QStringLiteral("Desk"), made)))
                std::abort();
            const QByteArray clear = arc::wrapCommand(command, arc::clearSubscriptionBody(3, version), framing, sequence++);
            const DanteArcExchangeResult cleared = repliesTo(clear, framing);
            if (!known(arc::confidenceForClear(QStringLiteral("L"), QStringLiteral("Desk"), status, cleared))
                || !known(arc::confidenceForClear(std::nullopt, std::nullopt, status, cleared)))
                std::abort();
            made.debugHex();
        }
        status.debugHex();
    }
    return 0;
}
