// Feeds arbitrary bytes to the KV-627 frame reader: whole as a datagram and
// a reply frame, and in uneven chunks through the stream cutter, which must
// only hand out frames that decode to their own length and keep its buffer bounded.
#include "core/common/ipv4_text.h"
#include "core/devices/kv627/iptv_cmd_codec.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kelzo::kv627;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    if (const auto unit = parseIptvScanDevicePacket(bytes)) {
        if (unit->name.isEmpty() || !kelzo::isIpv4(unit->ip))
            std::abort();
    }
    if (const auto ret = interpretIptvTcpRet(bytes, QStringLiteral("10.0.0.9")))
        if (ret->unitIp.isEmpty())
            std::abort();

    QByteArray buffer;
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype take = qMin<qsizetype>(1 + quint8(bytes[at]) % 29, bytes.size() - at);
        buffer += bytes.mid(at, take);
        at += take;
        while (const auto frame = takeIptvFrame(buffer)) {
            const auto length = iptvFrameLength(*frame);
            if (!length || *length != frame->size())
                std::abort();
        }
        if (buffer.size() > kMaxReplyBuffer + 29)
            std::abort();
    }
    return 0;
}
