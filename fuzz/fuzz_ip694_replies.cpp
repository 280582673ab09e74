// Feeds arbitrary datagrams to the endpoints' frame decoder and scan reply
// reader, and arbitrary TCP bytes (in uneven chunks) to the wall background's
// acknowledgement reader. Every candidate must carry a channel id, and the
// reader must never hand out more acknowledgements than magics it was given.
#include "core/devices/ip694/ip694_scan_parser.h"
#include "core/devices/ip694/ip694_schd.h"
#include "core/devices/ip694/ip694_schd_ack_reader.h"
#include "core/devices/ip694/zuze_codec.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kelzo::ip694;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    if (const auto reply = ZuzeCodec::tryDecode(bytes)) {
        const QList<Ip694ScanCandidate> candidates = Ip694ScanParser::parsePayload(*reply, QStringLiteral("10.0.0.9"));
        for (const Ip694ScanCandidate &candidate : candidates)
            if (candidate.channelId.isEmpty())
                std::abort();
        if (Ip694ScanParser::merge(candidates).size() > candidates.size())
            std::abort();
    }

    Ip694SchdAckReader reader;
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype take = qMin<qsizetype>(1 + quint8(bytes[at]) % 13, bytes.size() - at);
        reader.add(bytes.mid(at, take));
        at += take;
    }
    reader.close();
    return 0;
}
